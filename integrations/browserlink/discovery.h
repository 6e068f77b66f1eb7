// Finding the browsers of the machine: the INI files of Mosaic-family
// browsers, and Netscape Navigator.
#pragma once

#include <windows.h>

// One slot holds a whole Windows path, terminating zero included, so a
// browser in a long directory is served like any other.
const int kBrowserSlotSize = MAX_PATH;
const int kMaxBrowsers = 4;

// How a browser keeps its viewer settings.
enum class BrowserKind {
    kSettingsFile,   // the sections of a Mosaic-family browser file
    kNavigatorKeys,  // Netscape Navigator's keys below HKEY_CURRENT_USER
};

struct FoundBrowser {
    BrowserKind kind;
    // A settings file's full path, or its bare name when it was found in the
    // current directory; empty for Navigator's keys.
    char file[kBrowserSlotSize];
};

// The browsers of the machine, browsers[0] to browsers[count - 1].
struct BrowserList {
    FoundBrowser browsers[kMaxBrowsers];
    int count;
};

// Finds the machine's browsers into list; 1 when at least one was found,
// else 0. Install and deinstall each take the list it makes.
int DiscoverBrowsers(BrowserList& list);

// The probes, each filling out (kBrowserSlotSize bytes) only when it finds
// the file.
int FindProfileFile(const char* name, char* out);
int ProbeNetkitDirectory(const char* relative, char* out);
int ProbeFixedDrives(const char* relative, char* out);
