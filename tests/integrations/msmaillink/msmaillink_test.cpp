// msmaillink: the attachment handler value of the current user and the
// all-users pass over real hive files, driven through install's IntegAval,
// IntegInteg and IntegRemove as the script drives them.
//
// The module is held loaded by the test (install's loads then find the same
// module), so that its imports can be patched for the length of a test: the
// Windows directory points into a scratch tree holding "Profiles" or
// "system32\config", GetVersionExA tells Windows NT 4 from Windows 95,
// MessageBoxA is answered and recorded, RegLoadKeyA keeps a log beside the
// mounted hive as Windows does, a mounted hive file can be neither moved nor
// deleted (as on Windows), and RegSaveKeyA records the security attributes
// it is given and saves without them (Wine refuses any). Chosen calls fail
// once: a read, write or delete of a value, a file's deletion or move, an
// unmount.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "support/hive_files.h"
#include "integrations/module_contract.h"
#include "support/import_hook.h"
#include "support/integration_exports.h"
#include "support/loaded_dll.h"
#include "support/registry_state.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"
#include "support/token_privileges.h"

namespace {

// Tests how an attachment-handler value is written and removed, for the current user and for every
// other user's hive on disk. Many of the module's imports are replaced by fixture methods, so a
// test can set the Windows directory and the reported platform, and make one chosen call fail.
// PatchState holds both the settings these methods obey and the counters they keep; SetUp resets
// it and clears the current user's mail key. Tests lay out profile or config hives under windows_
// and run Integ or Remove. They then mount each hive with MountedHive to read it, and compare file
// snapshots to prove that hives not served stayed byte for byte.
const char kMailKey[] = "SOFTWARE\\Microsoft\\Mail\\Microsoft Mail";
// The value name install is expected to write; its value is the installation directory plus
// "\sxmscah.dll,2".
const char kHandler[] = "CustomAttachmentHandler";
// The name a user's hive is expected to take while mounted, in the same directory. "alone it is
// the hive, which is moved back" and failMoveFrom on this name rely on that; its log is this name
// plus ".log".
const char kScratchName[] = "SXHIVE.TMP";
// Value name under which another product's handler is kept while the viewer's is installed.
const char kHandlerBackup[] = "Sorbix Backup - CustomAttachmentHandler";

// Strings 120 and 121 joined with nothing between them, hence "system.If"; shown when an all-users
// install lacks rights.
const char kInstallText[] =
    "You do not have the required permissions necessary to install the Microsoft Mail "
    "integration for all users on this system.If you require this functionallity please contact "
    "your system administrator.\n\nPress OK and Sorbix will integrate with Microsoft Mail for the "
    "current user only.";
// Strings 122 and 123 joined the same way, for deinstall.
const char kDeinstallText[] =
    "You do not have the required permissions necessary to un-install the Microsoft Mail "
    "integration for all users on this system.If you require this functionallity please contact "
    "your system administrator.\n\nPress OK and Sorbix will un-install the Microsoft Mail "
    "integration for the current user only.";

// What the patched imports were told and what they should do.
struct PatchState {
    // Returned by FakeWindowsDirectory; SetUp sets it to windows_, so profiles and config are
    // found in the scratch tree.
    std::string windowsDirectory;
    // Chooses FakeVersion's answer. NT leads to the all-users pass; VER_PLATFORM_WIN32_WINDOWS
    // limits the tests to the current user.
    DWORD platform = VER_PLATFORM_WIN32_NT;

    struct Message {
        std::string text, caption;
        UINT flags;
        HWND owner;
    };
    // Every message the module asked to show, with its arguments, in order.
    std::vector<Message> messages;

    // Set by a successful load and cleared by an unload. SetValueInStep counts a write toward
    // failStepAt only while it is true, so writes to the current user's key don't count.
    bool hiveMounted = false;
    // Counts every load, failed or not; failLoadAt is compared with it.
    int loads = 0;
    int saves = 0;
    // Each change asked of the token: "enable NAME", "put back NAME" (any
    // other attributes), "disable all".
    std::vector<std::string> privilegeCalls;

    // Failure points; each fires once (at the call given) unless 0.
    int failEnableAt = 0;            // n-th enabling call returns FALSE
    int failLoadAt = 0;              // n-th load fails with loadError
    // What the load at failLoadAt returns: ERROR_PRIVILEGE_NOT_HELD is expected to stop the pass
    // with a message, other codes to skip one hive.
    LONG loadError = ERROR_SUCCESS;
    int failOwnerAt = 0;             // n-th RegGetKeySecurity fails
    int failStepAt = 0;              // n-th value write in a mounted hive fails
    int raiseInStepAt = 0;           // n-th value write in a mounted hive raises
    // EXCEPTION_ACCESS_VIOLATION is made by a real write through null, any other code by
    // RaiseException.
    DWORD raiseCode = 0;
    int failSaveAt = 0;              // n-th save writes part of a file and fails
    int failValueCallAt = 0;         // n-th read, write or delete of a value fails
    int failUnloadAt = 0;            // n-th unmount fails
    std::string failDeleteOf;        // the next deletion of this file fails
    std::string failMoveFrom;        // the next move of this file fails
    // Set by LoadKeepingLog and cleared by a successful RecordUnload. DeleteUnlessInUse and
    // MoveUnlessInUse refuse this file while it is set.
    std::string mountedFile;         // the hive file mounted now: in use
    // Counters compared with the failure points above; tests zero them before setting a point, or
    // it would fire at the wrong call.
    int valueCalls = 0;
    int unloads = 0;
    int valueWrites = 0;
    int ownerReads = 0;
    // Makes LookupPrivilegeValueA fail for SeSecurityPrivilege only.
    bool failLookup = false;
    bool failOpenToken = false;
};

// Every file below a directory, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& root)
{
    // Cutting root's length off each path leaves the part from the separator on, which
    // SnapshotFiles appends to windows_.Path() again.
    std::vector<std::string> files;
    for (const DirectoryEntry& entry : EntriesBelow(root)) {
        if (!entry.directory)
            files.push_back(entry.path.substr(root.size()));
    }
    return files;
}

// The hive holds the handler given, as a REG_SZ, with no copy beside it and
// its "Login" as given.
::testing::AssertionResult HandlerGivenBack(const std::string& hive, const std::string& handler,
                                            const std::string& login)
{
    // Mounts the hive for reading; a hive that cannot be mounted is reported as none.
    MountedHive mounted(hive);
    if (!mounted.Mounted())
        return ::testing::AssertionFailure() << "no hive at " << hive;
    RegistryValue back = mounted.Read(kMailKey, kHandler);
    // Type and bytes must match, the bytes including the terminating zero that SzBytes adds.
    if (!back.exists || back.type != REG_SZ || back.bytes != SzBytes(handler))
        return ::testing::AssertionFailure()
               << "the handler is " << (back.exists ? Printable(back.bytes) : "absent");
    if (mounted.Read(kMailKey, kHandlerBackup).exists)
        return ::testing::AssertionFailure() << "a copy of the handler is left";
    // Login is compared too, so a pass that left the hive with other contents would fail here.
    if (mounted.Read(kMailKey, "Login").bytes != SzBytes(login))
        return ::testing::AssertionFailure() << "Login changed";
    return ::testing::AssertionSuccess();
}

class MsMailLinkTest : public ::testing::Test {
protected:
    // Each test starts with no hooked failure armed, no current-user mail key, no scratch key, and
    // a known privilege state.
    void SetUp() override
    {
        // A fresh PatchState clears every failure point and counter before the hooks see any call.
        state_ = PatchState();
        state_.windowsDirectory = windows_.Path();
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
        // A failed earlier test may have left the scratch key mounted; it is unmounted, then
        // deleted in case it is a plain key.
        UnmountScratchKey();
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "sxtmpkey");
        // Later checks compare EnabledPrivileges before and after a pass from this state.
        ASSERT_TRUE(EnablePrivileges({"SeChangeNotifyPrivilege"}));
    }

    void TearDown() override
    {
        // No pass may end with sxtmpkey mounted; this is checked after every test, failed cases
        // included.
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey")) << "a hive stayed mounted";
        UnmountScratchKey();  // so that the next test starts without it
    }

    static void UnmountScratchKey()
    {
        // RegUnLoadKeyA needs the backup and restore privileges; they are enabled only within the
        // guard's scope. The unload's result is ignored, since usually nothing is mounted.
        PrivilegeStateGuard privileges;
        EnablePrivileges({"SeBackupPrivilege", "SeRestorePrivilege"});
        RegUnLoadKeyA(HKEY_LOCAL_MACHINE, "sxtmpkey");
    }

    UINT FakeWindowsDirectory(LPSTR buffer, UINT size)
    {
        const std::string& path = state_.windowsDirectory;
        // Behaves like GetWindowsDirectoryA: a buffer too small gets the size needed including the
        // terminator. Otherwise the path is copied and its length without the terminator returned.
        if (path.size() + 1 > size)
            return static_cast<UINT>(path.size() + 1);
        memcpy(buffer, path.c_str(), path.size() + 1);
        return static_cast<UINT>(path.size());
    }

    BOOL FakeVersion(OSVERSIONINFOA* info)
    {
        // Only the plain OSVERSIONINFOA size of 148 bytes is answered; any other size, the
        // extended structure's included, gets FALSE.
        if (info->dwOSVersionInfoSize != 148)
            return FALSE;
        info->dwMajorVersion = 4;
        info->dwMinorVersion = 0;
        // Version 4.0 either way; only the build and platform follow state_.platform.
        info->dwBuildNumber = state_.platform == VER_PLATFORM_WIN32_NT ? 1381 : 950;
        info->dwPlatformId = state_.platform;
        strcpy(info->szCSDVersion, "");
        return TRUE;
    }

    int RecordMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
    {
        state_.messages.push_back({text, caption, flags, owner});
        // Answers OK, the only button the expected message has, without showing anything.
        return IDOK;
    }

    LONG LoadKeepingLog(HKEY root, LPCSTR name, LPCSTR file)
    {
        ++state_.loads;
        // The load numbered failLoadAt returns loadError and mounts nothing.
        if (state_.loads == state_.failLoadAt)
            return state_.loadError;
        LONG result = load_.Original()(root, name, file);
        if (result == ERROR_SUCCESS) {
            state_.hiveMounted = true;
            state_.mountedFile = file;
            // A log beside the mounted file, which ExpectNoScratchLeft catches if a pass leaves it
            // behind.
            WriteFileBytes(std::string(file) + ".log", "log of a mounted hive");
        }
        return result;
    }

    LONG RecordUnload(HKEY root, LPCSTR name)
    {
        // A failed unmount returns before clearing mountedFile. The file stays in use for deletes
        // and moves, and the key stays mounted for the next pass to find.
        if (++state_.unloads == state_.failUnloadAt)
            return ERROR_ACCESS_DENIED;
        state_.hiveMounted = false;
        state_.mountedFile.clear();
        return unload_.Original()(root, name);
    }

    // True once for the file that failure names, which is then cleared.
    static bool FailsOnce(std::string& failure, LPCSTR path)
    {
        // Paths are compared without case, as Windows compares them; clearing failure makes it
        // fire once.
        if (failure.empty() || _stricmp(failure.c_str(), path) != 0)
            return false;
        failure.clear();
        return true;
    }

    bool InUse(LPCSTR path) const
    {
        return !state_.mountedFile.empty() && _stricmp(state_.mountedFile.c_str(), path) == 0;
    }

    BOOL DeleteUnlessInUse(LPCSTR path)
    {
        if (FailsOnce(state_.failDeleteOf, path) || InUse(path)) {
            // The error a file open elsewhere gives, so the module meets the same answer as for a
            // hive in use.
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        return deleteFile_.Original()(path);
    }

    BOOL MoveUnlessInUse(LPCSTR from, LPCSTR to)
    {
        if (FailsOnce(state_.failMoveFrom, from) || InUse(from)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        return moveFile_.Original()(from, to);
    }

    // One counter shared by query, set and delete, in the current user's key and in mounted hives
    // alike. failValueCallAt thus picks the n-th value call of any kind.
    bool ValueCallFails() { return ++state_.valueCalls == state_.failValueCallAt; }

    LONG QueryValue(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                    LPDWORD size)
    {
        if (ValueCallFails())
            return ERROR_ACCESS_DENIED;
        return queryValue_.Original()(key, name, reserved, type, data, size);
    }

    LONG DeleteValue(HKEY key, LPCSTR name)
    {
        if (ValueCallFails())
            return ERROR_ACCESS_DENIED;
        return deleteValue_.Original()(key, name);
    }

    LONG SaveWithoutAttributes(HKEY key, LPCSTR file, LPSECURITY_ATTRIBUTES attributes)
    {
        ++state_.saves;
        // Windows takes the hive's owner with the save; Wine refuses any
        // attributes, so they are checked here and left out.
        EXPECT_NE(attributes, nullptr);
        if (attributes != nullptr) {
            EXPECT_EQ(attributes->nLength, sizeof(SECURITY_ATTRIBUTES));
            EXPECT_FALSE(attributes->bInheritHandle);
            auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(attributes->lpSecurityDescriptor);
            EXPECT_TRUE(IsValidSecurityDescriptor(descriptor));
            PSID owner = nullptr;
            BOOL defaulted = FALSE;
            EXPECT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
            EXPECT_NE(owner, nullptr) << "the hive's owner is saved with it";
        }
        // The failed save leaves a file that is not a hive at the target path, so the pass must
        // not take that file for the user's hive.
        if (state_.saves == state_.failSaveAt) {
            WriteFileBytes(file, "part of a hive");
            return ERROR_DISK_FULL;
        }
        // Saves through the original with no attributes, after the checks above.
        return save_.Original()(key, file, nullptr);
    }

    LONG SetValueInStep(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                               DWORD size)
    {
        // The value-call failure is checked first and counts every write. Only writes that pass
        // it, and only in a mounted hive, count toward failStepAt and raiseInStepAt.
        if (ValueCallFails())
            return ERROR_ACCESS_DENIED;
        if (state_.hiveMounted) {
            ++state_.valueWrites;
            if (state_.valueWrites == state_.failStepAt)
                return ERROR_ACCESS_DENIED;
            if (state_.valueWrites == state_.raiseInStepAt) {
                if (state_.raiseCode == EXCEPTION_ACCESS_VIOLATION)
                    *static_cast<volatile int*>(nullptr) = 1;
                RaiseException(state_.raiseCode, 0, 0, nullptr);
            }
        }
        return setValue_.Original()(key, name, reserved, type, data, size);
    }

    BOOL RecordAdjust(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state, DWORD length,
                             PTOKEN_PRIVILEGES previous, PDWORD returned)
    {
        // disableAll is logged alone and never fails.
        if (disableAll) {
            state_.privilegeCalls.push_back("disable all");
        } else {
            for (DWORD i = 0; i < state->PrivilegeCount; ++i) {
                // Exactly SE_PRIVILEGE_ENABLED counts as enabling; any other attributes, 0
                // included, are logged as putting back.
                bool enable = state->Privileges[i].Attributes == SE_PRIVILEGE_ENABLED;
                state_.privilegeCalls.push_back((enable ? "enable " : "put back ") +
                                                PrivilegeName(state->Privileges[i].Luid));
            }
            // Compared with the whole log's length after this call's entries are added. With one
            // privilege per call, 2 refuses enabling restore and 3 enabling security, as in the
            // expected sequence.
            if (static_cast<int>(state_.privilegeCalls.size()) == state_.failEnableAt) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
        }
        return adjust_.Original()(token, disableAll, state, length, previous, returned);
    }

    LONG ReadOwner(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor,
                          LPDWORD size)
    {
        // The owner read numbered failOwnerAt is refused.
        if (++state_.ownerReads == state_.failOwnerAt)
            return ERROR_ACCESS_DENIED;
        return owner_.Original()(key, what, descriptor, size);
    }

    BOOL LookupPrivilege(LPCSTR system, LPCSTR name, PLUID privilege)
    {
        // Only this privilege's lookup fails, so the first names may be looked up before the pass
        // gives up.
        if (state_.failLookup && strcmp(name, "SeSecurityPrivilege") == 0) {
            SetLastError(ERROR_NO_SUCH_PRIVILEGE);
            return FALSE;
        }
        return lookup_.Original()(system, name, privilege);
    }

    BOOL OpenToken(HANDLE process, DWORD access, PHANDLE token)
    {
        if (state_.failOpenToken) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return openToken_.Original()(process, access, token);
    }

    std::string Profile(const std::string& name) const
    {
        // Profiles under the faked Windows directory, where the NT pass is expected to look for
        // each user's NTUSER.DAT.
        return windows_.Path() + "\\Profiles\\" + name;
    }
    std::string ProfileHive(const std::string& name) const
    {
        return Profile(name) + "\\NTUSER.DAT";
    }
    // Hives named by their .LOG files here are the source used when no Profiles directory exists.
    std::string ConfigDirectory() const { return windows_.Path() + "\\system32\\config"; }

    // A profile directory, with a hive holding the values unless hive is
    // false (a shared profile).
    void AddProfile(const std::string& name, const std::vector<HiveText>& values, bool hive = true,
                    const std::vector<HiveValue>& storedValues = {})
    {
        // Profiles is made first, since CreateDirectoryA makes only one level.
        CreateDirectoryA((windows_.Path() + "\\Profiles").c_str(), nullptr);
        CreateDirectoryA(Profile(name).c_str(), nullptr);
        // values hold plain text; storedValues hold typed raw bytes for values that are not plain
        // text.
        if (hive)
            MakeHiveFile(ProfileHive(name), values, storedValues);
    }

    // The NT 4 layout: the shared profile without a hive, the default
    // profile for new users, the account running setup and one other user.
    void MakeNtLayout()
    {
        AddProfile("All Users", {}, false);
        // Gives the shared profile a file that a snapshot checks stays unchanged.
        WriteFileBytes(Profile("All Users") + "\\desktop.ini", "[.ShellClassInfo]\r\n");
        AddProfile("Default User", {{"Control Panel\\Desktop", "Wallpaper", "(None)"}});
        // The account the NT test holds open as the logged-on user.
        AddProfile("Administrator", {{kMailKey, "Login", "admin"}});
        AddProfile("Other User", {{kMailKey, "Login", "other"},
                                  {kMailKey, "Polling", "10"},
                                  {"Control Panel\\Desktop", "Wallpaper", "tiles.bmp"}});
    }

    std::map<std::string, std::string> SnapshotFiles() const
    {
        // Relative path to bytes: comparing two snapshots catches any file added, lost or changed.
        std::map<std::string, std::string> contents;
        for (const auto& file : FilesBelow(windows_.Path()))
            contents[file] = ReadFileBytes(windows_.Path() + file);
        return contents;
    }

    // No scratch file or scratch log anywhere in the tree.
    void ExpectNoScratchLeft() const
    {
        for (const auto& file : FilesBelow(windows_.Path())) {
            // Any file whose name contains the scratch name counts, its log included.
            EXPECT_EQ(file.find(kScratchName), std::string::npos) << file << " was left";
            // Any .log counts, so tests that lay down hive logs of their own check the scratch
            // files one by one instead.
            EXPECT_EQ(file.find(".log"), std::string::npos) << file << " was left";
        }
    }

    // Mounts the hive only for this read; MountedHive is expected to unmount it on leaving scope,
    // so TearDown's check holds.
    RegistryValue HandlerInHive(const std::string& hive) const
    {
        MountedHive mounted(hive);
        return mounted.Read(kMailKey, kHandler);
    }

    int Aval() { return install_.Available("msmaillink.dll", "C:\\Sorbix", support_.Path().c_str()); }
    // The installation directory is the handler's first part, so tests pass it explicitly.
    int Integ(const std::string& installation)
    {
        return install_.Integrate("msmaillink.dll", installation.c_str(), support_.Path().c_str());
    }
    int Remove() { return install_.Remove("msmaillink.dll", "C:\\Sorbix", support_.Path().c_str()); }

    PatchState state_;
    ScratchDirectory support_{"support"};
    ScratchDirectory windows_{"windows"};
    RegistryKeyGuard mailKey_{HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail"};
    PrivilegeStateGuard privileges_;
    // Initialised before module_, since members are built in declaration order, so the copy exists
    // when module_ loads it.
    bool copied_ = CopyFileA(BinaryFile("msmaillink.dll").c_str(),
                             support_.File("msmaillink.dll").c_str(), FALSE) != FALSE;
    // Must come before every ImportHook, each of which is given its handle.
    LoadedDll module_{support_.File("msmaillink.dll")};
    // The module's imports, answered by the fixture (see PatchState).
    ImportHook<decltype(GetWindowsDirectoryA)> windowsDirectory_{
        module_.Handle(), "KERNEL32.dll", "GetWindowsDirectoryA",
        [this](auto... arguments) { return FakeWindowsDirectory(arguments...); }};
    ImportHook<decltype(GetVersionExA)> version_{
        module_.Handle(), "KERNEL32.dll", "GetVersionExA",
        [this](auto... arguments) { return FakeVersion(arguments...); }};
    ImportHook<decltype(MessageBoxA)> messageBox_{
        module_.Handle(), "USER32.dll", "MessageBoxA",
        [this](auto... arguments) { return RecordMessage(arguments...); }};
    ImportHook<decltype(RegLoadKeyA)> load_{
        module_.Handle(), "ADVAPI32.dll", "RegLoadKeyA",
        [this](auto... arguments) { return LoadKeepingLog(arguments...); }};
    ImportHook<decltype(RegUnLoadKeyA)> unload_{
        module_.Handle(), "ADVAPI32.dll", "RegUnLoadKeyA",
        [this](auto... arguments) { return RecordUnload(arguments...); }};
    ImportHook<decltype(RegSaveKeyA)> save_{
        module_.Handle(), "ADVAPI32.dll", "RegSaveKeyA",
        [this](auto... arguments) { return SaveWithoutAttributes(arguments...); }};
    ImportHook<decltype(DeleteFileA)> deleteFile_{
        module_.Handle(), "KERNEL32.dll", "DeleteFileA",
        [this](auto... arguments) { return DeleteUnlessInUse(arguments...); }};
    ImportHook<decltype(MoveFileA)> moveFile_{
        module_.Handle(), "KERNEL32.dll", "MoveFileA",
        [this](auto... arguments) { return MoveUnlessInUse(arguments...); }};
    ImportHook<decltype(RegQueryValueExA)> queryValue_{
        module_.Handle(), "ADVAPI32.dll", "RegQueryValueExA",
        [this](auto... arguments) { return QueryValue(arguments...); }};
    ImportHook<decltype(RegDeleteValueA)> deleteValue_{
        module_.Handle(), "ADVAPI32.dll", "RegDeleteValueA",
        [this](auto... arguments) { return DeleteValue(arguments...); }};
    ImportHook<decltype(RegSetValueExA)> setValue_{
        module_.Handle(), "ADVAPI32.dll", "RegSetValueExA",
        [this](auto... arguments) { return SetValueInStep(arguments...); }};
    ImportHook<decltype(AdjustTokenPrivileges)> adjust_{
        module_.Handle(), "ADVAPI32.dll", "AdjustTokenPrivileges",
        [this](auto... arguments) { return RecordAdjust(arguments...); }};
    ImportHook<decltype(RegGetKeySecurity)> owner_{
        module_.Handle(), "ADVAPI32.dll", "RegGetKeySecurity",
        [this](auto... arguments) { return ReadOwner(arguments...); }};
    ImportHook<decltype(LookupPrivilegeValueA)> lookup_{
        module_.Handle(), "ADVAPI32.dll", "LookupPrivilegeValueA",
        [this](auto... arguments) { return LookupPrivilege(arguments...); }};
    ImportHook<decltype(OpenProcessToken)> openToken_{
        module_.Handle(), "ADVAPI32.dll", "OpenProcessToken",
        [this](auto... arguments) { return OpenToken(arguments...); }};
    // Declared after every hook, so install's calls run against the patched module.
    IntegrationExports install_;
};

// Ids 120 to 124: each message in two halves, then the caption; the halves joined give
// kInstallText and kDeinstallText.
TEST_F(MsMailLinkTest, StringTableHoldsTheMessageTexts)
{
    const struct {
        UINT id;
        const char* text;
    } rows[] = {
        {120, "You do not have the required permissions necessary to install the Microsoft Mail "
              "integration for all users on this system."},
        {121, "If you require this functionallity please contact your system administrator.\n\n"
              "Press OK and Sorbix will integrate with Microsoft Mail for the current user only."},
        {122, "You do not have the required permissions necessary to un-install the Microsoft "
              "Mail integration for all users on this system."},
        {123, "If you require this functionallity please contact your system administrator.\n\n"
              "Press OK and Sorbix will un-install the Microsoft Mail integration for the "
              "current user only."},
        {124, "Sorbix"},
    };
    for (const auto& row : rows) {
        char text[600];
        // LoadStringA returns the length without the terminator, which builds the string compared.
        int length = LoadStringA(module_.Handle(), row.id, text, sizeof text);
        EXPECT_EQ(std::string(text, length), row.text) << "string " << row.id;
    }
}

// Aval is 1 exactly when a Login value can be read into 100 bytes: empty counts and any type
// counts. 100 characters need 101 bytes with the terminator and are refused.
TEST_F(MsMailLinkTest, AvailableAnswersWhetherTheUserHasALogin)
{
    const struct {
        const char* what;
        std::function<void()> arrange;
        int expected;
    } cases[] = {
        {"no mail key", [] {}, 0},
        {"mail key without Login", [] { SetRegSz(HKEY_CURRENT_USER, kMailKey, "Polling", "10"); },
         0},
        {"empty Login", [] { SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", ""); }, 1},
        {"Login of 99 characters",
         [] { SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", std::string(99, 'u')); }, 1},
        {"Login of 100 characters does not fit its 100 bytes",
         [] { SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", std::string(100, 'u')); }, 0},
        {"Login of another type", [] { SetRegDword(HKEY_CURRENT_USER, kMailKey, "Login", 7); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no mail key at all.
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
        c.arrange();
        EXPECT_EQ(Aval(), c.expected);
    }
}

TEST_F(MsMailLinkTest, InstallWritesTheHandlerBesideTheDirectory)
{
    // The Windows platform keeps these cases to the current user.
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    // The value is built in 52 bytes: 51 characters with "sxmscah.dll,2".
    const std::string longest = "C:\\" + std::string(51 - 14 - 3, 'd');
    const struct {
        std::string directory;
        std::string value;
    } cases[] = {
        {"C:\\SORBIX", "C:\\SORBIX\\sxmscah.dll,2"},
        {"C:\\SORBIX\\", "C:\\SORBIX\\sxmscah.dll,2"},
        {"", "\\sxmscah.dll,2"},
        {longest, longest + "\\sxmscah.dll,2"},
        {longest + "\\", longest + "\\sxmscah.dll,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        // Each case replaces the previous value. The single value name shows that the viewer's own
        // handler from the case before is not backed up.
        EXPECT_EQ(Integ(c.directory), 1);
        EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, c.value));
        EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{kHandler});
    }
}

TEST_F(MsMailLinkTest, HandlerTooLongForItsBufferIsWrittenNowhere)
{
    MakeNtLayout();
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\OLD\\sxmscah.dll,2");
    auto before = SnapshotFiles();
    // "C:\" plus 35 letters plus the 14 characters of "\sxmscah.dll,2" makes 52 characters, 53
    // bytes with the terminator, one over the 52-byte buffer.
    const std::string tooLong = "C:\\" + std::string(52 - 14 - 3, 'd');

    EXPECT_EQ(Integ(tooLong), 1);
    EXPECT_EQ(Integ(tooLong + "\\"), 1) << "with its backslash it is one longer still";

    // The old handler survives both calls: a value that does not fit is not written cut off.
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\OLD\\sxmscah.dll,2"));
    EXPECT_EQ(SnapshotFiles(), before) << "no user hive was touched";
    // No hive was even loaded, and no message appeared, so the all-users pass did not run.
    EXPECT_EQ(state_.loads, 0);
    EXPECT_TRUE(state_.messages.empty());
}

TEST_F(MsMailLinkTest, InstallAndDeinstallKeepTheMailKey)
{
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    // A Login beside the handler shows that removal deletes only the handler.
    SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "me");

    // Removal where there is no handler still answers 1 and leaves Login alone.
    EXPECT_EQ(Remove(), 1) << "nothing to remove yet";
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{"Login"});

    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Sorbix\\sxmscah.dll,2"));
    EXPECT_EQ(Remove(), 1);
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{"Login"});

    // A key that install made itself also stays.
    DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_EQ(Aval(), 0) << "install does not make a Login";
    EXPECT_EQ(Remove(), 1);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kMailKey));
    // The mail key made by install is left in place, only emptied.
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, kMailKey).empty());
}

TEST_F(MsMailLinkTest, OnWindows95OnlyTheCurrentUserIsServed)
{
    // On the Windows platform no profile hive is touched and no privilege is asked for, though an
    // NT layout is present.
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    MakeNtLayout();
    auto before = SnapshotFiles();
    auto enabled = EnabledPrivileges();

    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Sorbix\\sxmscah.dll,2"));
    EXPECT_EQ(Remove(), 1);
    EXPECT_TRUE(IsAbsentValue(HKEY_CURRENT_USER, kMailKey, kHandler));

    EXPECT_EQ(SnapshotFiles(), before);
    EXPECT_TRUE(state_.privilegeCalls.empty());
    EXPECT_EQ(EnabledPrivileges(), enabled);
}

TEST_F(MsMailLinkTest, OnWindowsNtEveryProfileNotInUseIsServed)
{
    // NT: every profile with a hive not in use is served, the default profile included.
    MakeNtLayout();
    const std::string inUse = ProfileHive("Administrator");
    const std::string inUseBytes = ReadFileBytes(inUse);
    const std::string sharedBefore = ReadFileBytes(Profile("All Users") + "\\desktop.ini");
    const auto enabled = EnabledPrivileges();
    {
        // Holding the Administrator hive open makes it in use, as a logged-on user's is, so the
        // pass must skip it.
        HeldOpenFile loggedOn(inUse);
        EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    }
    // Backup, then restore, then security are enabled, and put back in the reverse order.
    const std::vector<std::string> afterInstall = {
        "enable SeBackupPrivilege",     "enable SeRestorePrivilege",
        "enable SeSecurityPrivilege",   "put back SeSecurityPrivilege",
        "put back SeRestorePrivilege",  "put back SeBackupPrivilege"};
    EXPECT_EQ(state_.privilegeCalls, afterInstall);
    EXPECT_EQ(EnabledPrivileges(), enabled) << "the pass ends with the token as it found it";
    EXPECT_TRUE(state_.messages.empty());
    // Two saves, for Default User and Other User: Administrator is in use and All Users has no
    // hive.
    EXPECT_EQ(state_.saves, 2);
    ExpectNoScratchLeft();

    const std::string value = "C:\\Sorbix\\sxmscah.dll,2";
    {
        MountedHive other(ProfileHive("Other User"));
        // Other User's other values and keys survive the save unchanged.
        EXPECT_EQ(other.Read(kMailKey, kHandler).bytes, SzBytes(value));
        EXPECT_EQ(other.Read(kMailKey, kHandler).type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(other.Read(kMailKey, "Login").bytes, SzBytes("other"));
        EXPECT_EQ(other.Read(kMailKey, "Polling").bytes, SzBytes("10"));
        EXPECT_EQ(other.Read("Control Panel\\Desktop", "Wallpaper").bytes, SzBytes("tiles.bmp"));
    }
    {
        MountedHive fresh(ProfileHive("Default User"));
        EXPECT_EQ(fresh.Read(kMailKey, kHandler).bytes, SzBytes(value)) << "the key is made";
        EXPECT_EQ(fresh.Read("Control Panel\\Desktop", "Wallpaper").bytes, SzBytes("(None)"));
    }
    // The held-open hive keeps its bytes, the shared profile gets no hive, and the current user is
    // served as well.
    EXPECT_EQ(ReadFileBytes(inUse), inUseBytes) << "the logged-on user's hive is left alone";
    EXPECT_FALSE(FileExists(Profile("All Users") + "\\NTUSER.DAT"));
    EXPECT_EQ(ReadFileBytes(Profile("All Users") + "\\desktop.ini"), sharedBefore);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, value));

    // Deinstall takes the value out of the same hives and keeps the keys.
    {
        // Removal meets the same logged-on user, so its hive is skipped again.
        HeldOpenFile loggedOn(inUse);
        EXPECT_EQ(Remove(), 1);
    }
    EXPECT_EQ(EnabledPrivileges(), enabled);
    EXPECT_TRUE(state_.messages.empty());
    ExpectNoScratchLeft();
    {
        MountedHive other(ProfileHive("Other User"));
        EXPECT_FALSE(other.Read(kMailKey, kHandler).exists);
        EXPECT_EQ(other.Read(kMailKey, "Login").bytes, SzBytes("other"));
    }
    {
        MountedHive fresh(ProfileHive("Default User"));
        EXPECT_FALSE(fresh.Read(kMailKey, kHandler).exists);
        // The mail key install made in the default hive stays after the value goes.
        EXPECT_TRUE(fresh.HasKey(kMailKey));
    }
    EXPECT_TRUE(IsAbsentValue(HKEY_CURRENT_USER, kMailKey, kHandler));
}

TEST_F(MsMailLinkTest, WithoutProfilesTheConfigLogsNameTheHives)
{
    // No Profiles directory: hives are found through their .LOG files in system32\config.
    const std::string config = ConfigDirectory();
    CreateDirectoryA((windows_.Path() + "\\system32").c_str(), nullptr);
    CreateDirectoryA(config.c_str(), nullptr);
    MakeHiveFile(config + "\\USER1", {{kMailKey, "Login", "one"}});
    MakeHiveFile(config + "\\USER2", {{"Control Panel\\Desktop", "Wallpaper", "(None)"}});
    MakeHiveFile(config + "\\SYSTEM", {{"Select", "Current", "1"}});
    MakeHiveFile(config + "\\NOLOG", {{"Select", "Current", "1"}});
    for (const char* log : {"USER1.LOG", "USER2.LOG", "SYSTEM.LOG"})
        WriteFileBytes(config + "\\" + log, "hive log");
    const std::string systemBytes = ReadFileBytes(config + "\\SYSTEM");
    const std::string noLogBytes = ReadFileBytes(config + "\\NOLOG");
    const auto enabled = EnabledPrivileges();

    {
        // SYSTEM has a log but is held open, so it must be skipped like a logged-on user's hive.
        HeldOpenFile inUseBySystem(config + "\\SYSTEM");
        EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    }
    EXPECT_EQ(HandlerInHive(config + "\\USER1").bytes, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
    EXPECT_EQ(HandlerInHive(config + "\\USER2").bytes, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
    EXPECT_EQ(ReadFileBytes(config + "\\SYSTEM"), systemBytes);
    // NOLOG has no log, so it is never found.
    EXPECT_EQ(ReadFileBytes(config + "\\NOLOG"), noLogBytes) << "a hive without a log is not found";
    // LoadKeepingLog writes a log beside whatever file is mounted. Intact USER1.LOG and USER2.LOG
    // show that the scratch file, not the hive itself, was mounted.
    for (const char* log : {"USER1.LOG", "USER2.LOG", "SYSTEM.LOG"})
        EXPECT_EQ(ReadFileBytes(config + "\\" + log), "hive log");
    EXPECT_FALSE(FileExists(config + "\\" + kScratchName));
    EXPECT_FALSE(FileExists(config + "\\" + kScratchName + ".log"));
    EXPECT_EQ(EnabledPrivileges(), enabled);
}

// With neither Profiles nor a config directory, not even a privilege is asked for; only the
// current user is served.
TEST_F(MsMailLinkTest, NoHiveSourceMeansNoPassAtAll)
{
    auto enabled = EnabledPrivileges();
    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_TRUE(state_.privilegeCalls.empty());
    EXPECT_EQ(EnabledPrivileges(), enabled);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Sorbix\\sxmscah.dll,2"));
}

// A scratch file is never overwritten. One that an earlier pass left in a
// profile's directory holds that profile's hive as it was before its last
// save: beside a whole hive it is deleted and the profile served; beside a
// file that is no hive (what a failed save can leave) both stay as they are;
// alone it is the hive, which is moved back and served. A scratch log left
// alone is deleted before a hive is mounted. Without the rights to mount the
// hive the message is shown and nothing changes.
TEST_F(MsMailLinkTest, AScratchFileLeftBehindIsCleanedUpOnlyWhereThatIsSafe)
{
    const std::string hiveOfItsOwn = "a hive of its own";
    const struct {
        const char* what;
        std::string atHive;      // "" none, hiveOfItsOwn, or these bytes
        std::string atScratch;   // the same
        bool staleLog;
        bool served;
        LONG loadError;          // of the first load, unless ERROR_SUCCESS
    } cases[] = {
        {"beside a whole hive", hiveOfItsOwn, "left by an earlier setup", false, true,
         ERROR_SUCCESS},
        {"beside part of a file", "part of a hive", hiveOfItsOwn, false, false, ERROR_SUCCESS},
        {"alone", "", hiveOfItsOwn, false, true, ERROR_SUCCESS},
        {"only the scratch log is left", hiveOfItsOwn, "", true, true, ERROR_SUCCESS},
        {"beside a whole hive, without the rights to mount it", hiveOfItsOwn,
         "left by an earlier setup", false, false, ERROR_PRIVILEGE_NOT_HELD},
    };
    const std::string hive = ProfileHive("Other User");
    const std::string scratch = Profile("Other User") + "\\" + kScratchName;
    // hiveOfItsOwn builds a real hive holding the user's Login; other text is written as raw
    // bytes.
    const auto lay = [&](const std::string& path, const std::string& what) {
        if (what == hiveOfItsOwn)
            MakeHiveFile(path, {{kMailKey, "Login", "other"}});
        else if (!what.empty())
            WriteFileBytes(path, what);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case lays out a fresh Other User with no hive, then the files it names.
        DeleteDirectoryTree(windows_.Path() + "\\Profiles");
        AddProfile("Other User", {}, false);
        lay(hive, c.atHive);
        lay(scratch, c.atScratch);
        if (c.staleLog)
            WriteFileBytes(scratch + ".log", "log of a hive mounted long ago");
        // Taken after the layout, so an unserved case must leave every file byte for byte as laid.
        auto before = SnapshotFiles();
        state_.messages.clear();
        state_.loads = 0;
        // Only the first load, of this profile's hive, fails; counting restarts just above.
        state_.failLoadAt = c.loadError != ERROR_SUCCESS ? 1 : 0;
        state_.loadError = c.loadError;

        EXPECT_EQ(Integ("C:\\Sorbix"), 1);

        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"));
        // The message appears only for the missing privilege, not for the other cases.
        EXPECT_EQ(state_.messages.size(), c.loadError == ERROR_PRIVILEGE_NOT_HELD ? 1u : 0u);
        if (c.served) {
            // Served means the scratch file and its log are gone and the hive at its own path
            // holds the handler beside the same Login.
            EXPECT_FALSE(FileExists(scratch));
            EXPECT_FALSE(FileExists(scratch + ".log"));
            MountedHive served(hive);
            EXPECT_EQ(served.Read(kMailKey, kHandler).bytes, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
            EXPECT_EQ(served.Read(kMailKey, "Login").bytes, SzBytes("other"));
        } else {
            auto after = SnapshotFiles();
            for (const auto& file : before)
                EXPECT_EQ(after[file.first], file.second) << file.first << " changed";
        }
    }
}

// In the config directory one scratch file sits beside every hive and cannot
// be told to belong to any one of them: it stays, with its log (whose name
// names no hive), and no hive is moved.
TEST_F(MsMailLinkTest, AScratchFileLeftInTheConfigDirectoryStays)
{
    const std::string config = ConfigDirectory();
    CreateDirectoryA((windows_.Path() + "\\system32").c_str(), nullptr);
    CreateDirectoryA(config.c_str(), nullptr);
    // A whole hive under the scratch name plus its log, beside USER2 with its log and a USER1.LOG
    // whose hive is missing.
    MakeHiveFile(config + "\\" + kScratchName, {{kMailKey, "Login", "one"}});
    WriteFileBytes(config + "\\" + kScratchName + ".log", "log of the hive mounted");
    WriteFileBytes(config + "\\USER1.LOG", "hive log");
    MakeHiveFile(config + "\\USER2", {{kMailKey, "Login", "two"}});
    WriteFileBytes(config + "\\USER2.LOG", "hive log");
    auto before = SnapshotFiles();

    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    // Removal meets the same files and must leave them as they are too.
    EXPECT_EQ(Remove(), 1);

    EXPECT_EQ(SnapshotFiles(), before);
    // No hive is loaded at all in this directory.
    EXPECT_EQ(state_.loads, 0);
}

// What a pass could not clean up (a scratch file it could not delete, a hive
// it could not unmount or move back) the next removal finds and cleans up,
// and it serves that user: another product's handler comes back.
TEST_F(MsMailLinkTest, WhatAPassCouldNotCleanUpTheNextRemovalCleansUp)
{
    // Another product's handler in Other User's hive, which the cleanup must give back.
    const std::string others = "C:\\Other\\OtherCah.DLL,1";
    const std::string hive = ProfileHive("Other User");
    const std::string scratch = Profile("Other User") + "\\" + kScratchName;
    const struct {
        const char* what;
        bool duringRemoval;
        std::function<void()> arrange;
    } cases[] = {
        {"the scratch file cannot be deleted", false, [&] { state_.failDeleteOf = scratch; }},
        {"the hive cannot be unmounted", false, [&] { state_.failUnloadAt = 1; }},
        {"the step fails and the hive cannot be moved back", false,
         [&] { state_.failStepAt = 1, state_.failMoveFrom = scratch; }},
        {"the step fails and the hive cannot be unmounted", false,
         [&] { state_.failStepAt = 1, state_.failUnloadAt = 1; }},
        {"removal: the scratch file cannot be deleted", true,
         [&] { state_.failDeleteOf = scratch; }},
        {"removal: the hive cannot be unmounted", true, [&] { state_.failUnloadAt = 1; }},
        {"removal: the step fails and the hive cannot be moved back", true,
         [&] { state_.failStepAt = 1, state_.failMoveFrom = scratch; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(windows_.Path() + "\\Profiles");
        // The hive starts each case fresh with Login and the other product's handler.
        AddProfile("Other User", {{kMailKey, "Login", "other"}, {kMailKey, kHandler, others}});
        if (c.duringRemoval) {
            // For removal cases a clean install runs first, so the failure hits the removal
            // instead.
            EXPECT_EQ(Integ("C:\\Sorbix"), 1);
        }
        // Zeroed after that install so that failUnloadAt and failStepAt of 1 hit this pass's first
        // unmount and first write.
        state_.unloads = state_.valueWrites = 0;
        c.arrange();

        EXPECT_EQ(c.duringRemoval ? Remove() : Integ("C:\\Sorbix"), 1);
        // Every case leaves the scratch file behind for the next removal to find.
        EXPECT_TRUE(FileExists(scratch)) << "the scratch file is left behind";
        // Every failure is disarmed before the removal that must clean up.
        state_.failUnloadAt = state_.failStepAt = 0;
        state_.failDeleteOf.clear();
        state_.failMoveFrom.clear();

        EXPECT_EQ(Remove(), 1);

        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"));
        EXPECT_FALSE(FileExists(scratch));
        EXPECT_FALSE(FileExists(scratch + ".log"));
        // After cleanup the other product's handler is back as a plain text, with no copy left and
        // Login unchanged.
        EXPECT_TRUE(HandlerGivenBack(hive, others, "other"));
    }
}

// The scratch key can be left mounted: on Windows by a setup that ended in
// the middle of the pass, on Wine by a failed load of a hive file that is
// not one. The pass unmounts it before it mounts a hive of its own, so every
// later user is still served.
TEST_F(MsMailLinkTest, AScratchKeyLeftMountedIsUnmountedFirst)
{
    // A hive is already mounted at sxtmpkey when the pass starts; the pass must free the key first
    // or serve no one.
    AddProfile("Default User", {{"Control Panel\\Desktop", "Wallpaper", "(None)"}});
    AddProfile("Other User", {{kMailKey, "Login", "other"}});
    const std::string leftHive = windows_.Path() + "\\left.dat";
    MakeHiveFile(leftHive, {{"Left", "By", "a setup that ended midway"}});
    {
        PrivilegeStateGuard privileges;
        EnablePrivileges({"SeBackupPrivilege", "SeRestorePrivilege"});
        // Called directly, not through the module's patched imports, so no PatchState counter or
        // mountedFile changes.
        ASSERT_EQ(RegLoadKeyA(HKEY_LOCAL_MACHINE, "sxtmpkey", leftHive.c_str()), ERROR_SUCCESS);
    }

    EXPECT_EQ(Integ("C:\\Sorbix"), 1);

    // The key the test mounted is unmounted too, and both users are served.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"));
    for (const char* user : {"Default User", "Other User"})
        EXPECT_EQ(HandlerInHive(ProfileHive(user)).bytes, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
    ExpectNoScratchLeft();
    EXPECT_TRUE(state_.messages.empty());
}

TEST_F(MsMailLinkTest, ProfilesWhoseHiveIsNoHiveDoNotKeepOthersFromBeingServed)
{
    // Whatever order the search returns them in, the users with real hives
    // are served, and each file that is not a hive stays as it was.
    AddProfile("Garbage", {}, false);
    // Raw bytes that are not a hive.
    WriteFileBytes(ProfileHive("Garbage"), std::string("not a hive at all \x01\x02\xFF", 21));
    AddProfile("Empty", {}, false);
    WriteFileBytes(ProfileHive("Empty"), "");
    AddProfile("Directory", {}, false);
    // A directory where the hive file should be.
    ASSERT_TRUE(CreateDirectoryA(ProfileHive("Directory").c_str(), nullptr));
    // Alone, they leave nothing mounted behind.
    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"));
    ExpectNoScratchLeft();

    // Real hives are added only after the first pass, beside the three broken profiles.
    AddProfile("Default User", {{"Control Panel\\Desktop", "Wallpaper", "(None)"}});
    AddProfile("Other User", {{kMailKey, "Login", "other"}});
    AddProfile("Third User", {{kMailKey, "Login", "third"}});

    for (bool installing : {true, false}) {
        SCOPED_TRACE(installing ? "install" : "deinstall");
        // Both directions are checked: install writes the handler in each real hive, then removal
        // deletes it from each.
        EXPECT_EQ(installing ? Integ("C:\\Sorbix") : Remove(), 1);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"));
        for (const char* user : {"Default User", "Other User", "Third User"}) {
            SCOPED_TRACE(user);
            RegistryValue handler = HandlerInHive(ProfileHive(user));
            if (installing)
                EXPECT_EQ(handler.bytes, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
            else
                EXPECT_FALSE(handler.exists);
        }
        // Each broken profile keeps its bytes, or stays a directory, through both passes.
        EXPECT_EQ(ReadFileBytes(ProfileHive("Garbage")),
                  std::string("not a hive at all \x01\x02\xFF", 21));
        EXPECT_EQ(ReadFileBytes(ProfileHive("Empty")), "");
        EXPECT_TRUE(GetFileAttributesA(ProfileHive("Directory").c_str()) &
                    FILE_ATTRIBUTE_DIRECTORY);
        ExpectNoScratchLeft();
    }
}

// Removal where no handler is set anywhere: every hive must come back unchanged, without a new
// save.
TEST_F(MsMailLinkTest, DeinstallWhereNoHandlerIsSetPutsTheHiveBackUnchanged)
{
    MakeNtLayout();
    auto before = SnapshotFiles();
    const auto enabled = EnabledPrivileges();
    EXPECT_EQ(Remove(), 1);
    // Whole files are compared, so a moved hive not put back, or a scratch file or log left
    // behind, would fail here.
    EXPECT_EQ(SnapshotFiles(), before);
    EXPECT_EQ(state_.saves, 0) << "the step found nothing to remove";
    EXPECT_EQ(EnabledPrivileges(), enabled);
}

// Every way the pass can fail leaves each user's hive at its own path, as
// it was, with no scratch file or log; shows the message at most once; and
// ends with the token's privileges as it found them. Failures that fire
// once let the next profile be served, unless the pass ends there.
TEST_F(MsMailLinkTest, EveryFailurePointPutsTheHivesBack)
{
    // served counts the two hives that can change. Privilege failures end the pass, so 0; one-shot
    // failures cost the first hive only, so 1.
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool installing;
        bool message;
        int served;  // of the two hives that can be served
    } cases[] = {
        {"enabling the restore privilege is refused", [this] { state_.failEnableAt = 2; }, true,
         true, 0},
        {"enabling the security privilege is refused (deinstall)",
         [this] { state_.failEnableAt = 3; }, false, true, 0},
        {"the load lacks the privilege",
         [this] { state_.failLoadAt = 1, state_.loadError = ERROR_PRIVILEGE_NOT_HELD; }, true, true,
         0},
        {"the load lacks the privilege (deinstall)",
         [this] { state_.failLoadAt = 1, state_.loadError = ERROR_PRIVILEGE_NOT_HELD; }, false,
         true, 0},
        {"the load fails otherwise",
         [this] { state_.failLoadAt = 1, state_.loadError = ERROR_BADDB; }, true, false, 1},
        {"the owner cannot be read", [this] { state_.failOwnerAt = 1; }, true, false, 1},
        {"the step fails", [this] { state_.failStepAt = 1; }, true, false, 1},
        {"the step raises an exception",
         [this] { state_.raiseInStepAt = 1, state_.raiseCode = 0xE0534F58; }, true, false, 1},
        {"the step makes an access violation",
         [this] { state_.raiseInStepAt = 1, state_.raiseCode = EXCEPTION_ACCESS_VIOLATION; }, true,
         false, 1},
        {"the save fails after writing part of a file", [this] { state_.failSaveAt = 1; }, true,
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(windows_.Path() + "\\Profiles");
        // All Users has no hive, so only Default User and Other User can be served.
        AddProfile("All Users", {}, false);
        // For deinstall, both users carry the handler, so both can be served.
        AddProfile("Default User", {{kMailKey, kHandler, "C:\\Old\\sxmscah.dll,2"}});
        AddProfile("Other User", {{kMailKey, kHandler, "C:\\Old\\sxmscah.dll,2"},
                                  {kMailKey, "Login", "other"}});
        auto before = SnapshotFiles();
        state_.messages.clear();
        state_.privilegeCalls.clear();
        // Counters zeroed before arming, so each point counts from this case's first call.
        state_.loads = state_.saves = state_.valueWrites = state_.ownerReads = 0;
        // The other failure points are still 0 from SetUp and are never set here.
        state_.failEnableAt = state_.failLoadAt = state_.failOwnerAt = state_.failStepAt =
            state_.raiseInStepAt = state_.failSaveAt = 0;
        c.arrange();
        // Re-enabled each round, so the privilege comparison starts from the same state.
        ASSERT_TRUE(EnablePrivileges({"SeChangeNotifyPrivilege"}));
        const auto enabled = EnabledPrivileges();

        EXPECT_EQ(c.installing ? Integ("C:\\Sorbix") : Remove(), 1);

        auto after = SnapshotFiles();
        // The same count of files, none lost: the pass added nothing and deleted nothing.
        ASSERT_EQ(after.size(), before.size()) << "files were added or lost";
        int served = 0;
        for (const auto& file : before) {
            ASSERT_EQ(after.count(file.first), 1u) << file.first << " is gone";
            // A changed file counts as served; since served must equal c.served, no other file may
            // have changed.
            if (after[file.first] != file.second)
                ++served;
        }
        EXPECT_EQ(served, c.served);
        ExpectNoScratchLeft();
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "sxtmpkey"));
        EXPECT_EQ(EnabledPrivileges(), enabled);
        // At most one message, with the exact text, the caption, MB_OK and no owner window.
        ASSERT_EQ(state_.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(state_.messages[0].text, c.installing ? kInstallText : kDeinstallText);
            EXPECT_EQ(state_.messages[0].caption, "Sorbix");
            EXPECT_EQ(state_.messages[0].flags, static_cast<UINT>(MB_OK));
            EXPECT_EQ(state_.messages[0].owner, nullptr);
        }
        // The current user is served in every case.
        if (c.installing)
            EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Sorbix\\sxmscah.dll,2"));
        else
            EXPECT_TRUE(IsAbsentValue(HKEY_CURRENT_USER, kMailKey, kHandler));
    }
}

// The setup program may have enabled privileges for steps of its own (a
// restart, a backup): the pass enables what it needs and afterwards puts
// back exactly what it changed, whichever way it ends.
TEST_F(MsMailLinkTest, ThePassLeavesTheSetupProgramsPrivilegesAsItFoundThem)
{
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool installing;
        int served;
    } cases[] = {
        {"install", [] {}, true, 2},
        {"deinstall", [] {}, false, 2},
        {"enabling the security privilege is refused", [this] { state_.failEnableAt = 3; }, true,
         0},
        {"the load lacks the privilege",
         [this] { state_.failLoadAt = 1, state_.loadError = ERROR_PRIVILEGE_NOT_HELD; }, false, 0},
        {"the step raises an exception",
         [this] { state_.raiseInStepAt = 1, state_.raiseCode = 0xE0534F58; }, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(windows_.Path() + "\\Profiles");
        AddProfile("Default User", {{kMailKey, kHandler, "C:\\Old\\sxmscah.dll,2"}});
        AddProfile("Other User", {{kMailKey, kHandler, "C:\\Old\\sxmscah.dll,2"}});
        auto before = SnapshotFiles();
        // A full reset before arranging, so the privilege log and counters start from nothing.
        state_ = PatchState();
        state_.windowsDirectory = windows_.Path();
        c.arrange();
        // The caller had the backup privilege (one the pass needs) and the
        // shutdown privilege (one it does not) enabled; restore and security
        // were disabled.
        PrivilegeStateGuard callers;
        ASSERT_TRUE(EnablePrivileges({"SeBackupPrivilege", "SeShutdownPrivilege"}));
        ASSERT_TRUE(DisablePrivileges({"SeRestorePrivilege", "SeSecurityPrivilege"}));
        const auto enabled = EnabledPrivileges();
        // Confirms both privileges really are on, so the comparison after the pass means
        // something.
        ASSERT_EQ(std::count(enabled.begin(), enabled.end(), "SeBackupPrivilege"), 1);
        ASSERT_EQ(std::count(enabled.begin(), enabled.end(), "SeShutdownPrivilege"), 1);

        EXPECT_EQ(c.installing ? Integ("C:\\Sorbix") : Remove(), 1);

        // Backup, which the pass needs but found on, stays on; restore and security go off again.
        EXPECT_EQ(EnabledPrivileges(), enabled) << "still enabled: backup and shutdown; "
                                                   "disabled again: restore and security";
        int served = 0;
        auto after = SnapshotFiles();
        // Both hives carry a handler, so each served one differs from before, in either direction.
        for (const auto& file : before)
            served += after[file.first] != file.second ? 1 : 0;
        EXPECT_EQ(served, c.served);
        ExpectNoScratchLeft();
    }
}

TEST_F(MsMailLinkTest, WithoutTokenOrPrivilegeNamesThePassDoesNothing)
{
    const struct {
        const char* what;
        // Points at the PatchState flag to set, so both cases share one body.
        bool* flag;
    } cases[] = {
        {"the token cannot be opened", &state_.failOpenToken},
        {"a privilege cannot be looked up", &state_.failLookup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteDirectoryTree(windows_.Path() + "\\Profiles");
        // Profiles is deleted first because MakeNtLayout adds to it.
        MakeNtLayout();
        auto before = SnapshotFiles();
        auto enabled = EnabledPrivileges();
        state_.privilegeCalls.clear();
        *c.flag = true;
        EXPECT_EQ(Integ("C:\\Sorbix"), 1);
        *c.flag = false;
        EXPECT_EQ(SnapshotFiles(), before);
        // Not even an enabling call is logged and no hive changes, yet the current user is served.
        EXPECT_TRUE(state_.privilegeCalls.empty());
        EXPECT_EQ(EnabledPrivileges(), enabled) << "privileges are left as they were";
        EXPECT_TRUE(state_.messages.empty());
        EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Sorbix\\sxmscah.dll,2"));
    }
}

// Another product's attachment handler, there before install, is kept
// beside the viewer's and given back by deinstall, type and bytes as they
// were; a handler that already is the viewer's is not kept.

TEST_F(MsMailLinkTest, AnotherProductsHandlerIsKeptAndGivenBack)
{
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;  // as stored
    } cases[] = {
        {"a text", REG_SZ, SzBytes("C:\\Other\\OtherCah.DLL,1")},
        {"an expandable text", REG_EXPAND_SZ, SzBytes("%ProgramFiles%\\Other\\cah.dll,3")},
        {"an empty text", REG_SZ, SzBytes("")},
        {"bytes without a terminating zero", REG_BINARY, std::string("C:\\x.dll,1")},
        {"a text stored without its terminating zero", REG_SZ, std::string("C:\\OTHER\\oah.dll,1")},
        {"an expandable text without its terminating zero", REG_EXPAND_SZ,
         std::string("%WINDIR%\\oah.dll,1")},
        {"a text with a zero inside and none at its end", REG_SZ,
         std::string("C:\\OTHER\\oah.dll\0,1", 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
        SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "me");
        // Type and bytes are stored exactly, so values without a terminating zero reach the module
        // as they are.
        SetRegValue(HKEY_CURRENT_USER, kMailKey, kHandler, c.type, c.bytes);
        // Confirms the registry kept the bytes as laid before install runs.
        ASSERT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandler).bytes, c.bytes);

        EXPECT_EQ(Integ("C:\\Sorbix"), 1);
        EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Sorbix\\sxmscah.dll,2"));
        // A second install finds the viewer's handler and keeps the first
        // backup.
        EXPECT_EQ(Integ("D:\\Sorbix"), 1);
        RegistryValue kept = ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandlerBackup);
        // The backup keeps the original's type and bytes, even for REG_BINARY or a missing
        // terminator.
        EXPECT_EQ(kept.type, c.type);
        EXPECT_EQ(kept.bytes, c.bytes);

        EXPECT_EQ(Remove(), 1);
        RegistryValue back = ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandler);
        EXPECT_EQ(back.type, c.type);
        EXPECT_EQ(back.bytes, c.bytes) << Printable(back.bytes);
        std::vector<std::string> names = ValueNames(HKEY_CURRENT_USER, kMailKey);
        std::sort(names.begin(), names.end());
        // After removal only the handler and Login remain; the backup name is gone.
        EXPECT_EQ(names, (std::vector<std::string>{kHandler, "Login"}));
    }
}

TEST_F(MsMailLinkTest, AHandlerThatIsTheViewersIsNotKept)
{
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    // The viewer's file name in capitals, under another directory: still taken for the viewer's,
    // so no backup is made and removal leaves the key empty.
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\OLD\\SXMSCAH.DLL,2");
    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{kHandler});
    EXPECT_EQ(Remove(), 1);
    EXPECT_TRUE(ValueNames(HKEY_CURRENT_USER, kMailKey).empty());
}

TEST_F(MsMailLinkTest, DeinstallLeavesAHandlerThatIsNotTheViewers)
{
    // Another product took the handler over after the viewer's install:
    // deinstall leaves it and drops the viewer's backup, which is no
    // longer what the user had.
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Newer\\cah.dll,1");
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandlerBackup, "C:\\Older\\cah.dll,1");
    EXPECT_EQ(Remove(), 1);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Newer\\cah.dll,1"));
    // The stale backup is dropped and nothing else is left beside the newer handler.
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{kHandler});
}

TEST_F(MsMailLinkTest, AHandlerTooLongToKeepWholeIsLeftAsItIs)
{
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    // 9 + 1100 + 6 = 1115 characters, too long to keep whole. Install leaves it rather than
    // replace it without a copy, and removal leaves it too.
    const std::string longHandler = "C:\\Other\\" + std::string(1100, 'h') + ".dll,1";
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, longHandler);
    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, longHandler));
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{kHandler});
    EXPECT_EQ(Remove(), 1);
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, longHandler));
}

TEST_F(MsMailLinkTest, EveryUsersOwnHandlerIsKeptAndGivenBack)
{
    // The default profile has no handler, and Other User has another product's; each is kept or
    // not on its own.
    AddProfile("Default User", {{"Control Panel\\Desktop", "Wallpaper", "(None)"}});
    AddProfile("Other User", {{kMailKey, "Login", "other"},
                              {kMailKey, kHandler, "C:\\Other\\OtherCah.DLL,1"}});
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Mine\\cah.dll,4");

    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    {
        MountedHive other(ProfileHive("Other User"));
        EXPECT_EQ(other.Read(kMailKey, kHandler).bytes, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
        EXPECT_EQ(other.Read(kMailKey, kHandlerBackup).bytes, SzBytes("C:\\Other\\OtherCah.DLL,1"));
    }
    {
        MountedHive fresh(ProfileHive("Default User"));
        EXPECT_FALSE(fresh.Read(kMailKey, kHandlerBackup).exists) << "it had no handler to keep";
    }
    // The current user's own handler is backed up like any other user's.
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandlerBackup, "C:\\Mine\\cah.dll,4"));

    // Restores the privilege state SetUp made before the second pass.
    EnablePrivileges({"SeChangeNotifyPrivilege"});
    EXPECT_EQ(Remove(), 1);
    ExpectNoScratchLeft();
    {
        MountedHive other(ProfileHive("Other User"));
        RegistryValue back = other.Read(kMailKey, kHandler);
        EXPECT_EQ(back.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(back.bytes, SzBytes("C:\\Other\\OtherCah.DLL,1"));
        EXPECT_FALSE(other.Read(kMailKey, kHandlerBackup).exists);
        EXPECT_EQ(other.Read(kMailKey, "Login").bytes, SzBytes("other"));
    }
    {
        MountedHive fresh(ProfileHive("Default User"));
        EXPECT_FALSE(fresh.Read(kMailKey, kHandler).exists);
        EXPECT_FALSE(fresh.Read(kMailKey, kHandlerBackup).exists);
    }
    // The current user gets its handler back, with the backup gone.
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, "C:\\Mine\\cah.dll,4"));
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{kHandler});
}

// Each read, write and delete of a value fails in turn, during install and
// during removal, with another product's handler for the current user and
// in another user's hive: that handler is never replaced without its copy,
// nor its copy dropped before it is back, and the next removal gives it
// back with nothing of the viewer's left.
TEST_F(MsMailLinkTest, NoFailedValueCallCostsAnotherProductItsHandler)
{
    // The same foreign handler for the current user and in Other User's hive.
    const std::string others = "C:\\Other\\OtherCah.DLL,1";
    const auto lay = [&] {
        DeleteDirectoryTree(windows_.Path() + "\\Profiles");
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
        SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "me");
        SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandler, others);
        AddProfile("Other User", {{kMailKey, "Login", "other"}, {kMailKey, kHandler, others}});
    };
    for (bool duringRemoval : {false, true}) {
        // run lays out fresh values, arms the failure and returns how many value calls the pass
        // made.
        const auto run = [&](int failAt) {
            lay();
            if (duringRemoval) {
                EXPECT_EQ(Integ("C:\\Sorbix"), 1);
            }
            state_.valueCalls = 0;
            state_.failValueCallAt = failAt;
            EXPECT_EQ(duringRemoval ? Remove() : Integ("C:\\Sorbix"), 1);
            state_.failValueCallAt = 0;
            return state_.valueCalls;
        };
        // A run with no failure counts the value calls, so each one can then fail in turn.
        const int calls = run(0);
        ASSERT_GE(calls, 8) << "the handler and its copy, read and written, for two users";
        for (int failAt = 1; failAt <= calls; ++failAt) {
            SCOPED_TRACE((duringRemoval ? "removal, value call " : "install, value call ") +
                         std::to_string(failAt));
            run(failAt);
            // An unarmed removal after each failed pass must give the handler back everywhere.
            EXPECT_EQ(Remove(), 1);

            RegistryValue mine = ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandler);
            // The current user's handler comes back as REG_SZ with its zero, and only Login sits
            // beside it.
            EXPECT_EQ(mine.type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(mine.bytes, SzBytes(others));
            std::vector<std::string> names = ValueNames(HKEY_CURRENT_USER, kMailKey);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{kHandler, "Login"}));
            EXPECT_TRUE(HandlerGivenBack(ProfileHive("Other User"), others, "other"));
        }
    }
    ExpectNoScratchLeft();
}

// Where there is no handler, a value under the backup name backs up nothing
// and install drops it; when it cannot be read, install cannot tell that and
// sets nothing, or the removal would give that value back as a handler the
// user never had.
TEST_F(MsMailLinkTest, ABackupNameThatCannotBeReadKeepsInstallFromSettingTheHandler)
{
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "me");
    SetRegSz(HKEY_CURRENT_USER, kMailKey, kHandlerBackup, "C:\\Older\\cah.dll,1");
    // Counting restarts so that 2 is this install's second value call.
    state_.valueCalls = 0;
    state_.failValueCallAt = 2;  // the handler's read, then the backup name's

    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    state_.failValueCallAt = 0;
    // The handler is not written, and the unread backup-name value stays.
    EXPECT_TRUE(IsAbsentValue(HKEY_CURRENT_USER, kMailKey, kHandler));
    EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, kHandlerBackup, "C:\\Older\\cah.dll,1"));

    EXPECT_EQ(Remove(), 1);
    // The removal then drops the backup-name value, leaving only Login.
    EXPECT_EQ(ValueNames(HKEY_CURRENT_USER, kMailKey), std::vector<std::string>{"Login"});
}

// A value already under the backup name that install did not make (left by
// an older install, or by hand) is never taken for a copy of the handler:
// where there is no handler it backs up nothing and install drops it; one
// longer than any copy is not ours and stays, never given back. Beside
// another product's handler, that handler comes back as it was.
struct StaleBackupCase {
    const char* what;
    // handler and backup are laid before install; the other four are expected after install and
    // after removal, an absent value meaning neither exists.
    RegistryValue handler;  // before install
    RegistryValue backup;   // before install
    RegistryValue handlerInstalled, backupInstalled;
    RegistryValue handlerRemoved, backupRemoved;
};

RegistryValue Stored(DWORD type, const std::string& bytes)
{
    // A value that exists with this type and these exact bytes.
    RegistryValue value;
    value.exists = true;
    value.type = type;
    value.bytes = bytes;
    return value;
}

std::vector<StaleBackupCase> StaleBackupCases()
{
    // Default-built, so it does not exist.
    const RegistryValue none;
    // What install writes for the installation directory C:\Sorbix.
    const RegistryValue viewers = Stored(REG_SZ, SzBytes("C:\\Sorbix\\sxmscah.dll,2"));
    const RegistryValue other = Stored(REG_SZ, SzBytes("C:\\OTHER\\oah.dll,1"));
    // The same text as other but stored without its terminating zero.
    const RegistryValue unterminated = Stored(REG_SZ, "C:\\OTHER\\oah.dll,1");
    // Four little-endian bytes holding 1.
    const RegistryValue dword = Stored(REG_DWORD, std::string("\x01\0\0\0", 4));
    // 2,000 bytes, longer than any copy install makes, so it is never taken for one.
    const RegistryValue large = Stored(REG_BINARY, std::string(2000, '\xAB'));
    // 1,999 characters plus the zero SzBytes adds make 2,000 bytes of text.
    const RegistryValue largeText = Stored(REG_SZ, SzBytes(std::string(1999, 'b')));
    // Where there is no handler, install still sets the viewer's and removal deletes it. Beside
    // another product's handler, a backup slot too large to be a copy blocks install altogether,
    // so nothing changes.
    return {
        {"no handler, a number under the backup name", none, dword, viewers, none, none, none},
        {"no handler, 2,000 bytes under the backup name", none, large, viewers, large, none, large},
        {"no handler, a text of 2,000 bytes under the backup name", none, largeText, viewers,
         largeText, none, largeText},
        {"another product's handler beside a number", other, dword, viewers, other, other, none},
        {"another product's handler beside 2,000 bytes", other, large, other, large, other, large},
        {"a text without its zero beside a number", unterminated, dword, viewers, unterminated,
         unterminated, none},
    };
}

::testing::AssertionResult SameValue(const RegistryValue& actual, const RegistryValue& expected)
{
    // Type and bytes matter only when the value exists; two absent values match.
    if (actual.exists == expected.exists &&
        (!actual.exists || (actual.type == expected.type && actual.bytes == expected.bytes)))
        return ::testing::AssertionSuccess();
    // Only the first 40 bytes of the actual value are printed, and just the size of the expected,
    // so 2,000-byte values stay short in the report.
    return ::testing::AssertionFailure()
           << (actual.exists ? "type " + std::to_string(actual.type) + " " +
                                   Printable(actual.bytes.substr(0, 40))
                             : std::string("absent"))
           << ", expected "
           << (expected.exists ? "type " + std::to_string(expected.type) + " (" +
                                     std::to_string(expected.bytes.size()) + " bytes)"
                               : std::string("absent"));
}

void StoreIfThere(HKEY root, const std::string& key, const char* name, const RegistryValue& value)
{
    // An absent value is simply not written.
    if (value.exists)
        SetRegValue(root, key, name, value.type, value.bytes);
}

TEST_F(MsMailLinkTest, AStaleBackupIsNotTakenForTheHandlersCopy)
{
    state_.platform = VER_PLATFORM_WIN32_WINDOWS;
    // Each case starts from an empty mail key holding only Login.
    for (const auto& c : StaleBackupCases()) {
        SCOPED_TRACE(c.what);
        DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Mail");
        SetRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "me");
        StoreIfThere(HKEY_CURRENT_USER, kMailKey, kHandler, c.handler);
        StoreIfThere(HKEY_CURRENT_USER, kMailKey, kHandlerBackup, c.backup);

        EXPECT_EQ(Integ("C:\\Sorbix"), 1);
        EXPECT_TRUE(SameValue(ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandler),
                              c.handlerInstalled));
        EXPECT_TRUE(SameValue(ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandlerBackup),
                              c.backupInstalled));

        EXPECT_EQ(Remove(), 1);
        EXPECT_TRUE(SameValue(ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandler),
                              c.handlerRemoved));
        EXPECT_TRUE(SameValue(ReadRegistryValue(HKEY_CURRENT_USER, kMailKey, kHandlerBackup),
                              c.backupRemoved));
        EXPECT_TRUE(IsRegSz(HKEY_CURRENT_USER, kMailKey, "Login", "me"));
    }
}

TEST_F(MsMailLinkTest, InOtherUsersHivesAStaleBackupIsNotTakenForTheHandlersCopy)
{
    const std::vector<StaleBackupCase> cases = StaleBackupCases();
    // One profile per case, named "User 0", "User 1" and so on, so a single pass serves every case
    // at once.
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<HiveValue> values;
        if (cases[i].handler.exists)
            values.push_back({kMailKey, kHandler, cases[i].handler.type, cases[i].handler.bytes});
        // Every case has a backup value, so one is always stored.
        values.push_back({kMailKey, kHandlerBackup, cases[i].backup.type, cases[i].backup.bytes});
        AddProfile("User " + std::to_string(i), {{kMailKey, "Login", "u"}}, true, values);
    }
    const auto expect = [&](bool installed) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].what);
            MountedHive hive(ProfileHive("User " + std::to_string(i)));
            EXPECT_TRUE(SameValue(hive.Read(kMailKey, kHandler),
                                  installed ? cases[i].handlerInstalled : cases[i].handlerRemoved));
            EXPECT_TRUE(SameValue(hive.Read(kMailKey, kHandlerBackup),
                                  installed ? cases[i].backupInstalled : cases[i].backupRemoved));
            EXPECT_EQ(hive.Read(kMailKey, "Login").bytes, SzBytes("u"));
        }
    };

    // One install and one removal over all the hives, each followed by checks of every user.
    EXPECT_EQ(Integ("C:\\Sorbix"), 1);
    ExpectNoScratchLeft();
    expect(true);
    EXPECT_EQ(Remove(), 1);
    ExpectNoScratchLeft();
    expect(false);
}

TEST_F(MsMailLinkTest, WepAnswersOne)
{
    // The WEP export at kOrdinalWep answers 1 for argument 0.
    EXPECT_EQ(module_.Export<ModuleWepProc>(kOrdinalWep)(0), 1);
}

}  // namespace
