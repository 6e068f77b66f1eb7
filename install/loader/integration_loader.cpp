/*
 * Runs one numbered operation of an integration module, loaded from the installation directory or
 * else the support directory into the shared g_integrationModule. CallIntegrationModule loads and
 * calls, and FreeIntegrationModule releases the module. The three exports pair the two through
 * CallOnce, so the module is freed before each export returns. Operations that take arguments get
 * the installation directory and the support directory's "depend.ini" path. The others get none.
 */
#include "loader/integration_loader.h"

#include <windows.h>

#include "common/array_count.h"
#include "common/module_access.h"
#include "common/text.h"
#include "frame/module_state.h"
#include "loader/module_loader.h"
#include "install/install_exports.h"
#include "integrations/module_contract.h"

namespace {

// The buffers the module's path is built in, per directory.
const size_t kInstallationPathCapacity = 256;
// The support directory's paths get a limit of 100 bytes, not the 256 the installation directory's
// get.
const size_t kSupportPathCapacity = 100;

}  // namespace

int CallIntegrationModule(const char* moduleFile, unsigned ordinal, int passArguments,
                          const char* installationDirectory, const char* supportDirectory)
{
    // While a module is still held, nothing is loaded or called; the call reports 1 as if it had
    // run.
    if (IsLoadedModule(g_integrationModule))
        return 1;
    const ModuleLocation location = {moduleFile, installationDirectory, kInstallationPathCapacity,
                                     supportDirectory, kSupportPathCapacity};
    if (!LoadModuleForCall(&g_integrationModule, location))
        return 0;

    // Returned as CallModuleOperation leaves it, starting from 0.
    int result = 0;
    if (passArguments == 0) {
        CallModuleOperation(g_integrationModule, ordinal, nullptr, 0, &result);
        return result;
    }
    // A "depend.ini" path that does not fit its buffer is never passed cut:
    // the operation is not called, as if the module lacked it.
    char dependIniPath[256];
    if (!JoinName(dependIniPath, sizeof dependIniPath, supportDirectory, "depend.ini"))
        return 0;
    const char* arguments[] = {installationDirectory, dependIniPath};
    CallModuleOperation(g_integrationModule, ordinal, arguments, CountOf(arguments), &result);
    return result;
}

void FreeIntegrationModule()
{
    FreeModuleAfterCall(&g_integrationModule);
}

namespace {

// One operation, the module freed before the export returns.
int CallOnce(const char* moduleFile, unsigned ordinal, int passArguments,
             const char* installationDirectory, const char* supportDirectory)
{
    int result = CallIntegrationModule(moduleFile, ordinal, passArguments, installationDirectory,
                                       supportDirectory);
    // The module is freed whatever the call returned, so the next export starts with none held.
    FreeIntegrationModule();
    return result;
}

}  // namespace

extern "C" int WINAPI IntegAval(DWORD, const char* moduleFile, DWORD,
                                const char* installationDirectory, const char* supportDirectory)
{
    // Only the low bit reaches the script. An operation returning 2 makes IntegAval return 0, and
    // one returning 3 makes it return 1.
    return CallOnce(moduleFile, kOrdinalAvailable, 0, installationDirectory, supportDirectory) & 1;
}

extern "C" int WINAPI IntegInteg(DWORD, const char* moduleFile, const char* installationDirectory,
                                 const char* supportDirectory)
{
    // The operation's result is dropped, so the script sees 1 whether or not the module loaded.
    CallOnce(moduleFile, kOrdinalInstall, 1, installationDirectory, supportDirectory);
    return 1;
}

extern "C" int WINAPI IntegRemove(DWORD, const char* moduleFile, const char* installationDirectory,
                                  const char* supportDirectory)
{
    // The same as IntegInteg but with the deinstall ordinal; the script again always sees 1.
    CallOnce(moduleFile, kOrdinalDeinstall, 1, installationDirectory, supportDirectory);
    return 1;
}
