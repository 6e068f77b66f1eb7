// Reading back what the system left in the registry, exactly, and putting a
// key tree back as it was before a test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "regedit_export.h"

#include <string>
#include <vector>

struct RegistryValue {
    bool exists = false;
    DWORD type = REG_NONE;
    std::string bytes;  // the data exactly as stored, byte count included
};

RegistryValue ReadRegistryValue(HKEY root, const std::string& key, const std::string& name);

// The stored bytes of a REG_SZ text: the text and its terminating zero.
std::string SzBytes(const std::string& text);

// The value is REG_SZ holding exactly text and its terminating zero.
::testing::AssertionResult IsRegSz(HKEY root, const std::string& key, const std::string& name,
                                   const std::string& text);
::testing::AssertionResult IsAbsentValue(HKEY root, const std::string& key,
                                         const std::string& name);

bool KeyExists(HKEY root, const std::string& key);
void DeleteKeyTree(HKEY root, const std::string& key);
void SetRegSz(HKEY root, const std::string& key, const std::string& name, const std::string& text);
void SetRegDword(HKEY root, const std::string& key, const std::string& name, DWORD value);
// Stores a value of any type exactly as given: type, byte count and bytes (a
// text without its terminating zero stays without one).
void SetRegValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                 const std::string& bytes);

// A key whose access list denies everyone setting its values while the
// guard lives (opening it for KEY_SET_VALUE, and so for KEY_ALL_ACCESS,
// answers ERROR_ACCESS_DENIED; reading still works); then everyone may do
// all again, so that it can be deleted. The key must be there.
class WriteDeniedKey {
public:
    WriteDeniedKey(HKEY root, std::string key);
    ~WriteDeniedKey();
    WriteDeniedKey(const WriteDeniedKey&) = delete;
    WriteDeniedKey& operator=(const WriteDeniedKey&) = delete;

    bool Denied() const { return denied_; }

private:
    HKEY root_;
    std::string key_;
    bool denied_;
};

// Value names of the key in the order the registry enumerates them.
std::vector<std::string> ValueNames(HKEY root, const std::string& key);

// Printable form of stored bytes for failure messages.
std::string Printable(const std::string& bytes);

// Takes a copy of a key tree (or notes that it is missing) and puts exactly
// that back when destroyed: every test leaves the registry as it found it.
class RegistryKeyGuard {
public:
    RegistryKeyGuard(HKEY root, std::string key);
    ~RegistryKeyGuard();
    RegistryKeyGuard(const RegistryKeyGuard&) = delete;
    RegistryKeyGuard& operator=(const RegistryKeyGuard&) = delete;

private:
    HKEY root_;
    std::string key_;
    std::vector<RegistryKeyContents> saved_;  // each key before its subkeys; empty: missing
};
