// eudoralink: finding Eudora through its three registry sources, its program
// type and version, and the plug-in copied into and removed from its
// "plugins" directory, driven through install's IntegAval, IntegInteg and
// IntegRemove as the script drives them. Each candidate Eudora lies in a
// directory of its own, so the directory that receives the plug-in shows
// which source won.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "integrations/module_contract.h"
#include "support/integration_exports.h"
#include "support/loaded_dll.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"

namespace {

// Tests which of three registry sources locates the mail program, and what install does with its
// plugins directory. Each case writes any of the App Paths value, the ".sta" open command and the
// command-line key, each pointing into a scratch directory of its own. It then runs install's
// entry points and reads back where the plug-in landed. SetUp copies the module into support_,
// clears every key a case may write, and sets HOME to a directory holding the plug-in.
// ModuleOperation calls the module's own install or deinstall export, whose result install's
// wrappers hide.
const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\EUDORA.EXE";
const char kCommandLineKey[] = "Software\\Qualcomm\\Eudora\\CommandLine\\current";
const char kHomeKey[] = "SOFTWARE\\Quorvane\\Sorbix\\GENERAL";
// The plug-in's contents at HOME: finding exactly these bytes under a plugins directory shows the
// copy came from HOME, and "" shows no copy.
const char kPlugIn[] = "plug-in of the viewer, build 2";

// A 16-bit Windows program's first bytes: "MZ", the new header's offset at
// 60, and the "NE" header there.
std::string ProgramBytes(DWORD newHeaderOffset, const std::string& signature)
{
    // 64 bytes is just enough for the four-byte offset at 60 to 63. With offset 0 the file ends
    // there and holds no new header.
    std::string bytes(64, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Stores the offset little-endian: 0x80 gives 0x80, 0, 0, 0 at bytes 60 to 63.
    for (int i = 0; i < 4; ++i)
        bytes[60 + i] = static_cast<char>((newHeaderOffset >> (8 * i)) & 0xFF);
    // An offset under 64 would land inside the bytes already written, so nothing is appended.
    // Offset 0 therefore yields a bare 64-byte file.
    if (newHeaderOffset >= 64) {
        // Pads with zeros up to the offset so the signature starts exactly there. For 0x80 the
        // signature begins at byte 128.
        bytes.resize(newHeaderOffset, '\0');
        bytes += signature;
        // Zeros after the signature, so that a reader of the header finds bytes beyond the two
        // signature letters.
        bytes += std::string(30, '\0');
    }
    return bytes;
}

// Fixture: the program directories live under root_, the module and install's third argument under
// support_, and the plug-in source under home_.
class EudoraLinkTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The module is run from support_, the directory every Aval, Integ and Remove call names.
        CopyFileTo(BinaryFile("eudoralink.dll"), support_.File("eudoralink.dll"));
        // Clears each key any case writes, so a value left by an earlier test or case cannot name
        // a program. It also removes the Quorvane tree that holds HOME, which is rewritten just
        // below.
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kAppPathsKey);
        DeleteKeyTree(HKEY_CLASSES_ROOT, ".sta");
        DeleteKeyTree(HKEY_CLASSES_ROOT, "EudoraMailbox");
        DeleteKeyTree(HKEY_CLASSES_ROOT, "Software\\Qualcomm");
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
        // HOME points at a directory holding the plug-in; the tests that remove it or empty HOME
        // call SetUp again to put it back.
        home_ = root_.File("Sorbix");
        CreateDirectoryA(home_.c_str(), nullptr);
        WriteFileBytes(home_ + "\\SORBIXEU.DLL", kPlugIn);
        SetRegSz(HKEY_LOCAL_MACHINE, kHomeKey, "HOME", home_);
    }

    // A directory holding an Eudora program file: a stand-in of the given
    // build, or the given bytes.
    std::string MakeEudora(const std::string& directory, const std::string& standIn,
                           const std::string& file = "EUDORA.EXE")
    {
        // The program file is copied from the build's binaries by the name standIn, so cases
        // choose a version by file name.
        std::string path = root_.File(directory);
        CreateDirectoryA(path.c_str(), nullptr);
        CopyFileTo(BinaryFile(standIn), path + "\\" + file);
        // Returns the full program path, which callers hand to SetAppPath or build a command from.
        return path + "\\" + file;
    }
    // Like MakeEudora but writes raw bytes, so a case can shape a header with ProgramBytes.
    std::string MakeFile(const std::string& directory, const std::string& bytes)
    {
        std::string path = root_.File(directory);
        CreateDirectoryA(path.c_str(), nullptr);
        WriteFileBytes(path + "\\EUDORA.EXE", bytes);
        return path + "\\EUDORA.EXE";
    }
    // Where install is expected to put the copy: the program's own directory, then plugins.
    std::string PlugInOf(const std::string& directory) const
    {
        return root_.File(directory) + "\\plugins\\SORBIXEU.DLL";
    }
    // Whether the plugins directory exists at all, apart from the plug-in; install is expected to
    // make it even when there is nothing to copy.
    bool HasPlugIns(const std::string& directory) const
    {
        return FileExists(root_.File(directory) + "\\plugins");
    }

    // The first source: the App Paths key's default (unnamed) value holds the program's path.
    static void SetAppPath(const std::string& path) { SetRegSz(HKEY_LOCAL_MACHINE, kAppPathsKey, "", path); }
    // The second source: ".sta" names a class, and that class's open command holds the program
    // followed by arguments. className lets a case use another class name.
    static void SetMailboxCommand(const std::string& command, const std::string& className = "EudoraMailbox")
    {
        SetRegSz(HKEY_CLASSES_ROOT, ".sta", "", className);
        SetRegSz(HKEY_CLASSES_ROOT, className + "\\shell\\open\\command", "", command);
    }
    // The third source: the default value of the command-line key.
    static void SetCommandLine(const std::string& command)
    {
        SetRegSz(HKEY_CLASSES_ROOT, kCommandLineKey, "", command);
    }

    // All three pass the same installation path and support_ as the module's directory.
    int Aval() { return install_.Available("eudoralink.dll", "C:\\Sorbix", support_.Path().c_str()); }
    int Integ() { return install_.Integrate("eudoralink.dll", "C:\\Sorbix", support_.Path().c_str()); }
    int Remove() { return install_.Remove("eudoralink.dll", "C:\\Sorbix", support_.Path().c_str()); }

    // The module's own install or deinstall result (IntegInteg and
    // IntegRemove always answer 1).
    int ModuleOperation(ModuleContractOrdinal ordinal)
    {
        // Loads the copy in support_ and calls the export at ordinal with an installation path and
        // a dependency file path.
        LoadedDll module(support_.File("eudoralink.dll"));
        return module.Export<ModuleFileOperationProc>(ordinal)("C:\\Sorbix", "C:\\support\\depend.ini");
    }

    // One guard per key tree that SetUp clears and the cases write.
    RegistryKeyGuard appPaths_{HKEY_LOCAL_MACHINE, kAppPathsKey};
    RegistryKeyGuard sta_{HKEY_CLASSES_ROOT, ".sta"};
    RegistryKeyGuard mailboxClass_{HKEY_CLASSES_ROOT, "EudoraMailbox"};
    RegistryKeyGuard qualcomm_{HKEY_CLASSES_ROOT, "Software\\Qualcomm"};
    RegistryKeyGuard quorvane_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane"};
    ScratchDirectory support_{"support"};
    ScratchDirectory root_{"eudora"};
    std::string home_;
    IntegrationExports install_;
};

// The sources are tried in order App Paths, ".sta" command, command line. A source naming anything
// but a 32-bit program with an "NE"-free new header is passed over. The winner shows by which
// directory gets plugins.
TEST_F(EudoraLinkTest, TheFirstSourceNamingA32BitProgramWins)
{
    // Second and Third always hold valid programs, so a rejected first source must fall to Second,
    // never to Third.
    const struct {
        const char* what;
        std::function<void(EudoraLinkTest&)> appPaths;  // arranges the first source
        const char* winner;                              // directory, or null: none
    } cases[] = {
        {"App Paths names Eudora",
         [](EudoraLinkTest& t) { SetAppPath(t.MakeEudora("First", "eudora_3010.exe")); }, "First"},
        {"App Paths names a 16-bit Eudora",
         [](EudoraLinkTest& t) { SetAppPath(t.MakeFile("First", ProgramBytes(0x80, "NE"))); },
         "Second"},
        {"App Paths names a file without a new header",
         [](EudoraLinkTest& t) { SetAppPath(t.MakeFile("First", ProgramBytes(0, ""))); }, "Second"},
        {"App Paths names a file with another header",
         [](EudoraLinkTest& t) { SetAppPath(t.MakeFile("First", ProgramBytes(0x80, "LE"))); },
         "Second"},
        {"App Paths names a file whose header lies past its end",
         [](EudoraLinkTest& t) {
             std::string bytes = ProgramBytes(0, "");
             bytes[61] = 0x10;  // 0x1000
             SetAppPath(t.MakeFile("First", bytes));
         },
         "Second"},
        {"App Paths names a file too short for the offset",
         [](EudoraLinkTest& t) { SetAppPath(t.MakeFile("First", "MZ")); }, "Second"},
        {"App Paths names a missing file",
         [](EudoraLinkTest& t) { SetAppPath(t.root_.File("First") + "\\EUDORA.EXE"); }, "Second"},
        {"App Paths is empty", [](EudoraLinkTest&) { SetAppPath(""); }, "Second"},
        {"no App Paths", [](EudoraLinkTest&) {}, "Second"},
    };
    // Every case starts with all three directories and the App Paths key gone, so only that case's
    // arrangement is seen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(root_.File("First"));
        DeleteDirectoryTree(root_.File("Second"));
        DeleteDirectoryTree(root_.File("Third"));
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kAppPathsKey);
        // Arranges the first source before the other two are written; a case that does nothing
        // leaves App Paths absent.
        c.appPaths(*this);
        SetMailboxCommand(MakeEudora("Second", "eudora_3010.exe") + " %1");
        SetCommandLine(MakeEudora("Third", "eudora_3010.exe") + " /m");

        // Aval answers 1 in every case, since some source always finds a program.
        EXPECT_EQ(Aval(), 1);
        EXPECT_EQ(Integ(), 1);
        // Only the winner holds the copy and plugins; in the others neither the file nor the
        // directory may appear.
        for (const char* directory : {"First", "Second", "Third"}) {
            bool winner = std::string(directory) == c.winner;
            EXPECT_EQ(ReadFileBytes(PlugInOf(directory)), winner ? kPlugIn : "") << directory;
            EXPECT_EQ(HasPlugIns(directory), winner) << directory;
        }
    }
}

// A command counts only when the path is followed by EUDORA.EXE or eudora.exe exactly. It is cut
// right after that name, so any tail, even more letters, is ignored. Other spellings or a leading
// quote send the search on to Third.
TEST_F(EudoraLinkTest, CommandsAreCutAfterEudorasNameInCapitalsOrSmallLetters)
{
    const struct {
        const char* what;
        std::string command;  // "@" stands for the directory Second
        const char* winner;   // Second (the ".sta" command) or Third (the command line)
    } cases[] = {
        {"capitals with an argument", "@\\EUDORA.EXE %1", "Second"},
        {"capitals alone", "@\\EUDORA.EXE", "Second"},
        {"small letters with options", "@\\eudora.exe /m \"%1\"", "Second"},
        {"name followed at once by more letters", "@\\EUDORA.EXEC", "Second"},
        {"first letter in capitals", "@\\Eudora.exe %1", "Third"},
        {"mixed letters", "@\\EUDORA.exe %1", "Third"},
        {"quoted program path keeps its quotation mark", "\"@\\EUDORA.EXE\" %1", "Third"},
        {"another program", "@\\NOTEPAD.EXE %1", "Third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(root_.File("Second"));
        DeleteDirectoryTree(root_.File("Third"));
        // Second's program exists in every case, so the winner depends only on how the command is
        // written.
        MakeEudora("Second", "eudora_3010.exe");
        std::string command = c.command;
        // Replaces the one "@" with Second's full path.
        command.replace(command.find('@'), 1, root_.File("Second"));
        SetMailboxCommand(command);
        SetCommandLine(MakeEudora("Third", "eudora_3010.exe") + " /m");

        // Only Integ is checked; the plugins directory alone tells the winner here.
        EXPECT_EQ(Integ(), 1);
        EXPECT_EQ(HasPlugIns("Second"), std::string(c.winner) == "Second");
        EXPECT_EQ(HasPlugIns("Third"), std::string(c.winner) == "Third");
    }
}

// The second source without a class: the open command under ".sta" itself is used.
TEST_F(EudoraLinkTest, MailboxClassFallsBackToTheExtensionItself)
{
    // ".sta" names no class (or an empty one): its own open command counts.
    for (bool emptyClass : {false, true}) {
        SCOPED_TRACE(emptyClass ? "empty class name" : "no class name");
        // Each round starts with no ".sta" key at all, then writes only the open command beneath
        // it.
        DeleteKeyTree(HKEY_CLASSES_ROOT, ".sta");
        DeleteDirectoryTree(root_.File("Second"));
        SetRegSz(HKEY_CLASSES_ROOT, ".sta\\shell\\open\\command", "",
                 MakeEudora("Second", "eudora_3010.exe") + " %1");
        // In the second round ".sta"'s default value exists but is empty, which must count as
        // naming no class.
        if (emptyClass)
            SetRegSz(HKEY_CLASSES_ROOT, ".sta", "", "");
        EXPECT_EQ(Aval(), 1);
        EXPECT_EQ(Integ(), 1);
        EXPECT_EQ(ReadFileBytes(PlugInOf("Second")), kPlugIn);
    }
}

TEST_F(EudoraLinkTest, OnlyProductVersion3010OrLaterIsAvailable)
{
    const struct {
        const char* standIn;
        int available;
    } cases[] = {
        {"eudora_3010.exe", 1},         // product 3.0.1.0
        {"eudora_3100.exe", 1},         // product 3.1.0.0
        {"eudora_3009.exe", 0},         // product 3.0.0.9, file version 3.0.1.0
        {"eudora_unversioned.exe", 0},  // no version resource
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standIn);
        DeleteDirectoryTree(root_.File("First"));
        SetAppPath(MakeEudora("First", c.standIn));
        EXPECT_EQ(Aval(), c.available);
        // The module's own install reports 1 whenever a program was found, even one too old to
        // receive the plug-in.
        EXPECT_EQ(ModuleOperation(kOrdinalInstall), 1) << "Eudora was found";
        // A too-old or unversioned program gets no copy.
        EXPECT_EQ(ReadFileBytes(PlugInOf("First")), c.available ? kPlugIn : "");
        EXPECT_EQ(HasPlugIns("First"), c.available == 1) << "an older Eudora is left alone";
    }
}

// A 16-bit program in App Paths and nothing else: Aval is 0, and install's wrappers still answer
// 1. The module's own install and deinstall report 0, and no plugins directory appears.
TEST_F(EudoraLinkTest, NoEudoraAnywhere)
{
    SetAppPath(MakeFile("First", ProgramBytes(0x80, "NE")));
    EXPECT_EQ(Aval(), 0);
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(Remove(), 1);
    EXPECT_EQ(ModuleOperation(kOrdinalInstall), 0);
    EXPECT_EQ(ModuleOperation(kOrdinalDeinstall), 0);
    EXPECT_FALSE(HasPlugIns("First"));
}

// A second install overwrites an older copy of the plug-in and leaves other files in plugins
// alone.
TEST_F(EudoraLinkTest, InstallMakesPluginsAndReplacesAnOlderPlugIn)
{
    // The first Integ also makes plugins, which did not exist.
    SetAppPath(MakeEudora("First", "eudora_3010.exe"));
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(ReadFileBytes(PlugInOf("First")), kPlugIn);

    WriteFileBytes(PlugInOf("First"), "plug-in of the viewer, build 1");
    WriteFileBytes(root_.File("First") + "\\plugins\\OTHER.DLL", "another plug-in");
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(ReadFileBytes(PlugInOf("First")), kPlugIn);
    EXPECT_EQ(ReadFileBytes(root_.File("First") + "\\plugins\\OTHER.DLL"), "another plug-in");
}

// Each case takes away the copy's source in its own way. Install still reports 1 and makes
// plugins, but no plug-in appears.
TEST_F(EudoraLinkTest, InstallWithoutAPlugInToCopyStillMakesPlugins)
{
    const struct {
        const char* what;
        std::function<void(EudoraLinkTest&)> arrange;
    } cases[] = {
        {"no home value", [](EudoraLinkTest&) { DeleteKeyTree(HKEY_LOCAL_MACHINE, kHomeKey); }},
        {"empty home", [](EudoraLinkTest&) { SetRegSz(HKEY_LOCAL_MACHINE, kHomeKey, "HOME", ""); }},
        {"no plug-in at home",
         [](EudoraLinkTest& t) { DeleteFileA((t.home_ + "\\SORBIXEU.DLL").c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(root_.File("First"));
        SetAppPath(MakeEudora("First", "eudora_3010.exe"));
        c.arrange(*this);
        EXPECT_EQ(ModuleOperation(kOrdinalInstall), 1);
        EXPECT_TRUE(HasPlugIns("First"));
        EXPECT_FALSE(FileExists(PlugInOf("First")));
        // Rerunning SetUp restores the HOME value and the plug-in file that the arrangement
        // removed, before the next case.
        SetUp();
    }
}

TEST_F(EudoraLinkTest, HomeWithATrailingBackslash)
{
    // HOME ends in a backslash; the plug-in is still expected to be found and copied.
    SetRegSz(HKEY_LOCAL_MACHINE, kHomeKey, "HOME", home_ + "\\");
    SetAppPath(MakeEudora("First", "eudora_3010.exe"));
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(ReadFileBytes(PlugInOf("First")), kPlugIn);
}

// Deinstall deletes only the plug-in from plugins, whatever the program's version.
TEST_F(EudoraLinkTest, DeinstallRemovesThePlugInAndKeepsPlugins)
{
    // The version is not looked at: an unversioned Eudora still loses it.
    for (const char* standIn : {"eudora_3010.exe", "eudora_unversioned.exe"}) {
        SCOPED_TRACE(standIn);
        DeleteDirectoryTree(root_.File("First"));
        SetAppPath(MakeEudora("First", standIn));
        // plugins and the plug-in are made by hand here, because install would not copy to an
        // unversioned program.
        CreateDirectoryA((root_.File("First") + "\\plugins").c_str(), nullptr);
        WriteFileBytes(PlugInOf("First"), kPlugIn);
        WriteFileBytes(root_.File("First") + "\\plugins\\OTHER.DLL", "another plug-in");

        EXPECT_EQ(ModuleOperation(kOrdinalDeinstall), 1);
        EXPECT_FALSE(FileExists(PlugInOf("First")));
        EXPECT_EQ(ReadFileBytes(root_.File("First") + "\\plugins\\OTHER.DLL"), "another plug-in");

        // Remove, after the module's deinstall, still answers 1 with nothing left to remove.
        EXPECT_EQ(Remove(), 1) << "nothing left to remove";
        // plugins itself survives both removals.
        EXPECT_TRUE(HasPlugIns("First"));
    }
}

// Deinstall makes no plugins directory, and leaves a read-only plug-in in place with its
// attribute.
TEST_F(EudoraLinkTest, DeinstallLeavesAReadOnlyPlugInAndMakesNoPlugins)
{
    SetAppPath(MakeEudora("First", "eudora_3010.exe"));
    // With no plugins directory, deinstall still reports 1.
    EXPECT_EQ(ModuleOperation(kOrdinalDeinstall), 1);
    EXPECT_FALSE(HasPlugIns("First")) << "deinstall does not make the directory";

    CreateDirectoryA((root_.File("First") + "\\plugins").c_str(), nullptr);
    WriteFileBytes(PlugInOf("First"), kPlugIn);
    SetFileAttributesA(PlugInOf("First").c_str(), FILE_ATTRIBUTE_READONLY);
    // The read-only plug-in must survive both the module's deinstall and Remove.
    EXPECT_EQ(ModuleOperation(kOrdinalDeinstall), 1);
    EXPECT_EQ(Remove(), 1);
    EXPECT_EQ(ReadFileBytes(PlugInOf("First")), kPlugIn);
    EXPECT_EQ(GetFileAttributesA(PlugInOf("First").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // Clears the attribute so the file can be deleted with the scratch tree afterwards.
    SetFileAttributesA(PlugInOf("First").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(EudoraLinkTest, PathsAtTheEdgeOfTheirBuffers)
{
    // The plug-in's path in "plugins" must fit 256 bytes: directory + 1 +
    // "plugins" + 1 + "SORBIXEU.DLL" at most 255 characters.
    const size_t fits = 255 - 1 - 7 - 1 - 12;
    for (size_t length : {fits, fits + 1}) {
        SCOPED_TRACE(length);
        // A directory whose full path has exactly length characters, as the arithmetic above
        // needs.
        std::string directory = root_.MakeDirectoryOfLength(length);
        std::string program = directory + "\\EUDORA.EXE";
        CopyFileTo(BinaryFile("eudora_3010.exe"), program);
        SetAppPath(program);
        EXPECT_EQ(Aval(), 1);
        EXPECT_EQ(Integ(), 1);
        std::string plugIn = directory + "\\plugins\\SORBIXEU.DLL";
        // At fits the plug-in is copied; at fits + 1, only plugins may appear.
        EXPECT_EQ(ReadFileBytes(plugIn), length == fits ? kPlugIn : "")
            << "a target that does not fit is not copied";
        // Deinstall deletes the plug-in wherever its path fits 259
        // characters: also one put there by other means, beyond 255.
        if (length != fits)
            WriteFileBytes(plugIn, kPlugIn);
        // Remove is expected to delete the plug-in in both rounds, since even 256 characters fit
        // its 259-character limit.
        EXPECT_EQ(Remove(), 1);
        EXPECT_FALSE(FileExists(plugIn));
    }

    // A program path of 259 characters (the most its 260 bytes hold) whose
    // directory is short: "plugins" fits, and the plug-in is copied.
    {
        std::string directory = root_.File("Long");
        CreateDirectoryA(directory.c_str(), nullptr);
        // The program path is 259 characters: the directory, a backslash, enough 'e's, then the
        // four characters of ".EXE".
        std::string program = directory + "\\" + std::string(259 - directory.size() - 1 - 4, 'e') + ".EXE";
        ASSERT_EQ(program.size(), 259u);
        CopyFileTo(BinaryFile("eudora_3010.exe"), program);
        SetAppPath(program);
        EXPECT_EQ(Aval(), 1);
        EXPECT_EQ(Integ(), 1);
        // The directory is short, so plugins and the plug-in path fit even though the program path
        // fills its buffer.
        EXPECT_EQ(ReadFileBytes(directory + "\\plugins\\SORBIXEU.DLL"), kPlugIn);
        EXPECT_EQ(Remove(), 1);
        EXPECT_FALSE(FileExists(directory + "\\plugins\\SORBIXEU.DLL"));
    }

    // An App Paths value that does not fit Eudora's 260 bytes is not read
    // cut; the next source serves.
    SetAppPath(MakeEudora("First", "eudora_3010.exe") + std::string(260, ' '));
    SetMailboxCommand(MakeEudora("Second", "eudora_3010.exe") + " %1");
    EXPECT_EQ(Integ(), 1);
    // First holds a valid program, yet gets no plugins, because its App Paths value was too long
    // to read.
    EXPECT_FALSE(HasPlugIns("First"));
    EXPECT_TRUE(HasPlugIns("Second"));
}

}  // namespace
