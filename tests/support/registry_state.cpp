/*
 * Helpers that read, write, compare and restore registry values through the ANSI registry calls.
 * IsRegSz and IsAbsentValue build gtest assertion results on ReadRegistryValue, with Printable
 * rendering the stored bytes, and every setter goes through SetValue. WriteDeniedKey and
 * RegistryKeyGuard are scope guards whose destructors undo what their constructors changed or
 * recorded.
 */
#include "support/registry_state.h"

#include <stdio.h>

RegistryValue ReadRegistryValue(HKEY root, const std::string& key, const std::string& name)
{
    RegistryValue value;
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // The size is probed first with no buffer, then the value is read into a string of that size;
    // the second resize trims it to the count the read reported.
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &value.type, nullptr, &size) ==
        ERROR_SUCCESS) {
        value.bytes.resize(size);
        if (RegQueryValueExA(handle, name.c_str(), nullptr, &value.type,
                             reinterpret_cast<BYTE*>(&value.bytes[0]), &size) == ERROR_SUCCESS) {
            value.exists = true;
            value.bytes.resize(size);
        }
    }
    RegCloseKey(handle);
    return value;
}

std::string SzBytes(const std::string& text)
{
    return text + std::string(1, '\0');
}

std::string Printable(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        // Printable ASCII stays as it is except backslash and quote, which are escaped like other
        // bytes: the bytes a, quote, 0 print as "a\x22\x00" (3 bytes).
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

::testing::AssertionResult IsRegSz(HKEY root, const std::string& key, const std::string& name,
                                   const std::string& text)
{
    RegistryValue value = ReadRegistryValue(root, key, name);
    if (!value.exists)
        return ::testing::AssertionFailure()
               << "value \"" << name << "\" of " << key << " is missing; expected REG_SZ "
               << Printable(SzBytes(text));
    // A REG_EXPAND_SZ with the same bytes, or a text stored without its terminating zero, fails
    // here: type and exact bytes must both match.
    if (value.type != REG_SZ || value.bytes != SzBytes(text))
        return ::testing::AssertionFailure()
               << "value \"" << name << "\" of " << key << ": expected REG_SZ "
               << Printable(SzBytes(text)) << ", found type " << value.type << " "
               << Printable(value.bytes);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsAbsentValue(HKEY root, const std::string& key,
                                         const std::string& name)
{
    RegistryValue value = ReadRegistryValue(root, key, name);
    if (value.exists)
        return ::testing::AssertionFailure() << "value \"" << name << "\" of " << key
                                             << " should be absent, holds type " << value.type
                                             << " " << Printable(value.bytes);
    return ::testing::AssertionSuccess();
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

void DeleteKeyTree(HKEY root, const std::string& key)
{
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
        return;
    char name[256];
    // Index 0 is read on each pass because deleting a subkey moves the next one to the front; the
    // loop ends when enumeration fails, normally when no subkey is left.
    for (;;) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(handle, 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        DeleteKeyTree(handle, name);
    }
    RegCloseKey(handle);
    // The key goes last, through its parent, once its own handle is closed and its subkeys are
    // gone.
    RegDeleteKeyA(root, key.c_str());
}

static void SetValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                     const std::string& bytes)
{
    HKEY handle;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS)
        << "cannot create " << key;
    // A text without its own terminating zero followed by a zero would be
    // stored with that zero: the byte after the data is not one.
    std::string data = bytes + '\x7F';
    // The byte count passed is that of bytes alone, so the appended 0x7F is never stored.
    RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(handle);
}

// Sets the key's access list: everyone may do all, but for setting values
// when deny is true. True when it was set.
static bool SetAccessList(HKEY root, const std::string& key, bool deny)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return false;
    alignas(DWORD) BYTE listBytes[256];
    PACL list = reinterpret_cast<PACL>(listBytes);
    SECURITY_DESCRIPTOR descriptor;
    // The deny entry goes in first so it is met before the allow entry when access is checked;
    // each step short-circuits, so made is false at the first failing call.
    bool made = InitializeAcl(list, sizeof listBytes, ACL_REVISION) &&
                (!deny || AddAccessDeniedAce(list, ACL_REVISION, KEY_SET_VALUE, everyone)) &&
                AddAccessAllowedAce(list, ACL_REVISION, KEY_ALL_ACCESS, everyone) &&
                InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
    HKEY handle;
    bool set = made && RegOpenKeyExA(root, key.c_str(), 0, WRITE_DAC, &handle) == ERROR_SUCCESS;
    if (set) {
        set = RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
        RegCloseKey(handle);
    }
    FreeSid(everyone);
    return set;
}

// denied_ records whether the deny list went on, so the destructor resets the access list only
// then.
WriteDeniedKey::WriteDeniedKey(HKEY root, std::string key)
    : root_(root), key_(std::move(key)), denied_(SetAccessList(root_, key_, true))
{
}

WriteDeniedKey::~WriteDeniedKey()
{
    if (denied_)
        SetAccessList(root_, key_, false);
}

void SetRegValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                 const std::string& bytes)
{
    SetValue(root, key, name, type, bytes);
}

void SetRegSz(HKEY root, const std::string& key, const std::string& name, const std::string& text)
{
    SetValue(root, key, name, REG_SZ, SzBytes(text));
}

void SetRegDword(HKEY root, const std::string& key, const std::string& name, DWORD value)
{
    // The DWORD's four bytes are stored in memory order, so 1 is stored as 01 00 00 00 on
    // little-endian Windows.
    SetValue(root, key, name, REG_DWORD, std::string(reinterpret_cast<char*>(&value), 4));
}

std::vector<std::string> ValueNames(HKEY root, const std::string& key)
{
    std::vector<std::string> names;
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return names;
    // 16384 bytes covers the longest value name; length comes back without the terminating zero,
    // so each name is built from exactly length bytes.
    char name[16384];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumValueA(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(handle);
    return names;
}

// saved_ is read when the guard is made, so the destructor restores the tree as it was at that
// moment.
RegistryKeyGuard::RegistryKeyGuard(HKEY root, std::string key)
    : root_(root), key_(std::move(key)), saved_(ReadRegistryTree(root_, key_))
{
}

RegistryKeyGuard::~RegistryKeyGuard()
{
    // Whatever the test left is removed first, then each saved key is created again in saved order
    // with its values' original type and bytes. An empty saved_ leaves the key deleted; a key that
    // cannot be created is skipped with its values.
    DeleteKeyTree(root_, key_);
    for (const RegistryKeyContents& key : saved_) {
        HKEY handle;
        if (RegCreateKeyExA(root_, key.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS)
            continue;
        for (const auto& value : key.values)
            RegSetValueExA(handle, value.first.c_str(), 0, value.second.type,
                           reinterpret_cast<const BYTE*>(value.second.bytes.data()),
                           static_cast<DWORD>(value.second.bytes.size()));
        RegCloseKey(handle);
    }
}
