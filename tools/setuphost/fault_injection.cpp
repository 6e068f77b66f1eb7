#include "fault_injection.h"

#include <stdio.h>
#include <string.h>

#include "deliverable_files.h"
#include "import_table.h"

namespace {

unsigned long g_seen;
unsigned long g_failAt;
bool g_listCalls;
const char* g_failedFunction;

// Counts the call and answers whether it is the one to fail.
bool FailsNow(const char* function)
{
    ++g_seen;
    if (g_listCalls)
        printf("  call %lu: %s\n", g_seen, function);
    if (g_seen != g_failAt)
        return false;
    g_failedFunction = function;
    printf("  (failure point: call %lu, %s, fails)\n", g_seen, function);
    fflush(stdout);
    return true;
}

// One hook per function: the failure, or the call handed on to next_<name>,
// what the module's slot held before (the host's own hook, or the system's
// function). The signature is the system's own, so i686 callers get their
// stack back as they pushed it.
#define SORBIX_FAILURE_POINT(Result, name, parameters, arguments, failure, error) \
    decltype(&name) next_##name;                                                 \
    Result WINAPI Failing_##name parameters                                      \
    {                                                                            \
        if (FailsNow(#name)) {                                                   \
            SetLastError(error);                                                 \
            return failure;                                                      \
        }                                                                        \
        return next_##name arguments;                                            \
    }

// ADVAPI32: registry calls answer a status; the token calls FALSE.
SORBIX_FAILURE_POINT(LONG, RegCloseKey, (HKEY key), (key), ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE)
SORBIX_FAILURE_POINT(LONG, RegCreateKeyExA,
                     (HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                      REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition),
                     (key, subKey, reserved, keyClass, options, access, security, result, disposition),
                     ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegOpenKeyExA,
                     (HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result),
                     (key, subKey, options, access, result), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegSetValueExA,
                     (HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size),
                     (key, name, reserved, type, data, size), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegQueryValueExA,
                     (HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size),
                     (key, name, reserved, type, data, size), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegDeleteValueA, (HKEY key, LPCSTR name), (key, name),
                     ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegDeleteKeyA, (HKEY key, LPCSTR subKey), (key, subKey),
                     ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegLoadKeyA, (HKEY key, LPCSTR subKey, LPCSTR file), (key, subKey, file),
                     ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION)
SORBIX_FAILURE_POINT(LONG, RegUnLoadKeyA, (HKEY key, LPCSTR subKey), (key, subKey),
                     ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegSaveKeyA, (HKEY key, LPCSTR file, LPSECURITY_ATTRIBUTES security),
                     (key, file, security), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(LONG, RegGetKeySecurity,
                     (HKEY key, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor,
                      LPDWORD size),
                     (key, information, descriptor, size), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(BOOL, OpenProcessToken, (HANDLE process, DWORD access, PHANDLE token),
                     (process, access, token), FALSE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(BOOL, LookupPrivilegeValueA, (LPCSTR system, LPCSTR name, PLUID luid),
                     (system, name, luid), FALSE, ERROR_NO_SUCH_PRIVILEGE)
SORBIX_FAILURE_POINT(BOOL, AdjustTokenPrivileges,
                     (HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD length,
                      PTOKEN_PRIVILEGES previousState, PDWORD returnLength),
                     (token, disableAll, newState, length, previousState, returnLength), FALSE,
                     ERROR_ACCESS_DENIED)

// KERNEL32: files, directories, modules, memory and the environment.
SORBIX_FAILURE_POINT(BOOL, CloseHandle, (HANDLE handle), (handle), FALSE, ERROR_INVALID_HANDLE)
SORBIX_FAILURE_POINT(BOOL, CopyFileA, (LPCSTR from, LPCSTR to, BOOL failIfExists),
                     (from, to, failIfExists), FALSE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(BOOL, CreateDirectoryA, (LPCSTR path, LPSECURITY_ATTRIBUTES security),
                     (path, security), FALSE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(HANDLE, CreateFileA,
                     (LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                      DWORD disposition, DWORD flags, HANDLE templateFile),
                     (path, access, share, security, disposition, flags, templateFile),
                     INVALID_HANDLE_VALUE, ERROR_SHARING_VIOLATION)
SORBIX_FAILURE_POINT(BOOL, DeleteFileA, (LPCSTR path), (path), FALSE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(BOOL, FindClose, (HANDLE find), (find), FALSE, ERROR_INVALID_HANDLE)
SORBIX_FAILURE_POINT(HANDLE, FindFirstFileA, (LPCSTR pattern, LPWIN32_FIND_DATAA data),
                     (pattern, data), INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(BOOL, FindNextFileA, (HANDLE find, LPWIN32_FIND_DATAA data), (find, data),
                     FALSE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(BOOL, FreeLibrary, (HMODULE module), (module), FALSE, ERROR_INVALID_HANDLE)
SORBIX_FAILURE_POINT(UINT, GetDriveTypeA, (LPCSTR root), (root), DRIVE_UNKNOWN, ERROR_NOT_READY)
SORBIX_FAILURE_POINT(DWORD, GetEnvironmentVariableA, (LPCSTR name, LPSTR buffer, DWORD size),
                     (name, buffer, size), 0, ERROR_ENVVAR_NOT_FOUND)
SORBIX_FAILURE_POINT(DWORD, GetFileAttributesA, (LPCSTR path), (path), INVALID_FILE_ATTRIBUTES,
                     ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(FARPROC, GetProcAddress, (HMODULE module, LPCSTR name), (module, name),
                     nullptr, ERROR_PROC_NOT_FOUND)
SORBIX_FAILURE_POINT(BOOL, GetVersionExA, (LPOSVERSIONINFOA version), (version), FALSE,
                     ERROR_INVALID_PARAMETER)
SORBIX_FAILURE_POINT(UINT, GetWindowsDirectoryA, (LPSTR buffer, UINT size), (buffer, size), 0,
                     ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(HMODULE, LoadLibraryA, (LPCSTR file), (file), nullptr, ERROR_MOD_NOT_FOUND)
SORBIX_FAILURE_POINT(HLOCAL, LocalAlloc, (UINT flags, SIZE_T bytes), (flags, bytes), nullptr,
                     ERROR_NOT_ENOUGH_MEMORY)
SORBIX_FAILURE_POINT(BOOL, MoveFileA, (LPCSTR from, LPCSTR to), (from, to), FALSE,
                     ERROR_SHARING_VIOLATION)
SORBIX_FAILURE_POINT(BOOL, ReadFile,
                     (HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped),
                     (file, buffer, size, read, overlapped), FALSE, ERROR_READ_FAULT)
SORBIX_FAILURE_POINT(BOOL, SetCurrentDirectoryA, (LPCSTR path), (path), FALSE, ERROR_ACCESS_DENIED)
SORBIX_FAILURE_POINT(DWORD, SetFilePointer,
                     (HANDLE file, LONG distance, PLONG distanceHigh, DWORD method),
                     (file, distance, distanceHigh, method), INVALID_SET_FILE_POINTER,
                     ERROR_NEGATIVE_SEEK)
SORBIX_FAILURE_POINT(BOOL, WritePrivateProfileStringA,
                     (LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file),
                     (section, key, value, file), FALSE, ERROR_ACCESS_DENIED)

// LocalFree gives the memory back to its caller when it fails.
decltype(&LocalFree) next_LocalFree;
HLOCAL WINAPI Failing_LocalFree(HLOCAL memory)
{
    if (FailsNow("LocalFree")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return next_LocalFree(memory);
}

// A profile read that fails answers its default, as for a file it cannot
// read: a value that is there looks absent.
decltype(&GetPrivateProfileStringA) next_GetPrivateProfileStringA;
DWORD WINAPI Failing_GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback,
                                              LPSTR value, DWORD size, LPCSTR file)
{
    if (!FailsNow("GetPrivateProfileStringA"))
        return next_GetPrivateProfileStringA(section, key, fallback, value, size, file);
    SetLastError(ERROR_SHARING_VIOLATION);
    if (size == 0)
        return 0;
    const char* text = fallback != nullptr ? fallback : "";
    DWORD length = static_cast<DWORD>(strlen(text));
    if (length >= size)
        length = size - 1;
    memcpy(value, text, length);
    value[length] = '\0';
    return length;
}

// A section read that fails answers as for a file it cannot read: an empty
// section.
decltype(&GetPrivateProfileSectionA) next_GetPrivateProfileSectionA;
DWORD WINAPI Failing_GetPrivateProfileSectionA(LPCSTR section, LPSTR lines, DWORD size,
                                               LPCSTR file)
{
    if (!FailsNow("GetPrivateProfileSectionA"))
        return next_GetPrivateProfileSectionA(section, lines, size, file);
    SetLastError(ERROR_SHARING_VIOLATION);
    if (size >= 2) {
        lines[0] = '\0';
        lines[1] = '\0';
    }
    return 0;
}

// USER32 and VERSION.
SORBIX_FAILURE_POINT(HWND, FindWindowA, (LPCSTR className, LPCSTR title), (className, title),
                     nullptr, ERROR_FILE_NOT_FOUND)
SORBIX_FAILURE_POINT(HWND, GetParent, (HWND window), (window), nullptr, ERROR_INVALID_WINDOW_HANDLE)
SORBIX_FAILURE_POINT(int, LoadStringA, (HINSTANCE module, UINT id, LPSTR buffer, int size),
                     (module, id, buffer, size), 0, ERROR_RESOURCE_NAME_NOT_FOUND)
SORBIX_FAILURE_POINT(int, MessageBoxA, (HWND owner, LPCSTR text, LPCSTR caption, UINT type),
                     (owner, text, caption, type), 0, ERROR_NOT_ENOUGH_MEMORY)
SORBIX_FAILURE_POINT(LRESULT, SendMessageA, (HWND window, UINT message, WPARAM w, LPARAM l),
                     (window, message, w, l), 0, ERROR_INVALID_WINDOW_HANDLE)
SORBIX_FAILURE_POINT(DWORD, GetFileVersionInfoSizeA, (LPCSTR file, LPDWORD handle), (file, handle),
                     0, ERROR_RESOURCE_TYPE_NOT_FOUND)
SORBIX_FAILURE_POINT(BOOL, GetFileVersionInfoA, (LPCSTR file, DWORD handle, DWORD size, LPVOID data),
                     (file, handle, size, data), FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND)
SORBIX_FAILURE_POINT(BOOL, VerQueryValueA, (LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT size),
                     (block, subBlock, buffer, size), FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND)

#undef SORBIX_FAILURE_POINT

struct FailurePoint {
    const char* dll;
    const char* function;
    void* hook;
    void** next;
};

#define SORBIX_POINT(dll, name) \
    {dll, #name, reinterpret_cast<void*>(&Failing_##name), \
     reinterpret_cast<void**>(&next_##name)}

const FailurePoint kFailurePoints[] = {
    SORBIX_POINT("ADVAPI32.dll", RegCloseKey),
    SORBIX_POINT("ADVAPI32.dll", RegCreateKeyExA),
    SORBIX_POINT("ADVAPI32.dll", RegOpenKeyExA),
    SORBIX_POINT("ADVAPI32.dll", RegSetValueExA),
    SORBIX_POINT("ADVAPI32.dll", RegQueryValueExA),
    SORBIX_POINT("ADVAPI32.dll", RegDeleteValueA),
    SORBIX_POINT("ADVAPI32.dll", RegDeleteKeyA),
    SORBIX_POINT("ADVAPI32.dll", RegLoadKeyA),
    SORBIX_POINT("ADVAPI32.dll", RegUnLoadKeyA),
    SORBIX_POINT("ADVAPI32.dll", RegSaveKeyA),
    SORBIX_POINT("ADVAPI32.dll", RegGetKeySecurity),
    SORBIX_POINT("ADVAPI32.dll", OpenProcessToken),
    SORBIX_POINT("ADVAPI32.dll", LookupPrivilegeValueA),
    SORBIX_POINT("ADVAPI32.dll", AdjustTokenPrivileges),
    SORBIX_POINT("KERNEL32.dll", CloseHandle),
    SORBIX_POINT("KERNEL32.dll", CopyFileA),
    SORBIX_POINT("KERNEL32.dll", CreateDirectoryA),
    SORBIX_POINT("KERNEL32.dll", CreateFileA),
    SORBIX_POINT("KERNEL32.dll", DeleteFileA),
    SORBIX_POINT("KERNEL32.dll", FindClose),
    SORBIX_POINT("KERNEL32.dll", FindFirstFileA),
    SORBIX_POINT("KERNEL32.dll", FindNextFileA),
    SORBIX_POINT("KERNEL32.dll", FreeLibrary),
    SORBIX_POINT("KERNEL32.dll", GetDriveTypeA),
    SORBIX_POINT("KERNEL32.dll", GetEnvironmentVariableA),
    SORBIX_POINT("KERNEL32.dll", GetFileAttributesA),
    SORBIX_POINT("KERNEL32.dll", GetPrivateProfileSectionA),
    SORBIX_POINT("KERNEL32.dll", GetPrivateProfileStringA),
    SORBIX_POINT("KERNEL32.dll", GetProcAddress),
    SORBIX_POINT("KERNEL32.dll", GetVersionExA),
    SORBIX_POINT("KERNEL32.dll", GetWindowsDirectoryA),
    SORBIX_POINT("KERNEL32.dll", LoadLibraryA),
    SORBIX_POINT("KERNEL32.dll", LocalAlloc),
    SORBIX_POINT("KERNEL32.dll", LocalFree),
    SORBIX_POINT("KERNEL32.dll", MoveFileA),
    SORBIX_POINT("KERNEL32.dll", ReadFile),
    SORBIX_POINT("KERNEL32.dll", SetCurrentDirectoryA),
    SORBIX_POINT("KERNEL32.dll", SetFilePointer),
    SORBIX_POINT("KERNEL32.dll", WritePrivateProfileStringA),
    SORBIX_POINT("USER32.dll", FindWindowA),
    SORBIX_POINT("USER32.dll", GetParent),
    SORBIX_POINT("USER32.dll", LoadStringA),
    SORBIX_POINT("USER32.dll", MessageBoxA),
    SORBIX_POINT("USER32.dll", SendMessageA),
    SORBIX_POINT("VERSION.dll", GetFileVersionInfoSizeA),
    SORBIX_POINT("VERSION.dll", GetFileVersionInfoA),
    SORBIX_POINT("VERSION.dll", VerQueryValueA),
};

#undef SORBIX_POINT

bool IsSystemDll(HMODULE module)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return false;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    for (const char* deliverable : kDeliverableFiles) {
        if (_stricmp(name, deliverable) == 0)
            return true;
    }
    return false;
}

}  // namespace

void WatchFailurePoints(HMODULE module)
{
    if (!IsSystemDll(module))
        return;
    for (const FailurePoint& point : kFailurePoints) {
        void** slot = FindImportSlot(module, point.dll, point.function);
        if (slot == nullptr)
            continue;
        void* previous = ReplaceImportSlot(slot, point.hook);
        // Every system DLL's slot held the same function before: the host's
        // own hook or the system's.
        if (*point.next == nullptr)
            *point.next = previous;
    }
}

void SetFailurePoint(unsigned long number, bool listCalls)
{
    g_failAt = number;
    g_listCalls = listCalls;
}

unsigned long FailurePointsSeen()
{
    return g_seen;
}

std::string DescribeFailedCall()
{
    if (g_failedFunction == nullptr)
        return "";
    return "call " + std::to_string(g_failAt) + " (" + g_failedFunction + ") failed";
}
