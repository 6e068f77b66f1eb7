// Calls a stdcall export the way a setup program's script engine does and
// watches the caller's frame across the call: on i686 the callee removes its
// own arguments, and an export that upsets the stack pointer or a register
// the caller keeps (ebx, esi, edi, ebp) would bring the setup down on its
// next step.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct WatchedCall {
    int result = 0;
    // Bytes by which the stack pointer after the call differs from where a
    // stdcall callee of the pushed arguments must leave it (0: intact).
    long stackDrift = 0;
    // The callee-saved registers the call did not give back as they were
    // ("" when all were).
    std::string registersChanged;
};

// Whether WatchCall can see the frame: on x64 the caller removes the
// arguments and no export can move the caller's stack pointer.
bool CallFrameIsWatched();

// Calls exported (a stdcall function) with the 32-bit arguments given.
WatchedCall WatchCall(FARPROC exported, const std::vector<const void*>& arguments);
