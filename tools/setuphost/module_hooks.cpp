/*
 * Replaces entries in a module's import table with host functions. These count registry and
 * profile calls, refuse to create chosen keys, note each INI file before it is written, save a
 * hive again when Wine refuses its security attributes, and watch every library the module loads
 * through LoadLibraryA. WatchModule patches the slots it finds and then passes the module on to
 * the failure-point layer. All state here belongs to the module as a whole: the snapshot pointer
 * set by NoteIniFilesInto, the key list grown by FailKeyCreation, and the counters that
 * DescribeCallCounts reports.
 */
#include "module_hooks.h"

#include <stdio.h>

#include <vector>

#include "fault_injection.h"
#include "import_table.h"
#include "machine_snapshot.h"
#include "message_boxes.h"
#include "profile_files.h"

namespace {

// Null except between NoteIniFilesInto(&before) and NoteIniFilesInto(nullptr); while it is null,
// profile writes pass straight through without being noted.
MachineSnapshot* g_iniFilesBefore;
// Only ever grows, so a key named twice with --fail-key is simply checked twice.
std::vector<std::string> g_uncreatableKeys;

// Runs before the real write goes through, so the snapshot can still read the file as it was;
// ProfileKey turns the file name into the snapshot's key for that file.
void NoteProfileWrite(const char* file)
{
    if (file != nullptr && g_iniFilesBefore != nullptr)
        g_iniFilesBefore->AddIniFile(ProfileKey(file));
}

// The registry and profile calls the DLLs make, counted for --measure.
enum CountedCall {
    kRegCreateKey,
    kRegOpenKey,
    kRegSetValue,
    kRegQueryValue,
    kRegDeleteValue,
    kRegCloseKey,
    kGetProfileString,
    kWriteProfileString,
    kCountedCalls
};
// Needs one name per enumerator, in enum order, because DescribeCallCounts pairs g_calls[i] with
// kCountedCallNames[i].
const char* const kCountedCallNames[kCountedCalls] = {
    "RegCreateKeyExA", "RegOpenKeyExA",  "RegSetValueExA",          "RegQueryValueExA",
    "RegDeleteValueA", "RegCloseKey",    "GetPrivateProfileStringA", "WritePrivateProfileStringA"};
// Static storage starts these at zero, and nothing here resets them, so the counts build up over
// every script of the run.
unsigned long g_calls[kCountedCalls];

LONG WINAPI HostRegCreateKey(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                             REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                             LPDWORD disposition)
{
    // Counted before the refusal check, so a refused creation still counts as one call.
    ++g_calls[kRegCreateKey];
    // Compares the whole subKey as passed with each listed key, ignoring letter case and whatever
    // root it sits under: "Software\X" matches "SOFTWARE\x" but not "Software\X\Y". A match
    // returns ERROR_ACCESS_DENIED without touching the registry or writing result.
    for (const std::string& uncreatable : g_uncreatableKeys) {
        if (subKey != nullptr && lstrcmpiA(subKey, uncreatable.c_str()) == 0)
            return ERROR_ACCESS_DENIED;
    }
    return RegCreateKeyExA(key, subKey, reserved, keyClass, options, access, security, result,
                           disposition);
}

LONG WINAPI HostRegOpenKey(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    ++g_calls[kRegOpenKey];
    return RegOpenKeyExA(key, subKey, options, access, result);
}

LONG WINAPI HostRegSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                            DWORD size)
{
    ++g_calls[kRegSetValue];
    return RegSetValueExA(key, name, reserved, type, data, size);
}

LONG WINAPI HostRegQueryValue(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                              LPDWORD size)
{
    ++g_calls[kRegQueryValue];
    return RegQueryValueExA(key, name, reserved, type, data, size);
}

LONG WINAPI HostRegDeleteValue(HKEY key, LPCSTR name)
{
    ++g_calls[kRegDeleteValue];
    return RegDeleteValueA(key, name);
}

LONG WINAPI HostRegCloseKey(HKEY key)
{
    ++g_calls[kRegCloseKey];
    return RegCloseKey(key);
}

DWORD WINAPI HostGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR value,
                                         DWORD size, LPCSTR file)
{
    ++g_calls[kGetProfileString];
    return GetPrivateProfileStringA(section, key, fallback, value, size, file);
}

BOOL WINAPI HostWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    ++g_calls[kWriteProfileString];
    NoteProfileWrite(file);
    return WritePrivateProfileStringA(section, key, value, file);
}

// Noted but not counted, like HostWriteProfileString below: neither has an entry in CountedCall.
BOOL WINAPI HostWritePrivateProfileSection(LPCSTR section, LPCSTR entries, LPCSTR file)
{
    NoteProfileWrite(file);
    return WritePrivateProfileSectionA(section, entries, file);
}

BOOL WINAPI HostWriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    // WriteProfileStringA writes win.ini, so that bare name is what gets noted for it.
    NoteProfileWrite("win.ini");
    return WriteProfileStringA(section, key, value);
}

// Wine's RegSaveKeyA refuses every security attributes structure with
// ERROR_UNKNOWN_REVISION, where Windows saves the hive owned as the
// attributes say. A module that saves a user's hive that way would fail
// under Wine on every profile: the host saves it again without them, and
// says so.
LONG WINAPI HostRegSaveKey(HKEY key, LPCSTR file, LPSECURITY_ATTRIBUTES attributes)
{
    // The first attempt is made as asked, so on Windows the attributes are honoured and the retry
    // never runs.
    LONG result = RegSaveKeyA(key, file, attributes);
    if (result == ERROR_UNKNOWN_REVISION && attributes != nullptr) {
        // RegSaveKeyA does not save over an existing file, so anything the refused first attempt
        // left is removed before trying again.
        DeleteFileA(file);
        result = RegSaveKeyA(key, file, nullptr);
        printf("  (hive %s saved without its security attributes, which Wine refuses: %ld)\n", file,
               static_cast<long>(result));
        fflush(stdout);
    }
    return result;
}

HMODULE WINAPI HostLoadLibrary(LPCSTR fileName)
{
    HMODULE module = LoadLibraryA(fileName);
    // A library loaded through this hook is watched in turn, so its imports also go through the
    // host; a null result, which means the load failed, is returned without being watched.
    if (reinterpret_cast<ULONG_PTR>(module) > 32)
        WatchModule(module);
    return module;
}

}  // namespace

void WatchModule(HMODULE module)
{
    // Each row gives the DLL name as it appears in import tables, the imported function and the
    // host's replacement. An import that the module does not have is skipped.
    const struct {
        const char* dll;
        const char* function;
        void* replacement;
    } hooks[] = {
        {"USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&HostMessageBox)},
        {"KERNEL32.dll", "LoadLibraryA", reinterpret_cast<void*>(&HostLoadLibrary)},
        {"KERNEL32.dll", "WritePrivateProfileStringA",
         reinterpret_cast<void*>(&HostWritePrivateProfileString)},
        {"KERNEL32.dll", "WritePrivateProfileSectionA",
         reinterpret_cast<void*>(&HostWritePrivateProfileSection)},
        {"KERNEL32.dll", "WriteProfileStringA", reinterpret_cast<void*>(&HostWriteProfileString)},
        {"ADVAPI32.dll", "RegSaveKeyA", reinterpret_cast<void*>(&HostRegSaveKey)},
        {"ADVAPI32.dll", "RegCreateKeyExA", reinterpret_cast<void*>(&HostRegCreateKey)},
        {"ADVAPI32.dll", "RegOpenKeyExA", reinterpret_cast<void*>(&HostRegOpenKey)},
        {"ADVAPI32.dll", "RegSetValueExA", reinterpret_cast<void*>(&HostRegSetValue)},
        {"ADVAPI32.dll", "RegQueryValueExA", reinterpret_cast<void*>(&HostRegQueryValue)},
        {"ADVAPI32.dll", "RegDeleteValueA", reinterpret_cast<void*>(&HostRegDeleteValue)},
        {"ADVAPI32.dll", "RegCloseKey", reinterpret_cast<void*>(&HostRegCloseKey)},
        {"KERNEL32.dll", "GetPrivateProfileStringA",
         reinterpret_cast<void*>(&HostGetPrivateProfileString)},
    };
    for (const auto& hook : hooks) {
        if (void** slot = FindImportSlot(module, hook.dll, hook.function))
            ReplaceImportSlot(slot, hook.replacement);
    }
    // The failure points go in front of the host's hooks.
    WatchFailurePoints(module);
}

void NoteIniFilesInto(MachineSnapshot* snapshot)
{
    // main passes nullptr after the run so that later writes no longer reach the snapshot.
    g_iniFilesBefore = snapshot;
}

void FailKeyCreation(const std::string& subKey)
{
    g_uncreatableKeys.push_back(subKey);
}

std::string DescribeCallCounts()
{
    std::string text;
    // Puts a space before every entry except the first, for example "RegCreateKeyExA=3
    // RegOpenKeyExA=12 ... WritePrivateProfileStringA=0".
    for (int i = 0; i < kCountedCalls; ++i)
        text += std::string(i == 0 ? "" : " ") + kCountedCallNames[i] + "=" + std::to_string(g_calls[i]);
    return text;
}
