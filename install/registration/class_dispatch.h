// Registration of one component entry by its class section.
#pragma once

#include "registration/class_sections.h"

enum class ClassEntryResult { Registered, Failed };

// Parses entry.text into entry.fields where its section parses entries;
// false when the parser refuses it (no entry). Sections that do not parse
// their entries take every text.
bool ParseClassEntry(ClassEntry& entry);

// Hands a parsed entry to its section's writer. An entry whose section
// stores its text and that is too long to be stored whole fails, with
// nothing written.
ClassEntryResult WriteClassEntry(ClassEntry& entry);
