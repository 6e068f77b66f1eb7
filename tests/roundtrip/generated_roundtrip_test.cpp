// The round trip of a whole setup on generated machines: for each seed, a
// machine whose host applications hold settings of their own (browsers,
// the Dralin mail program, Microsoft Mail for several users, Eudora, File
// Manager) is laid out, snapshotted, set up with the demo's typical setup
// script, cleared with its removal script, and snapshotted again. Every
// difference must be one the list below explains from the generator's
// choices; anything else was lost or left behind. About one machine in
// four draws its host applications' values and files from hostile shapes
// as well (machine_generator.h): the promise is the same.
//
// Each machine lives one of several lives, chosen by its seed (PlanOf): a
// setup and its removal; a setup again after the removal; two setups; a
// compact setup and then a typical one; a setup in which one module stops
// partway. After every removal every difference from the machine as it was
// must be explained; after a second setup the state must be the first's.
//
// ROUNDTRIP_MACHINES (default 10) machines from ROUNDTRIP_FIRST_SEED
// (default 1) run; ROUNDTRIP_SEED runs that one machine alone. A run takes
// the machines of its process's code page: 1252, or 932 when started under
// the Japanese locale (ROUNDTRIP_CODE_PAGE=932 makes sure it was).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "machine_generator.h"
#include "machine_snapshot.h"
#include "support/hive_files.h"
#include "support/process_environment.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"
#include "whole_setup_machine.h"

namespace {

// Losses of today's modules that are being mended. Each switch lets the
// round trip pass over its loss until the mend is merged; set it to false
// then (and remove it with its rule).
const bool kPassOverLongBrowserValuesDeletedByDeinstall = false;
const bool kPassOverListedTypeEncodingDeletedByDeinstall = false;
const bool kPassOverTypeListGapOverwritten = false;
const bool kPassOverMailViewerBackupLowered = false;
const bool kPassOverOtherMailHandlerLost = false;
const bool kPassOverUnlistedImageDescriptionLost = false;

using whole_setup::kMailKey;
using whole_setup::kNavigatorKey;
using whole_setup::kViewerDirectory;
const char kFileManagerKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager";
const char kAppPathsEudora[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\EUDORA.EXE";
const char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kHelp[] = "SOFTWARE\\Microsoft\\Windows\\Help";
const char kClassId[] = "{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}";

// Every place a generated browser file may lie, and the kit's own files.
const char* const kBrowserFiles[] = {
    "C:\\windows\\emosaic.ini",         "C:\\windows\\mosaic.ini",      "C:\\Dralin\\mosaic\\emosaic.ini",
    "C:\\Dralin\\mosaic\\smosaic.ini", "C:\\win32app\\spyglass\\emosaic.ini", "C:\\mosaic\\mosaic.ini",
    "C:\\netscape\\netscape.ini",
};
const char kMailIni[] = "C:\\Dralin\\maildr.ini";
const char kWinfileIni[] = "C:\\windows\\winfile.ini";
const char kKeptHandlerName[] = "Sorbix Backup - CustomAttachmentHandler";
// The longest handler msmaillink keeps a copy of.
const size_t kHandlerCapacity = 1024;

// ---------------------------------------------------------------------------
// Differences, read back from the snapshot's lines.

struct Change {
    char sign = 0;  // '+' or '-'
    enum Kind { kIniLine, kIniHeader, kValue, kKeyTree, kFile, kOther } kind = kOther;
    std::string place;    // the INI file, or the key as shown
    std::string section;  // INI section
    std::string key;      // INI key or value name
    std::string text;     // INI value, or the REG_SZ text
    std::string lineEnd = "\r\n";  // an INI line's own end: CR LF, LF, CR, or none
    std::string line;     // the snapshot's line
    const std::vector<Change>* all = nullptr;  // every difference of the same round trip
};

int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "\xNN" back to its byte.
std::string Unescape(const std::string& shown)
{
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\\' && i + 3 < shown.size() + 0 && shown[i + 1] == 'x' && HexDigit(shown[i + 2]) >= 0 &&
            HexDigit(shown[i + 3]) >= 0) {
            text += static_cast<char>(HexDigit(shown[i + 2]) * 16 + HexDigit(shown[i + 3]));
            i += 3;
        } else {
            text += shown[i];
        }
    }
    return text;
}

// The text of a REG_SZ value as the snapshot writes its data: "..." with
// backslashes and quotation marks escaped, or hex(1):.. byte for byte (a
// text with control bytes), without its terminating zero.
bool SzText(const std::string& data, std::string* text)
{
    if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
        text->clear();
        for (size_t i = 1; i + 1 < data.size(); ++i) {
            if (data[i] == '\\' && i + 2 < data.size())
                ++i;
            *text += data[i];
        }
        return true;
    }
    if (data.compare(0, 7, "hex(1):") != 0)
        return false;
    std::string bytes;
    for (size_t i = 7; i + 1 < data.size(); ++i) {
        if (HexDigit(data[i]) < 0 || HexDigit(data[i + 1]) < 0)
            continue;
        bytes += static_cast<char>(HexDigit(data[i]) * 16 + HexDigit(data[i + 1]));
        ++i;
    }
    if (bytes.empty() || bytes.back() != '\0')
        return false;
    *text = bytes.substr(0, bytes.size() - 1);
    return true;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The INI lines of one snapshot line as differences. A line that does not
// end in CR LF is shown with its own end, and a file whose lines end in CR
// alone reads as one line: each of its lines is a difference of its own,
// in the section its headers give.
void ReadIniLines(const Change& shownLine, const std::string& shown, std::vector<Change>* changes)
{
    const std::string noCrLf = " (no CR LF end)";
    bool crLf = shown.size() < noCrLf.size() ||
                shown.compare(shown.size() - noCrLf.size(), noCrLf.size(), noCrLf) != 0;
    std::string text = Unescape(crLf ? shown : shown.substr(0, shown.size() - noCrLf.size()));
    // Each line with its own end.
    std::vector<std::pair<std::string, std::string>> lines;
    if (crLf) {
        lines.push_back({text, "\r\n"});
    } else {
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back({text.substr(start), ""});
                break;
            }
            lines.push_back({text.substr(start, end - start), text.substr(end, 1)});
            start = end + 1;
        }
    }
    std::string section = shownLine.section;
    for (size_t n = 0; n < lines.size(); ++n) {
        Change change = shownLine;
        const std::string& line = lines[n].first;
        change.lineEnd = lines[n].second;
        if (n > 0) {
            change.line += " (its line " + std::to_string(n + 1) + ")";
            if (!line.empty() && line[0] == '[' && line.find(']') != std::string::npos)
                section = line.substr(1, line.find(']') - 1);
        }
        change.section = section;
        if (line == "[" + section + "]") {
            change.kind = Change::kIniHeader;
        } else {
            size_t equals = line.find('=');
            change.kind = Change::kIniLine;
            change.key = line.substr(0, equals);
            change.text = equals == std::string::npos ? "" : line.substr(equals + 1);
        }
        changes->push_back(change);
    }
}

std::vector<Change> ReadChanges(const std::vector<std::string>& lines, const std::vector<std::string>& iniFiles)
{
    std::vector<Change> changes;
    for (const std::string& line : lines) {
        Change change;
        change.line = line;
        change.sign = line[0];
        std::string rest = line.substr(2);
        bool ini = false;
        for (const std::string& file : iniFiles) {
            if (!StartsWith(rest, file + " "))
                continue;
            ini = true;
            change.place = file;
            std::string shown = rest.substr(file.size() + 1);
            size_t close = shown[0] == '[' ? shown.find("] ") : std::string::npos;
            if (close != std::string::npos) {
                change.section = shown.substr(1, close - 1);
                shown = shown.substr(close + 2);
            } else {
                shown = shown.substr(1);
            }
            ReadIniLines(change, shown, &changes);
        }
        if (ini)
            continue;
        if (StartsWith(rest, "key tree ")) {
            change.kind = Change::kKeyTree;
            change.place = rest.substr(9);
        } else if (StartsWith(rest, "file ")) {
            change.kind = Change::kFile;
            change.place = rest.substr(5);
        } else if (rest.find(" : ") != std::string::npos) {
            change.kind = Change::kValue;
            size_t colon = rest.find(" : ");
            change.place = rest.substr(0, colon);
            size_t equals = rest.find(" = ", colon + 3);
            change.key = rest.substr(colon + 3, equals - colon - 3);
            std::string data = rest.substr(equals + 3);
            if (change.sign == '~') {
                // The old data ends where " -> " follows it: after its
                // closing quotation mark when it is a text.
                size_t arrow = data[0] == '"' ? data.find("\" -> ") + 1 : data.find(" -> ");
                Change before = change;
                before.sign = '-';
                SzText(data.substr(0, arrow), &before.text);
                changes.push_back(before);
                change.sign = '+';
                data = data.substr(arrow + 4);
            }
            SzText(data, &change.text);
        }
        changes.push_back(change);
    }
    return changes;
}

// ---------------------------------------------------------------------------
// What a round trip may leave different, from the generator's choices.

// A browser store the change lies in: an INI file, or the Navigator's keys.
struct BrowserChange {
    const BrowserSettings* browser = nullptr;
    std::string section;
};

BrowserChange BrowserOf(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange found;
    for (const BrowserSettings& browser : machine.browsers) {
        if (browser.place == BrowserPlace::kNavigatorRegistry) {
            std::string root = "HKCU\\" + browser.location + "\\";
            if ((change.kind == Change::kValue || change.kind == Change::kKeyTree) && StartsWith(change.place, root)) {
                found.browser = &browser;
                found.section = change.place.substr(root.size());
            }
        } else if ((change.kind == Change::kIniLine || change.kind == Change::kIniHeader) &&
                   change.place == browser.location) {
            found.browser = &browser;
            found.section = change.section;
        }
    }
    return found;
}

const SetupMimeType* SetupType(const std::string& type)
{
    for (const SetupMimeType& setup : kSetupMimeTypes)
        if (SameText(setup.type, type))
            return &setup;
    return nullptr;
}

bool IsValueSection(const std::string& section)
{
    return section == "Viewers" || section == "Suffixes" || section == "Encodings" || section == "MIME Descriptions";
}

bool IsBackupSection(const std::string& section)
{
    return section == "OViewers" || section == "OSuffixes" || section == "OEncodings" ||
           section == "OMIME Descriptions";
}

const std::string* Before(const BrowserChange& at, const std::string& section, const std::string& key)
{
    return FindIniValue(at.browser->contents, section, key);
}

bool IsTypeEntry(const std::string& key)
{
    return key.size() > 4 && SameText(key.substr(0, 4), "TYPE") &&
           key.find_first_not_of("0123456789", 4) == std::string::npos;
}

// The first index of the browser's type list that was missing, -1 for none.
int FirstGap(const BrowserSettings& browser)
{
    for (int t = 0;; ++t)
        if (!FindIniValue(browser.contents, "Viewers", "TYPE" + std::to_string(t)))
            return t;
}

bool ListedBefore(const BrowserSettings& browser, const std::string& type)
{
    for (const IniSection& section : browser.contents)
        if (section.name == "Viewers")
            for (const IniEntry& entry : section.entries)
                if (IsTypeEntry(entry.key) && SameText(entry.value, type))
                    return true;
    return false;
}

// Listed where deinstall looks today: before the first missing index.
bool ListedBeforeGap(const BrowserSettings& browser, const std::string& type)
{
    int gap = FirstGap(browser);
    for (int t = 0; t < gap; ++t)
        if (SameText(*FindIniValue(browser.contents, "Viewers", "TYPE" + std::to_string(t)), type))
            return true;
    return false;
}

bool NamesViewer(const std::string& command)
{
    return command.find("sorbix.exe") != std::string::npos || command.find("sorbix4.exe") != std::string::npos;
}

// A value of Navigator's that is no plain text (another type, no
// terminating zero, zeros inside, too long to read), or null.
const StoredValue* StoredBefore(const BrowserChange& at, const std::string& section, const std::string& key)
{
    for (const StoredValue& stored : at.browser->storedValues)
        if (stored.key == section && SameText(stored.name, key))
            return &stored;
    return nullptr;
}

// A browser's own command: one that is there and is not the viewer's. In
// Navigator's keys an older version's command ("sorbix4.exe") is kept and
// given back like the browser's own, and so is a value that is no plain
// text, which install leaves alone.
bool OwnViewerBefore(const BrowserChange& at, const std::string& type)
{
    if (StoredBefore(at, "Viewers", type))
        return true;
    const std::string* viewer = Before(at, "Viewers", type);
    if (viewer && at.browser->place == BrowserPlace::kNavigatorRegistry &&
        viewer->find("sorbix4.exe") != std::string::npos && viewer->find("sorbix.exe") == std::string::npos)
        return true;
    return viewer && viewer->find("sorbix") == std::string::npos;
}

std::string SetupValue(const SetupMimeType& setup, const std::string& section)
{
    if (section == "Suffixes")
        return setup.suffixes;
    if (section == "Encodings")
        return setup.encoding ? setup.encoding : "";
    if (section == "MIME Descriptions")
        return setup.description;
    return kViewerBrowserCommand;
}

bool QuotedWhole(const std::string& text)
{
    return text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0];
}

std::string Unquote(const std::string& text)
{
    return QuotedWhole(text) ? text.substr(1, text.size() - 2) : text;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsMailUserKey(const Change& change, const std::string& root)
{
    return change.kind == Change::kValue && change.place == root + "\\" + kMailKey;
}

// The shown root of a Microsoft Mail user's settings.
std::string MailRoot(const MailUser& user)
{
    return user.profile.empty() ? "HKCU" : user.profile + "'s hive";
}

// A rule's test of one difference, or of a pair of a removed and an added
// line that together are one difference.
using SingleTest = bool (*)(const GeneratedMachine&, const Change&);
using PairTest = bool (*)(const GeneratedMachine&, const Change& removed, const Change& added);

struct Rule {
    const char* name;
    const char* reason;
    bool enabled;      // false: the difference is counted, not explained
    SingleTest single;  // null for a rule of pairs
    PairTest pair;      // null for a rule of single differences
};

// Each rule's test, named as its row in kRules below.

// Pairs: one removed and one added line.

bool LineEndMadeCrLf(const GeneratedMachine&, const Change& removed, const Change& added)
{
    return removed.lineEnd != "\r\n" && added.lineEnd == "\r\n" && SameText(removed.key, added.key) &&
           removed.text == added.text;
}

bool WrittenBackElsewhereInSection(const GeneratedMachine&, const Change& removed, const Change& added)
{
    return removed.kind == Change::kIniLine && SameText(removed.key, added.key) &&
           removed.text == added.text;
}

bool ValueQuotedWhole(const GeneratedMachine&, const Change& removed, const Change& added)
{
    return removed.kind == Change::kIniLine && SameText(removed.key, added.key) &&
           QuotedWhole(removed.text) && added.text == Unquote(removed.text);
}

bool MailViewerGivenBackLowered(const GeneratedMachine&, const Change& removed, const Change& added)
{
    std::string unquoted = Unquote(removed.text);
    return removed.place == kMailIni && removed.section == "Viewers" && SameText(removed.key, "default") &&
           added.text == LowerAscii(unquoted);
}

// The viewer's own configuration.

bool ViewersConfiguration(const GeneratedMachine&, const Change& change)
{
    static const std::set<std::string> kept = {
        "HKLM\\SOFTWARE\\Quorvane", "HKCR\\SOFTWARE\\Quorvane",
        std::string("HKCR\\CLSID\\") + kClassId,
        std::string("HKCR\\*\\shellex\\ContextMenuHandlers\\") + kClassId};
    return change.sign == '+' && change.kind == Change::kKeyTree && kept.count(change.place);
}

bool SharedFileAndHelpKeys(const GeneratedMachine& machine, const Change& change)
{
    return change.sign == '+' && change.kind == Change::kKeyTree &&
           ((machine.sharedFiles.empty() && change.place == std::string("HKLM\\") + kSharedDlls) ||
            (machine.helpFiles.empty() && change.place == std::string("HKLM\\") + kHelp));
}

// Browsers.

bool AppendedTypeListEntry(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    const SetupMimeType* setup = SetupType(change.text);
    return at.browser && change.sign == '+' && at.section == "Viewers" && IsTypeEntry(change.key) &&
           !Before(at, "Viewers", change.key) && setup && !setup->image && change.text == setup->type;
}

bool SetupValueBesideOwnViewer(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    const SetupMimeType* setup = SetupType(change.key);
    return at.browser && change.sign == '+' && setup && at.section != "Viewers" &&
           IsValueSection(at.section) && !Before(at, at.section, change.key) &&
           change.text == SetupValue(*setup, at.section) &&
           (setup->image || OwnViewerBefore(at, change.key));
}

bool EarlierInstallOrOlderVersionEntries(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    const std::string* viewer = at.browser ? Before(at, "Viewers", change.key) : nullptr;
    return at.browser && change.sign == '-' && IsValueSection(at.section) && viewer &&
           NamesViewer(*viewer) && SetupType(change.key);
}

bool EarlierInstallBackupsGivenBack(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    if (!at.browser || change.sign != '+' || !IsValueSection(at.section))
        return false;
    const std::string* kept = Before(at, "O" + at.section, change.key);
    return kept && *kept == change.text;
}

bool BackupSectionsRemoved(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    if (!at.browser || change.sign != '-' || !IsBackupSection(at.section))
        return false;
    if (change.kind == Change::kIniHeader || change.kind == Change::kKeyTree ||
        !ListedBeforeGap(*at.browser, change.key))
        return true;
    // The entry was given back: written to its section, or there already.
    std::string section = at.section.substr(1);
    bool written = false, removed = false;
    for (const Change& other : *change.all) {
        BrowserChange there = BrowserOf(machine, other);
        if (there.browser != at.browser || there.section != section || !SameText(other.key, change.key))
            continue;
        written = written || (other.sign == '+' && other.text == change.text);
        removed = removed || other.sign == '-';
    }
    const std::string* before = Before(at, section, change.key);
    return written || (before && Unquote(*before) == change.text && !removed);
}

bool BrowserSectionMadeByInstall(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    return at.browser && change.sign == '+' && change.kind == Change::kIniHeader &&
           IsValueSection(at.section) && !HasIniSection(at.browser->contents, at.section);
}

bool BrowserKeyMadeByInstall(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    return at.browser && change.sign == '+' && change.kind == Change::kKeyTree && IsValueSection(at.section);
}

bool TooLongValueDeletedByDeinstall(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    return at.browser && change.sign == '-' && IsValueSection(at.section) && SetupType(change.key) &&
           change.text.size() >= 255;
}

bool ListedTypeEncodingDeleted(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    return at.browser && change.sign == '-' && at.section == "Encodings" &&
           ListedBefore(*at.browser, change.key);
}

bool TypeListEntriesAfterGapOverwritten(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    if (!at.browser || !at.browser->typeListGap)
        return false;
    if (at.section == "Viewers" && IsTypeEntry(change.key))
        return std::atoi(change.key.c_str() + 4) > FirstGap(*at.browser);
    // An image type listed after the gap only is no longer listed:
    // its own description, replaced by install, is not given back.
    const SetupMimeType* setup = SetupType(change.key);
    return at.section == "MIME Descriptions" && setup && setup->image &&
           ListedBefore(*at.browser, change.key) && !ListedBeforeGap(*at.browser, change.key);
}

bool UnlistedImageDescriptionLost(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    const SetupMimeType* setup = SetupType(change.key);
    return at.browser && at.section == "MIME Descriptions" && setup && setup->image &&
           !ListedBefore(*at.browser, change.key) && Before(at, at.section, change.key) &&
           (change.sign == '-' || change.text == setup->description);
}

// The Dralin mail program.

// An INI entry a removal empties instead of deleting: its section heading
// and the empty entry are added; the entry an earlier install left there
// (when the machine had one) goes.
bool EmptiedIniEntry(const Change& change, const char* file, const char* section, const char* key,
                     bool earlierEntry)
{
    if (change.place != file || change.section != section)
        return false;
    if (change.sign == '+')
        return change.kind == Change::kIniHeader || (SameText(change.key, key) && change.text.empty());
    return earlierEntry && SameText(change.key, key);
}

bool MailProgramBackupEntry(const GeneratedMachine& machine, const Change& change)
{
    return EmptiedIniEntry(change, kMailIni, "Sorbix Backup - Viewers", "default",
                           machine.mailProgram.earlierInstall);
}

bool MailProgramDefaultViewerEmptied(const GeneratedMachine& machine, const Change& change)
{
    const IniContents& before = machine.mailProgram.mailIni;
    const std::string* old = FindIniValue(before, "Viewers", "default");
    if (change.place != kMailIni || change.sign != '+' || change.section != "Viewers" || (old && !old->empty()))
        return false;
    return change.kind == Change::kIniHeader || (SameText(change.key, "default") && change.text.empty());
}

bool MailIniMadeByInstall(const GeneratedMachine& machine, const Change& change)
{
    return !machine.mailProgram.mailIniPresent && change.sign == '+' && change.kind == Change::kFile &&
           SameText(change.place, kMailIni);
}

bool EarlierInstallMailViewer(const GeneratedMachine& machine, const Change& change)
{
    const MailProgramSettings& mail = machine.mailProgram;
    if (!mail.earlierInstall || change.place != kMailIni || change.section != "Viewers" ||
        !SameText(change.key, "default"))
        return false;
    const std::string* backup = FindIniValue(mail.mailIni, "Sorbix Backup - Viewers", "default");
    return change.sign == '-' ? change.text.find("sorbix") != std::string::npos
                              : backup && change.text == *backup;
}

// Microsoft Mail.

bool MailKeyMadeByInstall(const GeneratedMachine& machine, const Change& change)
{
    if (change.sign != '+' || change.kind != Change::kKeyTree)
        return false;
    for (const MailUser& user : machine.mailUsers) {
        std::string root = MailRoot(user);
        std::string path = root + "\\" + kMailKey;
        if (!user.mailKey && StartsWith(path, change.place) &&
            (change.place.size() == path.size() || path[change.place.size()] == '\\') &&
            change.place.size() > root.size())
            return true;
    }
    return false;
}

bool ViewersMailHandler(const GeneratedMachine& machine, const Change& change)
{
    for (const MailUser& user : machine.mailUsers)
        if (user.handlerIsViewers && change.sign == '-' && IsMailUserKey(change, MailRoot(user)) &&
            change.key == "CustomAttachmentHandler")
            return true;
    return false;
}

// A value under the viewer's backup name that install did not write: one
// as long as a handler can be, of any type.
bool StaleHandlerBackup(const GeneratedMachine& machine, const Change& change)
{
    for (const MailUser& user : machine.mailUsers)
        for (const StoredValue& stored : user.storedValues)
            if (stored.name == kKeptHandlerName && stored.bytes.size() <= kHandlerCapacity &&
                change.sign == '-' && IsMailUserKey(change, MailRoot(user)) && change.key == kKeptHandlerName)
                return true;
    return false;
}

bool OtherMailHandlerLost(const GeneratedMachine& machine, const Change& change)
{
    for (const MailUser& user : machine.mailUsers)
        if (!user.handler.empty() && !user.handlerIsViewers && change.sign == '-' &&
            IsMailUserKey(change, MailRoot(user)) && change.key == "CustomAttachmentHandler" &&
            change.text == user.handler)
            return true;
    return false;
}

// File Manager.

bool FileManagerEmptiedEntry(const GeneratedMachine& machine, const Change& change)
{
    return EmptiedIniEntry(change, kWinfileIni, "AddOns", "Sorbix", machine.fileManager.earlierEntry);
}

bool FileManagerAddOnKey(const GeneratedMachine& machine, const Change& change)
{
    return !machine.fileManager.addOnsKey && change.sign == '+' && change.kind == Change::kKeyTree &&
           StartsWith(change.place, std::string("HKLM\\") + kFileManagerKey);
}

// Eudora.

bool EudoraPluginsDirectory(const GeneratedMachine& machine, const Change& change)
{
    return machine.eudora == EudoraChoice::kWithoutPlugins && change.sign == '+' &&
           change.kind == Change::kFile && change.place == "C:\\Eudora\\plugins\\";
}

bool ViewersEudoraPlugin(const GeneratedMachine& machine, const Change& change)
{
    return machine.eudoraEarlierPlugin && change.sign == '-' && change.kind == Change::kFile &&
           change.place == "C:\\Eudora\\plugins\\SORBIXEU.DLL";
}

const Rule kRules[] = {
    // Pairs first: one removed and one added line.
    {"line end made CR LF",
     "the profile functions write a file they change anew, every line ending in CR LF: a line that "
     "ended in LF or CR alone, or a last line without its end, is written again with CR LF, and the "
     "program reads both alike",
     true, nullptr, LineEndMadeCrLf},
    {"written back elsewhere in its section",
     "a value deinstall deleted and gives back from its backup is written anew, at the end of its "
     "section and spelled as the type list spells the type; the profile functions and the browser find "
     "keys by name, without regard to letter case",
     true, nullptr, WrittenBackElsewhereInSection},
    {"value quoted whole",
     "the profile functions read a value quoted whole without its quotation marks, so the backup gives "
     "back the text unquoted; the program reads both as the same text",
     true, nullptr, ValueQuotedWhole},
    {"KNOWN LOSS: the mail program's viewer given back lowered",
     "netmaillink keeps its backup in small letters (being mended)",
     kPassOverMailViewerBackupLowered, nullptr, MailViewerGivenBackLowered},
    // The viewer's own configuration.
    {"the viewer's configuration",
     "no export of the removal deletes the viewer's own keys",
     true, ViewersConfiguration, nullptr},
    {"the shared-file and help keys",
     "the setup counts its shared files in SharedDLLs and writes its help entry, making the keys on a "
     "machine that had none; the removal deletes the values and the keys stay, empty",
     true, SharedFileAndHelpKeys, nullptr},
    // Browsers.
    {"appended type-list entry",
     "the type-list entries install appends are never removed; a type without a viewer is nothing to "
     "the browser",
     true, AppendedTypeListEntry, nullptr},
    {"the setup's value beside the browser's own viewer",
     "where the browser keeps a viewer of its own for the type (or the type is an image type the "
     "browser shows itself), deinstall gives back only what install backed up: a suffix list, encoding or "
     "description the browser did not have stays as the setup wrote it",
     true, SetupValueBesideOwnViewer, nullptr},
    {"an earlier install's or older version's entries",
     "the removal takes out every install of the viewer, an earlier one's and an older version's too: "
     "their command, suffixes, encoding and description go",
     true, EarlierInstallOrOlderVersionEntries, nullptr},
    {"an earlier install's backups given back",
     "the backup sections an earlier install left give the browser's own values back",
     true, EarlierInstallBackupsGivenBack, nullptr},
    {"backup sections removed",
     "deinstall removes the backup sections whole once it has given back their entries; an entry of a "
     "type the browser does not list goes with its section, as the browser does not name that type",
     true, BackupSectionsRemoved, nullptr},
    {"a browser section made by install",
     "install makes the sections it writes to; deinstall deletes values, and a section it empties "
     "stays, empty",
     true, BrowserSectionMadeByInstall, nullptr},
    {"a browser key made by install",
     "install makes the keys it writes to; deinstall deletes only the backup keys",
     true, BrowserKeyMadeByInstall, nullptr},
    {"KNOWN LOSS: a too-long value deleted by deinstall",
     "browserlink deletes the browser's values that install left alone as too long to keep whole "
     "(being mended)",
     kPassOverLongBrowserValuesDeletedByDeinstall, TooLongValueDeletedByDeinstall, nullptr},
    {"KNOWN LOSS: a listed type's own encoding deleted",
     "browserlink deletes a listed type's own encoding at deinstall and keeps no backup of it (being "
     "mended)",
     kPassOverListedTypeEncodingDeletedByDeinstall, ListedTypeEncodingDeleted, nullptr},
    {"KNOWN LOSS: type-list entries after a gap overwritten",
     "browserlink appends at the first missing index and overwrites the entries after it (being mended)",
     kPassOverTypeListGapOverwritten, TypeListEntriesAfterGapOverwritten, nullptr},
    {"KNOWN LOSS: an unlisted image type's own description lost",
     "browserlink replaces the browser's own description of an image type it does not list, and "
     "deinstall, which visits listed types only, never gives it back",
     kPassOverUnlistedImageDescriptionLost, UnlistedImageDescriptionLost, nullptr},
    // The Dralin mail program.
    {"the mail program's backup entry",
     "deinstall leaves the backup entry in place, emptied",
     true, MailProgramBackupEntry, nullptr},
    {"the mail program's default viewer emptied",
     "where the mail program had no default viewer, deinstall gives back the empty backup",
     true, MailProgramDefaultViewerEmptied, nullptr},
    {"the mail INI made by install",
     "install writes the mail program's viewer into maildr.ini, making the file when the kit has none; "
     "it stays with the default viewer emptied",
     true, MailIniMadeByInstall, nullptr},
    {"an earlier install's mail viewer",
     "the removal gives back the backup an earlier install kept, as that install kept it",
     true, EarlierInstallMailViewer, nullptr},
    // Microsoft Mail.
    {"the mail key made by install",
     "install makes the mail key for every user; deinstall deletes only the value, and the key stays",
     true, MailKeyMadeByInstall, nullptr},
    {"the viewer's mail handler",
     "the removal deletes the viewer's handler, an earlier install's too",
     true, ViewersMailHandler, nullptr},
    {"a stale backup of the mail handler",
     "a value under the viewer's backup name that install did not write backs up nothing: install drops "
     "it, or keeps the handler there in its place, so that deinstall never gives it back as a handler "
     "the user never had; a value longer than any handler is not the viewer's and stays",
     true, StaleHandlerBackup, nullptr},
    {"KNOWN LOSS: another product's mail handler lost",
     "msmaillink overwrites another product's handler and deletes it at deinstall (being mended)",
     kPassOverOtherMailHandlerLost, OtherMailHandlerLost, nullptr},
    // File Manager.
    {"File Manager's emptied entry",
     "deinstall empties the viewer's entry of winfile.ini and leaves it there",
     true, FileManagerEmptiedEntry, nullptr},
    {"File Manager's add-on key",
     "install makes the add-on key; deinstall deletes only the viewer's value",
     true, FileManagerAddOnKey, nullptr},
    // Eudora.
    {"Eudora's plugins directory",
     "install makes Eudora's plugins directory for the viewer's plug-in; deinstall removes the plug-in "
     "only",
     true, EudoraPluginsDirectory, nullptr},
    {"the viewer's Eudora plug-in",
     "the removal deletes the viewer's plug-in, an earlier install's too",
     true, ViewersEudoraPlugin, nullptr},
};

struct Verdict {
    std::vector<std::string> unexplained;
    std::set<std::string> knownLosses;  // the known-loss rules that alone explain a difference
    std::vector<std::string> explained;  // each difference explained, with its rule's name
    std::set<std::string> rulesUsed;
};

bool IsKnownLoss(const Rule& rule)
{
    return std::string(rule.name).compare(0, 11, "KNOWN LOSS:") == 0;
}

// Each difference is explained by the first rule that fits it, the rules of
// intended differences before those of known losses: a loss is counted only
// where nothing else explains the difference.
Verdict Explain(const GeneratedMachine& machine, std::vector<Change> changes)
{
    for (Change& change : changes)
        change.all = &changes;
    Verdict verdict;
    std::vector<bool> done(changes.size(), false);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Rule& rule : kRules) {
            if (IsKnownLoss(rule) != (pass == 1))
                continue;
            for (size_t i = 0; i < changes.size(); ++i) {
                if (done[i])
                    continue;
                bool fits = false;
                if (rule.single) {
                    fits = rule.single(machine, changes[i]);
                    done[i] = fits && rule.enabled;
                    if (done[i])
                        verdict.explained.push_back(changes[i].line + "   <- " + rule.name);
                } else if (changes[i].sign == '-') {
                    for (size_t j = 0; j < changes.size() && !fits; ++j) {
                        fits = !done[j] && changes[j].sign == '+' && changes[j].kind == changes[i].kind &&
                               changes[j].place == changes[i].place && changes[j].section == changes[i].section &&
                               rule.pair(machine, changes[i], changes[j]);
                        if (fits)
                            done[i] = done[j] = rule.enabled;
                        if (fits && rule.enabled)
                            verdict.explained.push_back(changes[i].line + "\n    " + changes[j].line + "   <- " +
                                                        rule.name);
                    }
                }
                if (fits && IsKnownLoss(rule))
                    verdict.knownLosses.insert(rule.name + 12);
                if (fits && rule.enabled)
                    verdict.rulesUsed.insert(rule.name);
            }
        }
    }
    for (size_t i = 0; i < changes.size(); ++i)
        if (!done[i])
            verdict.unexplained.push_back(changes[i].line);
    return verdict;
}

// ---------------------------------------------------------------------------
// The lives a machine lives, chosen by its seed.

enum class Life { kSetupRemoval, kSetUpAgainAfterRemoval, kSetupTwice, kCompactThenTypical, kStopsPartway };
const int kLives = 5;
const char* const kLifeNames[kLives] = {
    "setup, removal",
    "setup, removal, setup, removal",
    "setup, setup, removal",
    "compact setup, typical setup, removal",
    "a setup in which one module stops partway, removal",
};

// Where a setup that stops partway stops: depend.ini lacks a value
// browserlink needs, a key cannot be made, or a host application holds its
// file open (unshared) while the setup runs.
struct Stop {
    const char* what;
    enum Kind { kDependWithout, kKeyNotMade, kFileInUse } kind;
    const char* detail;  // the depend.ini line left out, the key, or the file (null: the first browser file)
};
const Stop kStops[] = {
    {"depend.ini lacks the encoding of application/x-sorbix", Stop::kDependWithout, "application/x-sorbix=binary"},
    {"depend.ini lacks the encoding of application/msword", Stop::kDependWithout, "application/msword=binary"},
    {"depend.ini lacks the description of application/msword", Stop::kDependWithout,
     "application/msword=Word document"},
    {"depend.ini lacks the description of image/gif", Stop::kDependWithout, "image/gif=GIF picture"},
    {"Navigator's Viewers key cannot be made", Stop::kKeyNotMade, "SOFTWARE\\Netscape\\Netscape Navigator\\Viewers"},
    {"Navigator's OViewers key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\OViewers"},
    {"Navigator's Suffixes key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\Suffixes"},
    {"Navigator's OSuffixes key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\OSuffixes"},
    {"Navigator's Encodings key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\Encodings"},
    {"Navigator's OEncodings key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\OEncodings"},
    {"Navigator's MIME Descriptions key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\MIME Descriptions"},
    {"Navigator's OMIME Descriptions key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Netscape\\Netscape Navigator\\OMIME Descriptions"},
    {"File Manager's add-on key cannot be made", Stop::kKeyNotMade,
     "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager\\AddOns"},
    {"the first browser file is in use", Stop::kFileInUse, nullptr},
    {"maildr.ini is in use", Stop::kFileInUse, kMailIni},
    {"winfile.ini is in use", Stop::kFileInUse, kWinfileIni},
    {"Eudora's plug-in is in use", Stop::kFileInUse, "C:\\Eudora\\plugins\\SORBIXEU.DLL"},
};
const int kStopCount = static_cast<int>(sizeof kStops / sizeof kStops[0]);

struct LifePlan {
    Life life;
    const Stop* stop;  // for kStopsPartway
};

// Consecutive seeds take the lives in turn, so that the few machines of
// make test live every one; the stops take turns among the partway lives.
LifePlan PlanOf(uint64_t seed)
{
    LifePlan plan = {static_cast<Life>(seed % kLives), nullptr};
    if (plan.life == Life::kStopsPartway)
        plan.stop = &kStops[(seed / kLives) % kStopCount];
    return plan;
}

std::string Describe(const LifePlan& plan)
{
    std::string text = std::string("life: ") + kLifeNames[static_cast<int>(plan.life)];
    if (plan.stop)
        text += std::string(" (") + plan.stop->what + ")";
    return text;
}

// What a second setup may leave different from the first, and why.
bool IsViewersOwnKey(const std::string& place)
{
    for (const char* kept : {"HKLM\\SOFTWARE\\Quorvane", "HKCR\\SOFTWARE\\Quorvane", "HKCR\\CLSID\\",
                             "HKCR\\*\\shellex\\"})
        if (StartsWith(place, kept))
            return true;
    return false;
}

struct SecondSetupVerdict {
    std::vector<std::string> unexplained;
    int reorderedLines = 0;  // INI lines that only stand elsewhere in their section
};

enum class SecondSetup {
    kOverTheFirst,       // no removal between them
    kAfterRemoval,       // the first setup's removal between them
    kTypicalOverCompact  // a typical setup over a compact one
};

// Where a machine held an earlier install's entries (and backups), the
// first setup kept them and the removal took them out: the setup after the
// removal is a first one there, and differs from the setup over the
// earlier install by design.
bool HeldAnEarlierInstall(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    if (at.browser) {
        // A type whose command was the viewer's, an earlier install's or
        // (in a file) an older version's: the removal took out its values.
        const std::string* viewer = SetupType(change.key) ? Before(at, "Viewers", change.key) : nullptr;
        bool viewers = viewer && (at.browser->place == BrowserPlace::kNavigatorRegistry
                                      ? viewer->find("sorbix.exe") != std::string::npos
                                      : NamesViewer(*viewer));
        return at.browser->earlierInstall || viewers;
    }
    if (SameText(change.place, kMailIni))
        return machine.mailProgram.earlierInstall;
    if (SameText(change.place, kWinfileIni) && SameText(change.section, "AddOns"))
        return machine.fileManager.earlierEntry;
    for (const MailUser& user : machine.mailUsers)
        if (IsMailUserKey(change, MailRoot(user)))
            return user.handlerIsViewers;
    return false;
}

// A setup type the browser had a command of its own for but did not list
// (or listed only past a gap in its list, where it does not look): to the
// first setup it was new, and it got depend.ini's encoding, the browser's
// own kept; the removal gives back the command and the encoding and leaves
// the type-list entry, so to the next setup it is a listed type with a
// command of its own, whose encoding stays its own.
bool ListedByTheFirstSetup(const GeneratedMachine& machine, const Change& change)
{
    BrowserChange at = BrowserOf(machine, change);
    return at.browser && (at.section == "Encodings" || at.section == "OEncodings") && SetupType(change.key) &&
           OwnViewerBefore(at, change.key) && !ListedBeforeGap(*at.browser, change.key);
}

// What a removal leaves by design that the next setup does not touch: File
// Manager's emptied "Sorbix=" entry, and the mail program's emptied backup.
bool LeftByTheRemoval(const Change& change)
{
    if (change.sign != '+')
        return false;
    bool emptied = change.kind == Change::kIniHeader || change.text.empty();
    return emptied && ((SameText(change.place, kWinfileIni) && change.section == "AddOns" &&
                        (change.kind == Change::kIniHeader || SameText(change.key, "Sorbix"))) ||
                       (SameText(change.place, kMailIni) && change.section == "Sorbix Backup - Viewers" &&
                        (change.kind == Change::kIniHeader || SameText(change.key, "default"))));
}

// The state after a second setup against the state after the first: the
// same values, the same bytes. Set aside: the setup program's own count of
// the shared files it copied (it counts each copy; the DLLs count nothing),
// the viewer's own configuration after a compact setup followed by a
// typical one (which registers more), and INI lines that stand elsewhere in
// their section (a value deleted by a removal and written again by the next
// setup goes to the section's end; the profile functions and the programs
// find entries by name).
// Also set aside after a removal: what the removal leaves by design and
// the next setup does not touch, the stores of a machine that held an
// earlier install, and the encoding of a type the first setup listed. An INI entry
// written anew may be spelled as depend.ini spells its type, where the
// first setup replaced the value of the browser's own spelling.
SecondSetupVerdict CompareSetups(const GeneratedMachine& machine, const std::vector<std::string>& lines,
                                 const std::vector<std::string>& iniFiles, SecondSetup second)
{
    SecondSetupVerdict verdict;
    std::vector<Change> changes = ReadChanges(lines, iniFiles);
    std::vector<bool> done(changes.size(), false);
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        if (second != SecondSetup::kAfterRemoval && change.kind == Change::kValue &&
            change.place == std::string("HKLM\\") + kSharedDlls &&
            StartsWith(change.key, "C:\\Program Files\\Common Files\\Quorvane\\"))
            done[i] = true;
        if (second == SecondSetup::kTypicalOverCompact &&
            (change.kind == Change::kValue || change.kind == Change::kKeyTree) && IsViewersOwnKey(change.place))
            done[i] = true;
        if (second == SecondSetup::kAfterRemoval &&
            (HeldAnEarlierInstall(machine, change) || LeftByTheRemoval(change) ||
             ListedByTheFirstSetup(machine, change)))
            done[i] = true;
        if (done[i] || change.sign != '-' || (change.kind != Change::kIniLine && change.kind != Change::kIniHeader))
            continue;
        for (size_t j = 0; j < changes.size(); ++j) {
            const Change& other = changes[j];
            if (!done[j] && other.sign == '+' && other.kind == change.kind && other.place == change.place &&
                other.section == change.section && SameText(other.key, change.key) && other.text == change.text) {
                done[i] = done[j] = true;
                ++verdict.reorderedLines;
                break;
            }
        }
    }
    // A section heading that came or went with entries each explained.
    for (size_t i = 0; i < changes.size(); ++i) {
        if (done[i] || changes[i].kind != Change::kIniHeader)
            continue;
        bool entries = false, explained = true;
        for (size_t j = 0; j < changes.size(); ++j) {
            if (j == i || changes[j].kind != Change::kIniLine || changes[j].place != changes[i].place ||
                changes[j].section != changes[i].section)
                continue;
            entries = true;
            explained = explained && done[j];
        }
        done[i] = entries && explained;
    }
    for (size_t i = 0; i < changes.size(); ++i)
        if (!done[i])
            verdict.unexplained.push_back(changes[i].line);
    return verdict;
}

// ---------------------------------------------------------------------------
// The machine under test.

std::vector<uint64_t> Seeds()
{
    const char* one = std::getenv("ROUNDTRIP_SEED");
    if (one && *one)
        return {std::strtoull(one, nullptr, 10)};
    const char* count = std::getenv("ROUNDTRIP_MACHINES");
    const char* first = std::getenv("ROUNDTRIP_FIRST_SEED");
    uint64_t machines = count && *count ? std::strtoull(count, nullptr, 10) : 10;
    uint64_t start = first && *first ? std::strtoull(first, nullptr, 10) : 1;
    std::vector<uint64_t> seeds;
    for (uint64_t i = 0; i < machines; ++i)
        seeds.push_back(start + i);
    return seeds;
}

class GeneratedRoundTrip : public whole_setup::WholeSetupTest, public ::testing::WithParamInterface<uint64_t> {
protected:
    void SetUp() override
    {
        WholeSetupTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(drivePlaces_[0].Free() && drivePlaces_[1].Free() && drivePlaces_[2].Free());
        for (const char* file : {"emosaic.ini", "mosaic.ini", "winfile.ini"})
            DeleteFileA((WindowsDirectory() + "\\" + file).c_str());
    }

    void LayOut(const GeneratedMachine& machine)
    {
        for (const BrowserSettings& browser : machine.browsers) {
            if (browser.place == BrowserPlace::kNavigatorRegistry) {
                for (const IniSection& section : browser.contents) {
                    HKEY key;
                    std::string path = browser.location + "\\" + section.name;
                    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                              &key, nullptr),
                              ERROR_SUCCESS);
                    RegCloseKey(key);
                    for (const IniEntry& entry : section.entries)
                        SetRegSz(HKEY_CURRENT_USER, path, entry.key, entry.value);
                }
                for (const StoredValue& stored : browser.storedValues)
                    SetRegValue(HKEY_CURRENT_USER, browser.location + "\\" + stored.key, stored.name, stored.type,
                                stored.bytes);
                if (!browser.writeDeniedSection.empty()) {
                    std::string path = browser.location + "\\" + browser.writeDeniedSection;
                    deniedKeys_.push_back(std::make_unique<WriteDeniedKey>(HKEY_CURRENT_USER, path));
                    ASSERT_TRUE(deniedKeys_.back()->Denied()) << "cannot deny setting values in " << path;
                }
                continue;
            }
            std::string directory = browser.location.substr(0, browser.location.rfind('\\'));
            for (size_t cut = 3; cut != std::string::npos; cut = directory.find('\\', cut + 1))
                CreateDirectoryA(directory.substr(0, cut).c_str(), nullptr);
            CreateDirectoryA(directory.c_str(), nullptr);
            WriteFileBytes(browser.location, IniBytes(browser.contents, browser.layout));
        }

        const MailProgramSettings& mail = machine.mailProgram;
        netkit_.Set(mail.netkitSet ? mail.netkit.c_str() : nullptr);
        if (mail.netkitSet)
            WriteFileBytes(mail.netkit, "[Network]\r\nProtocol=TCP\r\n");
        if (mail.mailIniPresent)
            WriteFileBytes(kMailIni, IniBytes(mail.mailIni, mail.mailIniLayout));

        for (const MailUser& user : machine.mailUsers) {
            std::vector<HiveText> values;
            if (user.mailKey) {
                if (user.login)
                    values.push_back({kMailKey, "Login", user.profile.empty() ? "setup-user" : user.profile});
                if (!user.handler.empty())
                    values.push_back({kMailKey, "CustomAttachmentHandler", user.handler});
                for (const IniEntry& other : user.otherValues)
                    values.push_back({kMailKey, other.key, other.value});
            }
            if (user.profile.empty()) {
                if (user.mailKey) {
                    HKEY key;
                    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kMailKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                              &key, nullptr),
                              ERROR_SUCCESS);
                    RegCloseKey(key);
                }
                for (const HiveText& value : values)
                    SetRegSz(HKEY_CURRENT_USER, value.key, value.name, value.text);
                for (const StoredValue& stored : user.storedValues)
                    SetRegValue(HKEY_CURRENT_USER, stored.key, stored.name, stored.type, stored.bytes);
                continue;
            }
            CreateDirectoryA(profiles_.File(user.profile).c_str(), nullptr);
            if (!user.hasHive) {
                WriteFileBytes(profiles_.File(user.profile + "\\desktop.ini"), "[.ShellClassInfo]\r\n");
                continue;
            }
            if (user.otherKeys)
                values.push_back({"Control Panel\\Desktop", "Wallpaper", "C:\\WINDOWS\\ARCADE.BMP"});
            std::vector<HiveValue> storedValues;
            for (const StoredValue& stored : user.storedValues)
                storedValues.push_back({stored.key, stored.name, stored.type, stored.bytes});
            MakeHiveFile(profiles_.File(user.profile + "\\NTUSER.DAT"), values, storedValues);
        }

        if (machine.eudora != EudoraChoice::kNone) {
            CopyFileTo(BinaryFile(machine.eudora == EudoraChoice::kTooOld ? "eudora_3009.exe" : "eudora_3010.exe"),
                       eudora_.File("EUDORA.EXE"));
            if (machine.eudora != EudoraChoice::kWithoutPlugins) {
                CreateDirectoryA(eudora_.File("plugins").c_str(), nullptr);
                WriteFileBytes(eudora_.File("plugins\\ABOOK.DLL"), "an address-book plug-in of Eudora\r\n");
            }
            if (machine.eudoraEarlierPlugin)
                WriteFileBytes(eudora_.File("plugins\\SORBIXEU.DLL"), "an earlier viewer's Eudora plug-in\r\n");
            SetRegSz(HKEY_LOCAL_MACHINE, kAppPathsEudora, "", eudora_.File("EUDORA.EXE"));
        }

        const FileManagerSettings& manager = machine.fileManager;
        if (manager.iniPresent)
            WriteFileBytes(kWinfileIni, IniBytes(manager.ini));
        if (manager.addOnsKey) {
            HKEY key;
            std::string path = std::string(kFileManagerKey) + "\\AddOns";
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
            for (const IniEntry& value : manager.addOnsValues)
                SetRegSz(HKEY_LOCAL_MACHINE, path, value.key, value.value);
        }
        for (const IniEntry& shared : machine.sharedFiles)
            SetRegDword(HKEY_LOCAL_MACHINE, kSharedDlls, shared.key, std::strtoul(shared.value.c_str(), nullptr, 10));
        for (const IniEntry& help : machine.helpFiles)
            SetRegSz(HKEY_LOCAL_MACHINE, kHelp, help.key, help.value);
    }

    // A machine run alone shows the settings it was given.
    static void ShowSettings(const GeneratedMachine& machine)
    {
        printf("%s", machine.Describe().c_str());
        for (const BrowserSettings& browser : machine.browsers)
            printf("--- %s\n%s", browser.location.c_str(), IniBytes(browser.contents).c_str());
        if (machine.mailProgram.mailIniPresent)
            printf("--- %s\n%s", kMailIni, IniBytes(machine.mailProgram.mailIni).c_str());
        for (const std::string& shape : machine.hostileShapes)
            printf("hostile: %s\n", shape.c_str());
        if (machine.fileManager.iniPresent)
            printf("--- %s\n%s", kWinfileIni, IniBytes(machine.fileManager.ini).c_str());
        printf("---\n");
    }

    std::vector<std::string> IniFiles() const
    {
        std::vector<std::string> files(std::begin(kBrowserFiles), std::end(kBrowserFiles));
        files.push_back(kMailIni);
        files.push_back(kWinfileIni);
        return files;
    }

    MachineSnapshot Snapshot(const GeneratedMachine& machine) const
    {
        MachineSnapshot snapshot;
        snapshot.AddWatchedKeys();
        for (const std::string& file : IniFiles())
            snapshot.AddIniFile(file);
        if (machine.mailProgram.netkitSet)
            snapshot.AddFile(machine.mailProgram.netkit);
        whole_setup::AddDirectoryTree(&snapshot, "C:\\Dralin", {".ini"});
        whole_setup::AddDirectoryTree(&snapshot, "C:\\mosaic", {".ini"});
        whole_setup::AddDirectoryTree(&snapshot, "C:\\win32app", {".ini"});
        whole_setup::AddDirectoryTree(&snapshot, "C:\\netscape", {".ini"});
        whole_setup::AddDirectoryTree(&snapshot, "C:\\Eudora", {});
        // Hive files are written anew by the all-users pass: their keys and
        // values are what counts.
        whole_setup::AddDirectoryTree(&snapshot, profiles_.File(""), {"NTUSER.DAT"});
        for (const MailUser& user : machine.mailUsers)
            if (!user.profile.empty() && user.hasHive)
                whole_setup::AddHiveFile(&snapshot, profiles_.File(user.profile + "\\NTUSER.DAT"), MailRoot(user));
        return snapshot;
    }

    void TearDown() override
    {
        deniedKeys_.clear();
        WholeSetupTest::TearDown();
    }

    // The current user's handler is set unless another product's handler
    // stands beside a value under the backup name longer than any copy:
    // that value is not the viewer's, so the handler cannot be kept.
    static bool HandlerSettable(const GeneratedMachine& machine)
    {
        const MailUser& user = machine.mailUsers.front();
        bool handler = !user.handler.empty() && !user.handlerIsViewers;
        bool foreignBackup = false;
        for (const StoredValue& stored : user.storedValues) {
            handler = handler || stored.name == "CustomAttachmentHandler";
            foreignBackup = foreignBackup || (stored.name == kKeptHandlerName && stored.bytes.size() > kHandlerCapacity);
        }
        return !(handler && foreignBackup);
    }

    // A setup by the host: it reached the host applications that are
    // always there (File Manager unless its key cannot be made).
    void Setup(const std::string& script, const GeneratedMachine& machine, const std::string& options = "",
               bool fileManagerReached = true)
    {
        std::string output = RunHost(script, options);
        if (HandlerSettable(machine)) {
            EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, "CustomAttachmentHandler", kViewerMailHandler))
                << script << ":\n" << output;
        }
        if (fileManagerReached) {
            EXPECT_TRUE(IsRegSz(HKEY_LOCAL_MACHINE, std::string(kFileManagerKey) + "\\AddOns", "Sorbix",
                                std::string(kViewerDirectory) + "\\sxfm.dll"))
                << script << ":\n" << output;
        }
    }

    // A typical setup that stops partway where the stop says.
    void SetupThatStops(const Stop& stop, const GeneratedMachine& machine)
    {
        switch (stop.kind) {
        case Stop::kDependWithout: {
            std::string depend = ReadFileBytes(setup_.File("depend.ini"));
            std::string line = std::string(stop.detail) + "\r\n";
            ASSERT_NE(depend.find(line), std::string::npos) << stop.detail;
            depend.erase(depend.find(line), line.size());
            WriteFileBytes(setup_.File("depend.ini"), depend);
            Setup("typical.script", machine);
            break;
        }
        case Stop::kKeyNotMade:
            Setup("typical.script", machine, std::string("--fail-key \"") + stop.detail + "\"",
                  std::string(stop.detail).find("File Manager") == std::string::npos);
            break;
        case Stop::kFileInUse: {
            std::string file = stop.detail ? stop.detail : "";
            for (const BrowserSettings& browser : machine.browsers)
                if (file.empty() && browser.place != BrowserPlace::kNavigatorRegistry)
                    file = browser.location;
            // Held open without sharing, as a running program may hold it.
            HANDLE held = file.empty() ? INVALID_HANDLE_VALUE
                                       : CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            Setup("typical.script", machine);
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
            break;
        }
        }
    }

    // The removal by the host, and every difference from the state before
    // the first setup explained.
    void Removal(const GeneratedMachine& machine, const MachineSnapshot& before, const std::string& which)
    {
        std::string removalOutput = RunHost("remove.script");
        std::vector<std::string> lines = Snapshot(machine).DifferencesFrom(before);
        Verdict verdict = Explain(machine, ReadChanges(lines, IniFiles()));

        std::string known;
        for (const std::string& loss : verdict.knownLosses)
            known += " [" + loss + "]";
        if (!known.empty())
            printf("machine %llu known losses:%s\n", static_cast<unsigned long long>(machine.seed), known.c_str());
        // A machine run alone shows every difference and the rule that
        // explains it; a hostile one names the rules it needed.
        if (std::getenv("ROUNDTRIP_SEED")) {
            printf("after %s, the differences explained:\n", which.c_str());
            for (const std::string& line : verdict.explained)
                printf("  %s\n", line.c_str());
        }
        if (machine.hostile) {
            std::string rules;
            for (const std::string& rule : verdict.rulesUsed)
                rules += " [" + rule + "]";
            printf("machine %llu (hostile) rules:%s\n", static_cast<unsigned long long>(machine.seed), rules.c_str());
        }
        std::string shown;
        for (const std::string& line : verdict.unexplained)
            shown += "  " + line + "\n";
        EXPECT_TRUE(verdict.unexplained.empty()) << "after " << which << ", differences no choice of the machine "
                                                 << "explains:\n" << shown << "removal:\n" << removalOutput;
    }

    // The state after a second setup is the state after the first.
    void SameAsFirstSetup(const GeneratedMachine& machine, const MachineSnapshot& first, SecondSetup second)
    {
        SecondSetupVerdict verdict = CompareSetups(machine, Snapshot(machine).DifferencesFrom(first), IniFiles(),
                                                   second);
        if (verdict.reorderedLines > 0)
            printf("machine %llu: the second setup left %d INI lines elsewhere in their sections\n",
                   static_cast<unsigned long long>(machine.seed), verdict.reorderedLines);
        std::string shown;
        for (const std::string& line : verdict.unexplained)
            shown += "  " + line + "\n";
        EXPECT_TRUE(verdict.unexplained.empty()) << "the second setup left a state other than the first's:\n"
                                                 << shown;
    }

    // Navigator's keys that deny setting values, allowed all again before
    // the keys are cleared.
    std::vector<std::unique_ptr<WriteDeniedKey>> deniedKeys_;
    // The browser files of the Windows directory the test makes, put back as
    // they were; the other places are fixed directories.
    FileGuard emosaicGuard_{WindowsDirectory() + "\\emosaic.ini"};
    whole_setup::FixedDirectory drivePlaces_[3] = {whole_setup::FixedDirectory("C:\\mosaic"),
                                                   whole_setup::FixedDirectory("C:\\win32app"),
                                                   whole_setup::FixedDirectory("C:\\netscape")};
};

TEST_P(GeneratedRoundTrip, TheRemovalGivesBackEveryHostSetting)
{
    GeneratedMachine machine = GenerateMachine(GetParam());
    // The code page is the process's, from the locale it was started with:
    // each run takes the machines of its own code page.
    const char* wanted = std::getenv("ROUNDTRIP_CODE_PAGE");
    if (wanted && *wanted) {
        ASSERT_EQ(GetACP(), std::strtoul(wanted, nullptr, 10)) << "the run did not get its code page";
    }
    if (machine.codePage932 != (GetACP() == 932))
        GTEST_SKIP() << "machine " << machine.seed << " runs under code page " << (machine.codePage932 ? 932 : 1252);
    const LifePlan plan = PlanOf(machine.seed);
    SCOPED_TRACE("ROUNDTRIP_SEED=" + std::to_string(machine.seed) + "\n" + machine.Describe() + "  " +
                 Describe(plan) + "\n");
    LayOut(machine);
    if (HasFatalFailure())
        return;
    if (std::getenv("ROUNDTRIP_SEED")) {
        ShowSettings(machine);
        printf("%s\n", Describe(plan).c_str());
    }
    const MachineSnapshot before = Snapshot(machine);

    switch (plan.life) {
    case Life::kSetupRemoval:
        Setup("typical.script", machine);
        Removal(machine, before, "the removal");
        break;
    case Life::kSetUpAgainAfterRemoval:
    case Life::kSetupTwice:
    case Life::kCompactThenTypical: {
        const SecondSetup second = plan.life == Life::kSetUpAgainAfterRemoval ? SecondSetup::kAfterRemoval
                                   : plan.life == Life::kSetupTwice         ? SecondSetup::kOverTheFirst
                                                                            : SecondSetup::kTypicalOverCompact;
        Setup(second == SecondSetup::kTypicalOverCompact ? "compact.script" : "typical.script", machine);
        const MachineSnapshot first = Snapshot(machine);
        if (second == SecondSetup::kAfterRemoval)
            Removal(machine, before, "the first removal");
        Setup("typical.script", machine);
        SameAsFirstSetup(machine, first, second);
        Removal(machine, before, second == SecondSetup::kAfterRemoval ? "the second removal" : "the removal");
        break;
    }
    case Life::kStopsPartway:
        SetupThatStops(*plan.stop, machine);
        Removal(machine, before, "the removal");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, GeneratedRoundTrip, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<uint64_t>& machine) {
                             return "seed_" + std::to_string(machine.param);
                         });

}  // namespace
