// HaveKeyDLL: an installation of the viewer already on the machine, looked
// for under HKEY_LOCAL_MACHINE (former makers first) and then under
// HKEY_CLASSES_ROOT (current maker first). CompareInternal is called
// directly for the path it builds.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "detection/existing_installation.h"
#include "install/install_exports.h"
#include "support/import_hook.h"
#include "support/loaded_dll.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/sentinel_buffer.h"
#include "support/test_paths.h"

namespace {

// The "General" keys of the current maker and of the former maker's two names. The first pass
// looks under HKEY_LOCAL_MACHINE at the former names before the current one, and at the full name
// before the short one, as the cases expect.
const char kCurrent[] = "SOFTWARE\\Quorvane\\Sorbix\\General";
const char kFullName[] = "SOFTWARE\\FenwoldSoftware\\Sorbix\\General";
const char kShortName[] = "SOFTWARE\\Fenwold\\Sorbix\\General";
// A Home of 255 characters fills this buffer with its terminating zero; 256 characters do not fit.
// The maker key buffer holds the longest maker key the cases expect (24 characters) and its zero.
const size_t kHomeSize = 256;
const size_t kMakerKeySize = 25;
// Copied into home before each call, so an Outcome whose home equals it shows the export left home
// alone.
const char kUntouchedHome[] = "untouched";

struct Value {
    HKEY root;
    const char* key;
    const char* name;
    std::string data;
};

// What one detect call leaves behind. In the cases, result is 0 when no usable Home is found. It
// is 1 when install.ini's Internal matches apart from case, or when the installation has no
// Internal. It is 3 for another Internal, a missing install.ini, or a former maker.
struct Outcome {
    int result;
    std::string home;  // kUntouchedHome: not written
    std::string makerKey;
    // In the cases, 1 once the class-root pass found an Internal value, and 0 otherwise.
    DWORD internalSeen;
};

class DetectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* maker : kMakers) {
            DeleteKeyTree(HKEY_LOCAL_MACHINE, maker);
            DeleteKeyTree(HKEY_CLASSES_ROOT, maker);
        }
        // Internal here is the product the installations are compared against; "sx-std-40" still
        // matches it.
        WriteFileBytes(setup_.File("install.ini"), "[General]\r\nInternal=SX-STD-40\r\n");
    }

    // Clears every maker key, creates the case's values, arms the buffers, calls the export and
    // collects its outcome. The guards are checked on every call.
    Outcome Detect(const std::vector<Value>& values, const std::string& setupDirectory)
    {
        // The cases of one test run in a loop, so the previous case's keys would otherwise still
        // answer.
        for (const char* maker : kMakers) {
            DeleteKeyTree(HKEY_LOCAL_MACHINE, maker);
            DeleteKeyTree(HKEY_CLASSES_ROOT, maker);
        }
        for (const Value& v : values) {
            if (v.name == nullptr) {  // the key alone
                HKEY key;
                RegCreateKeyExA(v.root, v.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr);
                RegCloseKey(key);
            } else {
                SetRegSz(v.root, v.key, v.name, v.data);
            }
        }
        // Fill arms the guard bytes; the text then gives home a zero inside the buffer, so reading
        // it back as a C string stays within bounds.
        home_.Fill();
        memcpy(home_.Data(), kUntouchedHome, sizeof kUntouchedHome);
        makerKey_.Fill();
        // Every case expects 0 or 1 here, so a 7 left behind fails the case and shows the flag was
        // not written.
        internalSeen_[0] = 7;
        // A guard word: SentinelsIntact fails if the export writes more than one DWORD of flags.
        internalSeen_[1] = 0xA5A5A5A5;

        Outcome outcome;
        outcome.result =
            detect_(0, home_.Data(), setupDirectory.c_str(), internalSeen_, makerKey_.Data());
        outcome.home = home_.Data();
        outcome.makerKey = makerKey_.Data();
        outcome.internalSeen = internalSeen_[0];
        EXPECT_TRUE(SentinelsIntact());
        return outcome;
    }

    ::testing::AssertionResult SentinelsIntact()
    {
        ::testing::AssertionResult home = home_.GuardIntact();
        if (!home)
            return ::testing::AssertionFailure() << "home: " << home.message();
        ::testing::AssertionResult makerKey = makerKey_.GuardIntact();
        if (!makerKey)
            return ::testing::AssertionFailure() << "maker key: " << makerKey.message();
        if (internalSeen_[1] != 0xA5A5A5A5)
            return ::testing::AssertionFailure() << "written after the flag";
        return ::testing::AssertionSuccess();
    }

    // The maker keys cleared under both roots before each case.
    static constexpr const char* kMakers[] = {"SOFTWARE\\Quorvane", "SOFTWARE\\FenwoldSoftware",
                                              "SOFTWARE\\Fenwold"};

    RegistryKeyGuard machineCurrent_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane"};
    RegistryKeyGuard machineFull_{HKEY_LOCAL_MACHINE, "SOFTWARE\\FenwoldSoftware"};
    RegistryKeyGuard machineShort_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Fenwold"};
    RegistryKeyGuard classes_{HKEY_CLASSES_ROOT, "SOFTWARE"};
    ScratchDirectory setup_{"setup"};
    // Holds no install.ini; cases whose installIni is false run against it.
    ScratchDirectory emptySetup_{"nosetup"};
    LoadedDll install_{BinaryFile("install.dll")};
    // The HaveKeyDLL export, taken by ordinal. It is called with 0, the home buffer, the setup
    // directory, the flag array and the maker key buffer, in that order.
    HaveKeyDLLProc detect_ = install_.Export<HaveKeyDLLProc>(kOrdinalHaveKeyDLL);
    SentinelBuffer home_{kHomeSize};
    SentinelBuffer makerKey_{kMakerKeySize};
    DWORD internalSeen_[2];
};

// Lets googletest print both Outcomes when an EXPECT_EQ on them fails.
void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << "result " << o.result << ", home \"" << o.home << "\", maker key \"" << o.makerKey
         << "\", Internal seen " << o.internalSeen;
}

// Compares all four fields; EXPECT_EQ on Outcome needs it.
bool operator==(const Outcome& a, const Outcome& b)
{
    return a.result == b.result && a.home == b.home && a.makerKey == b.makerKey &&
           a.internalSeen == b.internalSeen;
}

const HKEY M = HKEY_LOCAL_MACHINE;
const HKEY C = HKEY_CLASSES_ROOT;

TEST_F(DetectionTest, FindsTheInstallationAndTellsWhoseItIs)
{
    // One row per installation state. installIni false runs the case against the directory without
    // install.ini. The class-root rows show that pass running after a first-pass find: its Home
    // replaces the first one, while a class-root key with Internal but no Home keeps the first
    // pass's answer.
    const struct {
        const char* what;
        std::vector<Value> values;
        bool installIni;
        Outcome expected;
    } cases[] = {
        {"nothing anywhere", {}, true, {0, kUntouchedHome, "", 0}},
        {"current maker, same Internal apart from case",
         {{M, kCurrent, "Home", "C:\\Sorbix"}, {M, kCurrent, "Internal", "sx-std-40"}},
         true,
         {1, "C:\\Sorbix", "SOFTWARE\\Quorvane", 0}},
        {"current maker, no install.ini",
         {{M, kCurrent, "Home", "C:\\Sorbix"}, {M, kCurrent, "Internal", "SX-STD-40"}},
         false,
         {3, "C:\\Sorbix", "SOFTWARE\\Quorvane", 0}},
        {"current maker, other Internal",
         {{M, kCurrent, "Home", "C:\\Sorbix"}, {M, kCurrent, "Internal", "SX-PRO-40"}},
         true,
         {3, "C:\\Sorbix", "SOFTWARE\\Quorvane", 0}},
        {"current maker, no Internal value",
         {{M, kCurrent, "Home", "C:\\Sorbix"}},
         true,
         {1, "C:\\Sorbix", "SOFTWARE\\Quorvane", 0}},
        {"current maker, empty Home",
         {{M, kCurrent, "Home", ""}, {M, kCurrent, "Internal", "SX-STD-40"}},
         true,
         {0, kUntouchedHome, "", 0}},
        {"former maker, full name",
         {{M, kFullName, "Home", "C:\\Older"}},
         true,
         {3, "C:\\Older", "SOFTWARE\\FenwoldSoftware", 0}},
        {"former maker, short name",
         {{M, kShortName, "Home", "C:\\Old"}},
         true,
         {3, "C:\\Old", "SOFTWARE\\Fenwold", 0}},
        {"both former makers: the full name first",
         {{M, kShortName, "Home", "C:\\Old"}, {M, kFullName, "Home", "C:\\Older"}},
         true,
         {3, "C:\\Older", "SOFTWARE\\FenwoldSoftware", 0}},
        {"empty Home of a former maker stops the first pass",
         {{M, kFullName, "Home", ""}, {M, kCurrent, "Home", "C:\\Sorbix"}},
         true,
         {0, kUntouchedHome, "", 0}},
        {"former maker, and a class-root key without Home",
         {{M, kShortName, "Home", "C:\\Old"}, {C, kCurrent, "Internal", "SX-STD-40"}},
         true,
         {3, "C:\\Old", "SOFTWARE\\Fenwold", 0}},
        {"class root: current maker, same product",
         {{C, kCurrent, "Internal", "SX-STD-40"}, {C, kCurrent, "Home", "D:\\Viewer"}},
         true,
         {1, "D:\\Viewer", "", 1}},
        {"class root: current maker, other product",
         {{M, kCurrent, "Home", "C:\\Sorbix"},
          {M, kCurrent, "Internal", "SX-STD-40"},
          {C, kCurrent, "Internal", "SX-OEM-40"},
          {C, kCurrent, "Home", "D:\\Viewer"}},
         true,
         {3, "D:\\Viewer", "SOFTWARE\\Quorvane", 1}},
        {"class root: current maker, no install.ini",
         {{C, kCurrent, "Internal", "SX-STD-40"}, {C, kCurrent, "Home", "D:\\Viewer"}},
         false,
         {3, "D:\\Viewer", "", 1}},
        {"class root: former maker with Internal but no Home",
         {{M, kCurrent, "Home", "C:\\Sorbix"},
          {M, kCurrent, "Internal", "SX-STD-40"},
          {C, kFullName, "Internal", "SX-STD-30"}},
         true,
         {1, "C:\\Sorbix", "SOFTWARE\\Quorvane", 1}},
        {"class root: former maker, short name, complete",
         {{C, kShortName, "Internal", "SX-STD-30"}, {C, kShortName, "Home", "E:\\Old"}},
         true,
         {3, "E:\\Old", "SOFTWARE\\Fenwold", 1}},
        {"class root: only the first key that opens counts",
         {{C, kCurrent, nullptr, ""},
          {C, kFullName, "Internal", "SX-STD-30"},
          {C, kFullName, "Home", "E:\\Older"}},
         true,
         {0, kUntouchedHome, "", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The setup directory is picked per case, so one table covers both a present and a missing
        // install.ini.
        const ScratchDirectory& setup = c.installIni ? setup_ : emptySetup_;
        EXPECT_EQ(Detect(c.values, setup.Path()), c.expected);
        // The export must build the same install.ini path whether or not the directory ends in a
        // backslash.
        EXPECT_EQ(Detect(c.values, setup.Path() + "\\"), c.expected) << "with a trailing backslash";
    }
}

TEST_F(DetectionTest, HomeValuesAtTheEdgeOfTheBuffers)
{
    // fits is 3 + 252 = 255 characters, exactly filling the 256-byte home with its zero; tooLong
    // needs a 257th byte.
    const std::string fits = "C:\\" + std::string(255 - 3, 'h');
    const std::string tooLong = fits + "h";
    // First pass: a Home too long to read counts as no value at that key.
    EXPECT_EQ(Detect({{M, kFullName, "Home", fits}}, setup_.Path()),
              (Outcome{3, fits, "SOFTWARE\\FenwoldSoftware", 0}));
    // The too-long Home under the full name is passed over, and the short name's key answers
    // instead.
    EXPECT_EQ(Detect({{M, kFullName, "Home", tooLong}, {M, kShortName, "Home", "C:\\Old"}},
                     setup_.Path()),
              (Outcome{3, "C:\\Old", "SOFTWARE\\Fenwold", 0}));
    // Second pass.
    EXPECT_EQ(Detect({{C, kShortName, "Internal", "x"}, {C, kShortName, "Home", fits}},
                     setup_.Path()),
              (Outcome{3, fits, "SOFTWARE\\Fenwold", 1}));
    // In the class-root pass, a too-long Home gives result 0 and leaves home untouched, although
    // Internal was seen.
    EXPECT_EQ(Detect({{C, kShortName, "Internal", "x"}, {C, kShortName, "Home", tooLong}},
                     setup_.Path()),
              (Outcome{0, kUntouchedHome, "", 1}));
}

// The first pass reads "Internal" with 512 bytes: a value of up to 511
// characters is read whole and compared with "install.ini".
TEST_F(DetectionTest, LongInternalValuesAreReadWholeAndCompared)
{
    const std::string longest(511, 'i');
    WriteFileBytes(setup_.File("install.ini"), "[General]\r\nInternal=" + longest + "\r\n");
    // 510 'i' plus 'o' differs only in its last character, so a match there would show the
    // comparison stopped early.
    const struct {
        const char* what;
        std::string internal;
        int result;
    } cases[] = {
        {"300 characters of another product", std::string(300, 'o'), 3},
        {"511 characters of another product", std::string(510, 'i') + "o", 3},
        {"511 characters, the same product", std::string(511, 'I'), 1},
        {"512 characters cannot be read: nothing shows a difference", std::string(512, 'o'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Detect({{M, kCurrent, "Home", "C:\\Sorbix"}, {M, kCurrent, "Internal", c.internal}},
                         setup_.Path()),
                  (Outcome{c.result, "C:\\Sorbix", "SOFTWARE\\Quorvane", 0}));
    }
}

TEST_F(DetectionTest, ClassRootValuesWithoutTerminatingZeroAreReadWhole)
{
    // 256 bytes of text without a zero would need a 257th byte: not read.
    auto storeRaw = [](const char* name, const std::string& bytes) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, kShortName, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Stored as REG_BINARY with exactly bytes.size() bytes, so the value carries no
        // terminating zero.
        RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
    };
    const struct {
        size_t length;
        Outcome expected;
    } cases[] = {
        {255, {3, std::string(255, 'b'), "SOFTWARE\\Fenwold", 1}},
        {256, {0, kUntouchedHome, "", 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes");
        std::vector<Value> values = {{C, kShortName, "Internal", "x"}};
        // Detect clears the keys and creates Internal. Home is added only afterwards, and the
        // export is called directly, because a second Detect would clear the raw value again.
        Detect(values, setup_.Path());
        storeRaw("Home", std::string(c.length, 'b'));
        // The first call may have written these buffers, so they are armed again before the
        // measured call.
        home_.Fill();
        memcpy(home_.Data(), kUntouchedHome, sizeof kUntouchedHome);
        makerKey_.Fill();
        Outcome outcome;
        outcome.result =
            detect_(0, home_.Data(), setup_.Path().c_str(), internalSeen_, makerKey_.Data());
        // strnlen stops at kHomeSize, because a home filled with 256 bytes would hold no zero
        // inside the buffer.
        outcome.home = std::string(home_.Data(), strnlen(home_.Data(), kHomeSize));
        outcome.makerKey = makerKey_.Data();
        outcome.internalSeen = internalSeen_[0];
        EXPECT_EQ(outcome, c.expected);
        EXPECT_TRUE(SentinelsIntact());
    }
}

// "Internal" is compared as the system compares without regard to letter
// case: every letter of the code page (1252 here) is folded, not only A to
// Z, and a letter with an accent is still another letter than one without.
TEST_F(DetectionTest, InternalIgnoresLetterCaseAsTheSystemDoes)
{
    ASSERT_EQ(GetACP(), 1252u) << "the cases are written in code page 1252";
    const struct {
        const char* what;
        std::string entry;     // install.ini
        std::string internal;  // the installation's value
        int expected;
    } cases[] = {
        {"E acute, capital and small", "SORBIX-\xC9", "sorbix-\xE9", 1},
        {"AE and a ring, capital and small", "SX-\xC6\xC5", "sx-\xE6\xE5", 1},
        {"Y diaeresis, small and capital", "SX-\xFF", "SX-\x9F", 1},
        {"an accent makes another letter", "SORBIX-\xC9", "SORBIX-E", 3},
        {"another letter", "SORBIX-\xC9", "SORBIX-\xC8", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(setup_.File("install.ini"), "[General]\r\nInternal=" + c.entry + "\r\n");
        // First pass, HKEY_LOCAL_MACHINE.
        EXPECT_EQ(Detect({{M, kCurrent, "Home", "C:\\Sorbix"},
                          {M, kCurrent, "Internal", c.internal}},
                         setup_.Path()),
                  (Outcome{c.expected, "C:\\Sorbix", "SOFTWARE\\Quorvane", 0}));
        // Second pass, HKEY_CLASSES_ROOT.
        EXPECT_EQ(Detect({{C, kCurrent, "Internal", c.internal},
                          {C, kCurrent, "Home", "D:\\Viewer"}},
                         setup_.Path()),
                  (Outcome{c.expected, "D:\\Viewer", "", 1}));
        // CompareInternal answers 0 for a match and 1 for a difference; detect answers 1 and 3 for
        // the same two cases.
        EXPECT_EQ(CompareInternal(c.internal.c_str(), setup_.Path().c_str()),
                  c.expected == 1 ? 0 : 1);
    }
}

// CompareInternal reads "install.ini" through a path of at most 511
// characters; a longer one counts as a missing file.
TEST(CompareInternalTest, PathAtTheEdgeOfItsBuffer)
{
    // Every read is recorded and answered with "SX-STD-40".
    std::vector<std::string> paths;
    // The hook replaces this executable's import, so CompareInternal, linked into the test, reads
    // through the lambda and never touches a file.
    ImportHook<decltype(GetPrivateProfileStringA)> read(
        GetModuleHandleA(nullptr), "KERNEL32.dll", "GetPrivateProfileStringA",
        [&](LPCSTR, LPCSTR, LPCSTR, LPSTR buffer, DWORD size, LPCSTR path) -> DWORD {
            paths.push_back(path);
            const char entry[] = "SX-STD-40";
            // A buffer too small for the entry is answered as an empty read.
            if (size < sizeof entry)
                return 0;
            memcpy(buffer, entry, sizeof entry);
            // Returns the length without the zero, as GetPrivateProfileStringA does.
            return sizeof entry - 1;
        });
    // 3 + 496 characters, plus the 12 of "\install.ini", make 511, the longest path that fits.
    const std::string fits = "C:\\" + std::string(511 - 12 - 3, 'd');  // + "\install.ini"
    EXPECT_EQ(CompareInternal("sx-std-40", fits.c_str()), 0);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], fits + "\\install.ini");

    // One more character makes the path 512; the answer is a difference, and the recorded reads
    // stay at one.
    EXPECT_EQ(CompareInternal("sx-std-40", (fits + "d").c_str()), 1);
    EXPECT_EQ(paths.size(), 1u) << "a path that does not fit is not read";
}

TEST(CompareInternalTest, MissingEntryDiffersFromAnyValueButTheEmptyOne)
{
    ScratchDirectory setup("setup");
    // Without install.ini the entry reads as empty text: it differs from any value but matches an
    // empty one.
    EXPECT_EQ(CompareInternal("SX-STD-40", setup.Path().c_str()), 1);
    EXPECT_EQ(CompareInternal("", setup.Path().c_str()), 0);
    // Section and key names match in any letter case, and so does the value.
    WriteFileBytes(setup.File("install.ini"), "[GENERAL]\r\nINTERNAL=Sx-Std-40\r\n");
    EXPECT_EQ(CompareInternal("SX-STD-40", (setup.Path() + "\\").c_str()), 0);
    // A prefix of the entry still differs: the whole text is compared.
    EXPECT_EQ(CompareInternal("SX-STD-4", setup.Path().c_str()), 1);
}

}  // namespace
