// The Inno Setup example (examples/innosetup/sorbix-setup.iss, compiled by
// ISCC.exe beside this program in the test "innosetup-example-builds") as a
// real installer engine: see installer_engine_test.h.
#include <windows.h>

#include "installer_engine_test.h"

namespace whole_setup {
namespace {

// Inno Setup lays out its wizard (hidden, even in a very silent setup) in
// units of its dialog font's average character width, and stops with
// "Internal error: AnchorOuterPage: BaseUnitX = 0" where no text can be
// measured: under a Wine built without a font engine (FreeType), every
// font measures 0.
bool TextCanBeMeasured()
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(screen, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26, &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size.cx > 0;
}

class InnoSetupTest : public InstallerEngineTest {
protected:
    void SetUp() override
    {
        if (!TextCanBeMeasured())
            GTEST_SKIP() << "this Wine measures no text (built without FreeType): an Inno setup cannot lay "
                            "out its wizard, even a very silent one";
        InstallerEngineTest::SetUp();
    }

    std::string InstallerName() const override { return "sorbix-setup-inno.exe"; }
    std::string SetupCommand(const std::string& installer) const override
    {
        return "\"" + installer + "\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /DIR=\"" + kViewerDirectory +
               "\" /LOG=\"" + work_.File("setup.log") + "\"";
    }
    std::string RemovalCommand() const override
    {
        return "\"" + viewer_.File("unins000.exe") + "\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /LOG=\"" +
               work_.File("removal.log") + "\"";
    }
    std::string UninstallKey() const override
    {
        return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sorbix_is1";
    }
};

TEST_F(InnoSetupTest, TheInstallerAndItsUninstallerLeaveWhatTheHostScriptsLeave)
{
    CheckSetupAndRemovalLeaveWhatTheHostScriptsLeave();
}

TEST_F(InnoSetupTest, TheRemovalLeavesAnotherProgramsSharedFileCount)
{
    CheckAnotherProgramsSharedFileCountStays();
}

}  // namespace
}  // namespace whole_setup
