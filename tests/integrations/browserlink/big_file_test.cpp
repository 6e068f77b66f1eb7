// browserlink on a browser file that knows many types: install and
// deinstall each finish within a bound, and the file after deinstall is the
// file before, but for the type-list entry install appended. The bound has
// room for a machine whose two cores are busy with other builds.
//
// SORBIX_BIG_BROWSER_TYPES=N runs the timed round trip on a file of N
// types instead of 1,000 and prints the times (the bound is not applied),
// to measure how the module scales.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "integrations/browserlink/browser_machine.h"
#include "integrations/module_contract.h"
#include "support/failing_profile_calls.h"
#include "support/loaded_dll.h"
#include "support/scratch_files.h"

namespace {

const int kTypes = 1000;
// Each of install and deinstall, in milliseconds. Measured under Wine on a
// two-core machine with other builds running: 0.2 to 0.3 s for install and
// 0.2 to 0.6 s for deinstall (64-bit and 32-bit builds); reading one value
// at a time, as before, took 2.2 s and 5.8 s on a quiet machine.
const double kBoundMilliseconds = 1500;

// A browser that knows count types, each with a command, suffixes, an
// encoding and a description of its own; msword and image/gif (which
// depend.ini registers) are among them, in the middle of the list.
std::string BigBrowser(int count)
{
    std::string viewers = "[Viewers]\r\n";
    std::string commands;
    std::string suffixes = "[Suffixes]\r\n";
    std::string encodings = "[Encodings]\r\n";
    std::string descriptions = "[MIME Descriptions]\r\n";
    for (int i = 0; i < count; ++i) {
        std::string type = "application/x-type" + std::to_string(i);
        if (i == count / 2)
            type = "application/msword";
        if (i == count / 2 + 1)
            type = "image/gif";
        const std::string n = std::to_string(i);
        viewers += "TYPE" + n + "=" + type + "\r\n";
        commands += type + "=C:\\APPS\\VIEW" + n + "\\VIEWER.EXE %s\r\n";
        suffixes += type + "=.t" + n + ",.u" + n + "\r\n";
        encodings += type + "=binary\r\n";
        descriptions += type + "=Document of type " + n + "\r\n";
    }
    return viewers + commands + suffixes + encodings + descriptions;
}

// The file's sections in order, each with its lines in order.
typedef std::vector<std::pair<std::string, Lines>> FileLines;

FileLines ReadLines(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    FileLines file;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == '[')
            file.push_back({line, {}});
        else if (!file.empty())
            file.back().second.push_back(line);
        else
            file.push_back({"", {line}});
    }
    return file;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Runs one operation of the module and answers its time.
double Timed(LoadedDll& module, ModuleContractOrdinal ordinal, const std::string& dependIni,
             int* result)
{
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    *result = module.Export<ModuleFileOperationProc>(ordinal)("C:\\SORBIX", dependIni.c_str());
    QueryPerformanceCounter(&end);
    return Milliseconds(start, end);
}

TEST_F(BrowserLinkTest, ABrowserOfAThousandTypesIsServedAndGivenBackQuickly)
{
    int count = kTypes;
    const char* asked = getenv("SORBIX_BIG_BROWSER_TYPES");
    if (asked != nullptr && atoi(asked) > 0)
        count = atoi(asked);
    const bool bounded = count == kTypes;

    PlaceFile(windowsMosaic_, BigBrowser(count));
    const FileLines before = ReadLines(windowsMosaic_);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[0].second.size(), 2u * count);

    LoadedDll module(support_.File("browserlink.dll"));
    int result = -1;
    const double install = Timed(module, kOrdinalInstall, dependIni_, &result);
    EXPECT_EQ(result, 0);
    const std::string appendedAt = "TYPE" + std::to_string(count);
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", appendedAt.c_str()), "application/x-sorbix");
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/msword"), kCommand);
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "image/gif"),
              "C:\\APPS\\VIEW" + std::to_string(count / 2 + 1) + "\\VIEWER.EXE %s")
        << "image types stay the browser's";
    EXPECT_EQ(Entry(windowsMosaic_, "OViewers", "application/msword"),
              "C:\\APPS\\VIEW" + std::to_string(count / 2) + "\\VIEWER.EXE %s");
    EXPECT_EQ(Entry(windowsMosaic_, "MIME Descriptions", "image/gif"), "GIF picture");

    const double deinstall = Timed(module, kOrdinalDeinstall, dependIni_, &result);
    EXPECT_EQ(result, 0);

    FileLines expected = before;
    expected[0].second.push_back(appendedAt + "=application/x-sorbix");
    EXPECT_TRUE(ReadLines(windowsMosaic_) == expected)
        << "the file after deinstall is not the file before with the appended type";

    printf("  browser file of %d types: install %.0f ms, deinstall %.0f ms\n", count, install,
           deinstall);
    if (bounded) {
        EXPECT_LT(install, kBoundMilliseconds);
        EXPECT_LT(deinstall, kBoundMilliseconds);
    }
}

// msword's command: 254 characters with "=" and blanks inside, the most
// kept whole.
const std::string kWordCommand = "C:\\WINWORD\\WINWORD.EXE /x=1  %s" + std::string(254 - 31, 'w');

// Shapes of a browser file. The first is one whose type list and backups
// are read whole: keys in other letter cases, a key twice, an empty value,
// a command of 254 characters (kept) and one of 255 (left alone).
// The others hold a line a read of one name answers otherwise, so they are
// read by name: a quoted value, a line without "=", a byte outside ASCII.
std::string Shape(const std::string& extraLine)
{
    return "[Viewers]\r\n"
           "TYPE0=application/msword\r\n"
           "type1=text/plain\r\n"
           "TYPE2=application/x-long\r\n"
           "TYPE2=application/x-twice\r\n"
           "Type3=application/x-sorbix\r\n"
           "TYPE4=image/gif\r\n"
           "TYPE5=application/pdf\r\n"
           "TYPE6=application/x-empty\r\n"
           "application/msword=" + kWordCommand + "\r\n"
           "APPLICATION/X-SORBIX=C:\\OLD\\VIEWER.EXE %s\r\n"
           "application/x-long=" + std::string(254, 'L') + "\r\n"
           "application/pdf=" + std::string(255, 'M') + "\r\n"
           "application/x-empty=\r\n"
           "image/gif=C:\\LVIEW\\LVIEW.EXE %s\r\n" +
           extraLine +
           "[Suffixes]\r\n"
           "application/msword=.doc\r\n"
           "application/x-sorbix=.old\r\n"
           "[MIME Descriptions]\r\n"
           "image/gif=Picture\r\n";
}

TEST_F(BrowserLinkTest, WholeSectionReadsAnswerAsReadsOfOneName)
{
    // Each shape is installed and removed twice: once as it comes, once with
    // each section's second whole read answering empty, so that every value
    // is read by its name. The file must come out the same, byte for byte,
    // after install and after deinstall.
    WriteFileBytes(dependIni_, kLivedInDepend);
    const struct {
        const char* what;
        std::string extraLine;
        bool readWhole;  // the type list is read whole when it comes as it is
    } cases[] = {
        {"lines read whole", "", true},
        {"a quoted command", "text/plain=\"C:\\NOTEPAD.EXE\" %s\r\n", false},
        {"a line without \"=\"", "a line of its own\r\n", false},
        {"a name outside ASCII", "application/x-\xe9t\xe9=C:\\E.EXE %s\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string after[2][2];
        int typeReads[2] = {};
        for (int byName = 0; byName < 2; ++byName) {
            WriteFileBytes(windowsMosaic_, Shape(c.extraLine));
            LoadedDll module(support_.File("browserlink.dll"));
            std::map<std::string, int> wholeReads;
            FailingProfileCalls calls(
                module.Handle(),
                [&](ProfileCall call, LPCSTR section, LPCSTR key, LPCSTR) {
                    if (call == ProfileCall::kRead && key != nullptr &&
                        _strnicmp(key, "TYPE", 4) == 0)
                        ++typeReads[byName];
                    return call == ProfileCall::kReadSection && byName == 1 &&
                           ++wholeReads[section] % 2 == 0;
                },
                true);
            EXPECT_EQ(module.Export<ModuleFileOperationProc>(kOrdinalInstall)(
                          "C:\\SORBIX", dependIni_.c_str()),
                      0);
            after[byName][0] = ReadFileBytes(windowsMosaic_);
            EXPECT_EQ(module.Export<ModuleFileOperationProc>(kOrdinalDeinstall)(
                          "C:\\SORBIX", dependIni_.c_str()),
                      0);
            after[byName][1] = ReadFileBytes(windowsMosaic_);
        }
        EXPECT_EQ(Printable(after[0][0]), Printable(after[1][0])) << "after install";
        EXPECT_EQ(Printable(after[0][1]), Printable(after[1][1])) << "after deinstall";
        // Read whole, the type list's names are read only to read back what
        // install appends.
        EXPECT_GT(typeReads[1], 0) << "read by name";
        EXPECT_EQ(typeReads[0] < typeReads[1], c.readWhole) << typeReads[0] << " " << typeReads[1];
    }
    // The whole-read shape was served as a read by name serves it.
    WriteFileBytes(windowsMosaic_, Shape(""));
    EXPECT_EQ(ModuleInstall(), 0);
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "TYPE7"), kMissing)
        << "every type of depend.ini is listed: none appended";
    EXPECT_EQ(Entry(windowsMosaic_, "OViewers", "application/x-sorbix"), "C:\\OLD\\VIEWER.EXE %s");
    EXPECT_EQ(Entry(windowsMosaic_, "OViewers", "application/msword"), kWordCommand);
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/pdf"), std::string(255, 'M'))
        << "too long to keep: left alone";
}

}  // namespace
