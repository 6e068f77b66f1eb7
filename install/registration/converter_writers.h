// Converter entries: per picture or word-processing format, the component
// entry text with its source and target flags merged from the source and
// target class sections. Each writer is given the parsed entry, whose text
// it may rewrite in place, and returns 1 for success, 0 for failure.
#pragma once

#include "registration/class_sections.h"

// "SPICINFO": image and graphics converter entries, source side, with the
// picture engine entries.
int WritePictureSourceEntries(ClassEntry& entry);

// "TPICINFO": image and graphics converter entries, target side.
int WritePictureTargetEntries(ClassEntry& entry);

// "SWPINFO" and "TWPINFO": the word-processing converter entry.
int WriteWordProcessingSourceEntry(ClassEntry& entry);
int WriteWordProcessingTargetEntry(ClassEntry& entry);
