// Converter entries of the picture and word-processing sections, merged
// from source and target sides, with the picture engine entries; one table
// of expected rows per key and case.

#include "install/registration/registration_fixture.h"
#include "support/import_patch.h"
#include "support/registry_calls.h"

namespace {

// The VAPI value expected for plain picture formats and for format 133, compared as the text
// stands.
const char kPic[] = "pic 0 sxpicve.dll";
// In the SPICINFO tables this row is present whenever the entry's next-to-last flag is 1, and
// absent from graphics-only entries. TPICINFO steps write no VAPI rows at all.
const ExpectedRow kPictureEngineName = {"sxpicve.dll", "sxPICVIEW"};
// Whenever format 128 is written to the image or graphics key, this row appears beside it in that
// same key.
const ExpectedRow kCursorRow = {"133", kCursorEntry};

// One Register call and the result it must answer, 1 or -1 in these tables.
struct Step {
    std::string section;
    std::string entry;
    int result;
};

// A raw HKLM value planted before a case's steps. Type and bytes are taken as given, so numbers or
// over-long text can be stored where an entry is expected.
struct StoredValue {
    std::string key;
    std::string name;
    DWORD type;
    std::string bytes;
};

// Designated initializers leave omitted fields empty. An empty expected list means that key must
// hold no values at all.
struct ConverterCase {
    const char* what;
    std::vector<Step> steps = {};
    // What each key holds afterwards, exactly (a field left out: nothing).
    std::vector<ExpectedRow> image = {};
    std::vector<ExpectedRow> graphics = {};
    std::vector<ExpectedRow> wordProcessing = {};
    std::vector<ExpectedRow> vapi = {};
    // Keys whose creation fails, and values stored before the steps.
    std::vector<std::string> failingKeys = {};
    std::vector<StoredValue> stored = {};
};

// ASSERT_EQ in a void helper returns from Store only, not from the test. Only the bytes given are
// stored, so any terminating zero must already be part of them.
void Store(const StoredValue& value)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, value.key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, value.name.c_str(), 0, value.type,
                   reinterpret_cast<const BYTE*>(value.bytes.data()),
                   static_cast<DWORD>(value.bytes.size()));
    RegCloseKey(key);
}

class ConverterRegistrationTest : public RegistrationTest {
protected:
    // Steps run in a fixed order: first the tree is wiped so no case sees another's values, then
    // stored values are planted, then steps run inside the failure log's block. That block closes
    // before the keys are checked.
    void Run(const ConverterCase& c)
    {
        SCOPED_TRACE(c.what);
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
        for (const StoredValue& value : c.stored)
            Store(value);
        {
            RegistryCallLog failure(install_.Handle());
            for (const std::string& key : c.failingKeys)
                failure.FailKey(key);
            for (const Step& step : c.steps)
                EXPECT_EQ(Register(step.section, step.entry), step.result)
                    << step.section << ": " << step.entry;
        }
        // All four keys are checked even when a case expects nothing, so a stray write to any of
        // them fails the case.
        EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kImageKey, c.image));
        EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kGraphicsKey, c.graphics));
        EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kWordProcessingKey, c.wordProcessing));
        EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kVapiKey, c.vapi));
    }
};

TEST_F(ConverterRegistrationTest, PictureSourceWritesConvertersAndEngineEntries)
{
    const std::string cux = "Windows Cursor, cux, cux,30,128,";
    // The source side always writes its flag pair as 1,0. For example, "22,0,0,-,1,1" is stored as
    // "22,1,0,-,1,1". The last two flags pick the image and graphics keys, but formats 6, 71 and
    // 22 skip some of those writes.
    const ConverterCase cases[] = {
        {.what = "the cursor/icon entry itself, stored unchanged",
         .steps = {{"SPICINFO", kCursorEntry, 1}},
         .image = {kCursorRow},
         .vapi = {kPictureEngineName, {"133", kPic}}},
        {.what = "format 128 with both flags",
         .steps = {{"SPICINFO", cux + "0,1,-,1,1", 1}},
         .image = {{"128", cux + "1,0,-,1,1"}, kCursorRow},
         .graphics = {{"128", cux + "1,0,-,1,1"}, kCursorRow},
         .vapi = {kPictureEngineName, {"128", kPic}, {"133", kPic},
                  {"128.5", "pic 125 rxifcnvt.dll 4"}}},
        {.what = "format 6: no converter at all",
         .steps = {{"SPICINFO", "Screen Show, ssh, ssh,30,6,1,0,-,1,1", 1}},
         .vapi = {kPictureEngineName, {"6", "pic 125 sxssfun.dll 6"}}},
        {.what = "format 71: raster and fax entries, no graphics converter",
         .steps = {{"SPICINFO", "Fax Group 3, fax, fax,30,71,1,0,-,1,1", 1}},
         .image = {{"71", "Fax Group 3, fax, fax,30,71,1,0,-,1,1"}},
         .vapi = {kPictureEngineName, {"71.4", kPic}, {"71.19", "fax 0 sxpicve.dll"}}},
        {.what = "format 22 is a graphics exclusion",
         .steps = {{"SPICINFO", "PC Paintbrush, pcx, pcx,30,22,0,0,-,1,1", 1}},
         .image = {{"22", "PC Paintbrush, pcx, pcx,30,22,1,0,-,1,1"}},
         .vapi = {kPictureEngineName, {"22.4", kPic}}},
        {.what = "presentation and fax formats",
         .steps = {{"SPICINFO", "Slides, sld, sld,30,98,1,0,-,1,0", 1},
                   {"SPICINFO", "Fax Image, fxi, fxi,30,182,1,0,-,1,0", 1},
                   {"SPICINFO", "Sun Raster, ras, ras,30,8,1,0,-,1,0", 1}},
         .image = {{"98", "Slides, sld, sld,30,98,1,0,-,1,0"},
                   {"182", "Fax Image, fxi, fxi,30,182,1,0,-,1,0"},
                   {"8", "Sun Raster, ras, ras,30,8,1,0,-,1,0"}},
         .vapi = {kPictureEngineName, {"98", "prsgfx 0 sxpicve.dll"}, {"182", "fax 0 sxpicve.dll"},
                  {"8.4", kPic}}},
        {.what = "graphics only: no engine name",
         .steps = {{"SPICINFO", "Vector Art, vec, vec,30,300,0,0,-,0,1", 1}},
         .graphics = {{"300", "Vector Art, vec, vec,30,300,1,0,-,0,1"}},
         .vapi = {{"300.5", "pic 125 rxifcnvt.dll 4"}}},
        {.what = "neither flag: nothing written, success",
         .steps = {{"SPICINFO", "Nothing, non, non,30,301,0,1,-,0,0", 1}}},
    };
    for (const ConverterCase& c : cases)
        Run(c);
}

// The source side sets the first flag, and the target side sets the second. For example, "0,0"
// from SWPINFO followed by TWPINFO gives "1,1", keeping the source's text.
TEST_F(ConverterRegistrationTest, SourceAndTargetSidesMerge)
{
    const std::string word = "Word 6, doc, doc,1,50,";
    const std::string tail = ",-,0,0";
    const std::string cux = "Windows Cursor, cux, cux,30,128,";
    // With 300 letters in one field the entry is longer than 300 characters. The merge must still
    // keep it whole.
    const std::string longHead = "Long entry, " + std::string(300, 'l') + ", l,1,51,";
    const ConverterCase cases[] = {
        {.what = "source then target: 1 and 1, the source's text",
         .steps = {{"SWPINFO", word + "0,0" + tail, 1},
                   {"TWPINFO", "Other name, d, d,1,50,0,0,-,1,1", 1}},
         .wordProcessing = {{"50", word + "1,1" + tail}}},
        {.what = "target alone: 0 and 1",
         .steps = {{"TWPINFO", word + "1,1" + tail, 1}},
         .wordProcessing = {{"50", word + "0,1" + tail}}},
        {.what = "target then source: the source's text, 1 and 0",
         .steps = {{"TWPINFO", "Other name, d, d,1,50,0,0,-,1,1", 1},
                   {"SWPINFO", word + "0,1" + tail, 1}},
         .wordProcessing = {{"50", word + "1,0" + tail}}},
        {.what = "flags already 1 and 0 are stored byte for byte, blanks and all",
         .steps = {{"SWPINFO", word + " 1, 0" + tail, 1}},
         .wordProcessing = {{"50", word + " 1, 0" + tail}}},
        {.what = "a stored target flag of 1 is written back unchanged",
         .steps = {{"TWPINFO", word + "0,0" + tail, 1}},
         .wordProcessing = {{"50", "Stored, s, s,1,50,1, 1,-,0,0"}},
         .stored = {{kWordProcessingKey, "50", REG_SZ, SzBytes("Stored, s, s,1,50,1, 1,-,0,0")}}},
        {.what = "a stored entry of 300 characters merges whole",
         .steps = {{"SWPINFO", longHead + "0,0" + tail, 1},
                   {"TWPINFO", "Other, o, o,1,51,0,0,-,0,0", 1}},
         .wordProcessing = {{"51", longHead + "1,1" + tail}}},
        {.what = "picture target alone, format 128: both keys with the cursor/icon entry",
         .steps = {{"TPICINFO", cux + "1,0,-,1,1", 1}},
         .image = {{"128", cux + "0,1,-,1,1"}, kCursorRow},
         .graphics = {{"128", cux + "0,1,-,1,1"}, kCursorRow}},
        {.what = "picture source then target, format 128",
         .steps = {{"SPICINFO", cux + "0,0,-,1,1", 1}, {"TPICINFO", cux + "0,0,-,1,1", 1}},
         .image = {{"128", cux + "1,1,-,1,1"}, kCursorRow},
         .graphics = {{"128", cux + "1,1,-,1,1"}, kCursorRow},
         .vapi = {kPictureEngineName, {"128", kPic}, {"133", kPic},
                  {"128.5", "pic 125 rxifcnvt.dll 4"}}},
        {.what = "picture target, image side only",
         .steps = {{"TPICINFO", "Targa, tga, tga,30,60,1,1,-,1,0", 1}},
         .image = {{"60", "Targa, tga, tga,30,60,0,1,-,1,0"}}},
    };
    for (const ConverterCase& c : cases)
        Run(c);
}

// For each of these stored values, TWPINFO answers -1 and leaves the value's type and bytes
// exactly as they were.
TEST_F(ConverterRegistrationTest, AStoredValueThatIsNoEntryTextIsKeptAndReported)
{
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {"a number", REG_DWORD, std::string("\x01\0\0\0", 4)},
        {"text of more than 511 characters", REG_SZ, SzBytes(std::string(600, 'x'))},
        {"text that is no entry", REG_SZ, SzBytes("Word 6, doc, doc,1,50")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store({kWordProcessingKey, "50", c.type, c.bytes});
        EXPECT_EQ(Register("TWPINFO", "Word 6, doc, doc,1,50,0,0,-,0,0"), -1);
        RegistryValue kept = ReadRegistryValue(HKEY_LOCAL_MACHINE, kWordProcessingKey, "50");
        EXPECT_EQ(kept.type, c.type);
        EXPECT_EQ(kept.bytes, c.bytes);
    }
}

// A step's result follows the writes that decide it. For SPICINFO a failing converter key still
// gives 1 if VAPI succeeds, but a failing VAPI key gives -1. For TPICINFO with both sides, a
// failing image key gives 1 and a failing graphics key gives -1.
TEST_F(ConverterRegistrationTest, FailingKeysGiveTheResultsOfTheWritesThatDecide)
{
    const std::string pcx = "PC Paintbrush, pcx, pcx,30,22,1,0,-,1,0";
    const std::string vector = "Vector Art, vec, vec,30,300,1,0,-,0,1";
    const std::string both = "Metafile, wmf, wmf,30,302,1,0,-,1,1";
    const std::string targetBoth = "Metafile, wmf, wmf,30,302,0,1,-,1,1";
    const std::string word = "Word 6, doc, doc,1,50,1,0,-,0,0";
    const ConverterCase cases[] = {
        {.what = "image converter key failing: the engine entries decide",
         .steps = {{"SPICINFO", pcx, 1}},
         .vapi = {kPictureEngineName, {"22.4", kPic}},
         .failingKeys = {kImageKey}},
        {.what = "VAPI key failing: the converter stays, the result is failure",
         .steps = {{"SPICINFO", pcx, -1}},
         .image = {{"22", pcx}},
         .failingKeys = {kVapiKey}},
        {.what = "graphics converter key failing: the engine entry decides",
         .steps = {{"SPICINFO", vector, 1}},
         .vapi = {{"300.5", "pic 125 rxifcnvt.dll 4"}},
         .failingKeys = {kGraphicsKey}},
        {.what = "VAPI failing for a graphics-only entry",
         .steps = {{"SPICINFO", vector, -1}},
         .graphics = {{"300", vector}},
         .failingKeys = {kVapiKey}},
        {.what = "format 128 without the VAPI key",
         .steps = {{"SPICINFO", "Windows Cursor, cux, cux,30,128,1,0,-,1,0", -1}},
         .image = {{"128", "Windows Cursor, cux, cux,30,128,1,0,-,1,0"}, kCursorRow},
         .failingKeys = {kVapiKey}},
        {.what = "word-processing key failing, both sides",
         .steps = {{"SWPINFO", word, -1}, {"TWPINFO", word, -1}},
         .failingKeys = {kWordProcessingKey}},
        {.what = "picture target: image key failing, graphics side decides",
         .steps = {{"TPICINFO", both, 1}},
         .graphics = {{"302", targetBoth}},
         .failingKeys = {kImageKey}},
        {.what = "picture target: graphics key failing",
         .steps = {{"TPICINFO", both, -1}},
         .image = {{"302", targetBoth}},
         .failingKeys = {kGraphicsKey}},
        {.what = "picture target, image only, key failing",
         .steps = {{"TPICINFO", "Targa, tga, tga,30,60,1,1,-,1,0", -1}},
         .failingKeys = {kImageKey}},
    };
    for (const ConverterCase& c : cases)
        Run(c);
}

TEST_F(ConverterRegistrationTest, SetOemVapiRewritesTheScriptsFlagsInPlace)
{
    // "  0 , 1 " shrinks to "1,0", five characters shorter. The check below therefore shows that
    // the rewrite stays within the original text's length.
    const std::string entry = "Targa, tga, tga,30,60,  0 , 1 ,-,1,0";
    const std::string rewritten = "Targa, tga, tga,30,60,1,0,-,1,0";
    std::string buffer = entry + '\0' + "SENTINEL";
    EXPECT_EQ(setOemVapi_("SPICINFO", &buffer[0], "", 0, 0, ""), 1);
    EXPECT_EQ(std::string(buffer.c_str()), rewritten);
    // The zero and "SENTINEL" after the original text must be untouched. The bytes between the
    // rewritten text's end and the original length are not compared.
    EXPECT_EQ(buffer.substr(entry.size()), std::string(1, '\0') + "SENTINEL")
        << "bytes after the script's text were written";
    EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kImageKey, {{"60", rewritten}}));
    EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kVapiKey,
                                {kPictureEngineName, {"60", kPic}}));
}

// The registry of Wine stores every text with its terminating zero; a
// stored entry without one is shown to install by handing the bytes over
// one short, the byte after them not a zero.
const ImportPatch* g_queryPatch;

// Runs the original call through the patch. When that call succeeds and the last byte it returned
// is a zero, the size is cut by one and the zero is overwritten. For example, "abc\0" with size 4
// comes back as size 3 and data "abcZ". The *size > 0 test keeps the index from going below zero.
LONG WINAPI QueryWithoutTerminator(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                   LPBYTE data, LPDWORD size)
{
    LONG status = g_queryPatch->Original<decltype(&RegQueryValueExA)>()(key, name, reserved, type,
                                                                        data, size);
    if (status == ERROR_SUCCESS && data != nullptr && size != nullptr && *size > 0 &&
        data[*size - 1] == '\0') {
        --*size;
        data[*size] = 'Z';
    }
    return status;
}

TEST_F(ConverterRegistrationTest, AStoredEntryWithoutItsTerminatingZeroGetsOne)
{
    const std::string stored = "Stored, s, s,1,50,1,0,-,0,0";
    const std::string tail = ", s,1,51,1,0,-,0,0";
    // "Stored, " is 8 characters and tail is 18, so 485 letters bring the total to exactly 511, as
    // the assertion checks.
    const std::string longest = "Stored, " + std::string(511 - 8 - tail.size(), 's') + tail;
    ASSERT_EQ(longest.size(), 511u);
    Store({kWordProcessingKey, "50", REG_SZ, SzBytes(stored)});
    Store({kWordProcessingKey, "51", REG_SZ, SzBytes(longest)});
    {
        // The patch covers install_'s imports only, so Store and the checks below still read the
        // registry directly. g_queryPatch is set before any Register call, because the replacement
        // reaches the original through it.
        ImportPatch query(install_.Handle(), "ADVAPI32.dll", "RegQueryValueExA",
                          reinterpret_cast<void*>(&QueryWithoutTerminator));
        g_queryPatch = &query;
        EXPECT_EQ(Register("TWPINFO", "Word 6, doc, doc,1,50,0,0,-,0,0"), 1);
        EXPECT_EQ(Register("TWPINFO", "Word 6, doc, doc,1,51,0,0,-,0,0"), 1)
            << "511 characters without their zero still fit 512 bytes";
    }
    EXPECT_TRUE(KeyHoldsExactly(HKEY_LOCAL_MACHINE, kWordProcessingKey,
                                {{"50", "Stored, s, s,1,50,1,1,-,0,0"},
                                 {"51", longest.substr(0, longest.size() - 9) + "1,1,-,0,0"}}));
}

// An entry of more than 511 characters is read as its first 511: the
// converter writers store the entry's text, so they refuse one that was cut
// and write nothing.
TEST_F(ConverterRegistrationTest, ConverterWritersRefuseAnEntryCutAt511Characters)
{
    // The 31-character head plus 600 letters is well over 511, so every section reads this entry
    // cut.
    const std::string cut = "Word 6, doc, doc,1,50,1,0,-,1,1," + std::string(600, 'z');
    for (const char* section : {"SWPINFO", "TWPINFO", "SPICINFO", "TPICINFO"}) {
        SCOPED_TRACE(section);
        // Each section starts from an empty tree, so NothingWritten judges that section's calls
        // alone.
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
        EXPECT_EQ(Register(section, cut), -1);
        EXPECT_TRUE(NothingWritten());
        std::string buffer = cut + '\0' + "SENTINEL";
        EXPECT_EQ(setOemVapi_(section, &buffer[0], "", 0, 0, ""), -1);
        // The refused call leaves the caller's buffer unchanged, byte for byte, sentinel included.
        EXPECT_EQ(buffer, cut + '\0' + "SENTINEL");
        EXPECT_TRUE(NothingWritten());
    }
}

}  // namespace
