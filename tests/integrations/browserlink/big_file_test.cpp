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

#include <string>
#include <utility>
#include <vector>

#include "integrations/browserlink/browser_machine.h"
#include "integrations/module_contract.h"
#include "support/loaded_dll.h"
#include "support/scratch_files.h"

namespace {

const int kTypes = 1000;
// Each of install and deinstall, in milliseconds.
const double kBoundMilliseconds = 1000;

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

}  // namespace
