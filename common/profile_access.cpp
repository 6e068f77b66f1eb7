/*
 * Thin wrappers over the private-profile API. Reads judge their outcome by how full the buffer
 * came back. Writes and deletes differ only in which of key and text they pass as null.
 */
#include "common/profile_access.h"

ReadOutcome ReadProfileText(const char* section, const char* key, const char* file, char* buffer,
                            DWORD capacity)
{
    DWORD length = GetPrivateProfileStringA(section, key, "", buffer, capacity, file);
    // A cut text comes back as capacity minus one characters, so with capacity 10 a length of 9
    // reads NotWhole, even for a text of exactly nine.
    if (length == 0)
        return ReadOutcome::Missing;
    // Filled to the brim: the text may have been cut.
    return length >= capacity - 1 ? ReadOutcome::NotWhole : ReadOutcome::Whole;
}

DWORD ReadProfileEntryNames(const char* section, const char* file, char* list, DWORD capacity)
{
    // Below two bytes there is no room for the list's closing pair of zeros.
    if (capacity < 2)
        return 0;
    DWORD length = GetPrivateProfileStringA(section, nullptr, "", list, capacity, file);
    // A cut list returns capacity minus two, so with capacity 20 any length from 18 up counts as
    // full.
    if (length == 0 || length < capacity - 2)
        return length;
    // Filled to the brim: drop the last name, which may be cut.
    while (length > 0 && list[length - 1] != '\0')
        --length;
    // The loop stops just past the zero ending the last whole name, or at 0. The zero written here
    // is the list's second terminator.
    list[length] = '\0';
    return length;
}

bool WriteProfileText(const char* section, const char* key, const char* text, const char* file)
{
    return WritePrivateProfileStringA(section, key, text, file) != FALSE;
}

bool DeleteProfileEntry(const char* section, const char* key, const char* file)
{
    return WritePrivateProfileStringA(section, key, nullptr, file) != FALSE;
}

bool DeleteProfileSection(const char* section, const char* file)
{
    return WritePrivateProfileStringA(section, nullptr, nullptr, file) != FALSE;
}
