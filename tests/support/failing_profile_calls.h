// Makes chosen profile calls of a loaded module fail as Windows fails them,
// for the length of a test: a write answers FALSE and writes nothing, a read
// answers its default, as for a file it cannot read (a value that is there
// looks absent). The predicate is asked for every call, in order. With
// sectionReads, a module's whole-section reads (GetPrivateProfileSectionA,
// asked as kReadSection with no key) fail too, answering an empty section.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "support/import_hook.h"

enum class ProfileCall { kRead, kWrite, kReadSection };

class FailingProfileCalls {
public:
    typedef std::function<bool(ProfileCall call, LPCSTR section, LPCSTR key, LPCSTR file)> Fails;

    FailingProfileCalls(HMODULE module, Fails fails, bool sectionReads = false)
        : fails_(std::move(fails)),
          write_(module, "KERNEL32.dll", "WritePrivateProfileStringA",
                 [this](LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) -> BOOL {
                     if (fails_(ProfileCall::kWrite, section, key, file)) {
                         SetLastError(ERROR_ACCESS_DENIED);
                         return FALSE;
                     }
                     return write_.Original()(section, key, value, file);
                 }),
          read_(module, "KERNEL32.dll", "GetPrivateProfileStringA",
                [this](LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR value, DWORD size,
                       LPCSTR file) -> DWORD {
                    if (!fails_(ProfileCall::kRead, section, key, file))
                        return read_.Original()(section, key, fallback, value, size, file);
                    SetLastError(ERROR_SHARING_VIOLATION);
                    if (size == 0)
                        return 0;
                    lstrcpynA(value, fallback != nullptr ? fallback : "", static_cast<int>(size));
                    return static_cast<DWORD>(lstrlenA(value));
                })
    {
        if (!sectionReads)
            return;
        section_.emplace(module, "KERNEL32.dll", "GetPrivateProfileSectionA",
                         [this](LPCSTR section, LPSTR lines, DWORD size, LPCSTR file) -> DWORD {
                             if (!fails_(ProfileCall::kReadSection, section, nullptr, file))
                                 return section_->Original()(section, lines, size, file);
                             SetLastError(ERROR_SHARING_VIOLATION);
                             if (size >= 2) {
                                 lines[0] = '\0';
                                 lines[1] = '\0';
                             }
                             return 0;
                         });
    }

private:
    Fails fails_;
    ImportHook<decltype(WritePrivateProfileStringA)> write_;
    ImportHook<decltype(GetPrivateProfileStringA)> read_;
    std::optional<ImportHook<decltype(GetPrivateProfileSectionA)>> section_;
};
