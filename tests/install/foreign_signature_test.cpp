// A module at the contract's ordinals whose operations take other argument
// counts than the loader passes (a stdcall export removes its own count
// from the stack): the script's caller must get its stack and registers
// back as they were, and the module reads empty texts in the slots it was
// not given. pluginlink, whose install takes three arguments, is such a
// module when a script names it in IntegInteg.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/product_key.h"
#include "install/install_exports.h"
#include "support/loaded_dll.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"
#include "support/watched_call.h"

namespace {

const char kProbeKey[] = "Software\\SorbixTests\\Probe";

std::string Recorded(const char* name)
{
    RegistryValue value = ReadRegistryValue(HKEY_CURRENT_USER, kProbeKey, name);
    return value.exists ? std::string(value.bytes.c_str()) : "<not recorded>";
}

class ForeignSignatureTest : public ::testing::Test {
protected:
    ForeignSignatureTest()
    {
        CopyFileTo(BinaryFile("odd_signature.dll"), installation_.File("odd.dll"));
        CopyFileTo(BinaryFile("pluginlink.dll"), installation_.File("pluginlink.dll"));
    }

    // Calls the export at ordinal as the script does and checks the frame.
    int CallWatched(unsigned ordinal, const std::vector<const void*>& arguments)
    {
        WatchedCall call = WatchCall(install_.Export<FARPROC>(ordinal), arguments);
        if (CallFrameIsWatched()) {
            EXPECT_EQ(call.stackDrift, 0) << "the stack pointer moved by " << call.stackDrift
                                          << " bytes across the export";
            EXPECT_EQ(call.registersChanged, "") << "registers not given back";
        }
        return call.result;
    }

    RegistryKeyGuard probeRecord_{HKEY_CURRENT_USER, "Software\\SorbixTests"};
    ScratchDirectory installation_{"installation"};
    ScratchDirectory support_{"support"};
    LoadedDll install_{BinaryFile("install.dll")};
};

TEST_F(ForeignSignatureTest, OperationsOfOtherArgumentCountsLeaveTheCallerIntact)
{
    const std::string installation = installation_.Path();
    const std::string support = support_.Path();
    const std::string dependIni = support_.File("depend.ini");
    const struct {
        const char* call;
        unsigned ordinal;
        std::vector<const void*> arguments;
        int result;
        const char* operation;
        // What the module found in its argument slots, as many as it takes.
        std::vector<std::string> slots;
    } cases[] = {
        {"IntegAval: available takes 3 and is given none", kOrdinalIntegAval,
         {nullptr, "odd.dll", nullptr, installation.c_str(), support.c_str()},
         1, "available", {"", "", ""}},
        {"IntegInteg: install takes 5 and is given 2", kOrdinalIntegInteg,
         {nullptr, "odd.dll", installation.c_str(), support.c_str()},
         1, "install", {installation, dependIni, "", "", ""}},
        {"IntegRemove: deinstall takes none and is given 2", kOrdinalIntegRemove,
         {nullptr, "odd.dll", installation.c_str(), support.c_str()},
         1, "deinstall", {}},
        {"LoadPlug: install takes 5 and is given 3", kOrdinalLoadPlug,
         {nullptr, "odd.dll", installation.c_str(), support.c_str()},
         1, "install", {installation, SORBIX_PRODUCT_KEY, support, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        DeleteKeyTree(HKEY_CURRENT_USER, kProbeKey);
        EXPECT_EQ(CallWatched(c.ordinal, c.arguments), c.result);
        EXPECT_EQ(Recorded("Operation"), c.operation);
        for (size_t i = 0; i < c.slots.size(); ++i) {
            std::string name = "Argument" + std::to_string(i + 1);
            EXPECT_EQ(Recorded(name.c_str()), c.slots[i]) << name;
        }
    }
}

TEST_F(ForeignSignatureTest, PluginLoaderModuleNamedToTheIntegrationExports)
{
    // Its install reads a third argument the loader does not pass: an empty
    // text, so it finds no INI file beside it and writes nothing.
    const std::string installation = installation_.Path();
    const std::string support = support_.Path();
    const unsigned ordinals[] = {kOrdinalIntegInteg, kOrdinalIntegRemove};
    for (unsigned ordinal : ordinals) {
        SCOPED_TRACE("ordinal " + std::to_string(ordinal));
        EXPECT_EQ(CallWatched(ordinal, {nullptr, "pluginlink.dll", installation.c_str(),
                                        support.c_str()}),
                  1);
    }
    EXPECT_EQ(CallWatched(kOrdinalIntegAval, {nullptr, "pluginlink.dll", nullptr,
                                              installation.c_str(), support.c_str()}),
              1);
    EXPECT_EQ(GetModuleHandleA("pluginlink.dll"), nullptr) << "the module stayed loaded";
}

}  // namespace
