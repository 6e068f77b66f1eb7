// Plug-in loader integration: copies the plug-in loader's configuration from
// "PLUGINLINK.INI" into the viewer's registry key. Section "Sorbix Sections"
// names the sections to copy; each section N and then its companion "N.32"
// become values of the key N below the product key.
#include <windows.h>

#include "common/profile_access.h"
#include "common/registry_access.h"
#include "common/text.h"
#include "integrations/module_contract.h"

SORBIX_DECLARE_PLUGIN_CONTRACT(PLGIntAvailable, PLGIntInstall, PLGIntDeinstall)

namespace {

const char kIniFile[] = "PLUGINLINK.INI";
const char kSectionList[] = "Sorbix Sections";
const char kMachineSoftware[] = "SOFTWARE";
const char kMachineSoftwarePrefix[] = "SOFTWARE\\";

// Where one install call copies from and to: the product key path below
// "SOFTWARE" (the caller's string, valid while the call runs) and the INI
// file's path.
struct CopyPlaces {
    const char* productKey;
    char iniPath[260];
};

// Lists of names are read whole-named into this many bytes.
const DWORD kListCapacity = 256;

// Creates or opens HKEY_LOCAL_MACHINE\path one component at a time, the
// first opened for reading; empty components (doubled or trailing
// backslashes) are passed over.
bool CreateKeyPath(char* path, HKEY* result)
{
    HKEY key = nullptr;
    char* component = path;
    for (;;) {
        char* end = component;
        while (*end != '\0' && *end != '\\')
            end = NextCharacter(end);
        bool last = *end == '\0';
        *end = '\0';
        if (*component != '\0') {
            HKEY next;
            bool opened;
            if (key == nullptr) {
                opened = OpenRegistryKey(HKEY_LOCAL_MACHINE, component, KEY_READ, &next);
            } else {
                DWORD disposition;
                opened =
                    CreateRegistryKey(key, component, "", 0, KEY_WRITE, &next, &disposition);
                RegCloseKey(key);
            }
            if (!opened)
                return false;
            key = next;
        }
        if (last)
            break;
        component = end + 1;
    }
    *result = key;
    return key != nullptr;
}

int WriteSectionValue(const CopyPlaces& places, const char* section, const char* name,
                      const char* value)
{
    char path[264];
    if (!FormatText(path, sizeof path, "%s\\%s\\%s", kMachineSoftware, places.productKey, section))
        return 0;
    HKEY key;
    if (!CreateKeyPath(path, &key))
        return 0;
    LONG status = SetRegistryString(key, name, value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : 0;
}

// A value's buffer holds 256 bytes: 255 characters fit whole. It is read
// with one byte more, so that a value that does not fit (and would be cut)
// can be told from one that just fits, and is not stored.
void CopySection(const CopyPlaces& places, const char* section, const char* registryKeyName)
{
    char keys[kListCapacity];
    if (ReadProfileEntryNames(section, places.iniPath, keys, sizeof keys) == 0)
        return;
    for (const char* name = keys; *name != '\0'; name += TextLength(name) + 1) {
        char value[256 + 1];
        if (ReadProfileText(section, name, places.iniPath, value, sizeof value) ==
            ReadOutcome::Whole)
            WriteSectionValue(places, registryKeyName, name, value);
    }
}

int InstallFromIni(const char* productKeyPath, const char* iniDirectory)
{
    CopyPlaces places;
    places.productKey = StartsWithNoCase(productKeyPath, kMachineSoftwarePrefix)
                            ? productKeyPath + TextLength(kMachineSoftwarePrefix)
                            : productKeyPath;
    if (productKeyPath[0] == '\0')
        return 0;
    if (!CopyText(places.iniPath, sizeof places.iniPath, iniDirectory) ||
        !AppendName(places.iniPath, sizeof places.iniPath, kIniFile))
        return 0;
    if (GetFileAttributesA(places.iniPath) == INVALID_FILE_ATTRIBUTES)
        return 0;

    char sections[kListCapacity];
    if (ReadProfileEntryNames(kSectionList, places.iniPath, sections, sizeof sections) == 0)
        return 0;
    for (const char* section = sections; *section != '\0'; section += TextLength(section) + 1) {
        CopySection(places, section, section);
        char companion[256];
        if (FormatText(companion, sizeof companion, "%s.32", section))
            CopySection(places, companion, section);
    }
    return 1;
}

}  // namespace

extern "C" int WINAPI PLGIntAvailable()
{
    return 1;
}

extern "C" int WINAPI PLGIntInstall(const char*, const char* productKeyPath,
                                    const char* iniDirectory)
{
    return InstallFromIni(productKeyPath, iniDirectory);
}

// Removes nothing: the copied configuration stays in the registry.
extern "C" int WINAPI PLGIntDeinstall(DWORD, DWORD)
{
    return 1;
}
