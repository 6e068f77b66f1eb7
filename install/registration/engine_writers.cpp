/*
 * Registers VAPI engine entries under kVapiKey for the document, spreadsheet, archive, fixed-set
 * and multimedia sections, all through WriteFormatRows. The document-style sections share one
 * writer, which reaches the section's EngineSection through entry.section->engines. That writer
 * writes the fixed rows first, then either the special rows for the entry's format number or the
 * section's single format row. The fixed-set and multimedia writers ignore the entry and write
 * constant tables; only the multimedia writer stops at a failure and reports it.
 */
#include "registration/engine_writers.h"

#include "common/array_count.h"
#include "common/text.h"
#include "frame/registry_layout.h"
#include "frame/table_writer.h"
#include "registration/component_entry.h"

namespace {

// Engine entries: view class, a number, the module, optionally a number.
const char kTextEngine[] = "text 0 sxdocve.dll";
const char kDocEngine[] = "doc 0 sxdocve.dll";
const char kWorkbookEngine[] = "wkb 0 sxwkbve.dll";

// Fixed entries per section, written first.
const ValueRow kDocumentSectionRows[] = {
    {"185.1", kDocEngine},
    {"2", kTextEngine},
    {"275", kTextEngine},
    {"sxdocve.dll", "sxDOCVIEW"},
};
const ValueRow kWorkbookSectionRows[] = {
    {"sxwkbve.dll", "sxWKBVIEW"},
};

// Formats whose entries are the same from whichever of the three sections.
const ValueRow kFormatMinus1Rows[] = {{"-1", kTextEngine}};
const ValueRow kFormat2Rows[] = {{"2", kTextEngine}};
const ValueRow kFormat275Rows[] = {{"275", kTextEngine}};
const ValueRow kFormat90Rows[] = {
    {"188.2", kWorkbookEngine},
    {"90.2.0", kWorkbookEngine},
    {"90.2.2", kWorkbookEngine},
    {"90.2.4", kWorkbookEngine},
    {"90.2.3", "pic 127 txvector.dll 2"},
    {"40.2.3", "pic 95 txvector.dll 2"},
    {"44.2.3", "pic 95 txvector.dll 2"},
};
const ValueRow kFormat123Rows[] = {
    {"123", kDocEngine},
    {"46", kDocEngine},
    {"245", "pic 0 sxpicve.dll"},
};
const ValueRow kFormat181Rows[] = {
    {"181.1.0.4", "doc 95 txcm.dll 19"},
    {"15", kDocEngine},
};
const ValueRow kFormat192Rows[] = {{"192", "0 133 sxzee.dll 2"}};
const ValueRow kFormat198Rows[] = {{"198", "0 133 sxgz.dll 10"}};
const ValueRow kFormat206Rows[] = {{"206", "0 133 sxhqx.dll 2"}};
const ValueRow kFormat208Rows[] = {
    {"207", kDocEngine},
    {"208", kDocEngine},
};
const ValueRow kFormat210Rows[] = {{"210", kDocEngine}};
// This is the only special table with a "%d" code, so its row follows the entry's format number.
const ValueRow kFormat263Rows[] = {{"%d.3.0", kWorkbookEngine}};

// This table is searched by format number before the section's own format row is used. A match
// replaces that row entirely, so a listed format gets the same entries from any of the three
// sections.
const FormatRows kSpecialFormats[] = {
    {-1, RowsOf(kFormatMinus1Rows), false},
    {2, RowsOf(kFormat2Rows), false},
    {275, RowsOf(kFormat275Rows), false},
    {90, RowsOf(kFormat90Rows), false},
    {123, RowsOf(kFormat123Rows), false},
    {181, RowsOf(kFormat181Rows), false},
    {192, RowsOf(kFormat192Rows), false},
    {198, RowsOf(kFormat198Rows), false},
    {206, RowsOf(kFormat206Rows), false},
    {208, RowsOf(kFormat208Rows), false},
    {210, RowsOf(kFormat210Rows), false},
    {263, RowsOf(kFormat263Rows), false},
};

const char kFixedSetEngine[] = "0 133 fxtrst32.dll 1";
const ValueRow kFixedSetRows[] = {
    {"238", kFixedSetEngine}, {"239", kFixedSetEngine}, {"240", kFixedSetEngine},
    {"241", kFixedSetEngine}, {"243", kFixedSetEngine}, {"244", kFixedSetEngine},
    {"246", kFixedSetEngine},
};

// These rows are written under kGeneralKey rather than kVapiKey.
const ValueRow kMultimediaGeneralRows[] = {
    {"URL", kProductInformationUrl},
};
const char kSoundEngine[] = "aud 0 sxmve.dll";
const char kVideoEngine[] = "vid 0 sxmve.dll";
const char kAnimationEngine[] = "anim 0 sxmve.dll";
const ValueRow kMultimediaEngineRows[] = {
    {"224.9", kSoundEngine},      {"219.9", kSoundEngine},  {"222.20", kVideoEngine},
    {"142.9", kSoundEngine},      {"141.9", kSoundEngine},  {"221.20", kVideoEngine},
    {"214.20", kVideoEngine},     {"229.21", kAnimationEngine}, {"230.21", kAnimationEngine},
    {"161.9", kSoundEngine},      {"223.9", kSoundEngine},  {"226.9", kSoundEngine},
    {"225.9", kSoundEngine},      {"249.9", kSoundEngine},  {"sxmve.dll", "sxMVE"},
};

}  // namespace

const char kProductInformationUrl[] = "http://www.example.com/quorvane/sorbix/\n";

const EngineSection kWordProcessingEngines = {RowsOf(kDocumentSectionRows), {"%d", kDocEngine}};
// The spreadsheet and archive sections share the workbook fixed rows and differ only in their
// per-format row.
const EngineSection kSpreadsheetEngines = {RowsOf(kWorkbookSectionRows), {"%d.2.0", kWorkbookEngine}};
const EngineSection kArchiveEngines = {RowsOf(kWorkbookSectionRows), {"%d", "zip 0 sxwkbve.dll"}};

int WriteDocumentEngineEntries(ClassEntry& entry)
{
    const EngineSection& engines = *entry.section->engines;
    // The fixed rows are written with format number 0, since none of their codes holds a "%d".
    WriteFormatRows(kVapiKey, engines.fixedRows, 0, false);
    const FormatRows* special =
        FindFormatRows(kSpecialFormats, CountOf(kSpecialFormats), entry.fields.formatNumber);
    // For format 90, the seven kFormat90Rows are written instead of the section's row. For a
    // format not in the table, only the section's "%d" row is written; in VWPINFO that row uses
    // kDocEngine.
    if (special != nullptr)
        WriteFormatRows(kVapiKey, special->rows, entry.fields.formatNumber, false);
    else
        WriteFormatRows(kVapiKey, RowSpan{&engines.formatRow, 1}, entry.fields.formatNumber, false);
    return 1;
}

// The entry is taken only to match the ClassSection writer signature.
int WriteFixedSetEntries(ClassEntry&)
{
    WriteFormatRows(kVapiKey, RowsOf(kFixedSetRows), 0, false);
    return 1;
}

int WriteMultimediaEntries(ClassEntry&)
{
    // The General key's URL row goes first; if it fails, the engine rows are skipped and 0 is
    // returned.
    if (WriteFormatRows(kGeneralKey, RowsOf(kMultimediaGeneralRows), 0, true) == 0)
        return 0;
    return WriteFormatRows(kVapiKey, RowsOf(kMultimediaEngineRows), 0, true);
}
