// Dralin mail integration: makes the viewer the mail program's default
// viewer in "maildr.ini", beside the network kit's "netkit.ini", and keeps
// the previous command in a backup section.
#include <windows.h>

#include "common/profile_access.h"
#include "common/text.h"
#include "integrations/module_contract.h"

SORBIX_DECLARE_MODULE_CONTRACT(DRIntAvaliable, DRIntInstall, DRIntDeinstall)

namespace {

const char kViewersSection[] = "Viewers";
const char kBackupSection[] = "Sorbix Backup - Viewers";
const char kDefaultKey[] = "default";
// The mail program's command buffer: at most 51 characters.
const int kCommandSize = 52;
// A "default" value that fills this buffer may have been cut, and counts as
// too long to be kept whole.
const int kValueSize = 256;

enum Mode { kStrict, kLenient };

// Fills path (a Windows path) with the mail INI path derived from NETKIT.
// Strict mode wants the kit's INI name in the value; lenient mode (deinstall)
// takes a value without it as the path itself. A value that does not fit
// fails in both modes.
bool LocateMailIni(char (&path)[MAX_PATH], Mode mode)
{
    DWORD length = GetEnvironmentVariableA("NETKIT", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return false;
    LowerAscii(path);
    const char* kitName = FindSubtext(path, "netkit.ini");
    if (kitName == nullptr)
        return mode == kLenient;
    path[kitName - path] = '\0';
    return AppendName(path, sizeof path, "maildr.ini");
}

// The "default" viewer as it stands; false when it was too long to read
// whole.
bool ReadViewer(const char* section, const char* file, char (&value)[kValueSize])
{
    return ReadProfileText(section, kDefaultKey, file, value, sizeof value) !=
           ReadOutcome::NotWhole;
}

// Reads the "default" viewer twice: a read that fails answers an empty text
// as if the entry were absent, and taking that for "absent" would overwrite
// or drop a command with no backup. Only two reads that agree count; false
// when they do not, or when the value is too long to read whole.
bool ReadViewerConfirmed(const char* section, const char* file, char (&value)[kValueSize])
{
    char again[kValueSize];
    return ReadViewer(section, file, value) && ReadViewer(section, file, again) &&
           TextEquals(value, again);
}

// Writes the "default" viewer and reads it back: true only when the file
// holds text afterwards.
bool WriteViewerConfirmed(const char* section, const char* file, const char* text)
{
    char written[kValueSize];
    return WriteProfileText(section, kDefaultKey, text, file) &&
           ReadViewer(section, file, written) && TextEquals(written, text);
}

// Whether a command runs the viewer: "sorbix" in it, letter case aside.
bool NamesTheViewer(const char* command)
{
    char lowered[kValueSize];
    if (!CopyText(lowered, sizeof lowered, command))
        return false;
    LowerAscii(lowered);
    return FindSubtext(lowered, "sorbix") != nullptr;
}

}  // namespace

extern "C" int WINAPI WEP(DWORD)
{
    return 1;
}

extern "C" int WINAPI DRIntAvaliable()
{
    char mailIni[MAX_PATH];
    if (!LocateMailIni(mailIni, kStrict))
        return 0;
    return GetFileAttributesA(mailIni) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

extern "C" int WINAPI DRIntInstall(const char* directory, const char*)
{
    // Nothing is written unless the whole command fits and the previous one
    // could be read whole, and surely, for its backup.
    char mailIni[MAX_PATH];
    char command[kCommandSize];
    char previous[kValueSize];
    if (!LocateMailIni(mailIni, kStrict) ||
        !JoinName(command, sizeof command, directory, "sorbix.exe") ||
        !ReadViewerConfirmed(kViewersSection, mailIni, previous))
        return 3;
    // The backup is the command as it was, letter case included. A command
    // that already runs the viewer is not backed up, so a second install
    // keeps the first backup. The mail program's command is replaced only
    // once its backup is in the file.
    if (previous[0] != '\0' && !NamesTheViewer(previous) &&
        !WriteViewerConfirmed(kBackupSection, mailIni, previous))
        return 3;
    WriteProfileText(kViewersSection, kDefaultKey, command, mailIni);
    return 3;
}

extern "C" int WINAPI DRIntDeinstall(const char*, const char*)
{
    char mailIni[MAX_PATH];
    char current[kValueSize];
    char backup[kValueSize];
    if (!LocateMailIni(mailIni, kLenient))
        return 1;
    ReadViewer(kViewersSection, mailIni, current);
    if (!NamesTheViewer(current)) {
        // A run that stopped between writing the backup and the command (or
        // between giving the command back and emptying the backup) leaves a
        // backup that holds the command as it stands: it keeps nothing, and
        // is emptied as a finished removal leaves it.
        if (ReadViewerConfirmed(kViewersSection, mailIni, current) && current[0] != '\0' &&
            ReadViewerConfirmed(kBackupSection, mailIni, backup) && TextEquals(backup, current))
            WriteProfileText(kBackupSection, kDefaultKey, "", mailIni);
        return 1;
    }
    // The backup goes back as it stands (an earlier install kept it in small
    // letters); the backup entry stays, emptied, but only once the command is
    // back in the file: otherwise the next removal gives it back.
    if (!ReadViewerConfirmed(kBackupSection, mailIni, backup) ||
        !WriteViewerConfirmed(kViewersSection, mailIni, backup))
        return 1;
    WriteProfileText(kBackupSection, kDefaultKey, "", mailIni);
    return 1;
}
