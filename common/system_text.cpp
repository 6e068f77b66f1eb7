/*
 * Out-of-line forwarders to IsDBCSLeadByte and lstrcmpiA.
 */
#include "common/system_text.h"

#include <windows.h>

bool IsSystemLeadByte(unsigned char candidate)
{
    return IsDBCSLeadByte(candidate) != FALSE;
}

bool SystemTextEqualsNoCase(const char* a, const char* b)
{
    return lstrcmpiA(a, b) == 0;
}
