// The class sections of the setup INI file: one table from each section's
// name to the rule its entries are read by and the writer that registers
// them. IncludeSet, SetVapiDLL and SetOEMVapi all take their rules from it.
#pragma once

#include "registration/component_entry.h"

struct ClassSection;
struct EngineSection;

// One component entry on its way to its section's writer: read once, parsed
// once where its section parses entries, and handed on as it is.
struct ClassEntry {
    const ClassSection* section;
    char* text;              // as read; converter writers set its flags in place
    ComponentEntry fields;   // where the section parses its entries
    int shellMode;           // SetVapiDLL's shell mode; 0 from SetOEMVapi
    const char* moduleDirectory;
};

struct ClassSection {
    const char* name;  // exact, letter case included
    // Entries are parsed: one the parser refuses is no entry (IncludeSet
    // answers -1, SetVapiDLL 0).
    bool parsesEntry;
    // The entry's text itself is stored: one longer than the 511 characters
    // an entry holds, parsed on its first 511, is refused rather than
    // stored cut (the writer fails).
    bool storesEntryText;
    // Registered only through SetVapiDLL, which has a shell mode and a
    // module directory to give.
    bool needsShellArguments;
    // Returns 1 for success, 0 for failure.
    int (*write)(ClassEntry& entry);
    // The engine rows of a document, spreadsheet or archive section.
    const EngineSection* engines;
};

// The section named name, or null for a section the setup does not register.
const ClassSection* FindClassSection(const char* name);
