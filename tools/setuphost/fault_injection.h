// Failure points: every call that the system's own DLLs (deliverables.list)
// make to ADVAPI32, KERNEL32, USER32 and VERSION is counted, and one of them,
// chosen by its number, can be made to fail as Windows fails it: the
// function's failure result and a plausible last error. A profile read that
// fails answers its default, as GetPrivateProfileStringA does for a file it
// cannot read. Calls that cannot fail (GetLastError, GetCurrentProcess,
// IsDBCSLeadByte, SetErrorMode) are neither counted nor failed.
#pragma once

#include <windows.h>

#include <string>

// Routes the failure points of module through the host, when module is one
// of the system's DLLs (its file name in deliverables.list); other modules
// (the viewer's libraries outside the system) are left as they are. Call
// after WatchModule.
void WatchFailurePoints(HMODULE module);

// Makes call number (counting from 1) fail; 0 fails none. With listCalls,
// each counted call is printed as it is made ("call N: Function").
void SetFailurePoint(unsigned long number, bool listCalls);

// The calls counted so far.
unsigned long FailurePointsSeen();

// "call N (Function) failed" once the chosen call was made, else "".
std::string DescribeFailedCall();
