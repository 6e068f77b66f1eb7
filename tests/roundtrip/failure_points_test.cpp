// Every failure point of a whole setup and its removal: each call that the
// system's DLLs make to ADVAPI32, KERNEL32, USER32 and VERSION during the
// typical setup (then during the removal) fails in turn, one per run, as
// Windows fails it (the setup script host's --fail-call). After each run the
// removal runs twice without faults; every export must have answered a
// result the reference allows, and every setting of another
// application must be as it was before the setup: what may remain is the
// clean run's leftovers and values that are the viewer's own (its keys, a
// backup, a value of its own MIME type), never a lost or changed
// setting of another application, never one that names the viewer's
// program.
//
//   FAILURE_POINTS=all         every point (make faults); by default a
//                              sample of FAILURE_POINTS_SAMPLE points (12)
//                              chosen by FAILURE_POINTS_SEED (printed)
//   FAILURE_POINTS=setup:1-50,removal:7-9   the points of those ranges
//   FAILURE_POINT=setup:N      one point alone (or removal:N)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "machine_snapshot.h"
#include "support/registry_state.h"
#include "whole_setup_machine.h"

namespace whole_setup {
namespace {

bool Contains(const std::string& text, const char* part)
{
    std::string lower(text), wanted(part);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::tolower);
    return lower.find(wanted) != std::string::npos;
}

bool IsTypeListEntry(const std::string& line)
{
    for (const char* list : {"[Viewers] TYPE", "\\Viewers : TYPE"}) {
        size_t at = line.find(list);
        if (at == std::string::npos)
            continue;
        size_t digits = at + std::string(list).size();
        size_t end = digits;
        while (end < line.size() && isdigit(static_cast<unsigned char>(line[end])))
            ++end;
        if (end > digits && end < line.size() && (line[end] == '=' || line[end] == ' '))
            return true;
    }
    return false;
}

// One of the keys where Navigator's own values are kept while the viewer
// stands in for them ("OViewers", "OSuffixes", "OEncodings", "OMIME
// Descriptions").
bool IsNavigatorBackupKey(const std::string& line)
{
    const std::string prefix = "+ key tree HKCU\\SOFTWARE\\Netscape\\Netscape Navigator\\O";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string name = line.substr(prefix.size());
    return name == "Viewers" || name == "Suffixes" || name == "Encodings" || name == "MIME Descriptions";
}

// The kind of a difference a removal left, or "" for one that is a loss: a
// setting of another application gone or changed, or one that names the
// viewer's program.
std::string LeftoverKind(const std::string& line)
{
    static const std::vector<std::string> leftovers = WholeSetupLeftovers();
    if (std::find(leftovers.begin(), leftovers.end(), line) != leftovers.end())
        return "left by the clean run";
    if (line.compare(0, 2, "+ ") != 0)
        return "";
    if (Contains(line, "sorbix.exe") && !Contains(line, "Sorbix Backup"))
        return "";
    if (Contains(line, "Sorbix Backup") || IsNavigatorBackupKey(line))
        return "a backup left";
    if (Contains(line, "application/x-sorbix"))
        return "a value of the viewer's own type";
    // "TYPEn=type" in a browser's type list: an entry the setup appended for
    // a type it found unlisted (a read that failed), the type named twice.
    if (IsTypeListEntry(line))
        return "a type-list entry the setup appended";
    if (Contains(line, "SORBIXEU.DLL"))
        return "the viewer's Eudora plug-in";
    return "";
}

// The results the reference allows each export of install.dll, whatever
// fails inside it.
const struct {
    const char* exportName;
    std::vector<int> results;
} kAllowedResults[] = {
    {"updateRegHard", {0, 1}},   {"SetVapiDLL", {-1, 0, 1}}, {"IncludeSet", {-1, 0, 1}},
    {"IntegAval", {0, 1}},       {"IntegInteg", {1}},        {"installLoadStr", {-1, 0, 1}},
    {"HaveKeyDLL", {0, 1, 3}},   {"IntegRemove", {1}},       {"DeleteShareDLL", {0}},
    {"LoadLaunch", {0}},         {"LoadPlug", {1}},          {"UnLoadWindow", {1}},
    {"GetMajorVer", {1}},        {"UpRegDeleteVal", {1}},    {"SetOEMVapi", {-1, 1}},
    {"HaveRegRights", {0, 1}},
};

// Each call the host printed ("> Export ..." then "  = result") whose
// result the reference does not allow.
std::vector<std::string> ResultsOutsideTheReference(const std::string& hostOutput)
{
    std::vector<std::string> outside;
    std::string call;
    size_t at = 0;
    while (at < hostOutput.size()) {
        size_t end = hostOutput.find('\n', at);
        std::string line = hostOutput.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? hostOutput.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 2, "> ") == 0) {
            call = line.substr(2);
            continue;
        }
        if (line.compare(0, 4, "  = ") != 0 || call.empty())
            continue;
        int result = std::atoi(line.c_str() + 4);
        std::string name = call.substr(0, call.find(' '));
        for (const auto& allowed : kAllowedResults) {
            if (name == allowed.exportName &&
                std::find(allowed.results.begin(), allowed.results.end(), result) ==
                    allowed.results.end())
                outside.push_back(call + " = " + std::to_string(result));
        }
        call.clear();
    }
    return outside;
}

struct Point {
    std::string phase;  // "setup" or "removal"
    unsigned long call;
};

std::string Name(const Point& point)
{
    return point.phase + ":" + std::to_string(point.call);
}

unsigned long CallsMade(const std::string& hostOutput)
{
    const std::string marker = "-- Failure points: the DLLs made ";
    size_t at = hostOutput.find(marker);
    return at == std::string::npos ? 0 : std::strtoul(hostOutput.c_str() + at + marker.size(), nullptr, 10);
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The viewer's own leftovers of a sweep, by kind: the points that left one
// and what they left, so that each kind can be traced to its calls.
class Leftovers {
public:
    void Record(const std::string& kind, const std::string& point, const std::string& line)
    {
        Kind& recorded = kinds_[kind];
        if (recorded.points.empty() || recorded.points.back() != point)
            recorded.points.push_back(point);
        recorded.lines.insert(line);
    }

    void Print() const
    {
        for (const auto& kind : kinds_) {
            printf("  viewer's own leftover after a removal: %s (%zu points)\n", kind.first.c_str(),
                   kind.second.points.size());
            std::string points;
            for (size_t i = 0; i < kind.second.points.size() && i < kShown; ++i)
                points += " " + kind.second.points[i];
            printf("    points:%s%s\n", points.c_str(), kind.second.points.size() > kShown ? " ..." : "");
            size_t shown = 0;
            for (const std::string& line : kind.second.lines)
                if (shown++ < kShown)
                    printf("    %s\n", line.c_str());
        }
    }

private:
    static const size_t kShown = 12;
    struct Kind {
        std::vector<std::string> points;
        std::set<std::string> lines;
    };
    std::map<std::string, Kind> kinds_;
};

class FailurePointsTest : public WholeSetupMachineTest {
protected:
    // A machine as SetUp made it, whatever the last run left.
    void LayFreshMachine()
    {
        for (const char* directory : {kEudoraDirectory, kDralinDirectory, kViewerDirectory}) {
            DeleteDirectoryTree(directory);
            CreateDirectoryA(directory, nullptr);
        }
        DeleteDirectoryTree(ProfilesPath());
        CreateDirectoryA(ProfilesPath().c_str(), nullptr);
        MakeSetupFiles();
        LayMachineAgain();
    }

    // Runs one point and returns the losses it left (empty: none); each line
    // of the viewer's own leftovers is recorded under its kind.
    std::vector<std::string> RunPoint(const Point& point, Leftovers* leftovers)
    {
        LayFreshMachine();
        MachineSnapshot before = Snapshot();
        const std::string fail = "--fail-call " + std::to_string(point.call);
        std::string output;
        if (point.phase == "setup") {
            output += RunHost("typical.script", fail);
        } else {
            output += RunHost("typical.script");
            output += RunHost("remove.script", fail);
        }
        output += RunHost("remove.script");
        output += RunHost("remove.script");
        std::vector<std::string> losses;
        for (const std::string& call : ResultsOutsideTheReference(output))
            losses.push_back("a result the reference does not allow: " + call);
        const std::vector<std::string> differences = Snapshot().DifferencesFrom(before);
        // The browser file written anew (its CR-ended lines made CR LF) must
        // hold every line it had.
        if (std::find(differences.begin(), differences.end(), MosaicAsOneLineGone()) != differences.end()) {
            for (const std::string& line : MosaicLinesWrittenAnew())
                if (std::find(differences.begin(), differences.end(), line) == differences.end())
                    losses.push_back("a line of the browser file not written back: " + line.substr(2));
        }
        for (const std::string& line : differences) {
            std::string kind = LeftoverKind(line);
            if (kind.empty())
                losses.push_back(line);
            else if (kind != "left by the clean run")
                leftovers->Record(kind, Name(point), line);
        }
        if (!losses.empty())
            losses.push_back("host output:\n" + output);
        return losses;
    }

    unsigned long CountCalls(const std::string& phase)
    {
        LayFreshMachine();
        if (phase == "setup")
            return CallsMade(RunHost("typical.script", "--fail-call 0"));
        RunHost("typical.script");
        return CallsMade(RunHost("remove.script", "--fail-call 0"));
    }
};

TEST(FailurePointResults, ResultsOutsideTheReferenceAreNamed)
{
    // The host's lines as it prints them: the call, then its result.
    const std::string output =
        "> IntegInteg 0 \"browserlink.dll\" \"C:\\Sorbix\" \"C:\\Setup\"\r\n  = 0\r\n"
        "> IntegAval 0 \"msmaillink.dll\" 0 \"C:\\Sorbix\" \"C:\\Setup\"\r\n  = 1\r\n"
        "> LoadLaunch \"C:\\Sorbix\"\n  = 0\n"
        "> GetMajorVer out\n  = 3\n  argument 1, out: 1\n";
    EXPECT_EQ(ResultsOutsideTheReference(output),
              (std::vector<std::string>{
                  "IntegInteg 0 \"browserlink.dll\" \"C:\\Sorbix\" \"C:\\Setup\" = 0",
                  "GetMajorVer out = 3"}));
}

TEST_F(FailurePointsTest, NoFailingCallLosesAnotherApplicationsSettings)
{
    std::vector<Point> points;
    const std::string one = Variable("FAILURE_POINT");
    if (!one.empty()) {
        size_t colon = one.find(':');
        ASSERT_NE(colon, std::string::npos) << "FAILURE_POINT=setup:N or removal:N";
        points.push_back({one.substr(0, colon), std::strtoul(one.c_str() + colon + 1, nullptr, 10)});
    } else {
        const unsigned long setupCalls = CountCalls("setup");
        const unsigned long removalCalls = CountCalls("removal");
        ASSERT_GT(setupCalls, 100u) << "the setup made too few calls to be the whole setup";
        ASSERT_GT(removalCalls, 10u) << "the removal made too few calls to be the whole removal";
        printf("failure points: %lu in the setup, %lu in the removal\n", setupCalls, removalCalls);
        for (unsigned long call = 1; call <= setupCalls; ++call)
            points.push_back({"setup", call});
        for (unsigned long call = 1; call <= removalCalls; ++call)
            points.push_back({"removal", call});
        const std::string chosen = Variable("FAILURE_POINTS");
        if (chosen != "all" && !chosen.empty()) {
            // "setup:FIRST-LAST,removal:FIRST-LAST": those points only.
            std::vector<Point> ranged;
            size_t at = 0;
            while (at < chosen.size()) {
                size_t end = chosen.find(',', at);
                std::string range = chosen.substr(at, end == std::string::npos ? std::string::npos : end - at);
                at = end == std::string::npos ? chosen.size() : end + 1;
                size_t colon = range.find(':');
                size_t dash = range.find('-');
                ASSERT_TRUE(colon != std::string::npos && dash != std::string::npos)
                    << "FAILURE_POINTS=all, or ranges such as setup:1-10,removal:5-9, not " << chosen;
                std::string phase = range.substr(0, colon);
                unsigned long first = std::strtoul(range.c_str() + colon + 1, nullptr, 10);
                unsigned long last = std::strtoul(range.c_str() + dash + 1, nullptr, 10);
                for (const Point& point : points)
                    if (point.phase == phase && point.call >= first && point.call <= last)
                        ranged.push_back(point);
            }
            points = ranged;
        } else if (chosen != "all") {
            std::string seedText = Variable("FAILURE_POINTS_SEED");
            unsigned long seed = seedText.empty() ? std::random_device()() : std::strtoul(seedText.c_str(), nullptr, 10);
            std::string sampleText = Variable("FAILURE_POINTS_SAMPLE");
            size_t sample = sampleText.empty() ? 12 : std::strtoul(sampleText.c_str(), nullptr, 10);
            printf("a sample of %zu points: FAILURE_POINTS_SEED=%lu\n", sample, seed);
            std::mt19937 random(seed);
            std::shuffle(points.begin(), points.end(), random);
            if (points.size() > sample)
                points.resize(sample);
        }
    }

    Leftovers leftovers;
    size_t failed = 0;
    for (const Point& point : points) {
        SCOPED_TRACE("FAILURE_POINT=" + Name(point));
        std::vector<std::string> losses = RunPoint(point, &leftovers);
        if (losses.empty())
            continue;
        ++failed;
        std::string shown;
        for (const std::string& line : losses)
            shown += "  " + line + "\n";
        ADD_FAILURE() << "FAILURE_POINT=" << Name(point) << " loses another application's settings:\n" << shown;
    }
    printf("%zu points run, %zu with losses\n", points.size(), failed);
    leftovers.Print();
}

}  // namespace
}  // namespace whole_setup
