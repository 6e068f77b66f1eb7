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

// Room for the sections of a browser file read whole. The type list grows
// with every type the browser knows, most with a command beside them: about
// 1,700 types with commands of 45 characters fit. The backups hold only
// what install kept. Only these sections are read for every type of the
// list; the others are read for the types install registers, by name.
const DWORD kViewersCopySize = 128 * 1024;
const DWORD kBackupCopySize = 32 * 1024;
char g_viewersCopy[kViewersCopySize];
char g_backupCopies[4][kBackupCopySize];
// The second read of a section, to be compared with the first.
char g_sectionAgain[kViewersCopySize];

// The room for a copy of the section; null for a section not copied. The
// backup sections are the odd ones.
char* CopyRoom(SettingsSection section, DWORD* capacity)
{
    *capacity = section == kViewers ? kViewersCopySize : kBackupCopySize;
    if (section % 2 != 0)
        return g_backupCopies[section / 2];
    return section == kViewers ? g_viewersCopy : nullptr;
}

// Printable ASCII: names of such characters compare without regard to
// letter case as the profile functions compare them.
bool IsPlainCharacter(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// A name a copy answers for as a read of that name would: printable ASCII
// without blanks (a read trims them) or "=", not starting with ";".
bool IsPlainName(const char* name)
{
    if (*name == ';' || *name == '\0')
        return false;
    for (; *name != '\0'; ++name) {
        if (!IsPlainCharacter(*name) || *name == ' ' || *name == '=')
            return false;
    }
    return true;
}

// Reads the section whole, twice: a read that fails answers like an empty
// section. The copy is taken only when both reads give the same lines,
// they fit, and each is one a read of its name answers alike: printable
// ASCII with a name and an "=" (split there into two texts), and no value
// that starts with a quotation mark (a read of one name drops a pair of
// them).
void TakeSectionCopy(BrowserSettings& settings, SettingsSection section)
{
    DWORD capacity = 0;
    char* copy = settings.file != nullptr ? CopyRoom(section, &capacity) : nullptr;
    settings.copies[section] = SectionCopy::kUnfit;
    if (copy == nullptr)
        return;
    DWORD length = 0;
    DWORD againLength = 0;
    ReadOutcome first =
        ReadProfileSection(kSectionNames[section], settings.file, copy, capacity, &length);
    if (first == ReadOutcome::NotWhole ||
        ReadProfileSection(kSectionNames[section], settings.file, g_sectionAgain, capacity,
                           &againLength) != first ||
        againLength != length)
        return;
    bool named = false;  // the line's "=" has been seen
    for (DWORD at = 0; at < length; ++at) {
        const char c = copy[at];
        if (c != g_sectionAgain[at])
            return;
        if (c == '\0') {
            if (!named)
                return;
            named = false;
        } else if (!IsPlainCharacter(c)) {
            return;
        } else if (c == '=' && !named) {
            if (at == 0 || copy[at - 1] == '\0' || copy[at + 1] == '"' || copy[at + 1] == '\'')
                return;
            copy[at] = '\0';
            named = true;
        }
    }
    settings.copies[section] = SectionCopy::kTaken;
    settings.copyLengths[section] = length;
}

// What a read of name into kSettingSize bytes would answer, from the
// section's copy; false when the copy cannot answer for it. The first line
// of the name counts, as for the profile functions.
bool ReadFromCopy(const BrowserSettings& settings, SettingsSection section, const char* name,
                  SettingValue& value)
{
    DWORD capacity = 0;
    const char* list = CopyRoom(section, &capacity);
    if (settings.copies[section] != SectionCopy::kTaken || !IsPlainName(name))
        return false;
    value.text[0] = '\0';
    value.result = ReadOutcome::Missing;
    for (DWORD at = 0; at < settings.copyLengths[section];) {
        const char* lineName = list + at;
        const char* text = lineName + TextLength(lineName) + 1;
        at = static_cast<DWORD>(text + TextLength(text) + 1 - list);
        if (!TextEqualsNoCase(lineName, name, NoLeadBytes))
            continue;
        // A read fills at most kSettingSize - 1 characters; one that fills
        // them may have been cut.
        if (*text != '\0' && !CopyText(value.text, kSettingSize - 1, text))
            value.result = ReadOutcome::NotWhole;
        else if (*text != '\0')
            value.result = ReadOutcome::Whole;
        return true;
    }
    return true;
}

// A section written to: its copy answers no more until it is read again.
void DropSectionCopy(BrowserSettings& settings, SettingsSection section)
{
    if (settings.copies[section] == SectionCopy::kTaken)
        settings.copies[section] = SectionCopy::kNotTaken;
}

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
    for (SectionCopy& copy : settings.copies)
        copy = SectionCopy::kUnfit;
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

bool ReadSettingSurely(BrowserSettings& settings, SettingsSection section, const char* name,
                       SettingValue& value)
{
    if (settings.copies[section] == SectionCopy::kNotTaken)
        TakeSectionCopy(settings, section);
    if (ReadFromCopy(settings, section, name, value))
        return true;
    SettingValue again;
    ReadSetting(settings, section, name, value);
    ReadSetting(settings, section, name, again);
    if (value.result == again.result && TextEquals(value.text, again.text))
        return true;
    value.text[0] = '\0';
    value.result = ReadOutcome::NotWhole;
    return false;
}

bool WriteSetting(BrowserSettings& settings, SettingsSection section, const char* name,
                  const char* text)
{
    DropSectionCopy(settings, section);
    if (!settings.store->write(settings, section, name, text))
        return false;
    // Read back: only a value the browser holds as written counts.
    SettingValue written;
    ReadOutcome expected = text[0] == '\0' ? settings.store->emptyReadsAs : ReadOutcome::Whole;
    return ReadSetting(settings, section, name, written) == expected &&
           TextEquals(written.text, text);
}

bool DeleteSetting(BrowserSettings& settings, SettingsSection section, const char* name)
{
    DropSectionCopy(settings, section);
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
