// The setup script host: a script with any fault runs nothing; a good one
// prints each call's result and out-arguments.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"

namespace {

// Registry key that a successful Integrate() statement writes its value into. Most tests check
// that it is absent to prove that no statement of the script ran.
const char kAddOnsKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager\\AddOns";

// Returns an ASCII upper-case copy. The cast to unsigned char keeps bytes above 0x7F out of
// toupper's undefined negative range. The tests use it to build a key name that differs from
// kAddOnsKey only in letter case, and to match the upper-cased INI path in the --diff output.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// winfile.ini in the Windows directory, put back as it was afterwards.
class WindowsIniGuard {
public:
    const std::string& Path() const { return path_; }

private:
    // path_ must be declared before guard_, because members are built in declaration order and
    // guard_ is constructed from path_.
    std::string path_ = WindowsDirectory() + "\\winfile.ini";
    FileGuard guard_{path_};
};

struct HostRun {
    // Stays 0 when the host cannot be started, because Run returns the default HostRun after
    // ADD_FAILURE.
    DWORD exitCode = 0;
    std::string output;  // standard output and error together
};

class SetupHostTest : public ::testing::Test {
protected:
    // Integrate() names support_ as the directory of the two DLLs, so they are copied there first.
    // Deleting the key tree makes the later KeyExists checks depend only on the script.
    // fileManager_ is a member, so it is constructed before SetUp deletes the tree.
    void SetUp() override
    {
        CopyFileTo(BinaryFile("filemgrlink.dll"), support_.File("filemgrlink.dll"));
        CopyFileTo(BinaryFile("sxinsres.dll"), support_.File("sxinsres.dll"));
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kFileManagerKey);
    }

    // Writes the script to work_, runs setuphost.exe on it with stdout and stderr sent to one
    // file, waits for it, and returns its exit code and its output with every CR removed.
    HostRun Run(const std::string& script, const std::string& options = "")
    {
        WriteFileBytes(work_.File("test.script"), script);
        std::string outputPath = work_.File("output.txt");
        // The handle must be inheritable, and CreateProcessA is passed bInheritHandles TRUE, or
        // the child could not write to it. CREATE_ALWAYS empties the file left by an earlier Run
        // in the same test.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        // Without STARTF_USESTDHANDLES the child ignores hStdOutput and hStdError. stdin stays
        // null.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        // options go in unquoted, so one string can carry several words and its own quotes. For
        // example, "--dir C:\\nowhere" gives "<exe>" --dir C:\nowhere "<work>\test.script".
        std::string command = "\"" + BinaryFile("setuphost.exe") + "\" " + options + " \"" +
                              work_.File("test.script") + "\"";
        PROCESS_INFORMATION process = {};
        HostRun run;
        // CreateProcessA may write into its command-line buffer, so it gets the string's own
        // mutable storage rather than a literal.
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process)) {
            ADD_FAILURE() << "cannot start the host, error " << GetLastError();
            CloseHandle(output);
            return run;
        }
        // The wait is capped at 30 seconds. If the host is still running then, GetExitCodeProcess
        // reports STILL_ACTIVE (259), and the exit-code expectations fail instead of the test
        // hanging.
        WaitForSingleObject(process.hProcess, 30000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // The parent's copy of the output handle is closed before the file is read back.
        CloseHandle(output);
        // Line ends as the console shows them, CR LF or LF alike.
        for (char c : ReadFileBytes(outputPath)) {
            if (c != '\r')
                run.output += c;
        }
        return run;
    }

    // A single script statement ending in a newline, so other lines can follow it. The tests that
    // expect exit code 0 with it find the Sorbix value written under kAddOnsKey. Its last argument
    // is support_, where SetUp put the DLLs.
    std::string Integrate() const
    {
        return "IntegInteg 0 \"filemgrlink.dll\" \"C:\\Sorbix\" \"" + support_.Path() + "\"\n";
    }

    static constexpr const char* kFileManagerKey =
        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager";
    // Built before SetUp runs, so it sees the File Manager key as it was before SetUp deletes it.
    RegistryKeyGuard fileManager_{HKEY_LOCAL_MACHINE, kFileManagerKey};
    // Holds the copied DLLs that Integrate() points at.
    ScratchDirectory support_{"support"};
    // Holds test.script, output.txt and the other files the tests write.
    ScratchDirectory work_{"host"};
};

TEST_F(SetupHostTest, AScriptWithAFaultRunsNothing)
{
    const struct {
        const char* what;
        std::string faultyLine;
        const char* message;
    } cases[] = {
        {"unknown export", "Nope 1 2", "line 3: install.dll has no export named Nope"},
        {"too few arguments", "IntegRemove 0 \"a.dll\" \"C:\\\\\"",
         "line 3: IntegRemove takes 4 arguments, the script gives 3"},
        {"too many arguments", "installLoadStr 1 buffer(200) \"C:\\\" 5",
         "line 3: installLoadStr takes 3 arguments, the script gives 4"},
        {"unclosed string", "IntegRemove 0 \"a.dll", "line 3: a string is not closed"},
        {"bad buffer", "installLoadStr 1 buffer(0) \"C:\\\"", "line 3: a buffer needs a size"},
        {"not an argument", "installLoadStr one buffer(9) \"C:\\\"", "line 3: not an argument: one"},
        {"unknown directive", ".dance \"x\"", "line 3: unknown directive .dance"},
        {"nameless cell", "installLoadStr 1 @ \"C:\\\"", "line 3: a named cell is @name or @name(V): @"},
        {"unknown setup type", ".walk \"C:\\s.ini\" \"VWPINFO\" \"C:\\\" \"custom\"",
         "line 3: .walk walks a \"typical\" or a \"compact\" setup, not \"custom\""},
        {"bad cell value", "installLoadStr 1 @mode(x) \"C:\\\"",
         "line 3: a named cell is @name or @name(V): @mode(x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostRun run = Run(Integrate() + "# a comment\n" + c.faultyLine + "\n");
        // Exit code 2 marks a script or command-line fault, as in the other fault tests.
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("nothing was run"), std::string::npos) << run.output;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey)) << "line 1 ran";
    }
}

// An install.dll that cannot be loaded gives exit code 3. The message quotes error 126, the option
// that sets the directory, and its current value.
TEST_F(SetupHostTest, AMissingInstallDllIsNamedInWordsWithTheOptionThatNamesItsDirectory)
{
    HostRun run = Run(Integrate(), "--dir C:\\nowhere");
    EXPECT_EQ(run.exitCode, 3u);
    for (const char* text : {"cannot load C:\\nowhere\\install.dll: there is no such file (error 126",
                             "with --dir DIR (now: C:\\nowhere)", "Nothing was run."})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey));
}

TEST_F(SetupHostTest, HelpListsOptionsSyntaxAndEveryExportWithItsArgumentCount)
{
    // --help exits with 0 and still does not run the script given with it.
    HostRun run = Run(Integrate(), "--help");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // The export rows are matched with their exact padding: index right-aligned in four columns,
    // name padded, then the argument count. For example, "   2 updateRegHard   5".
    for (const char* text : {"--dir DIR", "--answer WORD", "--export-reg FILE", "--diff ", "--save-state FILE",
                             "--diff-from FILE", "--measure", "--fail-key SUBKEY", "buffer(N)", "@name(V)", ".walk \"iniFile\"",
                             ".shared \"path\"", "two\n", "   2 updateRegHard   5\n", "   3 SetVapiDLL      9\n",
                             "   4 IncludeSet      2\n", "  10 DeleteShareDLL  6\n", "  18 HaveRegRights   1\n"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey)) << "--help ran the script";
}

// Registry key names compare without regard to case, so the upper-cased name still matches the key
// the DLL creates. With it the create fails, yet the run carries on to the .echo and exits with 0.
TEST_F(SetupHostTest, FailKeyMakesAKeyThatCannotBeCreated)
{
    // The key's name in other letters: the DLL cannot create it, and the
    // run goes on; without the option it can.
    HostRun failed = Run(Integrate() + ".echo \"went on\"\n", "--fail-key \"" + Upper(kAddOnsKey) + "\"");
    EXPECT_EQ(failed.exitCode, 0u) << failed.output;
    EXPECT_NE(failed.output.find("went on"), std::string::npos) << failed.output;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey));

    // A --fail-key that matches nothing leaves the DLL free to create AddOns.
    HostRun other = Run(Integrate(), "--fail-key \"SOFTWARE\\Other\"");
    EXPECT_EQ(other.exitCode, 0u) << other.output;
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey)) << other.output;
}

TEST_F(SetupHostTest, AFaultyCommandLineIsNamedAndRunsNothing)
{
    const struct {
        const char* options;
        const char* message;
    } cases[] = {
        {"--frobnicate", "setuphost: unknown option --frobnicate"},
        {"--answer maybe", "setuphost: --answer takes yes|no|ok|cancel|abort|retry|ignore, not maybe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        HostRun run = Run(Integrate(), c.options);
        // Command-line faults share exit code 2 with script faults, and they point the user at
        // setuphost --help.
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("setuphost --help"), std::string::npos) << run.output;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey));
    }
}

// Text checks come before any statement runs, so none of these scripts needs Integrate().
TEST_F(SetupHostTest, OnlyTextScriptsRunAndAnEmptyOneSaysNothingRan)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"UTF-16 with its mark", std::string("\xff\xfe.\0e\0", 6), "is UTF-16 text"},
        {"UTF-16 without its mark", std::string(".\0e\0c\0", 6), "holds NUL bytes (line 1)"},
        {"binary", "\n\n\x01\x02MZ\x90", "holds the control byte 0x01 (line 3): not a script"},
        {"empty", "", "holds no statement"},
        {"only comments", "# nothing\r\n\r\n   # here\r\n", "holds no statement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostRun run = Run(c.bytes);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("nothing was run"), std::string::npos) << run.output;
    }
    // A byte order mark of UTF-8 is read past.
    HostRun marked = Run("\xef\xbb\xbf" + Integrate());
    EXPECT_EQ(marked.exitCode, 0u) << marked.output;
    EXPECT_TRUE(IsRegSz(HKEY_LOCAL_MACHINE, kAddOnsKey, "Sorbix", "C:\\Sorbix\\sxfm.dll"));
}

// Inside a string, "" stands for one quote. ".echo" turns "say ""yes"" """"" into say "yes" "" and
// prints it at the very start of the output. A call's echo line, though, shows its string as
// written, doubled quotes and all, before its result "= 1".
TEST_F(SetupHostTest, TwoDoubleQuotesInAStringStandForOne)
{
    HostRun run = Run(".echo \"say \"\"yes\"\" \"\"\"\"\"\n"
                      "UnLoadWindow \"No\"\"Such\"\"Class\"\n");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output.find("say \"yes\" \"\"\n"), 0u) << run.output;
    EXPECT_NE(run.output.find("> UnLoadWindow \"No\"\"Such\"\"Class\"\n  = 1\n"), std::string::npos)
        << run.output;
}

TEST_F(SetupHostTest, ACallThatWritesPastItsBufferIsNamedWithItsLineArgumentAndBytes)
{
    // The HKEY_CLASSES_ROOT copy is deleted right away, so each case starts without it. Only the
    // Home value under HKEY_LOCAL_MACHINE is set.
    RegistryKeyGuard product(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
    RegistryKeyGuard classes(HKEY_CLASSES_ROOT, "SOFTWARE\\Quorvane");
    DeleteKeyTree(HKEY_CLASSES_ROOT, "SOFTWARE\\Quorvane");
    // "C:\Program Files\Sorbix" is 23 characters plus its NUL, which makes the 24 bytes of the
    // second case. 24 minus a 4-byte buffer leaves 20 past the end.
    SetRegSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane\\Sorbix\\General", "Home", "C:\\Program Files\\Sorbix");
    const struct {
        std::string line;
        std::vector<std::string> messages;
    } cases[] = {
        // "Registry rights" and its zero: 16 bytes into 1.
        {"installLoadStr 501 buffer(1) \"" + support_.Path() + "\\\"",
         {"test.script:1: installLoadStr wrote 15 byte(s) past the end of its argument 2, buffer(1)"}},
        // The home directory (24 bytes) into 4, the maker key (18 bytes) into 2.
        {"HaveKeyDLL 0 buffer(4) \"C:\\MySetup\" out buffer(2)",
         {"test.script:1: HaveKeyDLL wrote 20 byte(s) past the end of its argument 2, buffer(4)",
          "test.script:1: HaveKeyDLL wrote 16 byte(s) past the end of its argument 5, buffer(2)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        HostRun run = Run(c.line + "\n" + Integrate());
        EXPECT_EQ(run.exitCode, 5u) << run.output;
        for (const std::string& message : c.messages)
            EXPECT_NE(run.output.find(message), std::string::npos) << message << " in:\n" << run.output;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAddOnsKey)) << "the run went on after the overrun";
    }
    // Buffers of the sizes the exports need are not overrun.
    HostRun fitting = Run("installLoadStr 501 buffer(200) \"" + support_.Path() +
                          "\\\"\nHaveKeyDLL 0 buffer(256) \"C:\\MySetup\" out buffer(25)\n");
    EXPECT_EQ(fitting.exitCode, 0u) << fitting.output;
    EXPECT_NE(fitting.output.find("argument 5, buffer(25): \"SOFTWARE\\Quorvane\""), std::string::npos)
        << fitting.output;
}

TEST_F(SetupHostTest, PrintsResultsAndBuffers)
{
    // The output shows, for each call, "> " with the statement, "  = " with its result, then each
    // buffer argument's contents. .reg prints the key in REGEDIT4 form, with LF line ends here
    // because Run strips the CRs.
    HostRun run = Run(Integrate() + "installLoadStr 509 buffer(200) \"" + support_.Path() +
                      "\\\"\n.reg \"HKEY_LOCAL_MACHINE\\" + kAddOnsKey + "\"\n");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(IsRegSz(HKEY_LOCAL_MACHINE, kAddOnsKey, "Sorbix", "C:\\Sorbix\\sxfm.dll"));
    const char* expected[] = {
        "> IntegInteg 0 \"filemgrlink.dll\" \"C:\\Sorbix\"",
        "  = 1\n> installLoadStr 509 buffer(200)",
        "  = 1\n  argument 2, buffer(200): \"Remove shared file\"\n",
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File "
        "Manager\\AddOns]\n\"Sorbix\"=\"C:\\\\Sorbix\\\\sxfm.dll\"\n",
    };
    for (const char* text : expected)
        EXPECT_NE(run.output.find(text), std::string::npos) << "missing: " << text << "\nin:\n" << run.output;
}

// Passing the number 1 where the DLL expects a string makes it fault. The host reports this as
// exit code 4 with the script line (2, after Integrate()) and the exception code, 0xc0000005, an
// access violation. Nothing after that line runs.
TEST_F(SetupHostTest, ACrashInsideTheDllIsReportedWithItsLine)
{
    // A module file name that is not a string: the DLL reads address 1.
    HostRun run = Run(Integrate() + "IntegAval 0 1 0 2 3\n.echo \"not reached\"\n");
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_NE(run.output.find("test.script:2: IntegAval crashed (exception 0xc0000005"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("not reached"), std::string::npos) << run.output;
}

TEST_F(SetupHostTest, DiffAndExportShowWhatTheRunChanged)
{
    // The guard restores winfile.ini after the test, so the test can seed it with an AddOns entry
    // for IntegRemove to clear.
    WindowsIniGuard winfile;
    WriteFileBytes(winfile.Path(), "[AddOns]\r\nSorbix=C:\\Sorbix\\sxfm.dll\r\n");
    std::string reg = work_.File("after.reg");
    HostRun run = Run(Integrate() + "IntegRemove 0 \"filemgrlink.dll\" \"C:\\Sorbix\" \"" +
                          support_.Path() + "\"\n",
                      "--diff --export-reg \"" + reg + "\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // SetUp deleted the File Manager tree, so --diff reports it as added. The INI entry shows up
    // as a removed old line and an added empty one, keyed by the upper-cased path.
    std::string expected = "-- What the run changed:\n"
                           "+ key tree HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File "
                           "Manager\n"
                           "- " + Upper(winfile.Path()) + " [AddOns] Sorbix=C:\\Sorbix\\sxfm.dll\n"
                           "+ " + Upper(winfile.Path()) + " [AddOns] Sorbix=\n";
    EXPECT_NE(run.output.find(expected), std::string::npos) << "expected:\n" << expected << "\nin:\n" << run.output;
    std::string exported = ReadFileBytes(reg);
    // The exported file is read directly, not through Run, so its CR LF line ends are still there.
    EXPECT_EQ(exported.compare(0, 12, "REGEDIT4\r\n\r\n"), 0) << exported;
    EXPECT_NE(exported.find("\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows "
                            "NT\\CurrentVersion\\File Manager\\AddOns]\r\n\r\n"),
              std::string::npos)
        << exported;
}

// Each .shared adds one reference to the file's SharedDLLs count. Starting from no value, two
// calls leave a REG_DWORD of 2, and the other file's 7 stays untouched.
TEST_F(SetupHostTest, SharedCountsOneMoreReferenceAsTheSetupProgramDoes)
{
    const char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    RegistryKeyGuard shared(HKEY_LOCAL_MACHINE, kSharedDlls);
    const std::string kFile = "C:\\Common\\sxtest.dll";
    SetRegDword(HKEY_LOCAL_MACHINE, kSharedDlls, "C:\\Common\\other.dll", 7);

    HostRun run = Run(".shared \"" + kFile + "\"\n.shared \"" + kFile + "\"\n");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    RegistryValue count = ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDlls, kFile);
    EXPECT_EQ(count.type, static_cast<DWORD>(REG_DWORD));
    // A REG_DWORD is stored as four little-endian bytes, so a count of 2 reads as 02 00 00 00.
    EXPECT_EQ(count.bytes, std::string("\x02\0\0\0", 4));
    RegistryValue other = ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDlls, "C:\\Common\\other.dll");
    EXPECT_EQ(other.bytes, std::string("\x07\0\0\0", 4));
    EXPECT_NE(run.output.find("shared file " + kFile + ": 2 reference(s)"), std::string::npos)
        << run.output;
}

// The walk reads Info1, Info2 and so on until a number has no entry. Info2Typical=U leaves Info2
// not selected, so its 46 value stays absent. Info3 is missing, so Info4 is never reached and 100
// stays absent.
TEST_F(SetupHostTest, WalkAsksAndRegistersEachEntryOfASectionUntilOneIsMissing)
{
    RegistryKeyGuard product(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
    DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
    std::string ini = work_.File("setup.ini");
    WriteFileBytes(ini,
                   "[VWPINFO]\r\n"
                   "Info1=Word for Windows, doc, doc,1,181,1,0,-,0,0\r\n"
                   "Info2=Ami Pro, sam, sam,1,46,1,0,-,0,0\r\n"
                   "Info2Typical=U\r\n"
                   "Info4=Never reached, x, x,1,100,1,0,-,0,0\r\n");
    HostRun run = Run(".walk \"" + ini + "\" \"VWPINFO\" \"C:\\Sorbix\"\n");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const char* lines[] = {
        "  Info1   \"doc\"    selected      IncludeSet  1  SetVapiDLL  1 (selected 1)  listed 1, "
        "category 30 0\n",
        "  Info2   \"sam\"    not selected  IncludeSet  0  SetVapiDLL  1 (selected 0)  listed 1, "
        "category 30 0\n",
        "  Info3: no entry, the walk ends\n",
    };
    for (const char* line : lines)
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "in:\n" << run.output;
    EXPECT_TRUE(IsRegSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane\\Sorbix\\VAPI", "181.1.0.4",
                        "doc 95 txcm.dll 19"));
    EXPECT_TRUE(IsAbsentValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane\\Sorbix\\VAPI", "46"));
    EXPECT_TRUE(IsAbsentValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane\\Sorbix\\VAPI", "100"));
}

// Each way a walk ends is reported, yet the run still exits with 0. Info1 in VWPINFO has only five
// fields, and INTERN starts at Info3.
TEST_F(SetupHostTest, WalkSaysWhyItEnds)
{
    std::string ini = work_.File("setup.ini");
    WriteFileBytes(ini, "[VWPINFO]\r\nInfo1=Too few, doc, doc,1,181\r\n[INTERN]\r\nInfo3=x\r\n");
    const struct {
        std::string iniFile;
        const char* section;
        const char* line;
    } cases[] = {
        {work_.File("missing.ini"), "VWPINFO",
         "  Info1: the setup INI file C:\\"},  // ...missing.ini does not exist
        {ini, "SPICINFO", "  Info1: the setup INI file has no section [SPICINFO]; the walk ends\n"},
        {ini, "VWPINFO",
         "  Info1: an entry install.dll refused (more than 511 characters, or fewer than ten fields); "
         "the walk ends\n"},
        {ini, "INTERN", "  Info1: no entry, the walk ends\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        HostRun run = Run(".walk \"" + c.iniFile + "\" \"" + c.section + "\" \"C:\\Sorbix\"\n");
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << c.line << " in:\n" << run.output;
    }
    HostRun missing = Run(".walk \"" + work_.File("missing.ini") + "\" \"VWPINFO\" \"C:\\Sorbix\"\n");
    EXPECT_NE(missing.output.find("missing.ini does not exist; the walk ends\n"), std::string::npos)
        << missing.output;
}

// .reg prints a REG_SZ that holds LF, CR or TAB as hex(1) bytes, including its NUL. A value
// without control bytes is quoted, with backslashes and quotes escaped.
TEST_F(SetupHostTest, RegShowsATextWithAControlByteAsHexBytes)
{
    const char kKey[] = "Software\\SorbixTests\\Regedit";
    RegistryKeyGuard key(HKEY_CURRENT_USER, "Software\\SorbixTests");
    const struct {
        std::string data;  // REG_SZ bytes
        const char* line;
    } cases[] = {
        {std::string("http://x/\n\0", 11), "\"v\"=hex(1):68,74,74,70,3a,2f,2f,78,2f,0a,00\n"},
        {std::string("a\rb\0", 4), "\"v\"=hex(1):61,0d,62,00\n"},
        {std::string("a\tb\0", 4), "\"v\"=hex(1):61,09,62,00\n"},
        {std::string("C:\\a \"b\"\0", 9), "\"v\"=\"C:\\\\a \\\"b\\\"\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        HKEY handle;
        // Every case rewrites the same value "v" before running .reg on the key. The guard is
        // placed on its parent, Software\SorbixTests.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(handle, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.data.data()),
                       static_cast<DWORD>(c.data.size()));
        RegCloseKey(handle);
        HostRun run = Run(".reg \"HKEY_CURRENT_USER\\" + std::string(kKey) + "\"\n");
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    }
}

}  // namespace
