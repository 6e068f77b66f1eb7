#include "registration/class_dispatch.h"

#include <windows.h>

#include "common/text.h"
#include "install/install_exports.h"
#include "registration/component_entry.h"
#include "registration/converter_writers.h"
#include "registration/engine_writers.h"
#include "registration/setup_ini.h"
#include "registration/shell_registration.h"

namespace {

// In the order the setup walks them. Rules: parses its entries, stores the
// entry's text, needs SetVapiDLL's shell arguments.
const ClassSection kClassSections[] = {
    {"VWPINFO", true, false, false, WriteDocumentEngineEntries, &kWordProcessingEngines},
    {"SPREADSHEETINFO", true, false, false, WriteDocumentEngineEntries, &kSpreadsheetEngines},
    {"INTERUTILINFO", true, false, false, WriteDocumentEngineEntries, &kArchiveEngines},
    {"INTERN", false, false, false, WriteFixedSetEntries, nullptr},
    {"MULTIMEDINFO", false, false, false, WriteMultimediaEntries, nullptr},
    {"SWPINFO", true, true, false, WriteWordProcessingSourceEntry, nullptr},
    {"TWPINFO", true, true, false, WriteWordProcessingTargetEntry, nullptr},
    {"SPICINFO", true, true, false, WritePictureSourceEntries, nullptr},
    {"TPICINFO", true, true, false, WritePictureTargetEntries, nullptr},
    {"VIEWENGINEINFO", false, false, true, RegisterShellExtension, nullptr},
};

// SetVapiDLL and SetOEMVapi answer -1 for an entry that was not registered.
int ExportResult(ClassEntryResult result)
{
    return result == ClassEntryResult::Failed ? -1 : 1;
}

}  // namespace

const ClassSection* FindClassSection(const char* name)
{
    for (const ClassSection& section : kClassSections) {
        if (TextEquals(name, section.name))
            return &section;
    }
    return nullptr;
}

bool ParseClassEntry(ClassEntry& entry)
{
    return !entry.section->parsesEntry || ParseComponentEntry(entry.text, &entry.fields);
}

ClassEntryResult WriteClassEntry(ClassEntry& entry)
{
    if (entry.section->storesEntryText && IsLongerThanAnEntry(entry.text))
        return ClassEntryResult::Failed;
    return entry.section->write(entry) != 0 ? ClassEntryResult::Registered
                                            : ClassEntryResult::Failed;
}

// Arguments 1 and 5 are the script's own and are not read.
extern "C" int WINAPI SetVapiDLL(DWORD, int setupType, const char* sectionName, int* selected,
                                 DWORD, int entryIndex, const char* iniFile, int shellMode,
                                 const char* moduleDirectory)
{
    *selected = 1;
    char entryText[kEntryReadCapacity];
    if (!ReadComponentEntryText(iniFile, sectionName, entryIndex, entryText))
        return 0;
    const ClassSection* section = FindClassSection(sectionName);
    ClassEntry entry = {section, entryText, {}, shellMode, moduleDirectory};
    // An entry of a parsed section that the parser refuses is no entry, as
    // IncludeSet reports it.
    if (section != nullptr && !ParseClassEntry(entry))
        return 0;

    if ((setupType == 1 || setupType == 2) &&
        IsLeftOutOfSetup(iniFile, sectionName, entryIndex, setupType == 2))
        *selected = 0;
    if (*selected == 0 || section == nullptr)
        return 1;
    return ExportResult(WriteClassEntry(entry));
}

// Arguments 3 to 6 are the script's own and are not read.
extern "C" int WINAPI SetOEMVapi(const char* sectionName, char* entryText, const char*, DWORD,
                                 DWORD, const char*)
{
    if (TextEquals(sectionName, "TOOLBAR"))
        return -1;
    const ClassSection* section = FindClassSection(sectionName);
    if (section == nullptr || section->needsShellArguments)
        return 1;
    ClassEntry entry = {section, entryText, {}, 0, ""};
    if (!ParseClassEntry(entry))
        return -1;
    return ExportResult(WriteClassEntry(entry));
}
