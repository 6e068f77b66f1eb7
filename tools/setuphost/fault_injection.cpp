/*
 * Makes one numbered call fail inside chosen DLLs so that the setup code's error paths can be
 * reached one at a time. Each listed function gets a hook with the system's signature;
 * WatchFailurePoints points a module's import slots at these hooks and keeps the previous target
 * in next_<name>. All hooks share one counter: FailsNow raises it on every call and, when it
 * reaches the number set by SetFailurePoint, makes that call answer its listed failure result and
 * last error. FailurePointsSeen and DescribeFailedCall report the count and the call that failed.
 */
#include "fault_injection.h"

#include <stdio.h>
#include <string.h>

#include "deliverable_files.h"
#include "import_table.h"

namespace {

// Counts hooked calls across all modules and functions; nothing here resets it, so numbers run on
// from the first hooked call of the process.
unsigned long g_seen;
// The call number to fail; since g_seen is raised before the compare, 0 fails no call until the
// count wraps.
unsigned long g_failAt;
bool g_listCalls;
// Name of the call that was made to fail; null until one has.
const char* g_failedFunction;

// Counts the call and answers whether it is the one to fail.
bool FailsNow(const char* function)
{
    ++g_seen;
    if (g_listCalls)
        printf("  call %lu: %s\n", g_seen, function);
    // Only the call whose number equals g_failAt fails; calls before and after it are passed on.
    if (g_seen != g_failAt)
        return false;
    g_failedFunction = function;
    printf("  (failure point: call %lu, %s, fails)\n", g_seen, function);
    // stdout is flushed so the failure note is out even if the code under test then ends the
    // process.
    fflush(stdout);
    return true;
}

// Every call the DLLs make that can fail, each named once: the DLL that
// exports it, its result type, its name, its parameters and the arguments
// that hand them on, the result it answers when it fails and the last error
// it leaves. Registry calls answer a status, the token calls FALSE.
#define SORBIX_FAILURE_POINTS(X) \
    X("ADVAPI32.dll", LONG, RegCloseKey, (HKEY key), (key), ERROR_INVALID_HANDLE, \
      ERROR_INVALID_HANDLE) \
    X("ADVAPI32.dll", LONG, RegCreateKeyExA, (HKEY key, LPCSTR subKey, DWORD reserved, \
      LPSTR keyClass, DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security, \
      PHKEY result, LPDWORD disposition), (key, subKey, reserved, keyClass, options, access, \
      security, result, disposition), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegOpenKeyExA, (HKEY key, LPCSTR subKey, DWORD options, \
      REGSAM access, PHKEY result), (key, subKey, options, access, result), ERROR_ACCESS_DENIED, \
      ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegSetValueExA, (HKEY key, LPCSTR name, DWORD reserved, DWORD type, \
      const BYTE* data, DWORD size), (key, name, reserved, type, data, size), \
      ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegQueryValueExA, (HKEY key, LPCSTR name, LPDWORD reserved, \
      LPDWORD type, LPBYTE data, LPDWORD size), (key, name, reserved, type, data, size), \
      ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegDeleteValueA, (HKEY key, LPCSTR name), (key, name), \
      ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegDeleteKeyA, (HKEY key, LPCSTR subKey), (key, subKey), \
      ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegLoadKeyA, (HKEY key, LPCSTR subKey, LPCSTR file), (key, subKey, \
      file), ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION) \
    X("ADVAPI32.dll", LONG, RegUnLoadKeyA, (HKEY key, LPCSTR subKey), (key, subKey), \
      ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegSaveKeyA, (HKEY key, LPCSTR file, \
      LPSECURITY_ATTRIBUTES security), (key, file, security), ERROR_ACCESS_DENIED, \
      ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", LONG, RegGetKeySecurity, (HKEY key, SECURITY_INFORMATION information, \
      PSECURITY_DESCRIPTOR descriptor, LPDWORD size), (key, information, descriptor, size), \
      ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", BOOL, OpenProcessToken, (HANDLE process, DWORD access, PHANDLE token), \
      (process, access, token), FALSE, ERROR_ACCESS_DENIED) \
    X("ADVAPI32.dll", BOOL, LookupPrivilegeValueA, (LPCSTR system, LPCSTR name, PLUID luid), \
      (system, name, luid), FALSE, ERROR_NO_SUCH_PRIVILEGE) \
    X("ADVAPI32.dll", BOOL, AdjustTokenPrivileges, (HANDLE token, BOOL disableAll, \
      PTOKEN_PRIVILEGES newState, DWORD length, PTOKEN_PRIVILEGES previousState, \
      PDWORD returnLength), (token, disableAll, newState, length, previousState, returnLength), \
      FALSE, ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", BOOL, CloseHandle, (HANDLE handle), (handle), FALSE, ERROR_INVALID_HANDLE) \
    X("KERNEL32.dll", BOOL, CopyFileA, (LPCSTR from, LPCSTR to, BOOL failIfExists), (from, to, \
      failIfExists), FALSE, ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", BOOL, CreateDirectoryA, (LPCSTR path, LPSECURITY_ATTRIBUTES security), \
      (path, security), FALSE, ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", HANDLE, CreateFileA, (LPCSTR path, DWORD access, DWORD share, \
      LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags, HANDLE templateFile), \
      (path, access, share, security, disposition, flags, templateFile), INVALID_HANDLE_VALUE, \
      ERROR_SHARING_VIOLATION) \
    X("KERNEL32.dll", BOOL, DeleteFileA, (LPCSTR path), (path), FALSE, ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", BOOL, FindClose, (HANDLE find), (find), FALSE, ERROR_INVALID_HANDLE) \
    X("KERNEL32.dll", HANDLE, FindFirstFileA, (LPCSTR pattern, LPWIN32_FIND_DATAA data), \
      (pattern, data), INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", BOOL, FindNextFileA, (HANDLE find, LPWIN32_FIND_DATAA data), (find, data), \
      FALSE, ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", BOOL, FreeLibrary, (HMODULE module), (module), FALSE, \
      ERROR_INVALID_HANDLE) \
    X("KERNEL32.dll", UINT, GetDriveTypeA, (LPCSTR root), (root), DRIVE_UNKNOWN, \
      ERROR_NOT_READY) \
    X("KERNEL32.dll", DWORD, GetEnvironmentVariableA, (LPCSTR name, LPSTR buffer, DWORD size), \
      (name, buffer, size), 0, ERROR_ENVVAR_NOT_FOUND) \
    X("KERNEL32.dll", DWORD, GetFileAttributesA, (LPCSTR path), (path), INVALID_FILE_ATTRIBUTES, \
      ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", FARPROC, GetProcAddress, (HMODULE module, LPCSTR name), (module, name), \
      nullptr, ERROR_PROC_NOT_FOUND) \
    X("KERNEL32.dll", BOOL, GetVersionExA, (LPOSVERSIONINFOA version), (version), FALSE, \
      ERROR_INVALID_PARAMETER) \
    X("KERNEL32.dll", UINT, GetWindowsDirectoryA, (LPSTR buffer, UINT size), (buffer, size), 0, \
      ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", HMODULE, LoadLibraryA, (LPCSTR file), (file), nullptr, \
      ERROR_MOD_NOT_FOUND) \
    X("KERNEL32.dll", HLOCAL, LocalAlloc, (UINT flags, SIZE_T bytes), (flags, bytes), nullptr, \
      ERROR_NOT_ENOUGH_MEMORY) \
    X("KERNEL32.dll", BOOL, MoveFileA, (LPCSTR from, LPCSTR to), (from, to), FALSE, \
      ERROR_SHARING_VIOLATION) \
    X("KERNEL32.dll", BOOL, ReadFile, (HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, \
      LPOVERLAPPED overlapped), (file, buffer, size, read, overlapped), FALSE, ERROR_READ_FAULT) \
    X("KERNEL32.dll", BOOL, SetCurrentDirectoryA, (LPCSTR path), (path), FALSE, \
      ERROR_ACCESS_DENIED) \
    X("KERNEL32.dll", DWORD, SetFilePointer, (HANDLE file, LONG distance, PLONG distanceHigh, \
      DWORD method), (file, distance, distanceHigh, method), INVALID_SET_FILE_POINTER, \
      ERROR_NEGATIVE_SEEK) \
    X("KERNEL32.dll", BOOL, WritePrivateProfileStringA, (LPCSTR section, LPCSTR key, \
      LPCSTR value, LPCSTR file), (section, key, value, file), FALSE, ERROR_ACCESS_DENIED) \
    X("USER32.dll", HWND, FindWindowA, (LPCSTR className, LPCSTR title), (className, title), \
      nullptr, ERROR_FILE_NOT_FOUND) \
    X("USER32.dll", HWND, GetParent, (HWND window), (window), nullptr, \
      ERROR_INVALID_WINDOW_HANDLE) \
    X("USER32.dll", int, LoadStringA, (HINSTANCE module, UINT id, LPSTR buffer, int size), \
      (module, id, buffer, size), 0, ERROR_RESOURCE_NAME_NOT_FOUND) \
    X("USER32.dll", int, MessageBoxA, (HWND owner, LPCSTR text, LPCSTR caption, UINT type), \
      (owner, text, caption, type), 0, ERROR_NOT_ENOUGH_MEMORY) \
    X("USER32.dll", LRESULT, SendMessageA, (HWND window, UINT message, WPARAM w, LPARAM l), \
      (window, message, w, l), 0, ERROR_INVALID_WINDOW_HANDLE) \
    X("VERSION.dll", DWORD, GetFileVersionInfoSizeA, (LPCSTR file, LPDWORD handle), (file, \
      handle), 0, ERROR_RESOURCE_TYPE_NOT_FOUND) \
    X("VERSION.dll", BOOL, GetFileVersionInfoA, (LPCSTR file, DWORD handle, DWORD size, \
      LPVOID data), (file, handle, size, data), FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND) \
    X("VERSION.dll", BOOL, VerQueryValueA, (LPCVOID block, LPCSTR subBlock, LPVOID* buffer, \
      PUINT size), (block, subBlock, buffer, size), FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND) \
    /* end */

// Calls that fail in a way of their own (their hooks follow).
#define SORBIX_OWN_FAILURE_POINTS(X) \
    X("KERNEL32.dll", LocalFree) \
    X("KERNEL32.dll", GetPrivateProfileStringA) \
    X("KERNEL32.dll", GetPrivateProfileSectionA)

// One hook per function: the failure, or the call handed on to next_<name>,
// what the module's slot held before (the host's own hook, or the system's
// function). The signature is the system's own, so i686 callers get their
// stack back as they pushed it.
#define SORBIX_DEFINE_HOOK(dll, Result, name, parameters, arguments, failure, error) \
    decltype(&name) next_##name;                                                      \
    Result WINAPI Failing_##name parameters                                           \
    {                                                                                 \
        if (FailsNow(#name)) {                                                        \
            SetLastError(error);                                                      \
            return failure;                                                           \
        }                                                                             \
        return next_##name arguments;                                                 \
    }
// Expands to a next_<name> pointer and a Failing_<name> hook for each listed function; the
// RegOpenKeyExA hook, for one, answers ERROR_ACCESS_DENIED as its result and leaves the same code
// as the last error when its call number comes up.
SORBIX_FAILURE_POINTS(SORBIX_DEFINE_HOOK)
#undef SORBIX_DEFINE_HOOK

// LocalFree gives the memory back to its caller when it fails.
decltype(&LocalFree) next_LocalFree;
HLOCAL WINAPI Failing_LocalFree(HLOCAL memory)
{
    if (FailsNow("LocalFree")) {
        SetLastError(ERROR_INVALID_HANDLE);
        // A non-null result is how LocalFree reports failure, so the handle comes back unfreed.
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
    // With size 0 there is no room even for the terminating zero, so nothing is written.
    if (size == 0)
        return 0;
    const char* text = fallback != nullptr ? fallback : "";
    DWORD length = static_cast<DWORD>(strlen(text));
    // The fallback is cut to fit with its zero: with fallback "abc" and size 3, "ab" is copied and
    // 2 returned. A null fallback answers as an empty string.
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
    // An empty section is written as two zeros, the end of an empty zero-separated list; a buffer
    // smaller than 2 is left untouched.
    if (size >= 2) {
        lines[0] = '\0';
        lines[1] = '\0';
    }
    return 0;
}

// One row per hooked function: the DLL and function name to find in a module's import table, the
// hook to put in that slot, and where to keep what the slot held.
struct FailurePoint {
    const char* dll;
    const char* function;
    void* hook;
    void** next;
};

#define SORBIX_POINT(dll, name) \
    {dll, #name, reinterpret_cast<void*>(&Failing_##name), reinterpret_cast<void**>(&next_##name)},
#define SORBIX_POINT_OF_HOOK(dll, Result, name, parameters, arguments, failure, error) \
    SORBIX_POINT(dll, name)

// Built from both lists, so each entry of SORBIX_FAILURE_POINTS and SORBIX_OWN_FAILURE_POINTS is
// patched the same way.
const FailurePoint kFailurePoints[] = {
    SORBIX_FAILURE_POINTS(SORBIX_POINT_OF_HOOK) SORBIX_OWN_FAILURE_POINTS(SORBIX_POINT)};

#undef SORBIX_POINT_OF_HOOK
#undef SORBIX_POINT

// True when the module's file name, without its directory, matches an entry of kDeliverableFiles
// ignoring case; for C:\x\Name.dll only Name.dll is compared.
bool IsSystemDll(HMODULE module)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A zero length is a failure, and a length of sizeof path means the name was cut short; either
    // way the module is not patched.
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
    // Modules not in the list keep their imports as they are.
    if (!IsSystemDll(module))
        return;
    for (const FailurePoint& point : kFailurePoints) {
        void** slot = FindImportSlot(module, point.dll, point.function);
        // A module that does not import this function from that DLL has no slot and is left alone
        // for it.
        if (slot == nullptr)
            continue;
        // ReplaceImportSlot answers what the slot held before the hook went in; only the first
        // patched module's answer is kept in next_<name>.
        void* previous = ReplaceImportSlot(slot, point.hook);
        // Every system DLL's slot held the same function before: the host's
        // own hook or the system's.
        if (*point.next == nullptr)
            *point.next = previous;
    }
}

// Sets which call fails and whether each hooked call is printed; g_seen is not reset, so number
// counts from the first hooked call of the process.
void SetFailurePoint(unsigned long number, bool listCalls)
{
    g_failAt = number;
    g_listCalls = listCalls;
}

// Every hooked call so far, failed or passed on.
unsigned long FailurePointsSeen()
{
    return g_seen;
}

// Empty until a call has been made to fail, else for example "call 12 (RegOpenKeyExA) failed".
std::string DescribeFailedCall()
{
    if (g_failedFunction == nullptr)
        return "";
    return "call " + std::to_string(g_failAt) + " (" + g_failedFunction + ") failed";
}
