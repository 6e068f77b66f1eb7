#include "machine_generator.h"

#include <algorithm>
#include <cctype>

const SetupMimeType kSetupMimeTypes[3] = {
    {"application/x-sorbix", ".sbx", "binary", "Sorbix document", false},
    {"application/msword", ".doc,.dot", "binary", "Word document", false},
    {"image/gif", ".gif", nullptr, "GIF picture", true},
};

const char kViewerBrowserCommand[] = "C:\\Program Files\\Sorbix\\sorbix.exe %s";
const char kViewerMailHandler[] = "C:\\Program Files\\Sorbix\\sxmscah.dll,2";

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// splitmix64: small, fast, and the same sequence on every platform.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // True with the given chance in percent.
    bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
    // A number from low to high, both included.
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1)); }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Next() % N];
    }
    template <typename T>
    void Shuffle(std::vector<T>& items)
    {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[Next() % i]);
    }

private:
    uint64_t state_;
};

// Texts outside ASCII, valid in the machine's code page. The Japanese ones
// hold characters whose second byte is a backslash (0x5C) or a capital
// letter, which a byte-wise test or lowering would take apart.
const char* const kWesternTexts[] = {"Document W\xf6rd", "Caf\xe9 viewer", "Pr\xe9sentation \xab" "classique\xbb"};
const char* const kJapaneseTexts[] = {
    "\x95\xb6\x8f\x91",                  // a document
    "\x95\x5c\x8e\xa6",                  // display: 0x5C second byte
    "\x83\x5c\x83\x74\x83\x67",          // software: 0x5C second byte
    "\x83\x41\x83\x43\x83\x52\x83\x93",  // icon: second bytes A, C, R
};

std::string LocalText(Random& random, bool japanese)
{
    return japanese ? random.Pick(kJapaneseTexts) : random.Pick(kWesternTexts);
}

// A text of exactly length characters made from a start and filler.
std::string TextOfLength(std::string start, size_t length, const std::string& end)
{
    static const char filler[] = "LONGNAME";
    size_t i = 0;
    while (start.size() + end.size() < length)
        start += filler[i++ % (sizeof filler - 1)];
    start += end;
    return start.substr(0, length);
}

// A value of 250 to 300 characters, around the 255 a profile read holds.
std::string LongValue(Random& random, const std::string& section)
{
    size_t length = static_cast<size_t>(random.Between(250, 300));
    if (section == "Viewers")
        return TextOfLength("C:\\APPS\\", length, "\\VIEW.EXE %s");
    if (section == "Suffixes") {
        std::string suffixes;
        for (int n = 0; suffixes.size() < length; ++n)
            suffixes += (n ? ",.x" : ".x") + std::to_string(100 + n);
        return suffixes.substr(0, length);
    }
    if (section == "Encodings")
        return TextOfLength("x-encoding-", length, "");
    return TextOfLength("A description ", length, ".");
}

// Another program's MIME type, with what a browser holds for it.
struct OtherType {
    const char* type;
    const char* suffixes;
    const char* command;
    const char* encoding;
    const char* description;
};
const OtherType kOtherTypes[] = {
    {"audio/wav", ".wav", "C:\\WINDOWS\\MPLAYER.EXE %s", nullptr, "Wave sound"},
    {"video/mpeg", ".mpg,.mpeg", "C:\\MPEGPLAY\\MPEGPLAY.EXE %s", "binary", "MPEG video"},
    {"application/postscript", ".ps,.eps", "C:\\GSVIEW\\GSVIEW32.EXE %s", "7bit", "PostScript"},
    {"application/zip", ".zip", "C:\\WINZIP\\WINZIP32.EXE %s", "binary", "Zip archive"},
    {"image/jpeg", ".jpg,.jpeg", "C:\\LVIEW\\LVIEWPRO.EXE %s", "binary", "JPEG picture"},
    {"text/richtext", ".rtx", "C:\\WINDOWS\\WRITE.EXE %s", nullptr, "Rich text"},
};

// A browser's own command for one of the setup's types.
std::string OwnCommand(Random& random, const std::string& type, bool japanese)
{
    switch (random.Between(0, 6)) {
    case 0:
        return "\"C:\\Program Files\\Word Viewer\\WORDVIEW.EXE\" %s";  // quoted program path
    case 1:
        return "\"C:\\APPS\\VIEW.EXE\"";  // quoted whole
    case 2:
        return "'C:\\APPS\\VIEW32.EXE'";  // quoted whole, single marks
    case 3:
        return "C:\\Apps\\Viewer.EXE /P %s";  // mixed letter case, an argument
    case 4:
        return "C:\\" + LocalText(random, japanese) + "\\VIEW.EXE %s";
    default:
        return type == "image/gif" ? "C:\\LVIEW\\LVIEWPRO.EXE %s" : "C:\\WINWORD\\WINWORD.EXE %s";
    }
}

// How a browser spells one of the setup's types.
std::string Spelling(Random& random, const std::string& type)
{
    switch (random.Between(0, 5)) {
    case 0: {
        std::string upper = type;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }
    case 1: {
        std::string mixed = type;
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        size_t slash = mixed.find('/');
        if (slash + 1 < mixed.size())
            mixed[slash + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[slash + 1])));
        return mixed;
    }
    default:
        return type;
    }
}

IniSection& SectionOf(IniContents& contents, const std::string& name)
{
    for (IniSection& section : contents)
        if (SameText(section.name, name))
            return section;
    contents.push_back({name, {}});
    return contents.back();
}

void SetEntry(IniContents& contents, const std::string& section, const std::string& key, const std::string& value)
{
    IniSection& target = SectionOf(contents, section);
    for (IniEntry& entry : target.entries)
        if (SameText(entry.key, key)) {
            entry.value = value;
            return;
        }
    target.entries.push_back({key, value});
}

// The text the profile functions read for a value: one quoted whole, with
// double or single marks, arrives without them.
std::string Unquoted(const std::string& value)
{
    bool quoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
    return quoted ? value.substr(1, value.size() - 2) : value;
}

const char* const kValueSections[] = {"Viewers", "Suffixes", "Encodings", "MIME Descriptions"};
const char* const kBackupSections[] = {"OViewers", "OSuffixes", "OEncodings", "OMIME Descriptions"};

bool IsValueSectionName(const std::string& name)
{
    for (const char* section : kValueSections)
        if (name == section)
            return true;
    return false;
}

const char kMailKeyPath[] = "SOFTWARE\\Microsoft\\Mail\\Microsoft Mail";

// One browser's settings: its type list and, per type, what it holds.
BrowserSettings MakeBrowser(Random& random, BrowserPlace place, const std::string& location, bool japanese)
{
    BrowserSettings browser;
    browser.place = place;
    browser.location = location;
    IniContents& contents = browser.contents;
    bool registry = place == BrowserPlace::kNavigatorRegistry;
    if (!registry && random.Chance(70))
        SetEntry(contents, "Main", "Home Page", "http://www.example.com/");
    SectionOf(contents, "Viewers");

    // The types the browser lists, the setup's own among them now and then.
    std::vector<std::string> listed;
    std::vector<std::string> spelled(3);
    for (const OtherType& other : kOtherTypes)
        if (random.Chance(50))
            listed.push_back(other.type);
    for (int i = 0; i < 3; ++i) {
        spelled[i] = Spelling(random, kSetupMimeTypes[i].type);
        if (random.Chance(35))
            listed.push_back(spelled[i]);
    }
    random.Shuffle(listed);
    int gapAt = -1;
    if (listed.size() >= 2 && random.Chance(25)) {
        gapAt = random.Between(0, static_cast<int>(listed.size()) - 1);
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        int index = static_cast<int>(i) + (gapAt >= 0 && static_cast<int>(i) >= gapAt ? 1 : 0);
        SetEntry(contents, "Viewers", "TYPE" + std::to_string(index), listed[i]);
    }
    if (random.Chance(10))  // an entry too long to be a type
        SetEntry(contents, "Viewers", "TYPE" + std::to_string(listed.size() + (gapAt >= 0 ? 1 : 0)),
                 LongValue(random, "MIME Descriptions"));

    // Other programs' types: their commands, suffixes, encodings, descriptions.
    for (const OtherType& other : kOtherTypes) {
        bool isListed = std::find(listed.begin(), listed.end(), other.type) != listed.end();
        if (isListed || random.Chance(20))
            SetEntry(contents, "Viewers", other.type, other.command);
        if (random.Chance(60))
            SetEntry(contents, "Suffixes", other.type, other.suffixes);
        if (other.encoding && random.Chance(60))
            SetEntry(contents, "Encodings", other.type, other.encoding);
        if (random.Chance(50))
            SetEntry(contents, "MIME Descriptions", other.type, other.description);
    }

    // The setup's types: the browser's own values, of every length.
    for (int i = 0; i < 3; ++i) {
        const SetupMimeType& setup = kSetupMimeTypes[i];
        const std::string& type = spelled[i];
        bool tooLong = random.Chance(15);
        auto value = [&](const std::string& section, const std::string& ordinary) {
            return tooLong && random.Chance(70) ? LongValue(random, section) : ordinary;
        };
        if (random.Chance(50))
            SetEntry(contents, "Viewers", type, value("Viewers", OwnCommand(random, setup.type, japanese)));
        if (random.Chance(50))
            SetEntry(contents, "Suffixes", type, value("Suffixes", random.Chance(50) ? ".doc" : ".DOC,.RTF"));
        if (random.Chance(45))
            SetEntry(contents, "Encodings", type, value("Encodings", random.Chance(50) ? "binary" : "base64"));
        if (random.Chance(50))
            SetEntry(contents, "MIME Descriptions", type,
                     value("MIME Descriptions", random.Chance(40) ? LocalText(random, japanese) : "A document"));
        // An older version of the viewer registered the type, without backups.
        if (!setup.image && random.Chance(8))
            SetEntry(contents, "Viewers", type, random.Chance(50) ? "C:\\SORBIX4\\sorbix4.exe %s" : "C:\\SX\\SORBIX.EXE %s");
    }

    // An earlier install of this viewer: its values in place, the browser's
    // own in the backup sections, its types in the type list.
    if (random.Chance(20)) {
        browser.earlierInstall = true;
        int nextIndex = 0;
        for (int i = 0; i < 3; ++i) {
            const SetupMimeType& setup = kSetupMimeTypes[i];
            if (setup.image || !random.Chance(70))
                continue;
            const std::string& type = spelled[i];
            // That install saw the list up to its first missing index.
            bool wasListed = false;
            for (int t = 0;; ++t) {
                const std::string* entry = FindIniValue(contents, "Viewers", "TYPE" + std::to_string(t));
                if (!entry)
                    break;
                wasListed = wasListed || SameText(*entry, type);
            }
            // That install read each value through the profile functions
            // (a value quoted whole arrives unquoted) and left alone a value
            // too long to keep whole.
            bool tooLong[4] = {};
            for (int s = 0; s < 4; ++s) {
                const std::string* own = FindIniValue(contents, kValueSections[s], type);
                tooLong[s] = own && own->size() >= 255;
                bool kept = s != 2 || !wasListed;  // a listed type's encoding is left alone
                if (own && !tooLong[s] && kept && (s != 0 || own->find("sorbix") == std::string::npos))
                    SetEntry(contents, kBackupSections[s], setup.type, Unquoted(*own));
            }
            if (tooLong[0])
                continue;
            // Its entries went to the first free indices, as install appends.
            if (!wasListed) {
                while (FindIniValue(contents, "Viewers", "TYPE" + std::to_string(nextIndex)))
                    ++nextIndex;
                SetEntry(contents, "Viewers", "TYPE" + std::to_string(nextIndex), setup.type);
            }
            SetEntry(contents, "Viewers", type,
                     random.Chance(70) ? kViewerBrowserCommand : "C:\\SORBIX\\sorbix.exe %s");
            if (!tooLong[1])
                SetEntry(contents, "Suffixes", type, setup.suffixes);
            if (!wasListed && !tooLong[2])
                SetEntry(contents, "Encodings", type, setup.encoding);
            if (!tooLong[3])
                SetEntry(contents, "MIME Descriptions", type, setup.description);
        }
    }
    // A gap: a missing index below the last entry of the list.
    int entries = 0, last = -1;
    for (int t = 0; t < 64; ++t)
        if (FindIniValue(contents, "Viewers", "TYPE" + std::to_string(t)))
            ++entries, last = t;
    browser.typeListGap = entries != last + 1;
    if (!registry && random.Chance(40))
        SetEntry(contents, "Proxy", "http_proxy", random.Chance(50) ? "" : "http://proxy.example.com:8080/");
    return browser;
}

std::string MailDefault(Random& random, bool japanese, MailProgramSettings& mail)
{
    switch (random.Between(0, 7)) {
    case 0:
        return "C:\\DRALIN\\VIEWER.EXE";
    case 1:
        return "C:\\APPS\\Viewer.EXE /P";  // letter case and an argument
    case 2:
        mail.defaultQuotedWhole = true;
        return "\"C:\\Program Files\\Dralin\\VIEWER.EXE\"";
    case 3:
        return "\"C:\\Program Files\\Dralin\\VIEWER.EXE\" /view";
    case 4:
        return "C:\\" + LocalText(random, japanese) + "\\Viewer.exe";
    case 5:
        return TextOfLength("C:\\DRALIN\\", static_cast<size_t>(random.Between(90, 300)), "\\VIEWER.EXE");
    case 6:
        return "c:\\dralin\\viewer.exe";
    default:
        return "";
    }
}

void MakeMailProgram(Random& random, bool japanese, MailProgramSettings& mail)
{
    mail.netkitSet = random.Chance(80);
    if (!mail.netkitSet)
        return;
    static const char* const kNetkitValues[] = {"C:\\Dralin\\NETKIT.INI", "C:\\Dralin\\netkit.ini",
                                                "C:\\DRALIN\\NetKit.Ini", "C:\\Dralin\\KIT.CFG"};
    mail.netkit = random.Pick(kNetkitValues);
    mail.mailIniPresent = random.Chance(85);
    if (!mail.mailIniPresent)
        return;
    IniContents& ini = mail.mailIni;
    if (random.Chance(70))
        SetEntry(ini, "Mail", "Server", "mail.example.com");
    if (random.Chance(85)) {
        SectionOf(ini, "Viewers");
        if (random.Chance(80)) {
            std::string own = MailDefault(random, japanese, mail);
            if (own.size() < 255 && random.Chance(15)) {
                // An earlier install: the viewer is the default, the mail
                // program's own viewer (lowered, as kept then) in the backup.
                mail.earlierInstall = true;
                mail.defaultQuotedWhole = false;
                SetEntry(ini, "Viewers", "default", "C:\\Program Files\\Sorbix\\sorbix.exe");
                std::string lowered = Unquoted(own);
                for (char& c : lowered)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                SetEntry(ini, "Sorbix Backup - Viewers", "default", lowered);
            } else {
                SetEntry(ini, "Viewers", "default", own);
            }
        }
        if (random.Chance(60))
            SetEntry(ini, "Viewers", "text/plain", "NOTEPAD.EXE");
    }
    if (!mail.earlierInstall && random.Chance(10))  // left by an earlier removal
        SetEntry(ini, "Sorbix Backup - Viewers", "default", "");
}

MailUser MakeMailUser(Random& random, const std::string& profile)
{
    MailUser user;
    user.profile = profile;
    user.mailKey = random.Chance(70);
    if (user.mailKey) {
        user.login = random.Chance(75);
        int handler = random.Between(0, 9);
        if (handler < 4) {
            static const char* const kOtherHandlers[] = {"C:\\MSOFFICE\\OFFICE\\MSOCAH.DLL,1",
                                                         "C:\\Program Files\\QuickView\\qvcah.dll,3",
                                                         "C:\\WINDOWS\\SYSTEM\\FAXCAH.DLL"};
            user.handler = random.Pick(kOtherHandlers);
        } else if (handler == 4) {
            user.handler = kViewerMailHandler;
            user.handlerIsViewers = true;
        }
        // The mail key always holds a value of its own: a hive file keeps
        // no empty key.
        if (random.Chance(50) || (!user.login && user.handler.empty()))
            user.otherValues.push_back({"Polling", random.Chance(50) ? "10" : "5"});
    }
    user.otherKeys = random.Chance(60);
    return user;
}

void MakeFileManager(Random& random, FileManagerSettings& manager)
{
    manager.iniPresent = random.Chance(85);
    if (manager.iniPresent) {
        IniContents& ini = manager.ini;
        SetEntry(ini, "Settings", "LowerCase", "1");
        if (random.Chance(50))
            SetEntry(ini, "Settings", "Window", "0,0,640,480, , ,1");
        if (random.Chance(70)) {
            SectionOf(ini, "AddOns");
            if (random.Chance(60))
                SetEntry(ini, "AddOns", "Network", "netext.dll");
            int sorbix = random.Between(0, 4);
            if (sorbix == 0) {
                SetEntry(ini, "AddOns", "Sorbix", "");  // left by an earlier removal
            } else if (sorbix == 1) {
                manager.earlierEntry = true;
                SetEntry(ini, "AddOns", "Sorbix", "C:\\SX\\sxfm.dll");
            }
            if (random.Chance(30))
                SetEntry(ini, "AddOns", "Backup", "C:\\WINDOWS\\BKUPEXT.DLL");
        }
    }
    manager.addOnsKey = random.Chance(30);
    if (manager.addOnsKey && random.Chance(60))
        manager.addOnsValues.push_back({"Network", "C:\\WINDOWS\\SYSTEM32\\NETEXT.DLL"});
}

const char* PlaceName(BrowserPlace place)
{
    switch (place) {
    case BrowserPlace::kWindowsEmosaic: return "emosaic.ini in the Windows directory";
    case BrowserPlace::kWindowsMosaic: return "mosaic.ini in the Windows directory";
    case BrowserPlace::kNetkitEmosaic: return "emosaic.ini below the network kit";
    case BrowserPlace::kNetkitSmosaic: return "smosaic.ini below the network kit";
    case BrowserPlace::kDriveSpyglass: return "emosaic.ini of a fixed drive";
    case BrowserPlace::kDriveMosaic: return "mosaic.ini of a fixed drive";
    case BrowserPlace::kOlderNavigator: return "an older Navigator's netscape.ini";
    case BrowserPlace::kNavigatorRegistry: return "Navigator's registry keys";
    }
    return "?";
}


// ---------------------------------------------------------------------------
// Hostile shapes: what other programs, their editors and older tools leave.
// They are drawn from a stream of their own, after the machine is made, so
// that a seed's ordinary settings stay what they were.

// Register types, as the system numbers them.
const uint32_t kRegSz = 1;
const uint32_t kRegExpandSz = 2;
const uint32_t kRegBinary = 3;
const uint32_t kRegDword = 4;
const uint32_t kRegMultiSz = 7;

// The bytes of a literal, zeros inside it included.
template <size_t N>
std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

// A text with control bytes and bytes above 127 (characters of the
// machine's code page) inside it, never at either end, where the profile
// functions trim white space.
std::string HostileText(Random& random, bool japanese)
{
    static const char* const kControl[] = {"\x01", "\x07", "\x1b[0m", "\x7f", "\x08\x08", "\t"};
    static const char* const kWesternHigh[] = {"\x81\x8d\x8f", "\xa0\xff", "\xe9\xe8\xea", "\x80\x9f"};
    static const char* const kJapaneseHigh[] = {"\xb1\xb2\xb3", "\x83\x5c", "\x81\x5c\x95\x5c", "\xdf"};
    std::string text = "v";
    for (int i = random.Between(2, 4); i > 0; --i) {
        text += random.Chance(50) ? random.Pick(kControl) : japanese ? random.Pick(kJapaneseHigh)
                                                                     : random.Pick(kWesternHigh);
        text += "x";
    }
    return text;
}

const char* LineEndName(const IniLayout& layout)
{
    return layout.lineEnd == LineEnd::kCrLf ? "CR LF" : layout.lineEnd == LineEnd::kLf ? "LF" : "CR";
}

// Line ends other than CR LF, or a last line without its end (never the
// usual layout).
IniLayout HostileLayout(Random& random)
{
    IniLayout layout;
    layout.lineEnd = static_cast<LineEnd>(random.Between(0, 2));
    layout.lastLineEnded = layout.lineEnd != LineEnd::kCrLf && random.Chance(60);
    return layout;
}

void NoteLayout(const std::string& where, const IniLayout& layout, std::vector<std::string>& shapes)
{
    if (!layout.Usual())
        shapes.push_back(where + ": " + LineEndName(layout) + " line ends" +
                         (layout.lastLineEnded ? "" : ", no end on the last line"));
}

// A browser file's other entries in hostile shapes: control and high bytes,
// a very long line, a key given twice, a section given twice; or a file of
// no bytes at all.
void MakeBrowserFileHostile(Random& random, BrowserSettings& browser, bool japanese,
                            std::vector<std::string>& shapes)
{
    const std::string& where = browser.location;
    if (random.Chance(12)) {
        browser.contents.clear();
        browser.earlierInstall = false;
        browser.typeListGap = false;
        shapes.push_back(where + ": no bytes");
        return;
    }
    IniContents& contents = browser.contents;
    if (random.Chance(60)) {
        SetEntry(contents, "Main", "Title", HostileText(random, japanese));
        SetEntry(contents, "Viewers", "x-world/x-vrml", "C:\\VRML\\" + HostileText(random, japanese) + ".EXE %s");
        shapes.push_back(where + ": control and high bytes in values");
    }
    if (random.Chance(35)) {
        size_t length = static_cast<size_t>(random.Between(1000, 70000));
        SetEntry(contents, "Main", "Comment", TextOfLength("A comment ", length, "."));
        shapes.push_back(where + ": a line of " + std::to_string(length + 8) + " characters");
    }
    if (random.Chance(35)) {
        IniSection& suffixes = SectionOf(contents, "Suffixes");
        suffixes.entries.push_back({"audio/x-aiff", ".aif"});
        suffixes.entries.push_back({"AUDIO/X-AIFF", ".aiff,.aifc"});
        shapes.push_back(where + ": a key given twice");
    }
    if (random.Chance(35)) {
        contents.push_back({random.Chance(50) ? "Viewers" : "Main", {{"x-world/x-vrml", "C:\\VRML\\VRML2.EXE %s"}}});
        shapes.push_back(where + ": a section given twice");
    }
    browser.layout = HostileLayout(random);
    NoteLayout(where, browser.layout, shapes);
}

// A shape of a registry value: its type and bytes as stored.
struct ValueShape {
    const char* name;
    uint32_t type;
    std::string bytes;
};

// Values of Navigator's that are no plain text: of another type, without
// the terminating zero, with zeros inside, or longer than any value a
// browser reads.
const std::vector<ValueShape>& NavigatorValueShapes()
{
    static const std::vector<ValueShape> shapes = {
        {"REG_EXPAND_SZ", kRegExpandSz, Bytes("%ProgramFiles%\\Viewer\\VIEW.EXE %s\0")},
        {"REG_DWORD", kRegDword, Bytes("\x2a\x00\x00\x00")},
        {"REG_BINARY", kRegBinary, Bytes("\x01\x00\xff\x7f\x00")},
        {"REG_MULTI_SZ", kRegMultiSz, Bytes("C:\\A\\A.EXE\0C:\\B\\B.EXE\0\0")},
        {"REG_SZ without its terminating zero", kRegSz, "C:\\OTHER\\VIEW.EXE %s"},
        {"REG_SZ with a zero inside", kRegSz, Bytes("C:\\OTHER\0VIEW.EXE %s\0")},
        {"REG_SZ of 10,000 characters", kRegSz, TextOfLength("C:\\OTHER\\", 10000, "\\VIEW.EXE %s") + '\0'},
    };
    return shapes;
}

// Another product's mail handler in shapes that are no plain text.
const std::vector<ValueShape>& HandlerShapes()
{
    static const std::vector<ValueShape> shapes = {
        {"REG_SZ without its terminating zero", kRegSz, "C:\\OTHER\\oah.dll,1"},
        {"REG_EXPAND_SZ", kRegExpandSz, Bytes("%ProgramFiles%\\Other\\cah.dll,2\0")},
        {"REG_DWORD", kRegDword, Bytes("\x01\x00\x00\x00")},
        {"REG_BINARY", kRegBinary, Bytes("\x4d\x5a\x00\x90")},
        {"REG_SZ with a zero inside", kRegSz, Bytes("C:\\OTHER\\oah.dll\0,1\0")},
    };
    return shapes;
}

// A value under the viewer's backup name that the viewer did not write: an
// older tool's, or one made by hand; the longest is longer than any handler.
const std::vector<ValueShape>& StaleBackupShapes()
{
    static const std::vector<ValueShape> shapes = {
        {"REG_DWORD", kRegDword, Bytes("\x07\x00\x00\x00")},
        {"REG_SZ", kRegSz, Bytes("C:\\OLD\\oldcah.dll,1\0")},
        {"REG_SZ of 2,000 bytes", kRegSz, TextOfLength("C:\\OLD\\", 1999, ".dll") + '\0'},
    };
    return shapes;
}

// One of the shapes, as the value name under key, named in shapes' words.
StoredValue ShapedValue(Random& random, const std::vector<ValueShape>& from, std::string key, std::string name,
                        std::string* shapeName)
{
    const ValueShape& shape = from[random.Next() % from.size()];
    *shapeName = shape.name;
    return {std::move(key), std::move(name), shape.type, shape.bytes};
}

// Navigator's values that are no plain text, for the setup's types (where
// no earlier install left its backups) and for others; and now and then a
// section key that denies setting values.
void MakeNavigatorHostile(Random& random, BrowserSettings& browser, std::vector<std::string>& shapes)
{
    static const char* const kOtherNames[] = {"x-world/x-vrml", "audio/x-aiff", "video/quicktime"};
    for (int n = random.Between(1, 3); n > 0; --n) {
        std::string section = random.Pick(kValueSections);
        bool setupType = !browser.earlierInstall && random.Chance(60);
        std::string name = setupType ? kSetupMimeTypes[random.Between(0, 2)].type : random.Pick(kOtherNames);
        // The same name spelled otherwise is the same value.
        IniSection& target = SectionOf(browser.contents, section);
        bool duplicate = false;
        for (const StoredValue& stored : browser.storedValues)
            duplicate = duplicate || (stored.key == section && SameText(stored.name, name));
        const std::string* current = FindIniValue(browser.contents, section, name);
        if (duplicate || (current && current->find("sorbix") != std::string::npos))
            continue;
        target.entries.erase(std::remove_if(target.entries.begin(), target.entries.end(),
                                            [&](const IniEntry& entry) { return SameText(entry.key, name); }),
                             target.entries.end());
        std::string shape;
        browser.storedValues.push_back(ShapedValue(random, NavigatorValueShapes(), section, name, &shape));
        shapes.push_back("Navigator's " + section + "\\" + name + ": " + shape);
    }
    if (random.Chance(30)) {
        std::vector<std::string> present;
        for (const IniSection& section : browser.contents)
            if (IsValueSectionName(section.name))
                present.push_back(section.name);
        if (!present.empty()) {
            browser.writeDeniedSection = present[random.Next() % present.size()];
            shapes.push_back("Navigator's " + browser.writeDeniedSection + " key denies setting values");
        }
    }
}

// The mail key of a user: another product's handler that is no plain text,
// and a stale value under the viewer's backup name.
void MakeMailUserHostile(Random& random, MailUser& user, std::vector<std::string>& shapes)
{
    if (!user.hasHive || !user.mailKey || user.handlerIsViewers)
        return;
    std::string who = user.profile.empty() ? "the current user" : user.profile;
    std::string shape;
    if (random.Chance(50)) {
        user.handler.clear();
        user.storedValues.push_back(
            ShapedValue(random, HandlerShapes(), kMailKeyPath, "CustomAttachmentHandler", &shape));
        shapes.push_back("Microsoft Mail of " + who + ": another product's handler, " + shape);
    }
    if (random.Chance(30)) {
        user.storedValues.push_back(ShapedValue(random, StaleBackupShapes(), kMailKeyPath,
                                                "Sorbix Backup - CustomAttachmentHandler", &shape));
        shapes.push_back("Microsoft Mail of " + who + ": a stale backup of the handler, " + shape);
    }
}

// maildr.ini with a key and a section given twice, control and high bytes,
// and other line ends.
void MakeMailIniHostile(Random& random, MailProgramSettings& mail, bool japanese, std::vector<std::string>& shapes)
{
    if (!mail.mailIniPresent)
        return;
    const std::string where = "maildr.ini";
    IniContents& ini = mail.mailIni;
    if (random.Chance(50)) {
        SetEntry(ini, "Mail", "Signature", HostileText(random, japanese));
        shapes.push_back(where + ": control and high bytes in a value");
    }
    if (random.Chance(40) && HasIniSection(ini, "Viewers")) {
        IniSection& viewers = SectionOf(ini, "Viewers");
        viewers.entries.push_back({"text/plain", "WRITE.EXE"});
        if (FindIniValue(ini, "Viewers", "default"))
            viewers.entries.push_back({"DEFAULT", "C:\\OTHER\\VIEWER.EXE"});
        shapes.push_back(where + ": keys given twice");
    }
    if (random.Chance(40)) {
        ini.push_back({"Mail", {{"Server", "backup.example.com"}}});
        shapes.push_back(where + ": a section given twice");
    }
    mail.mailIniLayout = HostileLayout(random);
    NoteLayout(where, mail.mailIniLayout, shapes);
}

void MakeHostile(uint64_t seed, GeneratedMachine& machine)
{
    Random random(seed ^ 0x6A09E667F3BCC908ull);
    machine.hostile = random.Chance(25);
    if (!machine.hostile)
        return;
    bool japanese = machine.codePage932;
    std::vector<std::string>& shapes = machine.hostileShapes;
    for (BrowserSettings& browser : machine.browsers) {
        if (!random.Chance(70))
            continue;
        if (browser.place == BrowserPlace::kNavigatorRegistry)
            MakeNavigatorHostile(random, browser, shapes);
        else
            MakeBrowserFileHostile(random, browser, japanese, shapes);
    }
    for (MailUser& user : machine.mailUsers)
        if (random.Chance(60))
            MakeMailUserHostile(random, user, shapes);
    if (random.Chance(60))
        MakeMailIniHostile(random, machine.mailProgram, japanese, shapes);
}
}  // namespace

std::string IniBytes(const IniContents& contents, const IniLayout& layout)
{
    const char* end = layout.lineEnd == LineEnd::kCrLf ? "\r\n" : layout.lineEnd == LineEnd::kLf ? "\n" : "\r";
    std::string bytes;
    for (const IniSection& section : contents) {
        if (!section.name.empty())
            bytes += "[" + section.name + "]" + end;
        for (const IniEntry& entry : section.entries)
            bytes += entry.key + "=" + entry.value + end;
    }
    if (!layout.lastLineEnded && !bytes.empty())
        bytes.resize(bytes.size() - std::char_traits<char>::length(end));
    return bytes;
}

const std::string* FindIniValue(const IniContents& contents, const std::string& section, const std::string& key)
{
    for (const IniSection& candidate : contents) {
        if (!SameText(candidate.name, section))
            continue;
        for (const IniEntry& entry : candidate.entries)
            if (SameText(entry.key, key))
                return &entry.value;
        return nullptr;  // a later section of the same name is never read
    }
    return nullptr;
}

bool HasIniSection(const IniContents& contents, const std::string& section)
{
    for (const IniSection& candidate : contents)
        if (SameText(candidate.name, section))
            return true;
    return false;
}

GeneratedMachine GenerateMachine(uint64_t seed)
{
    Random random(seed);
    GeneratedMachine machine;
    machine.seed = seed;
    machine.codePage932 = random.Chance(20);
    bool japanese = machine.codePage932;

    MakeMailProgram(random, japanese, machine.mailProgram);
    bool netkitDirectory = machine.mailProgram.netkitSet;

    // Browsers: each probe group finds its first file, and now and then a
    // second file of a group lies where the group never looks once it found one.
    struct Candidate {
        BrowserPlace place;
        const char* location;
        bool needsNetkit;
        int percent;
    };
    const Candidate candidates[] = {
        {BrowserPlace::kWindowsEmosaic, "C:\\windows\\emosaic.ini", false, 30},
        {BrowserPlace::kNetkitEmosaic, "C:\\Dralin\\mosaic\\emosaic.ini", true, 20},
        {BrowserPlace::kDriveSpyglass, "C:\\win32app\\spyglass\\emosaic.ini", false, 20},
        {BrowserPlace::kWindowsMosaic, "C:\\windows\\mosaic.ini", false, 50},
        {BrowserPlace::kDriveMosaic, "C:\\mosaic\\mosaic.ini", false, 20},
        {BrowserPlace::kNetkitSmosaic, "C:\\Dralin\\mosaic\\smosaic.ini", true, 30},
        {BrowserPlace::kOlderNavigator, "C:\\netscape\\netscape.ini", false, 15},
        {BrowserPlace::kNavigatorRegistry, "SOFTWARE\\Netscape\\Netscape Navigator", false, 30},
    };
    for (const Candidate& candidate : candidates) {
        if (candidate.needsNetkit && !netkitDirectory)
            continue;
        if (random.Chance(candidate.percent))
            machine.browsers.push_back(MakeBrowser(random, candidate.place, candidate.location, japanese));
    }

    machine.mailUsers.push_back(MakeMailUser(random, ""));
    static const char* const kProfiles[] = {"Ana", "Bo Lindqvist", "Default User"};
    for (const char* profile : kProfiles)
        if (random.Chance(60))
            machine.mailUsers.push_back(MakeMailUser(random, profile));
    if (random.Chance(50)) {
        MailUser shared;
        shared.profile = "All Users";
        shared.hasHive = false;
        machine.mailUsers.push_back(shared);
    }

    static const EudoraChoice kEudora[] = {EudoraChoice::kNone, EudoraChoice::kWithPlugins,
                                           EudoraChoice::kWithPlugins, EudoraChoice::kWithoutPlugins,
                                           EudoraChoice::kTooOld};
    machine.eudora = random.Pick(kEudora);
    machine.eudoraEarlierPlugin = machine.eudora == EudoraChoice::kWithPlugins && random.Chance(20);

    MakeFileManager(random, machine.fileManager);

    if (random.Chance(60))
        machine.sharedFiles.push_back({"C:\\WINDOWS\\SYSTEM\\MFC40.DLL", std::to_string(random.Between(1, 9))});
    if (random.Chance(50))
        machine.helpFiles.push_back({"notepad.hlp", "C:\\WINDOWS\\HELP"});
    MakeHostile(seed, machine);
    return machine;
}

std::string GeneratedMachine::Describe() const
{
    std::string text = "machine " + std::to_string(seed) + (codePage932 ? ", code page 932" : ", code page 1252") + "\n";
    for (const BrowserSettings& browser : browsers) {
        text += "  browser: " + std::string(PlaceName(browser.place)) + " (" + browser.location + ")";
        if (browser.earlierInstall)
            text += ", an earlier install's entries";
        if (browser.typeListGap)
            text += ", a gap in its type list";
        text += "\n";
    }
    const MailProgramSettings& mail = mailProgram;
    text += "  Dralin mail: ";
    text += !mail.netkitSet ? "NETKIT not set"
                            : "NETKIT=" + mail.netkit + (mail.mailIniPresent ? ", maildr.ini" : ", no maildr.ini");
    if (mail.earlierInstall)
        text += ", an earlier install's default";
    text += "\n  Microsoft Mail:";
    for (const MailUser& user : mailUsers) {
        text += " [" + (user.profile.empty() ? std::string("current user") : user.profile);
        if (!user.hasHive)
            text += ", no hive";
        else if (!user.mailKey)
            text += ", no mail key";
        else
            text += std::string(user.login ? ", Login" : ", no Login") +
                    (user.handler.empty() ? "" : ", handler " + user.handler);
        text += "]";
    }
    static const char* const kEudoraNames[] = {"none", "3.0.1.0 with plugins", "3.0.1.0 without plugins",
                                               "3.0.0.9"};
    text += "\n  Eudora: " + std::string(kEudoraNames[static_cast<int>(eudora)]);
    if (eudoraEarlierPlugin)
        text += ", the viewer's plug-in already there";
    text += "\n  File Manager: " + std::string(fileManager.iniPresent ? "winfile.ini" : "no winfile.ini");
    if (fileManager.earlierEntry)
        text += ", an earlier install's entry";
    if (fileManager.addOnsKey)
        text += ", add-on key";
    text += "\n";
    for (const std::string& shape : hostileShapes)
        text += "  hostile: " + shape + "\n";
    return text;
}
