// The one way install.dll runs an operation of another module of the viewer
// for the length of one export call: the integration exports (IntegAval,
// IntegInteg, IntegRemove) and LoadPlug load the module, call one export by
// ordinal and free it again through these three steps.
#pragma once

#include <windows.h>

#include <stddef.h>

// Where a module file is looked for: the first directory, else the second,
// each joined with the file by one backslash in a buffer of its capacity
// (bytes, terminating zero included). A path that does not fit is not tried.
struct ModuleLocation {
    const char* file;
    const char* firstDirectory;
    size_t firstCapacity;
    const char* secondDirectory;
    size_t secondCapacity;
};

// Loads the module into *module, which must hold none. The process error
// mode is SEM_NOOPENFILEERRORBOX while it loads. When neither directory
// holds a loadable file the previous mode is set back and false returned.
// Once a module is loaded the mode stays SEM_NOOPENFILEERRORBOX for the rest
// of the process: setup scripts have always relied on that, so that the
// files a later step opens on a missing drive fail quietly too.
bool LoadModuleForCall(HMODULE* module, const ModuleLocation& location);

// Calls the loaded module's export at ordinal with count arguments (see
// CallExport: the caller's frame is kept whatever the export's own
// signature). Stores its result in *result and returns true, or returns
// false when the module lacks the export.
bool CallModuleOperation(HMODULE module, unsigned ordinal, const char* const* arguments,
                         unsigned count, int* result);

// Frees *module if it holds a loaded module, and clears it.
void FreeModuleAfterCall(HMODULE* module);
