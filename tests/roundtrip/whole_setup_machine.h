// The machine of a whole setup: the setup's own files in C:\SorbixSetup, the
// viewer's home, and host applications (a browser, File Manager, Dralin
// mail, Microsoft Mail with user hives, Eudora) that have settings of their
// own; the places a setup and its removal may touch, and a snapshot of them.
// Everything the fixture touches is put back as it was.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/hive_files.h"
#include "deliverable_files.h"
#include "machine_snapshot.h"
#include "support/process_environment.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"
#include "support/token_privileges.h"

namespace whole_setup {

// The places the scripts name: the setup's own files and the viewer's home.
const char kSetupDirectory[] = "C:\\SorbixSetup";
const char kViewerDirectory[] = "C:\\Program Files\\Sorbix";
const char kEudoraDirectory[] = "C:\\Eudora";
const char kDralinDirectory[] = "C:\\Dralin";
const char kMailKey[] = "SOFTWARE\\Microsoft\\Mail\\Microsoft Mail";
const char kNavigatorKey[] = "SOFTWARE\\Netscape\\Netscape Navigator";

// Every file below a directory (names and bytes); a file whose name ends
// with one of skippedSuffixes is only listed, not read.
inline void AddDirectoryTree(MachineSnapshot* snapshot, const std::string& directory,
                             const std::vector<std::string>& skippedSuffixes)
{
    for (const DirectoryEntry& entry : EntriesBelow(directory)) {
        if (entry.directory) {
            snapshot->AddDirectory(entry.path);
            continue;
        }
        bool skipped = false;
        for (const std::string& suffix : skippedSuffixes)
            skipped = skipped || (entry.path.size() >= suffix.size() &&
                                  _stricmp(entry.path.c_str() + entry.path.size() - suffix.size(),
                                           suffix.c_str()) == 0);
        if (skipped)
            snapshot->AddListedFile(entry.path);
        else
            snapshot->AddFile(entry.path);
    }
}

// The key tree inside a hive file, mounted for a moment.
inline void AddHiveFile(MachineSnapshot* snapshot, const std::string& path, const std::string& shown)
{
    MountedHive hive(path);
    if (hive.Mounted())
        snapshot->AddKeyTree(HKEY_LOCAL_MACHINE, hive.MountName(), shown);
}

// A directory the test makes at a fixed place and removes with all it holds;
// the place must be free when the test starts.
class FixedDirectory {
public:
    explicit FixedDirectory(std::string path) : path_(std::move(path))
    {
        free_ = GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
        EXPECT_TRUE(free_) << path_ << " is there already; the test will not touch it";
        if (free_)
            CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~FixedDirectory()
    {
        if (free_)
            DeleteDirectoryTree(path_);
    }
    FixedDirectory(const FixedDirectory&) = delete;
    FixedDirectory& operator=(const FixedDirectory&) = delete;

    bool Free() const { return free_; }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
    bool free_;
};

// Lines, each ending in end (CR LF, as the profile functions write them, or
// CR alone, as some editors leave them).
inline std::string WithLineEnds(const std::vector<std::string>& lines, const char* end)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

inline std::string Crlf(const std::vector<std::string>& lines)
{
    return WithLineEnds(lines, "\r\n");
}

// What every whole-setup test shares: the setup's own files and the
// viewer's home, the fixed directories of the host applications, the run of
// a setup script by the setup script host, and guards that put back every
// watched key and host file the test touches.
class WholeSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setup_.Free() && viewer_.Free() && eudora_.Free() && dralin_.Free() && profiles_.Free());
        ClearSetupKeys();
        UnmountTemporaryHive();
        MakeSetupFiles();
    }

    void TearDown() override { ClearSetupKeys(); }

    // The keys a setup writes and the host applications' keys the tests
    // make (all guarded below): a machine starts without them.
    static void ClearSetupKeys()
    {
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane");
        DeleteKeyTree(HKEY_CLASSES_ROOT, "SOFTWARE\\Quorvane");
        DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID\\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}");
        DeleteKeyTree(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}");
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager");
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\EUDORA.EXE");
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Netscape");
        DeleteKeyTree(HKEY_CURRENT_USER, "Software\\SorbixTests");
    }

    // The all-users pass mounts each hive as HKLM\sxtmpkey and cannot when
    // something else left a hive mounted there: start without it.
    static void UnmountTemporaryHive()
    {
        if (!KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"))
            return;
        PrivilegeStateGuard privileges;
        EnablePrivileges({"SeBackupPrivilege", "SeRestorePrivilege"});
        RegUnLoadKeyA(HKEY_LOCAL_MACHINE, "sxtmpkey");
        if (KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"))
            DeleteKeyTree(HKEY_LOCAL_MACHINE, "sxtmpkey");
        ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey")) << "HKLM\\sxtmpkey stays mounted";
    }

    void MakeSetupFiles()
    {
        for (const char* module : kDeliverableFiles)
            CopyFileTo(BinaryFile(module), setup_.File(module));
        CopyFileTo(BinaryFile("sxinsres.dll"), setup_.File("sxinsres.dll"));
        for (const char* file : {"setup.ini", "install.ini", "version.ini", "PLUGINLINK.INI", "depend.ini"})
            CopyFileTo(BinaryFile(std::string("roundtrip\\") + file), setup_.File(file));
        // What the setup program copies into the viewer's home: the launch
        // manager and the viewer's Eudora plug-in.
        CopyFileTo(BinaryFile("launch_manager.dll"), viewer_.File("txlm.dll"));
        WriteFileBytes(viewer_.File("SORBIXEU.DLL"), "the viewer's Eudora plug-in\r\n");
    }

    static std::string ProfilesPath() { return WindowsDirectory() + "\\Profiles"; }

    // Runs setuphost.exe on one script, with the host's options given (each
    // argument quoted as it needs); returns its output.
    std::string RunHost(const std::string& script, const std::string& options = "")
    {
        return RunProgram("\"" + BinaryFile("setuphost.exe") + "\" --dir \"" + setupPath_ + "\" " + options +
                              (options.empty() ? "" : " ") + "\"" + BinaryFile("roundtrip\\" + script) + "\"",
                          script + " " + options);
    }

    // Runs a command line to its end, with its output in a file; returns the
    // output, and fails the test when the program ends with another code than 0.
    std::string RunProgram(std::string command, const std::string& shown)
    {
        std::string outputPath = work_.File("output.txt");
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    0, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        PROCESS_INFORMATION process = {};
        // Under a heavily loaded Wine a process start now and then fails
        // with ERROR_INTERNAL_ERROR; it is tried again, a few times.
        bool started = false;
        DWORD startError = 0;
        for (int attempt = 0; attempt < 4 && !started; ++attempt) {
            if (attempt > 0)
                Sleep(500);
            started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                     &startup, &process) != FALSE;
            startError = started ? 0 : GetLastError();
            if (!started && startError != ERROR_INTERNAL_ERROR)
                break;
        }
        if (!started) {
            ADD_FAILURE() << "cannot start " << shown << ", error " << startError;
            CloseHandle(output);
            return "";
        }
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << shown << " did not end";
        DWORD exitCode = 99;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(output);
        std::string text = ReadFileBytes(outputPath);
        EXPECT_EQ(exitCode, 0u) << shown << ":\n" << text;
        return text;
    }

    // Everything the test touches is put back as it was.
    RegistryKeyGuard viewerKey_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane"};
    RegistryKeyGuard classesKey_{HKEY_CLASSES_ROOT, "SOFTWARE\\Quorvane"};
    RegistryKeyGuard clsid_{HKEY_CLASSES_ROOT, "CLSID\\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}"};
    RegistryKeyGuard shellex_{HKEY_CLASSES_ROOT, "*\\shellex"};
    RegistryKeyGuard sharedDlls_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs"};
    RegistryKeyGuard run_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"};
    RegistryKeyGuard appPaths_{HKEY_LOCAL_MACHINE,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\EUDORA.EXE"};
    RegistryKeyGuard help_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\Help"};
    RegistryKeyGuard fenwold_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Fenwold"};
    RegistryKeyGuard fenwoldSoftware_{HKEY_LOCAL_MACHINE, "SOFTWARE\\FenwoldSoftware"};
    RegistryKeyGuard fileManager_{HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager"};
    RegistryKeyGuard mail_{HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail"};
    RegistryKeyGuard netscape_{HKEY_CURRENT_USER, "SOFTWARE\\Netscape"};
    RegistryKeyGuard testRecords_{HKEY_CURRENT_USER, "Software\\SorbixTests"};
    std::string mosaicIni_ = WindowsDirectory() + "\\mosaic.ini";
    std::string winfileIni_ = WindowsDirectory() + "\\winfile.ini";
    FileGuard mosaicGuard_{mosaicIni_};
    FileGuard winfileGuard_{winfileIni_};
    ScopedVariable netkit_{"NETKIT", nullptr};
    FixedDirectory setup_{kSetupDirectory};
    FixedDirectory viewer_{kViewerDirectory};
    FixedDirectory eudora_{kEudoraDirectory};
    FixedDirectory dralin_{kDralinDirectory};
    FixedDirectory profiles_{ProfilesPath()};
    std::string setupPath_ = kSetupDirectory;
    ScratchDirectory work_{"roundtrip"};
};

// The browser file of the whole-setup machine ("mosaic.ini" in the Windows
// directory), line by line: viewers, suffixes, encodings and descriptions of
// its own, one type of depend.ini listed already. It is laid out with CR
// alone ending each line.
inline const std::vector<std::string>& MosaicLines()
{
    static const std::vector<std::string> lines = {
    "[Main]", "Home Page=http://www.example.com/", "[Viewers]", "TYPE0=audio/wav",
    "TYPE1=application/msword", "TYPE2=video/mpeg", "audio/wav=C:\\WINDOWS\\MPLAYER.EXE %s",
    "application/msword=C:\\WINWORD\\WINWORD.EXE %s", "video/mpeg=C:\\MPEGPLAY\\MPEGPLAY.EXE %s",
    "[Suffixes]", "audio/wav=.wav", "application/msword=.doc", "video/mpeg=.mpg,.mpeg", "[Encodings]",
    "application/msword=binary", "video/mpeg=binary", "[MIME Descriptions]", "audio/wav=Wave sound",
    "application/msword=Word for Windows", "[Proxy]", "http_proxy="};
    return lines;
}

// The profile functions write a file they change anew, each line ending in
// CR LF: the file of CR-ended lines, which a snapshot reads as one line,
// goes, and each of its lines comes back as a line of its own.
inline std::string MosaicAsOneLineGone()
{
    std::string line = "- C:\\windows\\mosaic.ini [Main] ";
    for (const std::string& text : MosaicLines())
        line += text + "\\x0d";
    return line + " (no CR LF end)";
}

inline std::vector<std::string> MosaicLinesWrittenAnew()
{
    std::vector<std::string> lines;
    std::string section;
    for (const std::string& text : MosaicLines()) {
        if (text[0] == '[')
            section = text;
        lines.push_back("+ C:\\windows\\mosaic.ini " + section + " " + text);
    }
    return lines;
}

// What the typical setup and the removal leave behind on purpose, on the
// hand-made machine of WholeSetupMachineTest: the list below, and the
// browser file written anew with CR LF line ends (WholeSetupLeftovers).
inline const char* const kWholeSetupLeftoverList[] = {
    // The viewer's own configuration: no export of the removal deletes it.
    "+ key tree HKLM\\SOFTWARE\\Quorvane",
    "+ key tree HKCR\\SOFTWARE\\Quorvane",
    "+ key tree HKCR\\CLSID\\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}",
    "+ key tree HKCR\\*\\shellex\\ContextMenuHandlers\\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}",
    // File Manager: the add-on key stays, empty, and the INI entry is emptied.
    "+ key tree HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager",
    "+ C:\\windows\\winfile.ini [AddOns] Sorbix=",
    // Microsoft Mail: the mail key made in a hive that had none stays, empty.
    "+ key tree Default User's hive\\SOFTWARE",
    // The browser: the appended type-list entry stays, and so does the
    // description written for an image type that had none.
    "+ C:\\windows\\mosaic.ini [Viewers] TYPE3=application/x-sorbix",
    "+ C:\\windows\\mosaic.ini [MIME Descriptions] image/gif=GIF picture",
    // Navigator likewise keeps the appended entry, and the description
    // written for a type whose own viewer it keeps and that had no
    // description: deinstall gives back only what install backed up.
    "+ HKCU\\SOFTWARE\\Netscape\\Netscape Navigator\\Viewers : TYPE3 = \"application/x-sorbix\"",
    "+ HKCU\\SOFTWARE\\Netscape\\Netscape Navigator\\MIME Descriptions : application/msword = \"Word document\"",
    // The Dralin mail program: the backup section stays with an empty
    // entry.
    "+ C:\\Dralin\\maildr.ini [Sorbix Backup - Viewers] [Sorbix Backup - Viewers]",
    "+ C:\\Dralin\\maildr.ini [Sorbix Backup - Viewers] default=",
};

inline std::vector<std::string> WholeSetupLeftovers()
{
    std::vector<std::string> leftovers(std::begin(kWholeSetupLeftoverList), std::end(kWholeSetupLeftoverList));
    leftovers.push_back(MosaicAsOneLineGone());
    for (const std::string& line : MosaicLinesWrittenAnew())
        leftovers.push_back(line);
    return leftovers;
}

// The hand-made machine: a browser in a Mosaic-family file and Netscape
// Navigator, File Manager, Dralin mail, Microsoft Mail with user hives and
// Eudora, each with settings of its own.
class WholeSetupMachineTest : public WholeSetupTest {
protected:
    void SetUp() override
    {
        WholeSetupTest::SetUp();
        if (HasFatalFailure())
            return;
        MakeHostApplications();
    }

    void MakeHostApplications()
    {
        // A Mosaic-family browser with viewers, suffixes, encodings and
        // descriptions of its own; it already lists one type of depend.ini.
        // Its file was last saved by an editor that ends lines in CR alone.
        WriteFileBytes(mosaicIni_, WithLineEnds(MosaicLines(), "\r"));
        // Netscape Navigator with viewers, suffixes, an encoding and
        // descriptions of its own in its keys; it lists two types of
        // depend.ini, one of them an image type with a description.
        const char* const kNavigatorSettings[][3] = {
            {"Viewers", "TYPE0", "audio/basic"},
            {"Viewers", "TYPE1", "application/msword"},
            {"Viewers", "TYPE2", "image/gif"},
            {"Viewers", "audio/basic", "C:\\NETSCAPE\\NAPLAYER.EXE %s"},
            {"Viewers", "application/msword", "C:\\WINWORD\\WINWORD.EXE %s"},
            {"Viewers", "image/gif", "C:\\LVIEW\\LVIEW.EXE %s"},
            {"Suffixes", "audio/basic", ".au,.snd"},
            {"Suffixes", "application/msword", ".doc"},
            {"Suffixes", "image/gif", ".gif"},
            {"Encodings", "application/msword", "base64"},
            {"MIME Descriptions", "audio/basic", "Sound"},
            {"MIME Descriptions", "image/gif", "CompuServe GIF"},
        };
        for (const auto& setting : kNavigatorSettings)
            SetRegSz(HKEY_CURRENT_USER, std::string(kNavigatorKey) + "\\" + setting[0], setting[1], setting[2]);
        // A value of Navigator's for a type of depend.ini that is no plain
        // text: install cannot keep it whole, so it leaves it alone.
        SetRegValue(HKEY_CURRENT_USER, std::string(kNavigatorKey) + "\\Suffixes", "application/x-sorbix",
                    REG_MULTI_SZ, std::string(".sbx\0.sbz\0\0", 11));
        // File Manager with add-ons of its own.
        WriteFileBytes(winfileIni_, Crlf({"[Settings]", "LowerCase=1", "Window=0,0,640,480, , ,1",
                                          "[AddOns]", "Network=netext.dll"}));
        // The Dralin mail program, with its own default viewer.
        netkit_.Set("C:\\Dralin\\NETKIT.INI");
        WriteFileBytes(dralin_.File("NETKIT.INI"), Crlf({"[Network]", "Protocol=TCP"}));
        WriteFileBytes(dralin_.File("maildr.ini"),
                       Crlf({"[Mail]", "Server=mail.example.com", "[Viewers]", "default=C:\\DRALIN\\VIEWER.EXE",
                             "text/plain=NOTEPAD.EXE"}));
        // Microsoft Mail set up for the current user, for another user whose
        // hive lies in the profiles, and not for the default profile.
        SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "setup-user");
        SetRegSz(HKEY_CURRENT_USER, kMailKey, "Polling", "10");
        SetRegSz(HKEY_CURRENT_USER, kMailKey, "CustomAttachmentHandler", "C:\\Other\\cah.dll,1");
        CreateDirectoryA(profiles_.File("Ana").c_str(), nullptr);
        CreateDirectoryA(profiles_.File("Default User").c_str(), nullptr);
        CreateDirectoryA(profiles_.File("All Users").c_str(), nullptr);
        WriteFileBytes(profiles_.File("All Users\\desktop.ini"), "[.ShellClassInfo]\r\n");
        // Ana's other product stored its handler without the terminating
        // zero: it must come back so, not one byte longer.
        MakeHiveFile(profiles_.File("Ana\\NTUSER.DAT"),
                     {{kMailKey, "Login", "ana"},
                      {kMailKey, "Polling", "5"},
                      {"Control Panel\\Desktop", "Wallpaper", "C:\\WINDOWS\\ARCADE.BMP"}},
                     {{kMailKey, "CustomAttachmentHandler", REG_SZ, "C:\\Other\\anacah.dll,3"}});
        MakeHiveFile(profiles_.File("Default User\\NTUSER.DAT"),
                     {{"Control Panel\\Desktop", "Wallpaper", "(None)"}});
        // Eudora 3.0.1.0 with a plug-in of its own.
        CreateDirectoryA(eudora_.File("plugins").c_str(), nullptr);
        CopyFileTo(BinaryFile("eudora_3010.exe"), eudora_.File("EUDORA.EXE"));
        WriteFileBytes(eudora_.File("plugins\\ABOOK.DLL"), "an address-book plug-in of Eudora\r\n");
        SetRegSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\EUDORA.EXE", "",
                 eudora_.File("EUDORA.EXE"));
        // Another program's shared file and help file.
        SetRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                    "C:\\WINDOWS\\SYSTEM\\MFC40.DLL", 3);
        SetRegSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\Help", "notepad.hlp", "C:\\WINDOWS\\HELP");
    }

    MachineSnapshot Snapshot() const
    {
        MachineSnapshot snapshot;
        snapshot.AddWatchedKeys();
        snapshot.AddIniFile(mosaicIni_);
        snapshot.AddIniFile(winfileIni_);
        snapshot.AddIniFile(dralin_.File("maildr.ini"));
        AddDirectoryTree(&snapshot, kDralinDirectory, {"maildr.ini"});
        AddDirectoryTree(&snapshot, kEudoraDirectory, {});
        // Hive files are written anew by the all-users pass: their keys and
        // values are what counts.
        AddDirectoryTree(&snapshot, ProfilesPath(), {"NTUSER.DAT"});
        AddHiveFile(&snapshot, profiles_.File("Ana\\NTUSER.DAT"), "Ana's hive");
        AddHiveFile(&snapshot, profiles_.File("Default User\\NTUSER.DAT"), "Default User's hive");
        return snapshot;
    }


    // Lays the machine out again as SetUp left it, after a setup and its
    // removal ran on it.
    void LayMachineAgain()
    {
        ClearSetupKeys();
        UnmountTemporaryHive();
        DeleteFileA(profiles_.File("Ana\\NTUSER.DAT").c_str());
        DeleteFileA(profiles_.File("Default User\\NTUSER.DAT").c_str());
        MakeHostApplications();
    }
};

}  // namespace whole_setup
