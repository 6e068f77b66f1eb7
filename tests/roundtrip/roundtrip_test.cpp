// A whole setup and its removal, as the setup program runs them: the demo's
// typical setup script, then its removal script, through the setup script
// host on a machine whose host applications have settings of their own.
// Every setting they had before must be back byte for byte; what remains
// different is exactly the list of leftovers the system is meant to leave.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/hive_files.h"
#include "machine_snapshot.h"
#include "support/registry_state.h"
#include "whole_setup_machine.h"

namespace whole_setup {
namespace {

class RoundTripTest : public WholeSetupMachineTest {};

TEST_F(RoundTripTest, TheRemovalPutsBackEveryHostSettingAndLeavesOnlyTheKnownLeftovers)
{
    MachineSnapshot before = Snapshot();

    std::string setupOutput = RunHost("typical.script");
    // The setup reached every host application.
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, "CustomAttachmentHandler",
                        "C:\\Program Files\\Sorbix\\sxmscah.dll,2"))
        << setupOutput;
    {
        MountedHive ana(profiles_.File("Ana\\NTUSER.DAT"));
        RegistryValue handler = ana.Read(kMailKey, "CustomAttachmentHandler");
        EXPECT_EQ(handler.bytes, SzBytes("C:\\Program Files\\Sorbix\\sxmscah.dll,2")) << setupOutput;
    }
    EXPECT_EQ(ReadFileBytes(eudora_.File("plugins\\SORBIXEU.DLL")), "the viewer's Eudora plug-in\r\n");
    char viewer[256] = "";
    GetPrivateProfileStringA("Viewers", "default", "", viewer, sizeof viewer, dralin_.File("maildr.ini").c_str());
    EXPECT_STREQ(viewer, "C:\\Program Files\\Sorbix\\sorbix.exe");
    GetPrivateProfileStringA("Viewers", "application/msword", "", viewer, sizeof viewer, mosaicIni_.c_str());
    EXPECT_STREQ(viewer, "C:\\Program Files\\Sorbix\\sorbix.exe %s");
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, std::string(kNavigatorKey) + "\\Viewers", "application/msword",
                        "C:\\Program Files\\Sorbix\\sorbix.exe %s"))
        << setupOutput;
    EXPECT_TRUE(IsRegSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\File Manager\\AddOns",
                        "Sorbix", "C:\\Program Files\\Sorbix\\sxfm.dll"));
    EXPECT_TRUE(IsRegSz(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quorvane\\Sorbix\\Netscape", "Plugin", "npsorbx32.dll"));

    std::string removalOutput = RunHost("remove.script");
    std::vector<std::string> differences = Snapshot().DifferencesFrom(before);
    std::vector<std::string> expected = WholeSetupLeftovers();
    std::sort(differences.begin(), differences.end());
    std::sort(expected.begin(), expected.end());
    std::string shown;
    for (const std::string& line : differences)
        shown += "  \"" + line + "\"\n";
    EXPECT_EQ(differences, expected) << "what remains different:\n" << shown << "\nremoval:\n" << removalOutput;
}

}  // namespace
}  // namespace whole_setup
