// Registering the viewer as the browsers' external viewer of MIME types,
// and taking that back.
#pragma once

#include "discovery.h"

// Edits every browser of the list; 0 success, 1 failure.
int InstallViewers(const BrowserList& browsers, const char* dependIni, const char* directory);

// Puts back what install kept in every browser of the list; always 0.
int RemoveViewers(const BrowserList& browsers);
