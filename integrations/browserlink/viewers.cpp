#include "viewers.h"

#include <windows.h>

#include "browser_settings.h"
#include "common/array_count.h"
#include "common/profile_access.h"
#include "common/text.h"
#include "discovery.h"

namespace {

// A MIME type and the viewer command travel in buffers of this size, so
// each holds at most 127 characters.
const int kCommandSize = 128;
// depend.ini lists at most 254 types.
const int kMaxTypes = 255;

enum TypeState { kNewType = 0, kListedType = 1, kImageType = 2 };

struct MimeTypeEntry {
    char type[kCommandSize];
    char suffixes[kSettingSize];
    int state;
    // In the browser's type list already: never appended. A listed type
    // without a command is set up as a new one (its encoding and
    // description with it): deinstall never shortens the type list, so it
    // may be one an earlier install appended, and deinstall removes the
    // command install gives it together with every value that has no
    // backup.
    bool inList;
    bool viewerWasOurs;  // the browser's command for the type already ran the viewer
    // The browser has a command of its own for the type, which deinstall
    // gives back (or which install leaves alone): the type's other values
    // then stay after deinstall unless a backup takes their place.
    bool keepsOwnCommand;
    // A read that could not be trusted, or a backup that could not be
    // written, left the type's command as the browser had it: no later step
    // touches the type.
    bool leftAlone;
};

// Module-wide, zero at load: the module lives for a single call.
MimeTypeEntry g_types[kMaxTypes];
int g_typeCount;

// A value of depend.ini.
ReadOutcome ReadDepend(const char* section, const char* key, const char* dependIni,
                       SettingValue& value)
{
    value.result = ReadProfileText(section, key, dependIni, value.text, sizeof value.text);
    return value.result;
}

// The image types: install writes their descriptions but never their
// commands, suffixes or encodings.
const char* const kImageTypes[] = {"image/jpeg", "image/gif"};
const int kImageTypeCount = static_cast<int>(CountOf(kImageTypes));

// The index of type in kImageTypes; -1 when it is none of them.
int ImageTypeIndex(const char* type)
{
    for (int i = 0; i < kImageTypeCount; ++i) {
        if (TextEqualsNoCase(type, kImageTypes[i]))
            return i;
    }
    return -1;
}

bool IsImageType(const char* type)
{
    return ImageTypeIndex(type) >= 0;
}

// Reads "MIME Types" and each type's "MIME Suffixes" from depend.ini. A type
// that would not fit its buffer, a missing or over-long suffix list, or 255
// types or more fail before any browser is touched.
bool ReadTypeList(const char* dependIni)
{
    g_typeCount = 0;
    for (int n = 0;; ++n) {
        char key[16];
        FormatText(key, sizeof key, "TYPE%d", n);
        SettingValue type;
        if (ReadDepend("MIME Types", key, dependIni, type) == ReadOutcome::Missing)
            return true;
        MimeTypeEntry& entry = g_types[n];
        if (type.result == ReadOutcome::NotWhole ||
            !CopyText(entry.type, sizeof entry.type, type.text))
            return false;
        SettingValue suffixes;
        if (ReadDepend("MIME Suffixes", entry.type, dependIni, suffixes) != ReadOutcome::Whole)
            return false;
        CopyText(entry.suffixes, sizeof entry.suffixes, suffixes.text);
        g_typeCount = n + 1;
        if (g_typeCount >= kMaxTypes)
            return false;
    }
}

// The name handed to the profile functions for a browser file. A file found
// in the current directory is recorded by its bare name, which the profile
// functions would look for in the Windows directory: ".\" keeps them on the
// file that was found.
void ProfilePath(const char* slot, char (&path)[kBrowserSlotSize + 2])
{
    bool bare = FindSubtext(slot, "\\") == nullptr && FindSubtext(slot, ":") == nullptr;
    FormatText(path, sizeof path, bare ? ".\\%s" : "%s", slot);
}

// The settings of a browser of the list: Navigator's keys, or the browser
// file, whose name for the profile functions goes to file.
BrowserSettings SettingsOf(const FoundBrowser& found, char (&file)[kBrowserSlotSize + 2])
{
    if (found.kind == BrowserKind::kNavigatorKeys)
        return NavigatorSettings();
    ProfilePath(found.file, file);
    return FileSettings(file);
}

void TypeKey(char (&key)[16], int index)
{
    FormatText(key, sizeof key, "TYPE%d", index);
}

// The type list could not be read surely: the browser is left as it is.
const int kListUnsure = -1;

// A walk over a browser's type list, "TYPE0", "TYPE1", ... up to its first
// missing index. Entries longer than any type install registers, or not
// text, are passed over.
struct TypeListWalk {
    int index = -1;  // of the entry last read
    SettingValue type;
};
enum WalkStep { kTypeRead, kListEnd, kListUnread };

// The next whole entry into walk.type; at kListEnd walk.index is the
// first free index.
WalkStep NextListedType(BrowserSettings& browser, TypeListWalk& walk)
{
    for (;;) {
        ++walk.index;
        char key[16];
        TypeKey(key, walk.index);
        if (!ReadSettingSurely(browser, kViewers, key, walk.type))
            return kListUnread;
        if (walk.type.result == ReadOutcome::Missing)
            return kListEnd;
        if (walk.type.result == ReadOutcome::Whole)
            return kTypeRead;
    }
}

// Sets the states afresh for one browser and returns the first free index
// of its type list, or kListUnsure.
int MarkListedTypes(BrowserSettings& browser)
{
    for (int i = 0; i < g_typeCount; ++i) {
        g_types[i].state = IsImageType(g_types[i].type) ? kImageType : kNewType;
        g_types[i].inList = false;
        g_types[i].viewerWasOurs = false;
        g_types[i].keepsOwnCommand = false;
        g_types[i].leftAlone = false;
    }
    TypeListWalk walk;
    for (;;) {
        WalkStep step = NextListedType(browser, walk);
        if (step == kListUnread)
            return kListUnsure;
        if (step == kListEnd)
            return walk.index;
        const SettingValue& listed = walk.type;
        for (int i = 0; i < g_typeCount; ++i) {
            MimeTypeEntry& entry = g_types[i];
            if (entry.state == kNewType && !entry.inList &&
                TextEqualsNoCase(entry.type, listed.text)) {
                entry.inList = true;
                SettingValue command;
                if (!ReadSettingSurely(browser, kViewers, entry.type, command))
                    return kListUnsure;
                if (command.result != ReadOutcome::Missing)
                    entry.state = kListedType;
                break;
            }
        }
    }
}

// Appends the new types to the type list from index t on. An index the
// browser already uses (past a gap in its list) is passed over, so its
// own entries stay. False when an index could not be read surely or an
// entry not written: a command for a type the list does not name would
// never be taken away, so no command is written then.
bool AppendNewTypes(BrowserSettings& browser, int t)
{
    for (int i = 0; i < g_typeCount; ++i) {
        if (g_types[i].state != kNewType || g_types[i].inList)
            continue;
        char key[16];
        for (TypeKey(key, t);; TypeKey(key, t)) {
            SettingValue taken;
            if (!ReadSettingSurely(browser, kViewers, key, taken))
                return false;
            if (taken.result == ReadOutcome::Missing)
                break;
            ++t;
        }
        if (!WriteSetting(browser, kViewers, key, g_types[i].type))
            return false;
        ++t;
    }
    return true;
}

// A value of the browser's that is too long to be kept whole in a backup
// (or, in Navigator's keys, is no plain text) is left as it is, neither
// backed up nor replaced.
void SetViewers(BrowserSettings& browser, const char* command)
{
    for (int i = 0; i < g_typeCount; ++i) {
        MimeTypeEntry& entry = g_types[i];
        if (entry.state == kImageType)
            continue;
        SettingValue old;
        if (!ReadSettingSurely(browser, kViewers, entry.type, old)) {
            entry.leftAlone = true;
            continue;
        }
        if (old.result == ReadOutcome::NotWhole) {
            entry.keepsOwnCommand = true;
            continue;
        }
        if (old.result == ReadOutcome::Whole) {
            if (!IsViewersCommand(browser, old.text)) {
                // The browser's command is replaced only once its backup is in place.
                if (!WriteSetting(browser, kOViewers, entry.type, old.text)) {
                    entry.leftAlone = true;
                    continue;
                }
                entry.keepsOwnCommand = true;
            } else {
                entry.viewerWasOurs = true;
            }
        }
        WriteSetting(browser, kViewers, entry.type, command);
    }
}

// Where the browser keeps a command of its own for the type, a value that
// is already the one install writes needs no backup: it stays after
// deinstall as it is. Backing it up would replace a backup an earlier
// install kept of the browser's own value (where the command is one
// install leaves alone, the earlier install is not told by it), and would
// make a setup after a removal, which left such a value, keep what the
// first setup did not.
// written is null when install has no value to write.
bool NeedsNoBackup(const MimeTypeEntry& entry, const char* current, const char* written)
{
    return entry.viewerWasOurs ||
           (entry.keepsOwnCommand && written != nullptr && TextEquals(current, written));
}

// Suffixes the viewer's own command came with are an earlier install's:
// backing them up would lose the browser's own on deinstall.
void SetSuffixes(BrowserSettings& browser)
{
    for (int i = 0; i < g_typeCount; ++i) {
        const MimeTypeEntry& entry = g_types[i];
        if (entry.state == kImageType || entry.leftAlone)
            continue;
        SettingValue old;
        if (!ReadSettingSurely(browser, kSuffixes, entry.type, old) ||
            old.result == ReadOutcome::NotWhole)
            continue;
        if (old.result == ReadOutcome::Whole && !NeedsNoBackup(entry, old.text, entry.suffixes) &&
            !WriteSetting(browser, kOSuffixes, entry.type, old.text))
            continue;
        WriteSetting(browser, kSuffixes, entry.type, entry.suffixes);
    }
}

// Where a step over the entries ran to: all of them, or the entry whose
// value depend.ini lacks.
const int kAllEntries = -1;

// New types get depend.ini's encoding. A listed type keeps its own, which is
// backed up all the same: deinstall, removing the viewer's command from a
// type that had none, removes its companions and gives back what was kept.
// A listed type without a command is set up as a new one when depend.ini
// has an encoding for it; it needs none, as any listed type.
int SetEncodings(BrowserSettings& browser, const char* dependIni)
{
    for (int i = 0; i < g_typeCount; ++i) {
        const MimeTypeEntry& entry = g_types[i];
        if (entry.state == kImageType || entry.leftAlone)
            continue;
        SettingValue old;
        if (!ReadSettingSurely(browser, kEncodings, entry.type, old))
            continue;
        SettingValue encoding;
        ReadDepend("Encodings", entry.type, dependIni, encoding);
        if (entry.state == kListedType ||
            (entry.inList && encoding.result != ReadOutcome::Whole)) {
            // Compared with depend.ini's encoding, which install would write.
            const char* written = encoding.result == ReadOutcome::Whole ? encoding.text : nullptr;
            if (old.result == ReadOutcome::Whole && !NeedsNoBackup(entry, old.text, written))
                WriteSetting(browser, kOEncodings, entry.type, old.text);
            continue;
        }
        if (old.result == ReadOutcome::Whole &&
            !WriteSetting(browser, kOEncodings, entry.type, old.text))
            continue;
        if (encoding.result != ReadOutcome::Whole)
            return i;
        if (old.result != ReadOutcome::NotWhole)
            WriteSetting(browser, kEncodings, entry.type, encoding.text);
    }
    return kAllEntries;
}

// Every type's description is written, image types and listed ones too.
// The browser's own earlier description is backed up so that deinstall
// gives it back: a new type's whenever there is one; a listed or image
// type's unless the viewer was already ours, a backup of it is kept
// already (both an earlier install's doing), or it is the very text being
// written.
int SetDescriptions(BrowserSettings& browser, const char* dependIni)
{
    for (int i = 0; i < g_typeCount; ++i) {
        const MimeTypeEntry& entry = g_types[i];
        if (entry.leftAlone)
            continue;
        SettingValue old;
        if (!ReadSettingSurely(browser, kDescriptions, entry.type, old))
            continue;
        if (entry.state == kNewType && old.result == ReadOutcome::Whole &&
            !WriteSetting(browser, kODescriptions, entry.type, old.text))
            continue;
        SettingValue description;
        if (ReadDepend("MIME Descriptions", entry.type, dependIni, description) !=
            ReadOutcome::Whole)
            return i;
        if (old.result == ReadOutcome::NotWhole)
            continue;
        SettingValue kept;
        if (entry.state != kNewType && old.result == ReadOutcome::Whole && !entry.viewerWasOurs &&
            !TextEquals(old.text, description.text)) {
            // A backup kept already stays; one that cannot be read surely,
            // or written, leaves the description as it is.
            if (!ReadSettingSurely(browser, kODescriptions, entry.type, kept) ||
                kept.result == ReadOutcome::NotWhole ||
                (kept.result == ReadOutcome::Missing &&
                 !WriteSetting(browser, kODescriptions, entry.type, old.text)))
                continue;
        }
        WriteSetting(browser, kDescriptions, entry.type, description.text);
    }
    return kAllEntries;
}

// The steps over the types after the commands, each with its section and
// the section that keeps the browser's values.
enum CompanionStep { kSuffixStep, kEncodingStep, kDescriptionStep, kCompanionSteps };
const SettingsSection kStepSections[kCompanionSteps][2] = {
    {kSuffixes, kOSuffixes},
    {kEncodings, kOEncodings},
    {kDescriptions, kODescriptions},
};

// Install ending early (a value depend.ini lacks, a key of Navigator's it
// cannot make) leaves the browser's values of the steps, and of the
// entries of a step, it had not reached as they are. Each of them is kept
// as a backup too (unless one is kept already, or the command was already
// the viewer's), so that deinstall, taking away the command install gave
// the type, gives them back instead of deleting them. Navigator's keys are
// opened where they are, not made: a step whose backup key is not there is
// one deinstall knows install never reached; one whose backup key an
// earlier install left is not.
void KeepUnreached(BrowserSettings& browser, int step, int fromEntry)
{
    for (; step < kCompanionSteps; ++step, fromEntry = 0) {
        const SettingsSection section = kStepSections[step][0];
        const SettingsSection backup = kStepSections[step][1];
        CloseSectionKeys(browser);
        if (!OpenSectionKey(browser, section) || !OpenSectionKey(browser, backup))
            continue;
        for (int i = fromEntry; i < g_typeCount; ++i) {
            const MimeTypeEntry& entry = g_types[i];
            if (entry.state == kImageType || entry.viewerWasOurs)
                continue;
            SettingValue current;
            SettingValue kept;
            if (ReadSetting(browser, section, entry.type, current) == ReadOutcome::Whole &&
                ReadSetting(browser, backup, entry.type, kept) == ReadOutcome::Missing)
                WriteSetting(browser, backup, entry.type, current.text);
        }
    }
    CloseSectionKeys(browser);
}

enum InstallOutcome {
    kInstalled,
    kDependIniIncomplete,  // an encoding or description missing: install fails
    kKeyNotMade,           // one of Navigator's keys cannot be had: install ends
    kLeftAlone,            // the type list could not be read or extended surely
};

// Edits one browser. Navigator's keys are made (or opened) as each step
// needs them, the previous pair closed first, each section's key before its
// backup key: a backup key is there only where its step could run, which is
// what deinstall goes by after an install that ended early. The file
// variant has nothing to open. Stopping early, the browser keeps what was
// written so far.
InstallOutcome InstallInBrowser(BrowserSettings& browser, const char* dependIni,
                                const char* command)
{
    // Deinstall opens every key of Navigator's that is there, or touches
    // none: a key that is there but cannot be opened with all access (its
    // access list denies writing) would strand whatever install changed in
    // the others, so install changes nothing then.
    if (!OpenSectionKeys(browser))
        return kLeftAlone;
    CloseSectionKeys(browser);
    if (!MakeSectionKey(browser, kViewers))
        return kKeyNotMade;
    int t = MarkListedTypes(browser);
    if (t == kListUnsure || !AppendNewTypes(browser, t))
        return kLeftAlone;

    if (!MakeSectionKey(browser, kOViewers))
        return kKeyNotMade;
    SetViewers(browser, command);
    CloseSectionKeys(browser);

    if (!MakeSectionKey(browser, kSuffixes) || !MakeSectionKey(browser, kOSuffixes)) {
        KeepUnreached(browser, kSuffixStep, 0);
        return kKeyNotMade;
    }
    SetSuffixes(browser);
    CloseSectionKeys(browser);

    if (!MakeSectionKey(browser, kEncodings) || !MakeSectionKey(browser, kOEncodings)) {
        KeepUnreached(browser, kEncodingStep, 0);
        return kKeyNotMade;
    }
    int stop = SetEncodings(browser, dependIni);
    if (stop != kAllEntries) {
        KeepUnreached(browser, kEncodingStep, stop);
        return kDependIniIncomplete;
    }
    CloseSectionKeys(browser);

    if (!MakeSectionKey(browser, kDescriptions) || !MakeSectionKey(browser, kODescriptions)) {
        KeepUnreached(browser, kDescriptionStep, 0);
        return kKeyNotMade;
    }
    stop = SetDescriptions(browser, dependIni);
    if (stop != kAllEntries) {
        KeepUnreached(browser, kDescriptionStep, stop);
        return kDependIniIncomplete;
    }
    return kInstalled;
}

// Gives back what install kept for one type of the browser's list. Where
// the type's command is the viewer's and no command was kept, the command
// goes, and with it each companion value that has no backup to take its
// place, unless it is one install could not have written (too long to keep
// whole, or not text), or it stands in a section of Navigator's whose
// backup key is not there: install, ending early, never got to that step.
// Kept values are written over the current ones in place. Every read that
// decides is read surely and every value given back is read back: false,
// as soon as one is not, and the backups stay for a later removal to give
// back.
bool RemoveType(BrowserSettings& browser, const char* type)
{
    SettingValue value;
    bool ours = false;
    if (!ReadSettingSurely(browser, kOViewers, type, value))
        return false;
    if (value.result == ReadOutcome::Whole) {
        if (!WriteSetting(browser, kViewers, type, value.text))
            return false;
    } else {
        if (!ReadSettingSurely(browser, kViewers, type, value))
            return false;
        ours = value.result == ReadOutcome::Whole && IsRemovableCommand(browser, value.text);
    }
    for (const auto& pair : kStepSections) {
        const SettingsSection section = pair[0];
        const SettingsSection backup = pair[1];
        if (!ReadSettingSurely(browser, backup, type, value))
            return false;
        if (value.result == ReadOutcome::Whole) {
            if (!WriteSetting(browser, section, type, value.text))
                return false;
        } else if (ours && SectionPresent(browser, backup)) {
            // A companion that reads as absent by a failed read would stay
            // once the command is gone: the read must be sure.
            if (!ReadSettingSurely(browser, section, type, value))
                return false;
            if (value.result == ReadOutcome::Whole && !DeleteSetting(browser, section, type))
                return false;
        }
    }
    // The viewer's command goes last: while it is there, a removal that
    // stopped among its companions finds them again.
    return !ours || DeleteSetting(browser, kViewers, type);
}

// Gives back what install kept, for every type of the browser's list.
// Install also replaced the description of an image type the browser does
// not list, keeping the browser's own: that is given back after the walk.
bool RemoveFromBrowser(BrowserSettings& browser)
{
    bool imageListed[kImageTypeCount] = {};
    TypeListWalk walk;
    for (WalkStep step; (step = NextListedType(browser, walk)) != kListEnd;) {
        if (step == kListUnread)
            return false;
        int image = ImageTypeIndex(walk.type.text);
        if (image >= 0)
            imageListed[image] = true;
        if (!RemoveType(browser, walk.type.text))
            return false;
    }
    for (int i = 0; i < kImageTypeCount; ++i) {
        SettingValue kept;
        if (imageListed[i])
            continue;
        if (!ReadSettingSurely(browser, kODescriptions, kImageTypes[i], kept))
            return false;
        if (kept.result == ReadOutcome::Whole &&
            !WriteSetting(browser, kDescriptions, kImageTypes[i], kept.text))
            return false;
    }
    return true;
}

}  // namespace

int InstallViewers(const BrowserList& browsers, const char* dependIni, const char* directory)
{
    if (!ReadTypeList(dependIni))
        return 1;
    if (browsers.count == 0)
        return 0;

    // The command always inserts a backslash, also after one the directory
    // ends with. A command that does not fit its buffer fails install before
    // any browser is touched.
    char directoryCopy[256];
    char command[kCommandSize];
    if (!CopyText(directoryCopy, sizeof directoryCopy, directory) ||
        !FormatText(command, sizeof command, "%s\\%s %%s", directoryCopy, "sorbix.exe"))
        return 1;
    // No type to register: no browser is touched (no key of Navigator's made).
    if (g_typeCount == 0)
        return 0;

    for (int b = 0; b < browsers.count; ++b) {
        char file[kBrowserSlotSize + 2];
        BrowserSettings browser = SettingsOf(browsers.browsers[b], file);
        InstallOutcome outcome = InstallInBrowser(browser, dependIni, command);
        CloseSectionKeys(browser);
        if (outcome == kDependIniIncomplete)
            return 1;
        if (outcome == kKeyNotMade)
            return 0;
    }
    return 0;
}

int RemoveViewers(const BrowserList& browsers)
{
    for (int b = 0; b < browsers.count; ++b) {
        char file[kBrowserSlotSize + 2];
        BrowserSettings browser = SettingsOf(browsers.browsers[b], file);
        // Navigator's keys that are there are all opened first; if one of
        // them cannot be, deinstall stops there and nothing of Navigator's
        // is touched (a later removal that can open it gives all back).
        if (!OpenSectionKeys(browser))
            return 0;
        bool givenBack = RemoveFromBrowser(browser);
        CloseSectionKeys(browser);
        if (givenBack)
            DeleteBackups(browser);
    }
    return 0;
}
