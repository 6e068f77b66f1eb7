// The setup script host: a stand-in for the setup program's script engine.
// It loads install.dll from a directory and runs scripts of export calls
// (script.h) in order, printing each call's result and what it wrote. Every
// script is checked whole before the first call: one with any fault runs
// nothing. The command line is this file's; each other job has a file of
// its own: script.* (reading and checking), export_call.* (arguments, guard
// bytes, the call), directives.* and section_walk.* (the host's own
// statements), message_boxes.* and module_hooks.* (what the DLLs call), and
// the machine snapshot of tools/win32 (--diff, --save-state, --diff-from).
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "directives.h"
#include "export_call.h"
#include "fault_injection.h"
#include "host_exports.h"
#include "machine_snapshot.h"
#include "message_boxes.h"
#include "module_hooks.h"
#include "script.h"
#include "section_walk.h"

namespace {

// Exit statuses.
const int kUsageStatus = 2;      // the command line or a script is faulty: nothing ran
const int kNoInstallStatus = 3;  // install.dll could not be loaded: nothing ran

// Shared by PrintHelp and Usage, so the synopsis printed after a command-line error matches the
// one --help prints.
const char kUsage[] =
    "usage: setuphost [--dir DIR] [--answer WORD]... [--export-reg FILE] [--diff]\n"
    "                 [--save-state FILE] [--diff-from FILE] [--measure]\n"
    "                 [--fail-key SUBKEY]... [--fail-call N] [--list-calls] SCRIPT...\n";

void PrintHelp()
{
    printf("%s", kUsage);
    // The answer words and the overrun status are passed in through AnswerWords and
    // kOverrunStatus, so the help text follows their current values.
    printf(
        "\n"
        "Runs setup scripts: calls of install.dll's exports, one a line, as a setup\n"
        "program's script makes them. Every script is checked whole first; a script\n"
        "with any fault runs nothing.\n"
        "\n"
        "Options:\n"
        "  --dir DIR          load install.dll from DIR (default: the host's own\n"
        "                     directory); the modules it loads are found as the\n"
        "                     script's directories say\n"
        "  --answer WORD      answer the next message box with WORD (%s);\n"
        "                     boxes beyond the answers given get their default button\n"
        "  --export-reg FILE  after the run, write the watched registry keys (the\n"
        "                     viewer's and the host applications') as REGEDIT4 text\n"
        "  --diff             after the run, print what it changed in the watched keys\n"
        "                     and in the INI files the DLLs wrote\n"
        "  --save-state FILE  keep the state from before the run in FILE\n"
        "  --diff-from FILE   after the run, print what differs from a saved state\n"
        "                     (a removal against the state before the setup)\n"
        "  --measure          print the time spent inside the exports and the\n"
        "                     registry and profile calls the DLLs made\n"
        "  --fail-key SUBKEY  the DLLs cannot create the key SUBKEY (below any root,\n"
        "                     letter case aside): a setup that stops partway\n"
        "  --fail-call N      make the DLLs' call number N (from 1) to ADVAPI32,\n"
        "                     KERNEL32, USER32 or VERSION fail as Windows fails it\n"
        "                     (0: none); after the run, the number of calls made\n"
        "  --list-calls       print each of those calls as it is made\n"
        "  --help             this text\n"
        "\n"
        "Script syntax (ANSI or UTF-8 text):\n"
        "  # comment                          to the end of the line\n"
        "  EXPORT ARGUMENT...                 a call: exactly the export's number of\n"
        "                                     arguments (below)\n"
        "  Arguments:\n"
        "    12  -1  0x8000                   a 32-bit integer\n"
        "    \"C:\\Setup\\\"                      a string; a backslash is itself, two\n"
        "                                     double quotes stand for one\n"
        "    buffer(N)                        N writable zero bytes, printed after the\n"
        "                                     call; a call that writes past them stops\n"
        "                                     the run (exit status %d)\n"
        "    out  out(V)                      a 32-bit cell the export writes, starting\n"
        "                                     at 0 or V, printed after the call\n"
        "    @name  @name(V)                  a named 32-bit cell kept for the whole run\n"
        "                                     (@name(V) sets it to V first)\n"
        "  Directives:\n"
        "    .echo \"text\"                     print the text\n"
        "    .reg \"HKEY_LOCAL_MACHINE\\...\"     print a key tree as REGEDIT4 text\n"
        "    .ini \"file\" \"section\" [\"key\"]    print an INI section or entry (a bare\n"
        "                                     file name lies in the Windows directory)\n"
        "    .shared \"path\"                   count one more shared-file reference, as\n"
        "                                     the setup program does for a shared file\n"
        "    .walk \"iniFile\" \"section\" \"moduleDirectory\" [\"typical\"|\"compact\"]\n"
        "                                     walk a class section as a setup does:\n"
        "                                     IncludeSet, then SetVapiDLL, from Info1\n"
        "\n"
        "Exports of install.dll (ordinal, name, number of 32-bit arguments):\n",
        AnswerWords(), kOverrunStatus);
    // Prints the rows in the table's own order, which host_exports.cpp keeps as ordinal order.
    for (size_t i = 0; i < kInstallExportCount; ++i)
        printf("  %2u %-15s %u\n", kInstallExports[i].ordinal, kInstallExports[i].name,
               kInstallExports[i].argumentCount);
    printf(
        "\n"
        "Exit status: 0 the scripts ran; 1 a file could not be written; %d a faulty\n"
        "command line or script (nothing ran); %d install.dll not loaded (nothing ran);\n"
        "%d a call crashed; %d a call wrote past a buffer.\n",
        kUsageStatus, kNoInstallStatus, kCrashStatus, kOverrunStatus);
}

// Always returns kUsageStatus so that main can return the result directly, before anything has
// run.
int Usage(const std::string& fault)
{
    fprintf(stderr, "setuphost: %s\n%s(setuphost --help tells more)\n", fault.c_str(), kUsage);
    return kUsageStatus;
}

std::string SystemMessage(DWORD error)
{
    char text[512] = "";
    // Gets the system's text for error in the default language; the result is 0 when there is
    // none, and text then stays empty.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  error, 0, text, sizeof text, nullptr);
    // Trims trailing line ends, spaces and full stops so the text fits inside the parenthesis of
    // the report: "Access is denied.\r\n" becomes "Access is denied".
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        text[--length] = '\0';
    return text;
}

// Says in words why install.dll did not load.
void ReportMissingInstall(const std::string& directory, const std::string& path, DWORD error)
{
    std::string why;
    // A missing file explains the failure whatever the error code is, so existence is checked
    // first; next comes the bitness mismatch, and any other case is left to the system's text.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        why = "there is no such file";
    else if (error == ERROR_BAD_EXE_FORMAT)
        why = "it is not a DLL this host can load (the 32-bit install.dll needs the 32-bit "
              "setuphost.exe)";
    else
        why = "the system refused to load it";
    std::string system = SystemMessage(error);
    // The system text is added after ": " only when there is some; the directory is printed too,
    // so the user sees which one was searched.
    fprintf(stderr,
            "setuphost: cannot load %s: %s (error %lu%s%s).\n"
            "Name the directory that holds install.dll with --dir DIR (now: %s).\n"
            "Nothing was run.\n",
            path.c_str(), why.c_str(), static_cast<unsigned long>(error), system.empty() ? "" : ": ",
            system.c_str(), directory.c_str());
}

std::string OwnDirectory()
{
    char self[MAX_PATH];
    // With no module handle, GetModuleFileNameA gives the path of the executable itself.
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string directory(self, length);
    // Cuts at the last backslash, dropping the file name: "C:\tools\setuphost.exe" gives
    // "C:\tools". With no backslash, find_last_of returns npos and the whole string is kept.
    return directory.substr(0, directory.find_last_of('\\'));
}

void PrintDifferences(const char* heading, const std::vector<std::string>& differences)
{
    printf("\n-- %s:\n", heading);
    // An empty list prints "nothing", so every heading is followed by at least one line.
    if (differences.empty())
        printf("nothing\n");
    for (const std::string& line : differences)
        printf("%s\n", line.c_str());
}

// The REGEDIT4 text with the line ends regedit expects.
bool WriteRegFile(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    // Turns each '\n' into "\r\n" one character at a time; binary mode stops the stream from
    // adding carriage returns of its own.
    for (char c : ExportWatchedKeys())
        out << (c == '\n' ? std::string("\r\n") : std::string(1, c));
    // The stream's state after the last write shows whether the open and every write succeeded.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string directory;
    std::string exportRegPath;
    std::string saveStatePath;
    std::string diffFromPath;
    bool diff = false;
    bool measure = false;
    std::string failKey;
    bool listCalls = false;
    std::string failCall;
    std::vector<std::string> scripts;
    // Options and script names may come in any order. Every argument that is not an option,
    // including a lone "-", is a script, and scripts run in command-line order.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Points each single-value option at where its value goes. --answer also takes a value but
        // has no such place, because its words go to AddAnswer.
        std::string* value = option == "--dir"          ? &directory
                             : option == "--export-reg" ? &exportRegPath
                             : option == "--save-state" ? &saveStatePath
                             : option == "--diff-from"  ? &diffFromPath
                             : option == "--fail-key"   ? &failKey
                             : option == "--fail-call"  ? &failCall
                                                        : nullptr;
        // Help ends the program at once with status 0, even when other arguments are bad or no
        // script is named.
        if (option == "--help" || option == "-h" || option == "/?") {
            PrintHelp();
            return 0;
        } else if (value != nullptr || option == "--answer") {
            // A value option given as the last argument is reported as an error, not taken as a
            // script name.
            if (i + 1 >= argc)
                return Usage(option + " needs a value");
            const char* word = argv[++i];
            // --fail-key takes effect at once and may be repeated, each time adding a key; the
            // other value options keep only their last value.
            if (value == &failKey)
                FailKeyCreation(word);
            else if (value != nullptr)
                *value = word;
            else if (!AddAnswer(word))
                return Usage(std::string("--answer takes ") + AnswerWords() + ", not " + word);
        } else if (option == "--diff") {
            diff = true;
        } else if (option == "--measure") {
            measure = true;
        } else if (option == "--list-calls") {
            listCalls = true;
        } else if (option.size() > 1 && option[0] == '-') {
            return Usage("unknown option " + option);
        } else {
            scripts.push_back(option);
        }
    }
    if (scripts.empty())
        return Usage("no script named");
    unsigned long failurePoint = 0;
    // Parsed only after all options are read. strtoul must use the whole value, so "12" chooses
    // call 12, "0" chooses none, and "12a" or "x" is refused.
    if (!failCall.empty()) {
        char* end = nullptr;
        failurePoint = strtoul(failCall.c_str(), &end, 10);
        if (end == failCall.c_str() || *end != '\0')
            return Usage("--fail-call takes a call number (0: none fails), not " + failCall);
    }
    // Called even without --fail-call, with 0 so that no call fails, because --list-calls may
    // still want the calls printed.
    SetFailurePoint(failurePoint, listCalls);

    // Every script is read and checked before anything runs.
    std::vector<std::vector<ScriptStatement>> programs(scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i) {
        std::string bytes, text, error;
        if (!ReadWholeFile(scripts[i], &bytes)) {
            fprintf(stderr, "setuphost: cannot read %s; nothing was run\n", scripts[i].c_str());
            return kUsageStatus;
        }
        // ScriptText and ParseScript each put their reason in error; either one failing stops the
        // whole run before install.dll is loaded.
        if (!ScriptText(bytes, &text, &error) || !ParseScript(text, &programs[i], &error)) {
            fprintf(stderr, "setuphost: %s: %s; nothing was run\n", scripts[i].c_str(), error.c_str());
            return kUsageStatus;
        }
        // A script with no statements is refused too, so a wrong file name or an empty script
        // cannot pass as a run that did nothing.
        if (programs[i].empty()) {
            fprintf(stderr, "setuphost: %s holds no statement (only blank lines and comments); "
                    "nothing was run\n", scripts[i].c_str());
            return kUsageStatus;
        }
    }
    MachineSnapshot baseline;
    // The saved state is read before install.dll is loaded, so an unreadable file stops the run
    // with no side effects.
    if (!diffFromPath.empty() && !baseline.Load(diffFromPath)) {
        fprintf(stderr, "setuphost: cannot read the state %s; nothing was run\n", diffFromPath.c_str());
        return kUsageStatus;
    }

    if (directory.empty())
        directory = OwnDirectory();
    // A separator is added only when the directory lacks one: both "C:\dist" and "C:\dist\" give
    // "C:\dist\install.dll".
    std::string installPath = directory + (directory.empty() || directory.back() == '\\' ? "" : "\\") +
                              "install.dll";
    // The DLL's initialization runs here, before WatchModule patches its imports, so calls made
    // during loading are neither hooked nor counted.
    HMODULE install = LoadLibraryA(installPath.c_str());
    if (install == nullptr) {
        // GetLastError is read at once, before any other call can change it.
        ReportMissingInstall(directory, installPath, GetLastError());
        return kNoInstallStatus;
    }

    // The state before the run: the watched keys now, and each INI file the
    // DLLs write as it was before their first write to it.
    MachineSnapshot before;
    // The watched keys are captured before any script runs; INI files join this snapshot later,
    // each one just before its first write.
    before.AddWatchedKeys();
    NoteIniFilesInto(&before);
    WatchModule(install);
    ReportCrashesOfCalls();

    LARGE_INTEGER frequency, started, finished;
    QueryPerformanceFrequency(&frequency);
    double callTime = 0;
    int status = 0;
    // Within this loop, status becomes nonzero only through an overrun, and that ends both the
    // statement loop and the script loop.
    for (size_t i = 0; i < scripts.size() && status == 0; ++i) {
        for (const ScriptStatement& statement : programs[i]) {
            if (statement.name == ".walk") {
                RunSectionWalk(install, statement);
            } else if (statement.name[0] == '.') {
                RunDirective(statement);
            } else {
                // Only export calls are timed, not directives or walks; callTime holds raw counter
                // ticks until it is converted at the end.
                QueryPerformanceCounter(&started);
                bool whole = RunExport(install, scripts[i], statement);
                QueryPerformanceCounter(&finished);
                callTime += static_cast<double>(finished.QuadPart - started.QuadPart);
                if (!whole) {
                    status = kOverrunStatus;
                    break;
                }
            }
        }
    }
    // Noting stops here, before the DLL is freed, so the INI files in before are exactly those the
    // run wrote.
    NoteIniFilesInto(nullptr);
    FreeLibrary(install);

    // The INI files of the saved state are read after the run as well, and
    // the files first written in this run join the saved state as they were.
    baseline.AddIniFilesFrom(before);
    MachineSnapshot after;
    after.AddWatchedKeys();
    for (const std::string& path : baseline.IniFiles())
        after.AddIniFile(path);

    // The state saved is before, not after: a later --diff-from compares against the machine as it
    // was before this run.
    if (!saveStatePath.empty() && !before.Save(saveStatePath)) {
        fprintf(stderr, "setuphost: cannot write %s\n", saveStatePath.c_str());
        // 1 is set only when no status is set yet, so an overrun status from the run is kept.
        status = status != 0 ? status : 1;
    }
    if (!exportRegPath.empty() && !WriteRegFile(exportRegPath)) {
        fprintf(stderr, "setuphost: cannot write %s\n", exportRegPath.c_str());
        status = status != 0 ? status : 1;
    }
    if (diff)
        PrintDifferences("What the run changed", after.DifferencesFrom(before));
    if (!diffFromPath.empty())
        PrintDifferences("What differs from the saved state", after.DifferencesFrom(baseline));
    // The summary is printed when either failure option is given, so --list-calls alone also
    // reports how many calls were made.
    if (!failCall.empty() || listCalls) {
        std::string failed = DescribeFailedCall();
        printf("\n-- Failure points: the DLLs made %lu calls; %s\n", FailurePointsSeen(),
               failed.empty() ? "none failed" : failed.c_str());
    }
    if (measure) {
        // Only the time inside the exports counts, not the host's printing.
        printf("\n-- Measured: %.3f ms inside the exports; calls made by the DLLs: %s\n",
               callTime * 1000.0 / static_cast<double>(frequency.QuadPart), DescribeCallCounts().c_str());
    }
    fflush(stdout);
    // The status is 0, 1 after a failed write, or kOverrunStatus; the earlier returns cover the
    // usage and load errors.
    return status;
}
