// browserlink gives back what the browser had, in a Mosaic-family browser
// file and in Navigator's keys alike: values too long to keep whole survive
// deinstall, a listed type's own encoding comes back, and types are
// appended only at free indices of a type list with gaps.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "integrations/browserlink/browser_machine.h"
#include "integrations/module_contract.h"
#include "support/failing_profile_calls.h"
#include "support/import_hook.h"
#include "support/loaded_dll.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"

namespace {

struct Setting {
    const char* section;
    std::string name;
    std::string text;
};

// One browser's settings, written and read back as the browser keeps them.
class BrowserSettings {
public:
    virtual ~BrowserSettings() = default;
    virtual void Make(const std::vector<Setting>& settings) = 0;
    // The text the browser holds; kMissing when it holds none.
    virtual std::string Get(const char* section, const std::string& name) const = 0;
};

// C:\windows\mosaic.ini.
class MosaicFile : public BrowserSettings {
public:
    explicit MosaicFile(std::string path) : path_(std::move(path)) {}
    void Make(const std::vector<Setting>& settings) override
    {
        std::string bytes = kEmptyBrowser;
        for (const char* section : {"Viewers", "Suffixes", "Encodings", "MIME Descriptions"}) {
            if (std::string(section) != "Viewers")
                bytes += std::string("[") + section + "]\r\n";
            for (const Setting& s : settings) {
                if (std::string(s.section) == section)
                    bytes += s.name + "=" + s.text + "\r\n";
            }
        }
        WriteFileBytes(path_, bytes);
    }
    std::string Get(const char* section, const std::string& name) const override
    {
        return Entry(path_, section, name.c_str());
    }

private:
    std::string path_;
};

// Navigator's keys; a value that is not REG_SZ text with its terminating
// zero reads as what it is, so that it never passes for the text.
class NavigatorKeys : public BrowserSettings {
public:
    void Make(const std::vector<Setting>& settings) override
    {
        MakeNavigator();
        for (const Setting& s : settings)
            SetRegSz(HKEY_CURRENT_USER, NavigatorKey(s.section), s.name, s.text);
    }
    std::string Get(const char* section, const std::string& name) const override
    {
        RegistryValue value = ReadRegistryValue(HKEY_CURRENT_USER, NavigatorKey(section), name);
        if (!value.exists)
            return kMissing;
        if (value.type != REG_SZ || value.bytes.empty() || value.bytes.back() != '\0')
            return "<not text: " + Printable(value.bytes) + ">";
        return value.bytes.substr(0, value.bytes.size() - 1);
    }
};

class BrowserLossTest : public BrowserLinkTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BrowserLinkTest::SetUp();
        if (GetParam())
            browser_.reset(new NavigatorKeys);
        else
            browser_.reset(new MosaicFile(windowsMosaic_));
    }
    std::unique_ptr<BrowserSettings> browser_;
};

TEST_P(BrowserLossTest, ValuesTooLongToKeepWholeSurviveDeinstall)
{
    // A type without a viewer whose suffixes, encoding and description are
    // long: up to 254 characters they are kept, replaced and given back;
    // longer ones cannot be kept whole and are left alone by both install
    // and deinstall. x-sorbix is new to the browser; msword is listed.
    for (size_t length : {254u, 255u, 300u}) {
        SCOPED_TRACE(length);
        const std::vector<Setting> own = {
            {"Viewers", "TYPE0", "application/msword"},
            {"Suffixes", "application/x-sorbix", std::string(length, 's')},
            {"Encodings", "application/x-sorbix", std::string(length, 'e')},
            {"MIME Descriptions", "application/x-sorbix", std::string(length, 'd')},
            {"Suffixes", "application/msword", std::string(length, 'S')},
            {"Encodings", "application/msword", std::string(length, 'E')},
            {"MIME Descriptions", "application/msword", std::string(length, 'D')},
        };
        DeleteKeyTree(HKEY_CURRENT_USER, kNavigatorKey);
        browser_->Make(own);
        EXPECT_EQ(Integ(), 1);
        EXPECT_EQ(browser_->Get("Viewers", "application/x-sorbix"), kCommand);
        EXPECT_EQ(browser_->Get("Viewers", "application/msword"), kCommand);
        const bool kept = length <= 254;
        EXPECT_EQ(browser_->Get("Suffixes", "application/x-sorbix"),
                  kept ? ".sbx" : own[1].text);
        EXPECT_EQ(browser_->Get("MIME Descriptions", "application/msword"),
                  kept ? "Word document" : own[6].text);
        EXPECT_EQ(Remove(), 1);
        for (const Setting& s : own)
            EXPECT_EQ(browser_->Get(s.section, s.name), s.text) << s.section << " " << s.name;
        EXPECT_EQ(browser_->Get("Viewers", "application/x-sorbix"), kMissing);
        EXPECT_EQ(browser_->Get("Viewers", "application/msword"), kMissing);
    }
}

TEST_P(BrowserLossTest, ListedTypesOwnEncodingComesBack)
{
    // msword is listed without a viewer: install sets it up as a new type,
    // keeping its encoding, and deinstall, removing the viewer's command and
    // its companions, gives the encoding back with the other values.
    const std::vector<Setting> own = {
        {"Viewers", "TYPE0", "application/msword"},
        {"Suffixes", "application/msword", ".doc"},
        {"Encodings", "application/msword", "7bit"},
        {"MIME Descriptions", "application/msword", "Word file"},
    };
    browser_->Make(own);
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(browser_->Get("Encodings", "application/msword"), "binary");
    EXPECT_EQ(browser_->Get("OEncodings", "application/msword"), "7bit");
    EXPECT_EQ(Integ(), 1) << "a second install keeps what the first kept";
    EXPECT_EQ(browser_->Get("OEncodings", "application/msword"), "7bit");
    EXPECT_EQ(Remove(), 1);
    for (const Setting& s : own)
        EXPECT_EQ(browser_->Get(s.section, s.name), s.text) << s.section << " " << s.name;
    EXPECT_EQ(browser_->Get("Viewers", "application/msword"), kMissing);
    EXPECT_EQ(browser_->Get("Encodings", "application/x-sorbix"), kMissing);
}

TEST_P(BrowserLossTest, TypesAreAppendedOnlyAtFreeIndices)
{
    // TYPE2 is missing: the browser's list ends at TYPE1 and everything
    // after the gap is unseen, so msword counts as new; the appended types
    // go to TYPE2 and to the next free index, TYPE5.
    const std::vector<Setting> own = {
        {"Viewers", "TYPE0", "text/html"},
        {"Viewers", "TYPE1", "audio/wav"},
        {"Viewers", "TYPE3", "video/mpeg"},
        {"Viewers", "TYPE4", "application/msword"},
        {"Viewers", "video/mpeg", "C:\\MPEG\\PLAY.EXE %s"},
    };
    browser_->Make(own);
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(browser_->Get("Viewers", "TYPE2"), "application/x-sorbix");
    EXPECT_EQ(browser_->Get("Viewers", "TYPE3"), "video/mpeg");
    EXPECT_EQ(browser_->Get("Viewers", "TYPE4"), "application/msword");
    EXPECT_EQ(browser_->Get("Viewers", "TYPE5"), "application/msword");
    EXPECT_EQ(browser_->Get("Viewers", "TYPE6"), kMissing);
    EXPECT_EQ(browser_->Get("Viewers", "application/msword"), kCommand);
    EXPECT_EQ(Remove(), 1);
    for (const Setting& s : own)
        EXPECT_EQ(browser_->Get(s.section, s.name), s.text) << s.section << " " << s.name;
    EXPECT_EQ(browser_->Get("Viewers", "application/msword"), kMissing);
    EXPECT_EQ(browser_->Get("Viewers", "TYPE2"), "application/x-sorbix") << "appended entries stay";
}

TEST_P(BrowserLossTest, ImageTypesOwnDescriptionsComeBackListedOrNot)
{
    // Install writes a description for both image types of depend.ini,
    // whether the browser lists them or not, keeping the browser's own.
    // Deinstall gives back a listed type's on its walk of the type list and
    // an unlisted image type's after it; a description written where the
    // browser had none stays.
    WriteFileBytes(dependIni_,
                   "[MIME Types]\r\n"
                   "TYPE0=application/x-sorbix\r\n"
                   "TYPE1=image/gif\r\n"
                   "TYPE2=image/jpeg\r\n"
                   "[MIME Suffixes]\r\n"
                   "application/x-sorbix=.sbx\r\n"
                   "image/gif=.gif\r\n"
                   "image/jpeg=.jpg\r\n"
                   "[Encodings]\r\n"
                   "application/x-sorbix=binary\r\n"
                   "[MIME Descriptions]\r\n"
                   "application/x-sorbix=Sorbix document\r\n"
                   "image/gif=GIF picture\r\n"
                   "image/jpeg=JPEG picture\r\n");
    struct Case {
        const char* name;
        std::vector<Setting> own;
        const char* gifAfterRemove;   // kMissing: none
        const char* jpegAfterRemove;
    };
    const Case cases[] = {
        {"neither listed",
         {{"Viewers", "TYPE0", "text/html"},
          {"MIME Descriptions", "image/gif", "CompuServe picture"},
          {"MIME Descriptions", "image/jpeg", "Photograph"}},
         "CompuServe picture",
         "Photograph"},
        {"gif listed in other letter case, jpeg not",
         {{"Viewers", "TYPE0", "IMAGE/GIF"},
          {"Viewers", "IMAGE/GIF", "C:\\LVIEW\\LVIEW.EXE %s"},
          {"MIME Descriptions", "image/gif", "CompuServe picture"},
          {"MIME Descriptions", "image/jpeg", "Photograph"}},
         "CompuServe picture",
         "Photograph"},
        {"no type list, no gif description of its own",
         {{"MIME Descriptions", "image/jpeg", "Photograph"}},
         "GIF picture",
         "Photograph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteKeyTree(HKEY_CURRENT_USER, kNavigatorKey);
        browser_->Make(c.own);
        EXPECT_EQ(Integ(), 1);
        EXPECT_EQ(browser_->Get("MIME Descriptions", "image/gif"), "GIF picture");
        EXPECT_EQ(browser_->Get("MIME Descriptions", "image/jpeg"), "JPEG picture");
        EXPECT_EQ(Integ(), 1) << "a second install keeps what the first kept";
        EXPECT_EQ(Remove(), 1);
        EXPECT_EQ(browser_->Get("MIME Descriptions", "image/gif"), c.gifAfterRemove);
        EXPECT_EQ(browser_->Get("MIME Descriptions", "image/jpeg"), c.jpegAfterRemove);
        for (const Setting& s : c.own)
            EXPECT_EQ(browser_->Get(s.section, s.name), s.text) << s.section << " " << s.name;
        EXPECT_EQ(browser_->Get("OMIME Descriptions", "image/jpeg"), kMissing);
        EXPECT_EQ(browser_->Get("Viewers", "image/jpeg"), kMissing);
    }
}

TEST_P(BrowserLossTest, AFailingCallNeverCostsTheBrowserItsOwnValues)
{
    // One call of the module fails as Windows fails it: a write writes
    // nothing, a read answers as if the value were absent (a profile read
    // gives its default; a registry read is refused). The browser's own
    // values change only once their backups are written and read back, and
    // the backups go only once every value is back; what a failure leaves,
    // the next removal with nothing failing gives back.
    const std::string word = "C:\\WINWORD\\WINWORD.EXE %s";
    const std::vector<Setting> own = {
        {"Viewers", "TYPE0", "audio/wav"},
        {"Viewers", "TYPE1", "application/msword"},
        {"Viewers", "audio/wav", "C:\\WINDOWS\\MPLAYER.EXE %s"},
        {"Viewers", "application/msword", word},
        {"Suffixes", "application/msword", ".doc"},
        {"MIME Descriptions", "application/msword", "Word for Windows"},
    };
    enum Operation { kInstall, kDeinstall };
    enum Call { kWrite, kRead };
    // In a browser file the type list and the backup sections are read
    // whole first: a case may make such a read of a section fail (answer an
    // empty section), so that the file's values are then read one by one,
    // as Navigator's always are.
    const struct {
        const char* what;
        Operation operation;
        const char* wholeSection;  // whose whole read fails, or null
        int wholeOccurrence;       // which whole read of it (1: the first)
        Call call;
        const char* valueName;  // of the failing call; null: none fails
        int occurrence;         // which call of that kind and name (1: the first)
        const char* commandAfter;  // msword's command after the failed operation
    } cases[] = {
        {"install: the command's backup cannot be written", kInstall, nullptr, 0, kWrite,
         "application/msword", 1, word.c_str()},
        {"install: the type list reads short", kInstall, "Viewers", 1, kRead, "TYPE1", 1,
         word.c_str()},
        {"install: the command reads as absent", kInstall, "Viewers", 1, kRead,
         "application/msword", 1, word.c_str()},
        {"install: the type list read whole answers empty", kInstall, "Viewers", 1, kRead, nullptr,
         0, kCommand},
        {"install: the type list read whole again answers empty", kInstall, "Viewers", 2, kRead,
         nullptr, 0, kCommand},
        {"deinstall: the command cannot be given back", kDeinstall, nullptr, 0, kWrite,
         "application/msword", 1, kCommand},
        {"deinstall: the type list reads short", kDeinstall, "Viewers", 1, kRead, "TYPE0", 1,
         kCommand},
        {"deinstall: the command's backup reads as absent", kDeinstall, "OViewers", 1, kRead,
         "application/msword", 1, kCommand},
        {"deinstall: the commands' backups read whole answer empty", kDeinstall, "OViewers", 1,
         kRead, nullptr, 0, word.c_str()},
        {"deinstall: the commands' backups read whole again answer empty", kDeinstall, "OViewers",
         2, kRead, nullptr, 0, word.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteKeyTree(HKEY_CURRENT_USER, kNavigatorKey);
        browser_->Make(own);
        if (c.operation == kDeinstall) {
            ASSERT_EQ(ModuleInstall(), 0);
            ASSERT_EQ(browser_->Get("Viewers", "application/msword"), kCommand);
        }
        const bool navigator = GetParam();
        int calls = 0;
        int wholeReads = 0;
        {
            LoadedDll module(support_.File("browserlink.dll"));
            // Only the calls on the browser under test count: the profile
            // calls on its file, or Navigator's registry calls.
            auto failsNow = [&](const char* file, Call call, const char* name) {
                bool ours = navigator ? file == nullptr
                                      : file != nullptr && lstrcmpiA(file, windowsMosaic_.c_str()) == 0;
                return ours && c.valueName != nullptr && call == c.call && name != nullptr &&
                       lstrcmpA(name, c.valueName) == 0 && ++calls == c.occurrence;
            };
            FailingProfileCalls fileCalls(
                module.Handle(),
                [&](ProfileCall call, LPCSTR section, LPCSTR key, LPCSTR file) {
                    if (call == ProfileCall::kReadSection)
                        return c.wholeSection != nullptr && lstrcmpiA(file, windowsMosaic_.c_str()) == 0 &&
                               lstrcmpA(section, c.wholeSection) == 0 &&
                               ++wholeReads == c.wholeOccurrence;
                    return failsNow(file, call == ProfileCall::kRead ? kRead : kWrite, key);
                },
                true);
            ImportHook<decltype(RegSetValueExA)> keyWrite(
                module.Handle(), "ADVAPI32.dll", "RegSetValueExA",
                [&](HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) -> LONG {
                    if (failsNow(nullptr, kWrite, name))
                        return ERROR_ACCESS_DENIED;
                    return keyWrite.Original()(key, name, reserved, type, data, size);
                });
            ImportHook<decltype(RegQueryValueExA)> keyRead(
                module.Handle(), "ADVAPI32.dll", "RegQueryValueExA",
                [&](HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                    LPDWORD size) -> LONG {
                    if (failsNow(nullptr, kRead, name))
                        return ERROR_ACCESS_DENIED;
                    return keyRead.Original()(key, name, reserved, type, data, size);
                });
            ModuleContractOrdinal ordinal = c.operation == kInstall ? kOrdinalInstall : kOrdinalDeinstall;
            module.Export<ModuleFileOperationProc>(ordinal)("C:\\SORBIX", dependIni_.c_str());
        }
        // Each failure the case names came about.
        if (c.valueName != nullptr) {
            EXPECT_GE(calls, c.occurrence) << "no such call";
        }
        if (c.wholeSection != nullptr && !navigator) {
            EXPECT_GE(wholeReads, c.wholeOccurrence) << "the section was not read whole";
        }
        EXPECT_EQ(browser_->Get("Viewers", "application/msword"), c.commandAfter);
        // A removal with nothing failing gives the browser back all it had.
        EXPECT_EQ(Remove(), 1);
        for (const Setting& s : own)
            EXPECT_EQ(browser_->Get(s.section, s.name), s.text) << s.section << " " << s.name;
    }
}

TEST_P(BrowserLossTest, ARemovalThatStopsAmongCompanionsLeavesThemForTheNext)
{
    // x-sorbix is new to the browser: install writes its command, suffixes,
    // encoding and description. A deinstall that cannot delete one of the
    // companions, or cannot surely read it, stops there with the command
    // still in place, so that the next removal finds the command and takes
    // every companion with it.
    enum Call { kDelete, kRead };
    const std::vector<Setting> own = {{"Viewers", "TYPE0", "application/msword"}};
    for (Call failing : {kDelete, kRead}) {
        for (const char* section : {"Suffixes", "Encodings", "MIME Descriptions"}) {
            SCOPED_TRACE(std::string(failing == kDelete ? "delete of " : "read of ") + section);
            DeleteKeyTree(HKEY_CURRENT_USER, kNavigatorKey);
            browser_->Make(own);
            ASSERT_EQ(Integ(), 1);
            const std::string companionText = browser_->Get(section, "application/x-sorbix");
            ASSERT_NE(companionText, kMissing);
            ASSERT_NE(companionText, kCommand);
            int calls = 0;
            {
                LoadedDll module(support_.File("browserlink.dll"));
                auto failsNow = [&](Call call, const char* valueSection, const char* name) {
                    return call == failing && lstrcmpA(valueSection, section) == 0 && name != nullptr &&
                           lstrcmpA(name, "application/x-sorbix") == 0 && ++calls == 1;
                };
                // In a file, the section's whole read fails too, so that its
                // values are read one by one.
                FailingProfileCalls fileCalls(
                    module.Handle(),
                    [&](ProfileCall call, LPCSTR valueSection, LPCSTR key, LPCSTR) {
                        if (call == ProfileCall::kReadSection)
                            return failing == kRead && lstrcmpA(valueSection, section) == 0;
                        return failsNow(call == ProfileCall::kWrite ? kDelete : kRead, valueSection, key);
                    },
                    true);
                // In Navigator's keys the companion is told by its text, which
                // differs from section to section and from the command.
                auto isCompanion = [&](HKEY key, LPCSTR name, decltype(&RegQueryValueExA) query) {
                    char text[256] = {};
                    DWORD size = sizeof text - 1;
                    return name != nullptr &&
                           query(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                               ERROR_SUCCESS &&
                           companionText == text;
                };
                ImportHook<decltype(RegQueryValueExA)> keyRead(
                    module.Handle(), "ADVAPI32.dll", "RegQueryValueExA",
                    [&](HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD size) -> LONG {
                        if (isCompanion(key, name, keyRead.Original()) && failsNow(kRead, section, name))
                            return ERROR_ACCESS_DENIED;
                        return keyRead.Original()(key, name, reserved, type, data, size);
                    });
                ImportHook<decltype(RegDeleteValueA)> keyDelete(
                    module.Handle(), "ADVAPI32.dll", "RegDeleteValueA", [&](HKEY key, LPCSTR name) -> LONG {
                        if (isCompanion(key, name, keyRead.Original()) && failsNow(kDelete, section, name))
                            return ERROR_ACCESS_DENIED;
                        return keyDelete.Original()(key, name);
                    });
                module.Export<ModuleFileOperationProc>(kOrdinalDeinstall)("C:\\SORBIX", dependIni_.c_str());
            }
            ASSERT_GE(calls, 1) << "the companion's call never came";
            EXPECT_EQ(browser_->Get("Viewers", "application/x-sorbix"), kCommand)
                << "the command went, its companion left behind";
            EXPECT_EQ(Remove(), 1);
            for (const char* companion : {"Viewers", "Suffixes", "Encodings", "MIME Descriptions"})
                EXPECT_EQ(browser_->Get(companion, "application/x-sorbix"), kMissing) << companion;
            EXPECT_EQ(browser_->Get("Viewers", "TYPE0"), "application/msword");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileAndRegistry, BrowserLossTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Navigator" : "MosaicFile");
                         });

}  // namespace
