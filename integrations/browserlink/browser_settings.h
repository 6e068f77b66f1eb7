// One browser's viewer settings, wherever the browser keeps them: the
// sections of a Mosaic-family browser file, or Netscape Navigator's keys
// below HKEY_CURRENT_USER. Install and deinstall run the same steps on
// both; only reading, writing and deleting a value, and the keys that must
// be open for a step, differ.
#pragma once

#include <windows.h>

#include "common/read_outcome.h"

enum SettingsSection {
    kViewers,
    kOViewers,
    kSuffixes,
    kOSuffixes,
    kEncodings,
    kOEncodings,
    kDescriptions,
    kODescriptions,
    kSectionCount
};

// Every value is read with room for 254 characters and its terminating zero
// (Navigator's reads take 255 bytes, the profile reads one more, which they
// need to tell a value that fills the buffer from a longer one cut to fit).
const int kSettingSize = 256;

struct SettingValue {
    char text[kSettingSize];
    ReadOutcome result;
};

// How the browser keeps its settings: a browser file's sections or
// Navigator's keys (browser_settings.cpp holds the two implementations).
struct SettingsStore;

// A section of a browser file read whole in one call, for the reads that
// decide: kNotTaken until it is first needed (and again once the section
// is written), kTaken while it answers for the section, kUnfit where it
// cannot (a section that is not copied, too big for its room, unlike
// itself when read again, or with lines a per-name read might answer
// otherwise): per-name reads answer then.
enum class SectionCopy : unsigned char { kNotTaken, kTaken, kUnfit };

struct BrowserSettings {
    const SettingsStore* store;
    const char* file;          // the browser file; null for Navigator's keys
    HKEY keys[kSectionCount];  // Navigator's keys that are open, else null
    SectionCopy copies[kSectionCount];
    DWORD copyLengths[kSectionCount];
};

// Settings kept in the browser file at path.
BrowserSettings FileSettings(const char* path);
// Settings kept in Navigator's keys, none of them open yet.
BrowserSettings NavigatorSettings();

// Navigator's keys: makes (or opens) the section's key with all access and
// keeps it open; false when it cannot be had. Always true for a file.
bool MakeSectionKey(BrowserSettings& settings, SettingsSection section);
// Navigator's keys: opens the section's key with all access where it is
// there, and keeps it open; false when it is not there or cannot be opened.
// Always true for a file.
bool OpenSectionKey(BrowserSettings& settings, SettingsSection section);
// Opens, with all access and in the order of the sections, each of the
// eight keys that is there; a missing key stays closed (install never got
// to make it). False (and none left open) when a key that is there cannot
// be opened. Always true for a file.
bool OpenSectionKeys(BrowserSettings& settings);
// The section can be read: always in a file; in Navigator, its key is open.
// A missing value reads as missing from a section that is not there, and
// writes and deletions in it are passed over.
bool SectionPresent(const BrowserSettings& settings, SettingsSection section);
// Closes whatever keys are open.
void CloseSectionKeys(BrowserSettings& settings);

// Whole: the value's text, read whole; NotWhole: present, but too long to
// be kept whole, or (in Navigator's keys) not text stored as REG_SZ with
// one terminating zero, so it cannot be written back as it was; Missing:
// not there (for a file, also an empty value).
ReadOutcome ReadSetting(const BrowserSettings& settings, SettingsSection section,
                        const char* name, SettingValue& value);
// A read whose answer decides whether something of the browser's is
// overwritten or dropped: read twice, as a read that fails answers like an
// absent value (a profile read gives its default). False, with the value
// NotWhole, when the two reads disagree. In a browser file, the type list
// and the backup sections are read whole (twice, the two alike) and each
// name is looked up in that copy, so that a walk over a long type list
// reads each section once instead of once for every type.
bool ReadSettingSurely(BrowserSettings& settings, SettingsSection section, const char* name,
                       SettingValue& value);
// Writes the value and reads it back: true only when the browser holds it
// as written (in a section that is there).
bool WriteSetting(BrowserSettings& settings, SettingsSection section, const char* name,
                  const char* text);
// True when the value is gone (or was not there).
bool DeleteSetting(BrowserSettings& settings, SettingsSection section, const char* name);

// Deletes the four backup sections (in a file) or keys (Navigator's; the
// keys must be closed), each in the order its variant has always used.
void DeleteBackups(const BrowserSettings& settings);

// A command already the viewer's, so no backup of the browser's own is
// taken from it. In a file that is any command with "sorbix" in it; in
// Navigator's keys, one that runs "sorbix.exe" (an earlier install's), so
// that every other command of Navigator's is kept and given back.
bool IsViewersCommand(const BrowserSettings& settings, const char* command);

// A command deinstall takes away where no command of the browser's own is
// kept. In a file, one that runs "sorbix.exe" or an older version's
// "sorbix4.exe"; in Navigator's keys, one that runs "sorbix.exe": the older
// version's commands there are kept by install and given back, and one
// install never replaced is the older version's own and stays.
bool IsRemovableCommand(const BrowserSettings& settings, const char* command);
