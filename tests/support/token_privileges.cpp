/*
 * Reads and changes the privileges of the process's own token. AllPrivileges lists every privilege
 * the token holds with its attributes; EnabledPrivileges names the enabled ones, EnablePrivileges
 * and DisablePrivileges change named ones. PrivilegeStateGuard snapshots the list when made and
 * rewrites each entry's enabled bit when destroyed.
 */
#include "support/token_privileges.h"

namespace {

HANDLE OpenOwnToken()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return nullptr;
    return token;
}

std::vector<LUID_AND_ATTRIBUTES> AllPrivileges()
{
    std::vector<LUID_AND_ATTRIBUTES> privileges;
    HANDLE token = OpenOwnToken();
    if (token == nullptr)
        return privileges;
    DWORD size = 0;
    // The first call only reports the size needed; the buffer adds one header's size to it, and a
    // failed second call leaves the list empty.
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size + sizeof(TOKEN_PRIVILEGES));
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(),
                            static_cast<DWORD>(buffer.size()), &size)) {
        auto* list = reinterpret_cast<TOKEN_PRIVILEGES*>(buffer.data());
        privileges.assign(list->Privileges, list->Privileges + list->PrivilegeCount);
    }
    CloseHandle(token);
    return privileges;
}

bool SetPrivilege(HANDLE token, const LUID& privilege, DWORD attributes)
{
    TOKEN_PRIVILEGES change;
    change.PrivilegeCount = 1;
    change.Privileges[0].Luid = privilege;
    change.Privileges[0].Attributes = attributes;
    // AdjustTokenPrivileges can succeed while changing nothing, leaving ERROR_NOT_ALL_ASSIGNED
    // when the token lacks the privilege; checking the last error counts that as failure.
    return AdjustTokenPrivileges(token, FALSE, &change, sizeof change, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
}

}  // namespace

std::string PrivilegeName(const LUID& privilege)
{
    char name[128];
    DWORD length = sizeof name;
    LUID copy = privilege;
    if (!LookupPrivilegeNameA(nullptr, &copy, name, &length))
        return std::string();
    return std::string(name, length);
}

std::vector<std::string> EnabledPrivileges()
{
    std::vector<std::string> names;
    for (const auto& privilege : AllPrivileges()) {
        if (privilege.Attributes & SE_PRIVILEGE_ENABLED)
            names.push_back(PrivilegeName(privilege.Luid));
    }
    return names;
}

namespace {

bool SetPrivileges(const std::vector<std::string>& names, DWORD attributes)
{
    HANDLE token = OpenOwnToken();
    if (token == nullptr)
        return false;
    bool set = true;
    for (const auto& name : names) {
        LUID privilege;
        // Once set is false, later names are neither looked up nor changed, so the call stops at
        // the first failure.
        set = set && LookupPrivilegeValueA(nullptr, name.c_str(), &privilege) &&
              SetPrivilege(token, privilege, attributes);
    }
    CloseHandle(token);
    return set;
}

}  // namespace

bool EnablePrivileges(const std::vector<std::string>& names)
{
    return SetPrivileges(names, SE_PRIVILEGE_ENABLED);
}

bool DisablePrivileges(const std::vector<std::string>& names)
{
    return SetPrivileges(names, 0);
}

PrivilegeStateGuard::PrivilegeStateGuard() : saved_(AllPrivileges()) {}

PrivilegeStateGuard::~PrivilegeStateGuard()
{
    HANDLE token = OpenOwnToken();
    if (token == nullptr)
        return;
    for (const auto& privilege : saved_)
        SetPrivilege(token, privilege.Luid, privilege.Attributes & SE_PRIVILEGE_ENABLED);
    CloseHandle(token);
}
