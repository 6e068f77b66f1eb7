// The binary interface of install.dll: every export with its ordinal and its
// stdcall signature (ANSI strings, 32-bit arguments). The DLL's definitions,
// the tests and the setup script host include this header, so a definition or
// a caller that disagrees with it does not compile; exports.list holds the
// same ordinals and argument counts for the link.
#pragma once

#include <windows.h>

#include <stddef.h>

// The record the script lays out in its own memory and passes to IncludeSet
// by address. A boundary format: 32-bit little-endian integers,
// zero-terminated texts, the same offsets on every target.
struct IncludeSetRecord {
    int setupType;     // in: 0 no selection test, 1 typical, other compact
    int entryIndex;    // in: the index in "Info%d"
    int listedFormat;  // out: 1 when the format number is a listed one
    int category30;    // out: 1 when the category is 30
    char iniFile[256];     // in: path of the setup INI file
    char section[256];     // in: class section name
    char extension[511];   // out: the entry's extension; the script may declare
                           // the field longer, 511 bytes always suffice
};

static_assert(sizeof(int) == 4, "the record's integers are 32-bit");
static_assert(offsetof(IncludeSetRecord, setupType) == 0, "record layout");
static_assert(offsetof(IncludeSetRecord, entryIndex) == 4, "record layout");
static_assert(offsetof(IncludeSetRecord, listedFormat) == 8, "record layout");
static_assert(offsetof(IncludeSetRecord, category30) == 12, "record layout");
static_assert(offsetof(IncludeSetRecord, iniFile) == 16, "record layout");
static_assert(offsetof(IncludeSetRecord, section) == 272, "record layout");
static_assert(offsetof(IncludeSetRecord, extension) == 528, "record layout");

// install.dll's exports, one row each in ordinal order: the key that names
// the ordinal constant (kOrdinal<key>) and the pointer type (<key>Proc), the
// exported function, its ordinal and its number of 32-bit arguments. The
// ordinal constants, the pointer types and the setup script host's rows come
// from this table; each prototype below is checked against its row, and
// exports.list (the link's list) against the whole table at build time
// (tools/check_export_table.py). Adding an export: a row here, its prototype,
// its row in exports.list, its section in docs/reference.md.
#define SORBIX_INSTALL_EXPORTS(ROW)                  \
    ROW(UpdateRegHard, updateRegHard, 2, 5)          \
    ROW(SetVapiDLL, SetVapiDLL, 3, 9)                \
    ROW(IncludeSet, IncludeSet, 4, 2)                \
    ROW(IntegAval, IntegAval, 5, 5)                  \
    ROW(IntegInteg, IntegInteg, 6, 4)                \
    ROW(InstallLoadStr, installLoadStr, 7, 3)        \
    ROW(HaveKeyDLL, HaveKeyDLL, 8, 5)                \
    ROW(IntegRemove, IntegRemove, 9, 4)              \
    ROW(DeleteShareDLL, DeleteShareDLL, 10, 6)       \
    ROW(LoadLaunch, LoadLaunch, 11, 1)               \
    ROW(LoadPlug, LoadPlug, 12, 4)                   \
    ROW(UnLoadWindow, UnLoadWindow, 13, 1)           \
    ROW(GetMajorVer, GetMajorVer, 14, 1)             \
    ROW(UpRegDeleteVal, UpRegDeleteVal, 15, 1)       \
    ROW(SetOEMVapi, SetOEMVapi, 16, 6)               \
    ROW(SetOEMHard, SetOEMHard, 17, 5)               \
    ROW(HaveRegRights, HaveRegRights, 18, 1)

enum InstallExportOrdinal : unsigned {
#define SORBIX_ORDINAL_CONSTANT(key, function, ordinal, arguments) kOrdinal##key = ordinal,
    SORBIX_INSTALL_EXPORTS(SORBIX_ORDINAL_CONSTANT)
#undef SORBIX_ORDINAL_CONSTANT
};

// Arguments named "unused" are the script's own and are not read.
extern "C" {
int WINAPI updateRegHard(DWORD unused1, const char* homeDirectory, DWORD unused3,
                         const char* productId, const char* iniPath);
int WINAPI SetVapiDLL(DWORD unused1, int setupType, const char* section, int* selected,
                      DWORD unused5, int entryIndex, const char* iniFile, int shellMode,
                      const char* moduleDirectory);
int WINAPI IncludeSet(DWORD unused1, IncludeSetRecord* record);
int WINAPI IntegAval(DWORD unused1, const char* moduleFile, DWORD unused3,
                     const char* installationDirectory, const char* supportDirectory);
int WINAPI IntegInteg(DWORD unused1, const char* moduleFile, const char* installationDirectory,
                      const char* supportDirectory);
int WINAPI installLoadStr(UINT id, char* buffer, const char* directory);
int WINAPI HaveKeyDLL(DWORD unused1, char* homeDirectory, const char* setupDirectory,
                      DWORD* internalSeen, char* makerKey);
int WINAPI IntegRemove(DWORD unused1, const char* moduleFile, const char* installationDirectory,
                       const char* supportDirectory);
int WINAPI DeleteShareDLL(DWORD unused1, const char* shownName, DWORD* removed,
                          const char* sharedPath, const char* resourceDirectory,
                          DWORD* answerMode);
int WINAPI LoadLaunch(const char* directory);
int WINAPI LoadPlug(DWORD unused1, const char* moduleFile, const char* firstDirectory,
                    const char* secondDirectory);
int WINAPI UnLoadWindow(const char* className);
int WINAPI GetMajorVer(DWORD* isNt4OrLater);
int WINAPI UpRegDeleteVal(DWORD flag);
int WINAPI SetOEMVapi(const char* section, char* entryText, const char* unused3, DWORD unused4,
                      DWORD unused5, const char* unused6);
int WINAPI SetOEMHard(const char* unused1, DWORD unused2, DWORD unused3, const char* unused4,
                      const char* homeDirectory);
int WINAPI HaveRegRights(const char* resourceDirectory);
}

// Pointer types for callers that fetch the exports by ordinal.
#define SORBIX_POINTER_TYPE(key, function, ordinal, arguments) typedef decltype(&function) key##Proc;
SORBIX_INSTALL_EXPORTS(SORBIX_POINTER_TYPE)
#undef SORBIX_POINTER_TYPE

// Every argument is one 32-bit stack slot on i686, so an export's row gives
// its stdcall decoration too (name@4n).
template <typename Result, typename... Arguments>
constexpr unsigned CountExportArguments(Result(WINAPI*)(Arguments...))
{
    static_assert(((sizeof(Arguments) <= sizeof(void*)) && ...), "an argument wider than a slot");
    return sizeof...(Arguments);
}

#define SORBIX_CHECK_PROTOTYPE(key, function, ordinal, arguments)                       \
    static_assert(CountExportArguments(static_cast<key##Proc>(nullptr)) == arguments, \
                  #function "'s prototype and its row disagree");
SORBIX_INSTALL_EXPORTS(SORBIX_CHECK_PROTOTYPE)
#undef SORBIX_CHECK_PROTOTYPE
