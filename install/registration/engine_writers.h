// Writers of VAPI engine entries for the document, spreadsheet, archive,
// fixed-set and multimedia class sections. Each is given the entry, parsed
// where its section parses entries, and returns 1 for success, 0 for failure.
#pragma once

#include "frame/table_writer.h"
#include "registration/class_sections.h"

// The engine rows of a document, spreadsheet or archive section.
struct EngineSection {
    RowSpan fixedRows;  // written first
    // The entry of a format without special rows: its code and the engine.
    ValueRow formatRow;
};

extern const EngineSection kWordProcessingEngines;  // "VWPINFO"
extern const EngineSection kSpreadsheetEngines;     // "SPREADSHEETINFO"
extern const EngineSection kArchiveEngines;         // "INTERUTILINFO"

// The section's fixed entries and the engine entries of the entry's format
// number. Returns 1 whatever the writes did.
int WriteDocumentEngineEntries(ClassEntry& entry);

// "INTERN": seven fixed engine entries; the entry text is not read. Returns 1.
int WriteFixedSetEntries(ClassEntry& entry);

// "MULTIMEDINFO": the "URL" of the General key, then the multimedia engine
// entries; the entry text is not read. Stops at the first write that fails
// and returns 0; 1 when all succeeded.
int WriteMultimediaEntries(ClassEntry& entry);

// The address stored as "URL" (with its trailing line feed).
extern const char kProductInformationUrl[];
