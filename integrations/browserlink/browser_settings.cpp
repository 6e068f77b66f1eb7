#include "browser_settings.h"

#include "common/profile_access.h"
#include "common/registry_access.h"
#include "common/text.h"
#include "navigator_keys.h"

// The two ways a browser keeps its settings, each one implementation of
// SettingsStore: the sections of a browser file, and Navigator's keys.
struct SettingsStore {
    // Navigator's keys: makes (or opens) the section's key, or opens it where
    // it is there, keeping it open. A file has nothing to open.
    bool (*makeSection)(BrowserSettings& settings, SettingsSection section);
    bool (*openSection)(BrowserSettings& settings, SettingsSection section);
    bool (*sectionPresent)(const BrowserSettings& settings, SettingsSection section);
    ReadOutcome (*read)(const BrowserSettings& settings, SettingsSection section, const char* name,
                        SettingValue& value);
    // The store's own write and deletion, true when the call succeeded.
    bool (*write)(const BrowserSettings& settings, SettingsSection section, const char* name,
                  const char* text);
    bool (*erase)(const BrowserSettings& settings, SettingsSection section, const char* name);
    void (*deleteBackups)(const BrowserSettings& settings);
    // What an empty text reads back as: a file's empty entry reads as none.
    ReadOutcome emptyReadsAs;
    // An earlier install's command is told by this text in it.
    const char* viewersCommandMark;
    // Deinstall also takes away the older version's "sorbix4.exe" commands.
    bool removesOlderVersionsCommands;
};

namespace {

// The sections of a browser file, and Navigator's key for each.
const char* const kSectionNames[kSectionCount] = {
    "Viewers",   "OViewers",   "Suffixes",          "OSuffixes",
    "Encodings", "OEncodings", "MIME Descriptions", "OMIME Descriptions",
};
const char* const kSectionKeys[kSectionCount] = {
    kNavigatorViewersKey,   kNavigatorOViewersKey,   kNavigatorSuffixesKey,
    kNavigatorOSuffixesKey, kNavigatorEncodingsKey,  kNavigatorOEncodingsKey,
    kNavigatorDescriptionsKey, kNavigatorODescriptionsKey,
};

// Navigator's reads take 255 bytes: 254 characters and the zero.
const DWORD kNavigatorReadSize = 255;

// A browser file: every section is there to read and write.
bool FileSectionAlwaysThere(BrowserSettings&, SettingsSection)
{
    return true;
}

bool FileSectionPresent(const BrowserSettings&, SettingsSection)
{
    return true;
}

ReadOutcome ReadFileSetting(const BrowserSettings& settings, SettingsSection section,
                            const char* name, SettingValue& value)
{
    value.result =
        ReadProfileText(kSectionNames[section], name, settings.file, value.text, kSettingSize);
    return value.result;
}

bool WriteFileSetting(const BrowserSettings& settings, SettingsSection section, const char* name,
                      const char* text)
{
    return WriteProfileText(kSectionNames[section], name, text, settings.file);
}

bool EraseFileSetting(const BrowserSettings& settings, SettingsSection section, const char* name)
{
    return DeleteProfileEntry(kSectionNames[section], name, settings.file);
}

void DeleteFileBackups(const BrowserSettings& settings)
{
    const SettingsSection sections[] = {kOSuffixes, kOViewers, kOEncodings, kODescriptions};
    for (SettingsSection section : sections)
        DeleteProfileSection(kSectionNames[section], settings.file);
}

// Navigator's keys: a section is there when its key is open.
bool MakeNavigatorSection(BrowserSettings& settings, SettingsSection section)
{
    return CreateRegistryKey(HKEY_CURRENT_USER, kSectionKeys[section], "",
                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &settings.keys[section],
                             nullptr);
}

bool OpenNavigatorSection(BrowserSettings& settings, SettingsSection section)
{
    if (OpenRegistryKey(HKEY_CURRENT_USER, kSectionKeys[section], KEY_ALL_ACCESS,
                        &settings.keys[section]))
        return true;
    settings.keys[section] = nullptr;
    return false;
}

bool NavigatorSectionPresent(const BrowserSettings& settings, SettingsSection section)
{
    return settings.keys[section] != nullptr;
}

ReadOutcome ReadNavigatorSetting(const BrowserSettings& settings, SettingsSection section,
                                 const char* name, SettingValue& value)
{
    DWORD type = REG_NONE;
    DWORD size = kNavigatorReadSize;
    value.text[0] = '\0';
    if (settings.keys[section] == nullptr) {
        value.result = ReadOutcome::Missing;
        return value.result;
    }
    value.result = QueryRegistryValue(settings.keys[section], name, &type, value.text, &size);
    if (value.result != ReadOutcome::Whole)
        return value.result;
    // Only a text that writing it back gives byte for byte counts as read.
    bool text = type == REG_SZ && size > 0 && size <= kNavigatorReadSize &&
                value.text[size - 1] == '\0' && TextLength(value.text) == size - 1;
    if (!text) {
        value.text[0] = '\0';
        value.result = ReadOutcome::NotWhole;
    }
    return value.result;
}

bool WriteNavigatorSetting(const BrowserSettings& settings, SettingsSection section,
                           const char* name, const char* text)
{
    return settings.keys[section] != nullptr &&
           SetRegistryString(settings.keys[section], name, text) == ERROR_SUCCESS;
}

bool EraseNavigatorSetting(const BrowserSettings& settings, SettingsSection section,
                           const char* name)
{
    if (settings.keys[section] == nullptr)
        return true;
    LONG status = DeleteRegistryValueOf(settings.keys[section], name);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The backup keys, closed, in the order deinstall has always deleted them.
void DeleteNavigatorBackups(const BrowserSettings&)
{
    const char* const keys[] = {kNavigatorOViewersKeyAsDeleted,
                                kNavigatorODescriptionsKeyAsDeleted,
                                kNavigatorOSuffixesKeyAsDeleted, kNavigatorOEncodingsKeyAsDeleted};
    for (const char* key : keys)
        DeleteRegistryKey(HKEY_CURRENT_USER, key);
}

const SettingsStore kFileStore = {
    FileSectionAlwaysThere, FileSectionAlwaysThere, FileSectionPresent, ReadFileSetting,
    WriteFileSetting,       EraseFileSetting,       DeleteFileBackups,  ReadOutcome::Missing,
    "sorbix",               true,
};

const SettingsStore kNavigatorStore = {
    MakeNavigatorSection,  OpenNavigatorSection,  NavigatorSectionPresent, ReadNavigatorSetting,
    WriteNavigatorSetting, EraseNavigatorSetting, DeleteNavigatorBackups,  ReadOutcome::Whole,
    "sorbix.exe",          false,
};

}  // namespace

BrowserSettings FileSettings(const char* path)
{
    BrowserSettings settings = {};
    settings.store = &kFileStore;
    settings.file = path;
    return settings;
}

BrowserSettings NavigatorSettings()
{
    BrowserSettings settings = {};
    settings.store = &kNavigatorStore;
    return settings;
}

bool MakeSectionKey(BrowserSettings& settings, SettingsSection section)
{
    return settings.store->makeSection(settings, section);
}

bool OpenSectionKey(BrowserSettings& settings, SettingsSection section)
{
    return settings.store->openSection(settings, section);
}

bool OpenSectionKeys(BrowserSettings& settings)
{
    if (settings.store != &kNavigatorStore)
        return true;
    for (int section = 0; section < kSectionCount; ++section) {
        LONG status = OpenRegistryKeyStatus(HKEY_CURRENT_USER, kSectionKeys[section],
                                            KEY_ALL_ACCESS, &settings.keys[section]);
        if (status == ERROR_SUCCESS)
            continue;
        settings.keys[section] = nullptr;
        if (status != ERROR_FILE_NOT_FOUND) {
            CloseSectionKeys(settings);
            return false;
        }
    }
    return true;
}

bool SectionPresent(const BrowserSettings& settings, SettingsSection section)
{
    return settings.store->sectionPresent(settings, section);
}

void CloseSectionKeys(BrowserSettings& settings)
{
    for (HKEY& key : settings.keys) {
        if (key != nullptr)
            RegCloseKey(key);
        key = nullptr;
    }
}

ReadOutcome ReadSetting(const BrowserSettings& settings, SettingsSection section,
                        const char* name, SettingValue& value)
{
    return settings.store->read(settings, section, name, value);
}

bool ReadSettingSurely(const BrowserSettings& settings, SettingsSection section, const char* name,
                       SettingValue& value)
{
    SettingValue again;
    ReadSetting(settings, section, name, value);
    ReadSetting(settings, section, name, again);
    if (value.result == again.result && TextEquals(value.text, again.text))
        return true;
    value.text[0] = '\0';
    value.result = ReadOutcome::NotWhole;
    return false;
}

bool WriteSetting(const BrowserSettings& settings, SettingsSection section, const char* name,
                  const char* text)
{
    if (!settings.store->write(settings, section, name, text))
        return false;
    // Read back: only a value the browser holds as written counts.
    SettingValue written;
    ReadOutcome expected = text[0] == '\0' ? settings.store->emptyReadsAs : ReadOutcome::Whole;
    return ReadSetting(settings, section, name, written) == expected &&
           TextEquals(written.text, text);
}

bool DeleteSetting(const BrowserSettings& settings, SettingsSection section, const char* name)
{
    return settings.store->erase(settings, section, name);
}

void DeleteBackups(const BrowserSettings& settings)
{
    settings.store->deleteBackups(settings);
}

bool IsViewersCommand(const BrowserSettings& settings, const char* command)
{
    return FindSubtext(command, settings.store->viewersCommandMark) != nullptr;
}

bool IsRemovableCommand(const BrowserSettings& settings, const char* command)
{
    return FindSubtext(command, "sorbix.exe") != nullptr ||
           (settings.store->removesOlderVersionsCommands &&
            FindSubtext(command, "sorbix4.exe") != nullptr);
}
