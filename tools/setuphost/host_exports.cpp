/*
 * Builds install.dll's export table by expanding each row of install_exports.h into a name,
 * ordinal and argument count. FindExport then finds a row by a linear, case-sensitive name search.
 */
#include "host_exports.h"

#include "install/install_exports.h"

// In ordinal order, as --help lists them: the rows of install_exports.h.
const ExportRow kInstallExports[] = {
#define SORBIX_HOST_ROW(key, function, ordinal, arguments) {#function, kOrdinal##key, arguments},
    SORBIX_INSTALL_EXPORTS(SORBIX_HOST_ROW)
#undef SORBIX_HOST_ROW
};
const size_t kInstallExportCount = sizeof kInstallExports / sizeof kInstallExports[0];

const ExportRow* FindExport(const std::string& name)
{
    for (size_t i = 0; i < kInstallExportCount; ++i) {
        if (name == kInstallExports[i].name)
            return &kInstallExports[i];
    }
    return nullptr;
}
