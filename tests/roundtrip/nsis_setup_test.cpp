// The NSIS example (examples/nsis/sorbix-setup.nsi, built by makensis beside
// this program) as a real installer engine: see installer_engine_test.h.
#include "installer_engine_test.h"

namespace whole_setup {
namespace {

class NsisSetupTest : public InstallerEngineTest {
protected:
    std::string InstallerName() const override { return "sorbix-setup.exe"; }
    std::string SetupCommand(const std::string& installer) const override
    {
        return "\"" + installer + "\" /S /D=" + kViewerDirectory;
    }
    // In place (_?=), so that its end is waited for.
    std::string RemovalCommand() const override
    {
        return "\"" + viewer_.File("uninstall.exe") + "\" /S _?=" + kViewerDirectory;
    }
    std::string UninstallKey() const override
    {
        return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sorbix";
    }
};

TEST_F(NsisSetupTest, TheInstallerAndItsUninstallerLeaveWhatTheHostScriptsLeave)
{
    CheckSetupAndRemovalLeaveWhatTheHostScriptsLeave();
}

TEST_F(NsisSetupTest, TheRemovalLeavesAnotherProgramsSharedFileCount)
{
    CheckAnotherProgramsSharedFileCountStays();
}

}  // namespace
}  // namespace whole_setup
