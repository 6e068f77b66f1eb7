// A real installer engine drives install.dll: an example installer (built
// beside the test program) runs its typical setup and its removal silently
// on the whole-setup machine, and must leave exactly what the host's
// typical and removal scripts leave on the same machine: every watched
// registry value (type and bytes) and every INI line, after the setup and
// after the removal, but for the viewer's own keys, which its uninstaller
// deletes and the host's removal leaves. The uninstaller lowers each shared
// file's count and asks only at zero; silently it asks nothing; and it
// unloads install.dll, so that the removal's own files go at once.
//
// An engine's test derives from InstallerEngineTest, says how its setup and
// removal are started, and runs the checks below in its TEST_Fs.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/dialog_key_presser.h"
#include "machine_snapshot.h"
#include "support/registry_state.h"
#include "whole_setup_machine.h"

namespace whole_setup {

const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kSharedDllsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kSharedEnginesFolder[] = "C:\\Program Files\\Common Files\\Quorvane\\";
// The caption of install.dll's shared-file question (the message module's
// string 509).
const char kSharedFileQuestion[] = "Remove shared file";

// Wine's RegSaveKeyA refuses the owner's security attributes that
// msmaillink saves a user's hive with (Windows takes them); the host works
// around that in the module's import table, an installer cannot. Under Wine
// the installer's pass over the other users' hives therefore saves none:
// their lines are compared with the machine before the setup instead, where
// they must be exactly as they were.
inline bool IsUserHiveLine(const std::string& line)
{
    for (const char* hive : {"Ana's hive", "Default User's hive"}) {
        for (const char* sign : {"+ ", "- ", "~ ", "+ key tree ", "- key tree "}) {
            std::string start = std::string(sign) + hive;
            if (line.compare(0, start.size(), start) == 0)
                return true;
        }
    }
    return false;
}

// The differences outside the user hives.
inline std::vector<std::string> OutsideUserHives(const std::vector<std::string>& lines)
{
    std::vector<std::string> others;
    for (const std::string& line : lines)
        if (!IsUserHiveLine(line))
            others.push_back(line);
    return others;
}

// The differences inside them.
inline std::vector<std::string> InsideUserHives(const std::vector<std::string>& lines)
{
    std::vector<std::string> hives;
    for (const std::string& line : lines)
        if (IsUserHiveLine(line))
            hives.push_back(line);
    return hives;
}

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

class InstallerEngineTest : public WholeSetupMachineTest {
protected:
    // What an engine's test says: its installer in the build's bin folder,
    // the command lines of its silent setup (into kViewerDirectory) and its
    // silent removal (waited for to its end), and its uninstall key.
    virtual std::string InstallerName() const = 0;
    virtual std::string SetupCommand(const std::string& installer) const = 0;
    virtual std::string RemovalCommand() const = 0;
    virtual std::string UninstallKey() const = 0;

    void SetUp() override
    {
        WholeSetupMachineTest::SetUp();
        if (HasFatalFailure())
            return;
        // The host's scripts name the shared files under C:\Program Files\Common
        // Files, as on Windows 95; the installer finds that folder where
        // install.dll does. A 32-bit program on a 64-bit Windows sees another
        // one: give both the Windows 95 place.
        SetRegSz(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CommonFilesDir", "C:\\Program Files\\Common Files");
        uninstall_.emplace(HKEY_LOCAL_MACHINE, UninstallKey());
        CopyFileTo(BinaryFile(InstallerName()), setup_.File(InstallerName()));
    }

    void TearDown() override
    {
        WholeSetupMachineTest::TearDown();
        RestoreCommonFilesDir();
    }

    void RestoreCommonFilesDir()
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        if (commonFilesDir_.exists)
            RegSetValueExA(key, "CommonFilesDir", 0, commonFilesDir_.type,
                           reinterpret_cast<const BYTE*>(commonFilesDir_.bytes.data()),
                           static_cast<DWORD>(commonFilesDir_.bytes.size()));
        else
            RegDeleteValueA(key, "CommonFilesDir");
        RegCloseKey(key);
    }

    void RunSilentSetup() { RunProgram(SetupCommand(setup_.File(InstallerName())), InstallerName()); }

    // The silent removal asks nothing; should it ask the shared-file
    // question all the same, Enter (its default button) ends the wait.
    void RunSilentRemoval()
    {
        DialogKeyPresser presser(kSharedFileQuestion, VK_RETURN);
        RunProgram(RemovalCommand(), "the uninstaller");
        presser.Finish();
        EXPECT_FALSE(presser.Found()) << "the silent removal asked the shared-file question";
    }

    // The whole round trip, beside the host's scripts on the same machine.
    void CheckSetupAndRemovalLeaveWhatTheHostScriptsLeave()
    {
        MachineSnapshot before = Snapshot();

        // The host's scripts, as the reference.
        RunHost("typical.script");
        MachineSnapshot hostSetup = Snapshot();
        RunHost("remove.script");  // the host answers the question with its default button
        MachineSnapshot hostRemoval = Snapshot();
        ASSERT_FALSE(hostSetup.DifferencesFrom(before).empty()) << "the host's setup changed nothing";

        // The same machine again.
        LayMachineAgain();
        ASSERT_EQ(Snapshot().DifferencesFrom(before), std::vector<std::string>{})
            << "the machine is not laid out again as before";

        RunSilentSetup();
        MachineSnapshot setup = Snapshot();
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey())) << "the setup registered no uninstaller";
        std::vector<std::string> fromHost = OutsideUserHives(setup.DifferencesFrom(hostSetup));
        EXPECT_EQ(fromHost, std::vector<std::string>{})
            << "after the setup, the installer's machine differs from the host's:\n" << Lines(fromHost);
        EXPECT_EQ(InsideUserHives(setup.DifferencesFrom(before)), std::vector<std::string>{})
            << "after the setup, the user hives are not as they were";

        RunSilentRemoval();
        MachineSnapshot removal = Snapshot();
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey()));
        // The host's removal with the viewer's own keys deleted, as the
        // uninstaller deletes them.
        const std::vector<std::string> viewerKeysDeleted = {
            "- key tree HKCR\\*\\shellex",
            "- key tree HKCR\\CLSID\\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}",
            "- key tree HKCR\\SOFTWARE\\Quorvane",
            "- key tree HKLM\\SOFTWARE\\Quorvane",
        };
        fromHost = OutsideUserHives(removal.DifferencesFrom(hostRemoval));
        EXPECT_EQ(fromHost, viewerKeysDeleted)
            << "after the removal, the installer's machine differs from the host's:\n" << Lines(fromHost);
        EXPECT_EQ(InsideUserHives(removal.DifferencesFrom(before)), std::vector<std::string>{})
            << "after the removal, the user hives are not as they were";
        // install.dll was unloaded by the last call: the removal's own files
        // went with their folder, not at the next restart.
        EXPECT_EQ(GetFileAttributesA(viewer_.File("Setup").c_str()), INVALID_FILE_ATTRIBUTES)
            << "the removal's files are still there";
    }

    // A shared engine that another program counted before the setup: the
    // setup adds its reference, the removal takes only that one back and
    // asks nothing about the file; the files no other program counts lose
    // their reference.
    void CheckAnotherProgramsSharedFileCountStays()
    {
        const std::string engine = std::string(kSharedEnginesFolder) + "sxdocve.dll";
        SetRegDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, engine, 1);
        RegistryValue countBefore = ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, engine);

        RunSilentSetup();
        RegistryValue countAfterSetup = ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, engine);
        ASSERT_TRUE(countAfterSetup.exists);
        EXPECT_EQ(countAfterSetup.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(countAfterSetup.bytes, std::string("\x02\0\0\0", 4));

        RunSilentRemoval();
        RegistryValue countAfterRemoval = ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, engine);
        EXPECT_TRUE(countAfterRemoval.exists) << "the other program's reference was deleted";
        EXPECT_EQ(countAfterRemoval.type, countBefore.type);
        EXPECT_EQ(countAfterRemoval.bytes, countBefore.bytes);
        for (const char* alone : {"sxwkbve.dll", "sxpicve.dll"})
            EXPECT_FALSE(
                ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, std::string(kSharedEnginesFolder) + alone).exists)
                << alone;
    }

    RegistryValue commonFilesDir_ = ReadRegistryValue(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CommonFilesDir");
    std::optional<RegistryKeyGuard> uninstall_;
};

}  // namespace whole_setup
