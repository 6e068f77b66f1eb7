// IntegAval, IntegInteg and IntegRemove: one operation of an integration
// module, loaded from the installation directory or else the support
// directory for the length of one call. A probe module records what it was
// called with under HKCU\Software\SorbixTests\Probe.
#include <windows.h>

#include <gtest/gtest.h>

#include "install/install_exports.h"
#include "support/loaded_dll.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"

namespace {

const char kProbeKey[] = "Software\\SorbixTests\\Probe";

// Answers the probe's record text up to its first zero byte, or "<not recorded>" when the value is
// absent. For example, stored bytes "available\0" give "available". A test can therefore compare a
// missing record against a string like any other.
std::string Recorded(const char* name)
{
    RegistryValue value = ReadRegistryValue(HKEY_CURRENT_USER, kProbeKey, name);
    return value.exists ? std::string(value.bytes.c_str()) : "<not recorded>";
}

// SetErrorMode has no read-only form: it sets a mode and answers the previous one. So this sets 0,
// keeps what it answers, and puts that mode straight back.
UINT CurrentErrorMode()
{
    UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

class IntegrationLoaderTest : public ::testing::Test {
protected:
    // Each test starts from error mode 0, so a mode that an operation leaves behind, such as
    // SEM_NOOPENFILEERRORBOX, shows up afterwards.
    void SetUp() override { SetErrorMode(0); }

    // Every operation loads probe.dll for one call only, so the module must be gone from the
    // process by now. The mode captured when the fixture was built is restored after this check.
    void TearDown() override
    {
        EXPECT_EQ(GetModuleHandleA("probe.dll"), nullptr) << "the module stayed loaded";
        SetErrorMode(savedErrorMode_);
    }

    // Each operation is called with the name probe.dll, so every fixture build is copied under
    // that name. The fixture chosen decides which operations the copy exports.
    void PlaceProbe(const ScratchDirectory& directory, const char* fixture = "probe_module.dll")
    {
        CopyFileTo(BinaryFile(fixture), directory.File("probe.dll"));
    }

    // Passes zeros in the first and third arguments and both directories exactly as given,
    // trailing separator included.
    int Available(const std::string& installation, const std::string& support)
    {
        return aval_(0, "probe.dll", 0, installation.c_str(), support.c_str());
    }

    // Member initializers run when the fixture is built, before SetUp sets mode 0, so this holds
    // the mode the test process had before the test.
    UINT savedErrorMode_ = CurrentErrorMode();
    RegistryKeyGuard probeRecord_{HKEY_CURRENT_USER, "Software\\SorbixTests"};
    ScratchDirectory installation_{"installation"};
    ScratchDirectory support_{"support"};
    // install_ must be declared before the three exports, because their initializers read from it
    // in declaration order.
    LoadedDll install_{BinaryFile("install.dll")};
    IntegAvalProc aval_ = install_.Export<IntegAvalProc>(kOrdinalIntegAval);
    IntegIntegProc integ_ = install_.Export<IntegIntegProc>(kOrdinalIntegInteg);
    IntegRemoveProc remove_ = install_.Export<IntegRemoveProc>(kOrdinalIntegRemove);
};

TEST_F(IntegrationLoaderTest, ModuleOnlyInTheSupportDirectoryIsFound)
{
    PlaceProbe(support_);
    EXPECT_EQ(Available(installation_.Path(), support_.Path()), 1);
    EXPECT_EQ(Recorded("Operation"), "available");
    EXPECT_EQ(Recorded("LoadedFrom"), support_.File("probe.dll"));
}

// Both directories end in a separator, yet the recorded path equals
// installation_.File("probe.dll"). So the module path holds one separator, and the installation
// directory is tried first.
TEST_F(IntegrationLoaderTest, ModuleInBothDirectoriesIsTakenFromTheInstallationDirectory)
{
    PlaceProbe(support_);
    PlaceProbe(installation_);
    EXPECT_EQ(Available(installation_.Path() + "\\", support_.Path() + "\\"), 1);
    EXPECT_EQ(Recorded("LoadedFrom"), installation_.File("probe.dll"));
}

// Each starting mode is run with no module in either directory. IntegAval answers 0, while
// IntegInteg and IntegRemove answer 1. After each call the error mode is again the one set before
// it.
TEST_F(IntegrationLoaderTest, MissingModuleIsAvailableNowhereAndSetsTheErrorModeBack)
{
    const UINT modes[] = {0, SEM_FAILCRITICALERRORS};
    for (UINT mode : modes) {
        SetErrorMode(mode);
        EXPECT_EQ(Available(installation_.Path(), support_.Path()), 0);
        EXPECT_EQ(CurrentErrorMode(), mode);
        EXPECT_EQ(integ_(0, "probe.dll", installation_.Path().c_str(), support_.Path().c_str()), 1);
        EXPECT_EQ(CurrentErrorMode(), mode);
        EXPECT_EQ(remove_(0, "probe.dll", installation_.Path().c_str(), support_.Path().c_str()), 1);
        EXPECT_EQ(CurrentErrorMode(), mode);
    }
    EXPECT_EQ(Recorded("Operation"), "<not recorded>");
}

// Only the lowest bit of the module's answer decides. For example, 2 and 0xFFFFFFFE give 0, while
// 3 and 0xFFFFFFFF give 1.
TEST_F(IntegrationLoaderTest, OnlyBitZeroOfTheAvailableResultCounts)
{
    PlaceProbe(installation_);
    const struct {
        DWORD answered;
        int result;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {0xFFFFFFFE, 0}, {0xFFFFFFFF, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("module answered " + std::to_string(c.answered));
        SetRegDword(HKEY_CURRENT_USER, kProbeKey, "AvailableResult", c.answered);
        EXPECT_EQ(Available(installation_.Path(), support_.Path()), c.result);
    }
}

TEST_F(IntegrationLoaderTest, ModuleWithoutTheAvailableOperationIsNotAvailable)
{
    // The module loads but lacks the available operation. The answer is 0, and the mode it set for
    // loading stays set.
    PlaceProbe(installation_, "probe_no_available.dll");
    EXPECT_EQ(Available(installation_.Path(), support_.Path()), 0);
    EXPECT_EQ(CurrentErrorMode(), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

TEST_F(IntegrationLoaderTest, ErrorModeStaysSetOnceAModuleWasLoaded)
{
    PlaceProbe(installation_);
    EXPECT_EQ(Available(installation_.Path(), support_.Path()), 1);
    EXPECT_EQ(CurrentErrorMode(), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
    // Resetting to 0 here shows that IntegInteg sets SEM_NOOPENFILEERRORBOX again on its own once
    // it loads the module.
    SetErrorMode(0);
    EXPECT_EQ(integ_(0, "probe.dll", installation_.Path().c_str(), support_.Path().c_str()), 1);
    EXPECT_EQ(CurrentErrorMode(), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
}

TEST_F(IntegrationLoaderTest, InstallAndDeinstallGetTheDirectoryAsGivenAndTheDependIniPath)
{
    PlaceProbe(support_);
    const struct {
        // remove_ is stored in this field, so both operations are called through the same
        // signature.
        IntegIntegProc operation;  // IntegInteg or IntegRemove
        const char* recorded;
        std::string installation;
        std::string support;
    } cases[] = {
        {integ_, "install", installation_.Path(), support_.Path()},
        {integ_, "install", installation_.Path() + "\\",
         support_.Path() + "\\"},
        {remove_, "deinstall", installation_.Path(), support_.Path() + "\\"},
        {remove_, "deinstall", installation_.Path() + "\\", support_.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.recorded) + " " + c.installation + " " + c.support);
        // Each case clears the probe's record, so one case's values cannot satisfy the next case.
        DeleteKeyTree(HKEY_CURRENT_USER, kProbeKey);
        EXPECT_EQ(c.operation(0, "probe.dll", c.installation.c_str(), c.support.c_str()), 1);
        EXPECT_EQ(Recorded("Operation"), c.recorded);
        EXPECT_EQ(Recorded("InstallationDirectory"), c.installation);
        // The depend.ini path is built from the support directory with one separator, whether or
        // not the directory ends in one.
        EXPECT_EQ(Recorded("DependIniPath"), support_.File("depend.ini"));
    }
}

TEST_F(IntegrationLoaderTest, ModuleWithoutInstallAndDeinstallIsPassedOver)
{
    // This build exports only the available operation. Both calls still answer 1, and nothing is
    // recorded.
    PlaceProbe(installation_, "probe_available_only.dll");
    EXPECT_EQ(integ_(0, "probe.dll", installation_.Path().c_str(), support_.Path().c_str()), 1);
    EXPECT_EQ(remove_(0, "probe.dll", installation_.Path().c_str(), support_.Path().c_str()), 1);
    EXPECT_EQ(Recorded("Operation"), "<not recorded>");
}

TEST_F(IntegrationLoaderTest, ModulePathsAtTheEdgeOfTheirBuffers)
{
    // directory + "\" + "probe.dll" (10 characters) must fit the directory's
    // buffer: 100 bytes for the support directory, 256 for the installation
    // directory. A path that does not fit is not tried.
    enum Place { kSupport, kInstallation };
    const struct {
        Place place;
        size_t directoryLength;
        int available;
    } cases[] = {
        {kSupport, 99 - 10, 1},
        {kSupport, 100 - 10, 0},
        {kInstallation, 255 - 10, 1},
        {kInstallation, 256 - 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.place == kSupport ? "support" : "installation") +
                     " directory of " + std::to_string(c.directoryLength) + " characters");
        // A fresh directory in each case holds the probe at exactly the length under test.
        ScratchDirectory deep("deep");
        std::string directory = deep.MakeDirectoryOfLength(c.directoryLength);
        CopyFileTo(BinaryFile("probe_module.dll"), directory + "\\probe.dll");
        // The other directory holds no probe, so the answer depends only on the path at the edge.
        int available = c.place == kSupport ? Available(installation_.Path(), directory)
                                            : Available(directory, support_.Path());
        EXPECT_EQ(available, c.available);
    }
}

TEST_F(IntegrationLoaderTest, DependIniPathTooLongForItsBufferIsNeverPassedCut)
{
    PlaceProbe(installation_);
    // support + "\" + "depend.ini" is 256 characters: one more than the buffer holds.
    std::string support = "C:\\" + std::string(256 - 11 - 3, 's');
    EXPECT_EQ(integ_(0, "probe.dll", installation_.Path().c_str(), support.c_str()), 1);
    EXPECT_EQ(Recorded("Operation"), "<not recorded>");

    // 3 + 241 + 11 = 255 characters, the longest path that fits 256 bytes with its zero.
    std::string fits = "C:\\" + std::string(255 - 11 - 3, 's');
    EXPECT_EQ(integ_(0, "probe.dll", installation_.Path().c_str(), fits.c_str()), 1);
    EXPECT_EQ(Recorded("DependIniPath"), fits + "\\depend.ini");
}

}  // namespace
