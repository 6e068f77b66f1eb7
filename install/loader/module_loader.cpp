/*
 * Loads a module for one export call, calls one of its exports by ordinal, and frees it again. The
 * three functions act on one HMODULE slot and are meant to be called in that order.
 */
#include "loader/module_loader.h"

#include "common/module_access.h"

bool LoadModuleForCall(HMODULE* module, const ModuleLocation& location)
{
    UINT previousErrorMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    *module = LoadModuleFromEither(location.file, location.firstDirectory, location.firstCapacity,
                                   location.secondDirectory, location.secondCapacity);
    if (IsLoadedModule(*module))
        return true;
    // The error mode is restored only when the load fails; a successful load leaves
    // SEM_NOOPENFILEERRORBOX in place.
    SetErrorMode(previousErrorMode);
    return false;
}

bool CallModuleOperation(HMODULE module, unsigned ordinal, const char* const* arguments,
                         unsigned count, int* result)
{
    FARPROC operation = ProcByOrdinal(module, ordinal);
    if (operation == nullptr)
        return false;
    *result = CallExport(operation, arguments, count);
    return true;
}

void FreeModuleAfterCall(HMODULE* module)
{
    // After a failed load the slot holds no loaded module, so this frees nothing.
    if (!IsLoadedModule(*module))
        return;
    FreeLibrary(*module);
    *module = nullptr;
}
