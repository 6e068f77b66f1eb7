// Profile (INI file) strings as every DLL of the setup reads and writes them.
#pragma once

#include <windows.h>

#include "common/read_outcome.h"

// GetPrivateProfileStringA(section, key, "", buffer, capacity, file).
// Missing when nothing was copied (no such entry, or an empty one), NotWhole
// when the text filled the buffer and so may have been cut, Whole otherwise.
// The buffer holds what the call left there in every case.
ReadOutcome ReadProfileText(const char* section, const char* key, const char* file, char* buffer,
                            DWORD capacity);

// The names of a section's entries as the profile functions list them: each
// ended by a zero, the list by a second zero. A list that filled its buffer
// may end in a name cut short; only whole names are kept, so that a cut name
// never names an entry of its own. Returns the length of the list kept.
DWORD ReadProfileEntryNames(const char* section, const char* file, char* list, DWORD capacity);

// WritePrivateProfileStringA: true when the call reports success. The file
// and its section are made as needed.
bool WriteProfileText(const char* section, const char* key, const char* text, const char* file);
// The entry removed, or the whole section with its entries.
bool DeleteProfileEntry(const char* section, const char* key, const char* file);
bool DeleteProfileSection(const char* section, const char* file);
