// browserlink: discovery of Mosaic-family browser INI files over the real
// places (Windows directory, PATH, current directory, NETKIT directory,
// drive letters of Wine's mount manager) and the install and deinstall of
// the viewer's MIME types in those files, driven through install's
// IntegAval, IntegInteg and IntegRemove as the script drives them. Which
// file discovery chose shows in which file install edits.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "integrations/browserlink/browser_machine.h"
#include "integrations/module_contract.h"
#include "support/import_hook.h"
#include "support/loaded_dll.h"
#include "support/scratch_files.h"
#include "support/wine_drive.h"

namespace {

// ---------------------------------------------------------------- discovery

TEST_F(BrowserLinkTest, NoBrowserAnywhere)
{
    // Aval's 0 is the only sign that discovery found nothing; Integ and Remove still answer 1.
    EXPECT_EQ(Aval(), 0);
    EXPECT_EQ(ModuleInstall(), 0) << "nothing to do is not a failure";
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(Remove(), 1);
    // Neither install nor deinstall creates a browser file in the probed places.
    EXPECT_FALSE(FileExists(windowsEmosaic_));
    EXPECT_FALSE(FileExists(windowsMosaic_));
    EXPECT_FALSE(FileExists(currentDirectory_ + "\\mosaic.ini"));
}

TEST_F(BrowserLinkTest, FirstGroupTakesTheFirstPlaceThatHoldsTheFile)
{
    // D: is defined as a fixed drive over a scratch directory, and NETKIT names a file whose
    // directory serves as the kit's.
    WineDrive drive('D', MadeDirectory(places_.Path() + "\\d"), DRIVE_FIXED);
    const std::string onPath = MadeDirectory(places_.Path() + "\\bin");
    const std::string kit = MadeDirectory(places_.Path() + "\\net");
    path_.Set(onPath.c_str());
    netkit_.Set((kit + "\\NETKIT.INI").c_str());

    // The probe order for emosaic.ini: Windows directory, PATH, current directory, the kit's
    // mosaic subdirectory, then win32app\spyglass on a fixed drive.
    const std::string places[] = {
        windowsEmosaic_,
        onPath + "\\emosaic.ini",
        currentDirectory_ + "\\emosaic.ini",
        kit + "\\mosaic\\emosaic.ini",
        "D:\\win32app\\spyglass\\emosaic.ini",
    };
    // Case i: the file lies in places i and later; place i is edited.
    for (size_t first = 0; first < 5; ++first) {
        SCOPED_TRACE(places[first]);
        for (size_t i = 0; i < 5; ++i) {
            // Every place is cleared first, so case first sees files in exactly places first to 4.
            DeleteFileA(places[i].c_str());
            if (i >= first)
                PlaceFile(places[i]);
        }
        // Each case has at least one file, so Aval answers 1 throughout.
        EXPECT_EQ(Aval(), 1);
        EXPECT_EQ(Integ(), 1);
        // Places before first hold no file and are not checked.
        for (size_t i = first; i < 5; ++i)
            EXPECT_EQ(Served(places[i]), i == first) << places[i];
        // For first > 0 the Windows file was deleted, so finding it would mean install made it
        // instead of editing the file it found.
        EXPECT_FALSE(FileExists(windowsEmosaic_) && first > 0) << "a file was made in Windows";
    }
    for (const std::string& place : places)
        DeleteFileA(place.c_str());
}

TEST_F(BrowserLinkTest, OnlyFixedDrivesAreProbedInLetterOrder)
{
    struct DriveCase {
        char letter;
        UINT type;
    };
    // One drive of each type, each holding mosaic\mosaic.ini; only the fixed ones, D: and E:, are
    // meant to be found.
    const DriveCase drives[] = {{'A', DRIVE_REMOVABLE}, {'D', DRIVE_FIXED},   {'E', DRIVE_FIXED},
                                {'F', DRIVE_CDROM},     {'G', DRIVE_REMOTE},  {'H', DRIVE_RAMDISK}};
    // The vector holds every drive for the rest of the test.
    std::vector<std::unique_ptr<WineDrive>> defined;
    for (const DriveCase& d : drives) {
        std::string directory = MadeDirectory(places_.Path() + "\\drive-" + d.letter);
        defined.emplace_back(new WineDrive(d.letter, directory, d.type));
        PlaceFile(std::string(1, d.letter) + ":\\mosaic\\mosaic.ini");
    }

    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served("D:\\mosaic\\mosaic.ini"));
    EXPECT_FALSE(Served("E:\\mosaic\\mosaic.ini")) << "D: comes first";

    // With D:'s file gone, the next fixed drive in letter order is taken.
    DeleteFileA("D:\\mosaic\\mosaic.ini");
    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served("E:\\mosaic\\mosaic.ini"));

    DeleteFileA("E:\\mosaic\\mosaic.ini");
    // Only the files on A:, F:, G: and H: remain at this point.
    EXPECT_EQ(Aval(), 0) << "removable, CD-ROM, network and RAM drives are never looked at";
    EXPECT_EQ(Integ(), 1);
    for (char letter : {'A', 'F', 'G', 'H'})
        EXPECT_FALSE(Served(std::string(1, letter) + ":\\mosaic\\mosaic.ini")) << letter;
}

TEST_F(BrowserLinkTest, SpyglassDirectoryOnDriveC)
{
    // The test makes C:\win32app and deletes it as a whole tree, so it refuses to run where that
    // directory already exists.
    ASSERT_FALSE(FileExists("C:\\win32app")) << "the prefix holds C:\\win32app already";
    PlaceFile("C:\\win32app\\spyglass\\emosaic.ini");
    EXPECT_EQ(Aval(), 1);
    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served("C:\\win32app\\spyglass\\emosaic.ini"));
    DeleteDirectoryTree("C:\\win32app");
}

TEST_F(BrowserLinkTest, PathEntriesInOrderSkippingRelativeOnes)
{
    // PATH as C:\BIN;.;;D:\TOOLS, with the current directory on drive D:.
    WineDrive drive('D', MadeDirectory(places_.Path() + "\\d"), DRIVE_FIXED);
    const std::string bin = MadeDirectory(places_.Path() + "\\bin");
    MakeDirectories("D:\\tools");
    MakeDirectories("D:\\current");
    // The current directory moves to D:, so both . and the empty PATH entry resolve on the fixed
    // drive.
    cwd_.Change("D:\\current");
    path_.Set((bin + ";.;;D:\\tools").c_str());

    const struct {
        const char* what;
        std::vector<std::string> files;
        std::string served;
    } cases[] = {
        {"last entry", {"D:\\tools\\mosaic.ini"}, "D:\\tools\\mosaic.ini"},
        {"first entry", {bin + "\\mosaic.ini", "D:\\tools\\mosaic.ini"}, bin + "\\mosaic.ini"},
        {"the entry . is skipped",
         {"D:\\current\\mosaic.ini", "D:\\tools\\mosaic.ini"},
         "D:\\tools\\mosaic.ini"},
        {"the empty entry is the current drive's root",
         {"D:\\mosaic.ini", "D:\\tools\\mosaic.ini"},
         "D:\\mosaic.ini"},
    };
    // Each case places its files, expects only served to be edited, and deletes them again so the
    // next case starts from none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : c.files)
            PlaceFile(file);
        EXPECT_EQ(Integ(), 1);
        for (const std::string& file : c.files)
            EXPECT_EQ(Served(file), file == c.served) << file;
        for (const std::string& file : c.files)
            DeleteFileA(file.c_str());
    }
    // Moves back while drive is still in scope, so the current directory is not left on D: when D:
    // goes away.
    cwd_.Change(currentDirectory_);
}

TEST_F(BrowserLinkTest, FileInTheCurrentDirectoryIsEditedWhereItWasFound)
{
    const std::string local = currentDirectory_ + "\\mosaic.ini";
    PlaceFile(local);
    EXPECT_EQ(Aval(), 1);
    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served(local));
    // The file was found in the current directory, so install must write to that full path; a bare
    // mosaic.ini would make the profile functions use the Windows directory.
    EXPECT_FALSE(FileExists(windowsMosaic_)) << "the bare name was resolved in Windows";
    EXPECT_EQ(Remove(), 1);
    // Deinstall removes the viewer entry from that same file.
    EXPECT_EQ(Entry(local, "Viewers", "application/x-sorbix"), kMissing);
}

TEST_F(BrowserLinkTest, NetkitDirectoryOfTheKitFileOrDrive)
{
    WineDrive drive('D', MadeDirectory(places_.Path() + "\\d"), DRIVE_FIXED);
    const std::string kit = MadeDirectory(places_.Path() + "\\net");
    // Three NETKIT forms: a file path gives its directory, a bare drive gives that drive, and a
    // bare name with no directory gives nothing, so Aval answers 0.
    const struct {
        std::string netkit;
        std::string served;  // empty: nothing found
    } cases[] = {
        {kit + "\\KIT.CFG", kit + "\\mosaic\\smosaic.ini"},
        {"D:", "D:\\mosaic\\smosaic.ini"},  // D:mosaic\smosaic.ini, D:'s directory being its root
        {"KIT.CFG", ""},
    };
    // Both candidate files exist in every case, so the one install edits shows how NETKIT was
    // read.
    PlaceFile(kit + "\\mosaic\\smosaic.ini");
    PlaceFile("D:\\mosaic\\smosaic.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.netkit);
        netkit_.Set(c.netkit.c_str());
        EXPECT_EQ(Aval(), c.served.empty() ? 0 : 1);
        // Integ answers 1 even in the case where nothing is found.
        EXPECT_EQ(Integ(), 1);
        if (!c.served.empty()) {
            EXPECT_TRUE(Served(c.served));
        }
        // Both files are reset, so Served in the next case reflects only that case's edit.
        WriteFileBytes(kit + "\\mosaic\\smosaic.ini", kEmptyBrowser);
        WriteFileBytes("D:\\mosaic\\smosaic.ini", kEmptyBrowser);
    }
}

TEST_F(BrowserLinkTest, WindowsDirectoryTooLongForTheNameSkipsPathAndCurrentDirectory)
{
    const std::string bin = MadeDirectory(places_.Path() + "\\bin");
    const std::string kit = MadeDirectory(places_.Path() + "\\net");
    path_.Set(bin.c_str());
    netkit_.Set((kit + "\\NETKIT.INI").c_str());
    PlaceFile(bin + "\\emosaic.ini");
    PlaceFile(currentDirectory_ + "\\emosaic.ini");
    PlaceFile(kit + "\\mosaic\\emosaic.ini");

    // Loaded here first, the module stays loaded across the script's calls,
    // and the patch of its imports holds for them.
    LoadedDll module(support_.File("browserlink.dll"));
    UINT windowsDirectoryLength = 0;
    ImportHook<decltype(GetWindowsDirectoryA)> longWindowsDirectory(
        module.Handle(), "KERNEL32.dll", "GetWindowsDirectoryA", [&](LPSTR buffer, UINT size) {
            std::string path = "C:\\" + std::string(windowsDirectoryLength - 3, 'w');
            // Follows GetWindowsDirectoryA's contract: a buffer that is too small gets the needed
            // size including the NUL; otherwise the path is copied and its length without the NUL
            // is returned.
            if (size <= path.size())
                return static_cast<UINT>(path.size() + 1);
            memcpy(buffer, path.c_str(), path.size() + 1);
            return static_cast<UINT>(path.size());
        });

    // "\" + directory + "emosaic.ini" reaching 260: the probe gives up at once.
    windowsDirectoryLength = 260 - 1 - 11;
    EXPECT_EQ(Integ(), 1);
    EXPECT_FALSE(Served(bin + "\\emosaic.ini"));
    EXPECT_FALSE(Served(currentDirectory_ + "\\emosaic.ini"));
    EXPECT_TRUE(Served(kit + "\\mosaic\\emosaic.ini"));

    // Clears the kit file so the second call's effect can be told apart from the first.
    WriteFileBytes(kit + "\\mosaic\\emosaic.ini", kEmptyBrowser);
    // 247 characters give 259; bin's file, first in PATH, is found before the kit's, and the kit's
    // stays unserved.
    windowsDirectoryLength = 259 - 1 - 11;
    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served(bin + "\\emosaic.ini")) << "one less, and PATH is searched";
    EXPECT_FALSE(Served(kit + "\\mosaic\\emosaic.ini"));
}

TEST_F(BrowserLinkTest, BrowserInALongDirectoryIsServed)
{
    // A whole Windows path of 259 characters fits its slot; a PATH entry
    // one character longer cannot make a path and is passed over.
    const std::string fits = places_.MakeDirectoryOfLength(259 - 11);  // + "\mosaic.ini"
    PlaceFile(fits + "\\mosaic.ini");
    path_.Set(fits.c_str());
    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served(fits + "\\mosaic.ini"));
    // Deinstall reaches the same 259-character path.
    EXPECT_EQ(Remove(), 1);
    EXPECT_EQ(Entry(fits + "\\mosaic.ini", "Viewers", "application/x-sorbix"), kMissing);

    // A separate scratch directory, so the 249-character directory does not lie inside fits; 249 +
    // 11 = 260 with PATH pointing only there, so nothing is found although fits\mosaic.ini still
    // exists.
    ScratchDirectory deeper("deeper");
    const std::string tooLong = deeper.MakeDirectoryOfLength(260 - 11);
    path_.Set(tooLong.c_str());
    EXPECT_EQ(Aval(), 0);
}

TEST_F(BrowserLinkTest, AllThreeGroupsAreServed)
{
    const std::string kit = MadeDirectory(places_.Path() + "\\net");
    netkit_.Set((kit + "\\NETKIT.INI").c_str());
    // One file of each name, emosaic.ini and mosaic.ini in the Windows directory and smosaic.ini
    // under the kit; a single Integ serves all three, so finding one name does not end the search
    // for the others.
    PlaceFile(windowsEmosaic_);
    PlaceFile(windowsMosaic_);
    PlaceFile(kit + "\\mosaic\\smosaic.ini");
    EXPECT_EQ(Integ(), 1);
    EXPECT_TRUE(Served(windowsEmosaic_));
    EXPECT_TRUE(Served(windowsMosaic_));
    EXPECT_TRUE(Served(kit + "\\mosaic\\smosaic.ini"));
}

TEST_F(BrowserLinkTest, DriveProbeSetsTheErrorModeBack)
{
    WineDrive drive('D', MadeDirectory(places_.Path() + "\\d"), DRIVE_FIXED);
    LoadedDll module(support_.File("browserlink.dll"));
    // SetErrorMode returns the previous mode, so the second call shows what the module left: the
    // mode set here must be in force again after the call.
    UINT before = SetErrorMode(SEM_NOGPFAULTERRORBOX);
    // Called directly; D: is fixed but empty, so nothing is found.
    EXPECT_EQ(module.Export<ModuleAvailableProc>(kOrdinalAvailable)(), 0);
    EXPECT_EQ(SetErrorMode(before), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}

// ------------------------------------------------------ install and deinstall

// One browser file, C:\windows\mosaic.ini, edited by install and deinstall.
class BrowserFileTest : public BrowserLinkTest {
protected:
    // Browser and Depend replace a file's whole bytes; Of reads one section of the Windows
    // mosaic.ini in file order.
    void Browser(const std::string& bytes) { WriteFileBytes(windowsMosaic_, bytes); }
    Lines Of(const char* section) { return Section(windowsMosaic_, section); }
    void Depend(const std::string& bytes) { WriteFileBytes(dependIni_, bytes); }
};

TEST_F(BrowserFileTest, TypeListWithAGap)
{
    // The scan stops at the missing TYPE2: msword, named by TYPE3, counts as
    // new. The appended types go to TYPE2 and, passing over TYPE3 and TYPE4,
    // to TYPE5: the browser's own entries stay.
    Browser("[Viewers]\r\nTYPE0=text/html\r\nTYPE1=audio/wav\r\nTYPE3=application/msword\r\n"
            "TYPE4=video/mpeg\r\naudio/wav=C:\\WAV\\PLAY.EXE %s\r\n"
            "application/msword=C:\\WORD\\WORD.EXE %s\r\n"
            "[Encodings]\r\napplication/msword=8bit\r\n");
    EXPECT_EQ(ModuleInstall(), 0);
    // Existing lines keep their places and msword's viewer is replaced in place; appended TYPE
    // entries and new viewers follow at the section's end, and image/gif gets neither.
    EXPECT_EQ(Of("Viewers"),
              (Lines{"TYPE0=text/html", "TYPE1=audio/wav", "TYPE3=application/msword",
                     "TYPE4=video/mpeg", "audio/wav=C:\\WAV\\PLAY.EXE %s",
                     std::string("application/msword=") + kCommand,
                     "TYPE2=application/x-sorbix", "TYPE5=application/msword",
                     std::string("application/x-sorbix=") + kCommand}));
    // Only msword's replaced viewer is backed up; audio/wav and video/mpeg are not in depend.ini
    // and stay untouched.
    EXPECT_EQ(Of("OViewers"), Lines{"application/msword=C:\\WORD\\WORD.EXE %s"});
    EXPECT_EQ(Of("Suffixes"), (Lines{"application/x-sorbix=.sbx", "application/msword=.doc,.dot"}));
    // The browser had no Suffixes section, so there is nothing to back up.
    EXPECT_EQ(Of("OSuffixes"), Lines{});
    EXPECT_EQ(Of("Encodings"), (Lines{"application/msword=binary", "application/x-sorbix=binary"}));
    EXPECT_EQ(Of("OEncodings"), Lines{"application/msword=8bit"});
    // Descriptions are written for all three depend types, image/gif included.
    EXPECT_EQ(Of("MIME Descriptions"),
              (Lines{"application/x-sorbix=Sorbix document", "application/msword=Word document",
                     "image/gif=GIF picture"}));
    EXPECT_EQ(Of("OMIME Descriptions"), Lines{});
}

TEST_F(BrowserFileTest, ListedTypesWithViewersOfTheirOwn)
{
    const std::string browser =
        "[Viewers]\r\nTYPE0=application/msword\r\nTYPE1=IMAGE/GIF\r\n"
        "application/msword=C:\\WORD\\WORD.EXE %s\r\nIMAGE/GIF=C:\\LVIEW\\LVIEW.EXE %s\r\n"
        "[Suffixes]\r\napplication/msword=.doc\r\nIMAGE/GIF=.gif\r\n"
        "[Encodings]\r\napplication/msword=7bit\r\n"
        "[MIME Descriptions]\r\napplication/msword=Word file\r\nimage/gif=GIF\r\n";
    Browser(browser);
    EXPECT_EQ(Integ(), 1);

    // msword is listed: viewer, suffixes and description backed up and
    // replaced, encoding left alone (and kept). The image type is left to the browser
    // but for its description, which is backed up too; x-sorbix is new.
    EXPECT_EQ(Of("Viewers"),
              (Lines{"TYPE0=application/msword", "TYPE1=IMAGE/GIF",
                     std::string("application/msword=") + kCommand,
                     "IMAGE/GIF=C:\\LVIEW\\LVIEW.EXE %s", "TYPE2=application/x-sorbix",
                     std::string("application/x-sorbix=") + kCommand}));
    EXPECT_EQ(Of("OViewers"), Lines{"application/msword=C:\\WORD\\WORD.EXE %s"});
    // msword's suffixes are replaced in place, IMAGE/GIF keeps its own, and x-sorbix's are
    // appended.
    EXPECT_EQ(Of("Suffixes"), (Lines{"application/msword=.doc,.dot", "IMAGE/GIF=.gif",
                                     "application/x-sorbix=.sbx"}));
    EXPECT_EQ(Of("OSuffixes"), Lines{"application/msword=.doc"});
    // x-sorbix had no encoding and gets binary; msword keeps 7bit, and a copy of it also goes to
    // OEncodings.
    EXPECT_EQ(Of("Encodings"), (Lines{"application/msword=7bit", "application/x-sorbix=binary"}));
    EXPECT_EQ(Of("OEncodings"), Lines{"application/msword=7bit"});
    EXPECT_EQ(Of("MIME Descriptions"),
              (Lines{"application/msword=Word document", "image/gif=GIF picture",
                     "application/x-sorbix=Sorbix document"}));
    EXPECT_EQ(Of("OMIME Descriptions"), (Lines{"application/msword=Word file", "image/gif=GIF"}));

    // Deinstall puts each backed-up value back in place, deletes the values install wrote, and
    // empties the backup sections.
    EXPECT_EQ(Remove(), 1);
    EXPECT_EQ(Of("Viewers"),
              (Lines{"TYPE0=application/msword", "TYPE1=IMAGE/GIF",
                     "application/msword=C:\\WORD\\WORD.EXE %s",
                     "IMAGE/GIF=C:\\LVIEW\\LVIEW.EXE %s", "TYPE2=application/x-sorbix"}))
        << "the TYPE entries install appended stay";
    // x-sorbix's suffixes, encoding and viewer are gone, with no backup to restore.
    EXPECT_EQ(Of("Suffixes"), (Lines{"application/msword=.doc", "IMAGE/GIF=.gif"}));
    EXPECT_EQ(Of("Encodings"), Lines{"application/msword=7bit"});
    EXPECT_EQ(Of("MIME Descriptions"), (Lines{"application/msword=Word file", "image/gif=GIF"}))
        << "the browser's own descriptions are back";
    for (const char* backup : {"OViewers", "OSuffixes", "OEncodings", "OMIME Descriptions"})
        EXPECT_EQ(Of(backup), Lines{}) << backup;
}

TEST_F(BrowserFileTest, SecondInstallKeepsTheBrowsersOwnBackups)
{
    Browser("[Viewers]\r\nTYPE0=application/msword\r\n"
            "application/msword=C:\\WORD\\WORD.EXE %s\r\n"
            "[Suffixes]\r\napplication/msword=.doc\r\n"
            "[MIME Descriptions]\r\napplication/msword=Word file\r\n");
    EXPECT_EQ(Integ(), 1);
    // A second install from another directory, over the first install's values.
    EXPECT_EQ(Integ("D:\\SORBIX"), 1);
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/msword"), "D:\\SORBIX\\sorbix.exe %s");
    // The browser's viewer was backed up once; the second install did not overwrite that backup
    // with the first install's command.
    EXPECT_EQ(Of("OViewers"), Lines{"application/msword=C:\\WORD\\WORD.EXE %s"});
    EXPECT_EQ(Of("OSuffixes"), Lines{"application/msword=.doc"})
        << "the suffixes of the first install are not taken for the browser's";
    // Both encodings present at the second install were the first install's, and the browser had
    // none, so nothing is backed up.
    EXPECT_EQ(Of("OEncodings"), Lines{});
    EXPECT_EQ(Of("OMIME Descriptions"), Lines{"application/msword=Word file"})
        << "the descriptions of the first install are not taken for the browser's";
    // TYPE0, msword's viewer, TYPE1 for x-sorbix and x-sorbix's viewer make four lines.
    EXPECT_EQ(Of("Viewers").size(), 4u) << "no type is appended twice";

    EXPECT_EQ(Remove(), 1);
    // msword's own viewer is back; x-sorbix's viewer is deleted, but its TYPE1 entry stays.
    EXPECT_EQ(Of("Viewers"),
              (Lines{"TYPE0=application/msword", "application/msword=C:\\WORD\\WORD.EXE %s",
                     "TYPE1=application/x-sorbix"}));
    EXPECT_EQ(Of("Suffixes"), Lines{"application/msword=.doc"});
    // Both encodings came from install and the browser had none, so the section is left empty.
    EXPECT_EQ(Of("Encodings"), Lines{});
    EXPECT_EQ(Of("MIME Descriptions"),
              (Lines{"application/msword=Word file", "image/gif=GIF picture"}))
        << "an image type the browser does not list keeps the description written";
}

TEST_F(BrowserFileTest, DeinstallRemovesOwnCommandsAndRestoresOlderValues)
{
    // Deinstall with no install before it, over a file that already holds backups.
    Browser("[Viewers]\r\nTYPE0=application/x-old\r\nTYPE1=application/x-new\r\n"
            "TYPE2=text/plain\r\n"
            "application/x-old=C:\\OLD\\SORBIX4.EXE %s\r\n"  // capitals: not recognised
            "application/x-new=C:\\OLD\\sorbix4.exe %s\r\n"
            "text/plain=NOTEPAD.EXE %s\r\n"
            "[Suffixes]\r\napplication/x-new=.new\r\ntext/plain=.txt\r\n"
            "[Encodings]\r\napplication/x-new=binary\r\n"
            "[MIME Descriptions]\r\napplication/x-new=New\r\n"
            "[OSuffixes]\r\napplication/x-new=.old\r\nvideo/gone=.mov\r\n"
            "[OEncodings]\r\napplication/x-new=7bit\r\n"
            "[OMIME Descriptions]\r\napplication/x-new=Old\r\n"
            "[OViewers]\r\nvideo/gone=C:\\MOV\\PLAY.EXE %s\r\n");
    EXPECT_EQ(Remove(), 1);
    // x-new's lowercase command is deleted and, having no OViewers entry, is not replaced; x-old's
    // and text/plain's commands are kept.
    EXPECT_EQ(Of("Viewers"),
              (Lines{"TYPE0=application/x-old", "TYPE1=application/x-new", "TYPE2=text/plain",
                     "application/x-old=C:\\OLD\\SORBIX4.EXE %s", "text/plain=NOTEPAD.EXE %s"}));
    EXPECT_EQ(Of("Suffixes"), (Lines{"application/x-new=.old", "text/plain=.txt"}))
        << "a kept value is written back where the current one stands";
    EXPECT_EQ(Of("Encodings"), Lines{"application/x-new=7bit"});
    EXPECT_EQ(Of("MIME Descriptions"), Lines{"application/x-new=Old"});
    // video/gone is no longer listed: its backups are lost with the sections.
    for (const char* backup : {"OViewers", "OSuffixes", "OEncodings", "OMIME Descriptions"})
        EXPECT_EQ(Of(backup), Lines{}) << backup;
    // The OViewers entry for the unlisted video/gone is not written back into Viewers.
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "video/gone"), kMissing);
}

TEST_F(BrowserFileTest, NewTypeRoundTripLeavesOnlyItsTypeEntry)
{
    Browser("[Viewers]\r\nTYPE0=text/html\r\n"
            "[Encodings]\r\napplication/x-sorbix=base64\r\n"
            "[MIME Descriptions]\r\napplication/x-sorbix=Old description\r\n");
    // x-sorbix is new to the list, but its existing encoding and description are still backed up
    // before being replaced.
    EXPECT_EQ(Integ(), 1);
    EXPECT_EQ(Of("OEncodings"), Lines{"application/x-sorbix=base64"});
    EXPECT_EQ(Of("OMIME Descriptions"), Lines{"application/x-sorbix=Old description"});
    EXPECT_EQ(Remove(), 1);
    // Both types install appended keep their TYPE entries, though their viewers are gone.
    EXPECT_EQ(Of("Viewers"),
              (Lines{"TYPE0=text/html", "TYPE1=application/x-sorbix", "TYPE2=application/msword"}));
    EXPECT_EQ(Of("Suffixes"), Lines{});
    // The backed-up values come back; image/gif's description has no backup and stays.
    EXPECT_EQ(Of("Encodings"), Lines{"application/x-sorbix=base64"});
    EXPECT_EQ(Of("MIME Descriptions"),
              (Lines{"application/x-sorbix=Old description", "image/gif=GIF picture"}));
}

TEST_F(BrowserFileTest, CommandAlwaysInsertsABackslash)
{
    // The command is the directory, then "\", then "sorbix.exe %s", whatever the directory ends
    // with, so a trailing backslash doubles.
    const struct {
        const char* directory;
        const char* command;
    } cases[] = {
        {"C:\\SORBIX", "C:\\SORBIX\\sorbix.exe %s"},
        {"C:\\SORBIX\\", "C:\\SORBIX\\\\sorbix.exe %s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        // Reset for each case, so msword's entry is written fresh.
        Browser(kEmptyBrowser);
        EXPECT_EQ(Integ(c.directory), 1);
        EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/msword"), c.command);
    }
}

TEST_F(BrowserFileTest, BadDependIniFailsBeforeAnyBrowserFileIsTouched)
{
    const std::string browser = "[Viewers]\r\nTYPE0=text/html\r\n";
    // No TYPE0 means no types at all, which counts as success (0); a missing suffix section and a
    // type of 12 + 116 = 128 characters both fail (3). In every case the browser file must stay
    // the same byte for byte.
    const struct {
        const char* what;
        std::string depend;
        int result;
    } cases[] = {
        {"no TYPE0", "[MIME Types]\r\nTYPE1=application/x-sorbix\r\n", 0},
        {"no suffixes", "[MIME Types]\r\nTYPE0=application/x-sorbix\r\n", 3},
        {"type of 128 characters",
         "[MIME Types]\r\nTYPE0=application/" + std::string(116, 'x') + "\r\n[MIME Suffixes]\r\n" +
             "application/" + std::string(116, 'x') + "=.x\r\n",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Browser(browser);
        Depend(c.depend);
        EXPECT_EQ(ModuleInstall(), c.result);
        EXPECT_EQ(ReadFileBytes(windowsMosaic_), browser);
    }
}

// Builds count types named x/<n> padded with t's to typeLength characters, each with suffix .x,
// encoding binary and description d; for n = 253 and length 127 this gives x/253 plus 122 t's.
// typeLength must be at least 2 plus the digits of n, or the size_t count wraps.
std::string DependOfTypes(int count, int typeLength)
{
    std::string types = "[MIME Types]\r\n";
    std::string rest = "[MIME Suffixes]\r\n";
    std::string encodings = "[Encodings]\r\n";
    std::string descriptions = "[MIME Descriptions]\r\n";
    for (int n = 0; n < count; ++n) {
        std::string number = std::to_string(n);
        std::string type = "x/" + number + std::string(typeLength - 2 - number.size(), 't');
        types += "TYPE" + number + "=" + type + "\r\n";
        rest += type + "=.x\r\n";
        encodings += type + "=binary\r\n";
        descriptions += type + "=d\r\n";
    }
    return types + rest + encodings + descriptions;
}

TEST_F(BrowserFileTest, TypesAndCommandsAtTheEdgeOfTheirBuffers)
{
    // 254 types of 127 characters are registered whole.
    Browser(kEmptyBrowser);
    // 254 types fill TYPE0..TYPE253, each 127 characters long.
    Depend(DependOfTypes(254, 127));
    EXPECT_EQ(ModuleInstall(), 0);
    // The last type's key and value arrive whole.
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "TYPE253"), "x/253" + std::string(122, 't'));
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "TYPE254"), kMissing);

    // A 255th type fails before the browser file is touched.
    Browser(kEmptyBrowser);
    // The types are short here, so the count alone causes the failure.
    Depend(DependOfTypes(255, 20));
    EXPECT_EQ(ModuleInstall(), 3);
    EXPECT_EQ(ReadFileBytes(windowsMosaic_), kEmptyBrowser);

    // The command: directory, "\", "sorbix.exe %s" in 127 characters.
    Depend(kDependIni);
    // "C:\" and 110 d's make a 113-character directory; the "\" and the 13 characters of
    // sorbix.exe %s bring it to 127.
    const std::string fits = "C:\\" + std::string(127 - 14 - 3, 'd');
    EXPECT_EQ(ModuleInstall(fits.c_str()), 0);
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/msword"), fits + "\\sorbix.exe %s");
    Browser(kEmptyBrowser);
    // One more d gives 128 characters, which fails and leaves the file untouched.
    EXPECT_EQ(ModuleInstall((fits + "d").c_str()), 3);
    EXPECT_EQ(ReadFileBytes(windowsMosaic_), kEmptyBrowser);
}

TEST_F(BrowserFileTest, MissingEncodingOrDescriptionStopsWhereItIs)
{
    WriteFileBytes(windowsEmosaic_, kEmptyBrowser);  // the first file of the list
    Browser(kEmptyBrowser);                           // the second
    // msword has no encoding: the first file keeps the types, viewers,
    // suffixes and x-sorbix's encoding; the second is not touched.
    std::string noEncoding = kDependIni;
    // 27 is the length of "application/msword=binary\r\n": 18 + 7 + 2.
    noEncoding.erase(noEncoding.find("application/msword=binary\r\n"), 27);
    Depend(noEncoding);
    // The writes go section by section, viewers, suffixes, encodings, descriptions, type by type
    // within each; the missing encoding stops the install after x-sorbix's encoding, before any
    // description and before the second file.
    EXPECT_EQ(ModuleInstall(), 3);
    EXPECT_EQ(Section(windowsEmosaic_, "Viewers"),
              (Lines{"TYPE0=application/x-sorbix", "TYPE1=application/msword",
                     std::string("application/x-sorbix=") + kCommand,
                     std::string("application/msword=") + kCommand}));
    EXPECT_EQ(Section(windowsEmosaic_, "Suffixes"),
              (Lines{"application/x-sorbix=.sbx", "application/msword=.doc,.dot"}));
    EXPECT_EQ(Section(windowsEmosaic_, "Encodings"), Lines{"application/x-sorbix=binary"});
    EXPECT_EQ(Section(windowsEmosaic_, "MIME Descriptions"), Lines{});
    EXPECT_EQ(ReadFileBytes(windowsMosaic_), kEmptyBrowser);

    // The image type has no description: the other two are written first.
    WriteFileBytes(windowsEmosaic_, kEmptyBrowser);
    std::string noImageDescription = kDependIni;
    // 23 is the length of "image/gif=GIF picture\r\n": 9 + 12 + 2.
    noImageDescription.erase(noImageDescription.find("image/gif=GIF picture\r\n"), 23);
    Depend(noImageDescription);
    EXPECT_EQ(ModuleInstall(), 3);
    // Descriptions follow the encodings, which are complete here; the stop falls at image/gif, the
    // last type.
    EXPECT_EQ(Section(windowsEmosaic_, "MIME Descriptions"),
              (Lines{"application/x-sorbix=Sorbix document", "application/msword=Word document"}));
    EXPECT_EQ(Section(windowsEmosaic_, "Encodings"),
              (Lines{"application/x-sorbix=binary", "application/msword=binary"}));
    EXPECT_EQ(ReadFileBytes(windowsMosaic_), kEmptyBrowser);
}

TEST_F(BrowserFileTest, ABrowserValueTooLongToKeepWholeIsLeftAlone)
{
    // 8 + 300 + 7 = 315 characters.
    const std::string longViewer = "C:\\WORD\\" + std::string(300, 'w') + ".EXE %s";
    Browser("[Viewers]\r\nTYPE0=application/msword\r\napplication/msword=" + longViewer + "\r\n");
    EXPECT_EQ(Integ(), 1);
    // The value is neither replaced nor backed up.
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/msword"), longViewer);
    EXPECT_EQ(Of("OViewers"), Lines{});
    EXPECT_TRUE(Served(windowsMosaic_)) << "the other types are registered";
}

// A browser file that has lived: a listed type with a viewer of its own
// (msword), one listed without a viewer (pdf), and values of its own for
// the new type x-sorbix (kLivedInDepend registers all three).
const char kLivedInBrowser[] =
    "[Viewers]\r\nTYPE0=application/msword\r\nTYPE1=application/pdf\r\n"
    "application/msword=C:\\WORD\\WORD.EXE %s\r\n"
    "[Suffixes]\r\napplication/msword=.doc\r\napplication/pdf=.pdf\r\n"
    "application/x-sorbix=.own\r\n"
    "[Encodings]\r\napplication/msword=7bit\r\napplication/pdf=8bit\r\n"
    "application/x-sorbix=base64\r\n"
    "[MIME Descriptions]\r\napplication/msword=Word file\r\napplication/pdf=PDF file\r\n"
    "application/x-sorbix=Own document\r\n";

// Live sections come first, then their backups, so indices 0 to 3 and 4 to 7 are checked
// separately below.
const char* const kBrowserSections[] = {"Viewers",   "Suffixes",   "Encodings",
                                        "MIME Descriptions", "OViewers", "OSuffixes",
                                        "OEncodings", "OMIME Descriptions"};

TEST_F(BrowserFileTest, AnInstallThatStopsPartwayIsTakenBackWhole)
{
    // Each case drops one line from kLivedInDepend, so install stops at a different step; Without
    // needs that line to be present.
    const struct {
        const char* what;
        std::string depend;
    } cases[] = {
        {"a new type without its encoding",
         Without(kLivedInDepend, "application/x-sorbix=binary\r\n")},
        {"a listed type without its encoding",
         Without(kLivedInDepend, "application/msword=binary\r\n")},
        {"a type without its description",
         Without(kLivedInDepend, "application/x-sorbix=Sorbix document\r\n")},
        {"the image type without its description",
         Without(kLivedInDepend, "image/gif=GIF picture\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Browser(kLivedInBrowser);
        // A snapshot of all eight sections before the install, compared after the removal.
        std::vector<Lines> before;
        for (const char* section : kBrowserSections)
            before.push_back(Of(section));
        Depend(c.depend);
        const int result = ModuleInstall();
        // Either result is accepted; the checks that follow need x-sorbix's viewer to have been
        // written before the stop and Remove to undo the rest.
        EXPECT_TRUE(result == 3 || result == 0);
        EXPECT_TRUE(Served(windowsMosaic_));

        EXPECT_EQ(Remove(), 1);
        // No command written by the install is left anywhere in the file.
        EXPECT_EQ(ReadFileBytes(windowsMosaic_).find("sorbix.exe"), std::string::npos);
        Lines viewers = before[0];
        // x-sorbix was appended as TYPE2, after msword's TYPE0 and pdf's TYPE1.
        viewers.push_back("TYPE2=application/x-sorbix");
        EXPECT_EQ(Of("Viewers"), viewers) << "only the appended type entry stays";
        // The live sections other than Viewers must match their snapshots once a kept image/gif
        // description is dropped.
        for (size_t i = 1; i < 4; ++i) {
            Lines left = Of(kBrowserSections[i]);
            // An image type's description written where the browser had
            // none stays, as after a whole install.
            left.erase(std::remove(left.begin(), left.end(), "image/gif=GIF picture"),
                       left.end());
            EXPECT_EQ(left, before[i]) << kBrowserSections[i];
        }
        // Deinstall leaves every backup section empty.
        for (size_t i = 4; i < 8; ++i)
            EXPECT_EQ(Of(kBrowserSections[i]), Lines{}) << kBrowserSections[i];
    }
}

// The browser file's sections, each as its lines in order.
std::vector<Lines> SectionsOf(const std::string& file)
{
    std::vector<Lines> sections;
    for (const char* section : kBrowserSections)
        sections.push_back(Section(file, section));
    return sections;
}

// The same, each section's lines sorted: a value deleted by deinstall and
// written again by the next install stands at its section's end.
std::vector<Lines> SortedSectionsOf(const std::string& file)
{
    std::vector<Lines> sections = SectionsOf(file);
    for (Lines& lines : sections)
        std::sort(lines.begin(), lines.end());
    return sections;
}

TEST_F(BrowserFileTest, SetUpAgainAfterARemovalIsAsAfterTheFirstSetup)
{
    // Each case installs, removes, installs again and removes again; the second install must match
    // the first up to order within each section, and the second removal must match the first
    // exactly.
    const struct {
        const char* what;
        const char* browser;
        const char* depend;
        const char* mswordEncoding;  // after each setup
    } cases[] = {
        {"msword new", "[Viewers]\r\nTYPE0=text/html\r\ntext/html=C:\\WEB\\VIEW.EXE %s\r\n"
                       "[Encodings]\r\napplication/x-sorbix=base64\r\n",
         kDependIni, "binary"},
        {"lived in", kLivedInBrowser, kLivedInDepend, "7bit"},
        {"empty", kEmptyBrowser, kDependIni, "binary"},
        // The first setup's suffixes and encoding stay beside the command
        // the removal gives back; the next setup keeps no backup of them.
        {"msword's own command, not listed",
         "[Viewers]\r\nTYPE0=text/html\r\napplication/msword=C:\\WORD\\WORD.EXE %s\r\n", kDependIni,
         "binary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Browser(c.browser);
        Depend(c.depend);
        EXPECT_EQ(ModuleInstall(), 0);
        const std::vector<Lines> firstSetup = SortedSectionsOf(windowsMosaic_);
        // x-sorbix's encoding is binary even where the browser had base64 for it; msword keeps
        // 7bit only in the lived-in case, where the browser lists msword with an encoding of its
        // own.
        EXPECT_EQ(Entry(windowsMosaic_, "Encodings", "application/x-sorbix"), "binary");
        EXPECT_EQ(Entry(windowsMosaic_, "Encodings", "application/msword"), c.mswordEncoding);

        EXPECT_EQ(Remove(), 1);
        // Kept unsorted, because a second removal must leave the same order as the first.
        const std::vector<Lines> removed = SectionsOf(windowsMosaic_);
        EXPECT_EQ(ModuleInstall(), 0);
        EXPECT_EQ(SortedSectionsOf(windowsMosaic_), firstSetup);
        EXPECT_EQ(Entry(windowsMosaic_, "Encodings", "application/x-sorbix"), "binary");
        EXPECT_EQ(Entry(windowsMosaic_, "Encodings", "application/msword"), c.mswordEncoding);

        EXPECT_EQ(Remove(), 1);
        EXPECT_EQ(SectionsOf(windowsMosaic_), removed)
            << "the second removal leaves what the first left";
    }
}

TEST_F(BrowserFileTest, ASecondSetupKeepsTheBackupsOfTheFirst)
{
    // msword is not listed and has a command too long to keep whole, which
    // install leaves as it is: the second setup cannot tell the first by the
    // command, and must not keep the first setup's values over the
    // browser's own.
    const std::string longViewer = "C:\\WORD\\" + std::string(300, 'w') + ".EXE %s";
    // The viewer is 315 characters, like the one install leaves alone above.
    const std::string browser = "[Viewers]\r\nTYPE0=text/html\r\napplication/msword=" + longViewer +
                                "\r\n[Suffixes]\r\napplication/msword=.DOC,.RTF\r\n"
                                "[Encodings]\r\napplication/msword=base64\r\n";
    Browser(browser);
    EXPECT_EQ(ModuleInstall(), 0);
    const std::vector<Lines> firstSetup = SectionsOf(windowsMosaic_);
    EXPECT_EQ(Of("OSuffixes"), Lines{"application/msword=.DOC,.RTF"});
    EXPECT_EQ(Of("OEncodings"), Lines{"application/msword=base64"});
    // A second install must change nothing, neither the contents nor the order of any section.
    EXPECT_EQ(ModuleInstall(), 0);
    EXPECT_EQ(SectionsOf(windowsMosaic_), firstSetup);

    EXPECT_EQ(Remove(), 1);
    // Deinstall brings back the browser's own viewer, suffixes and encoding, restored from the
    // first setup's backups.
    EXPECT_EQ(Entry(windowsMosaic_, "Viewers", "application/msword"), longViewer);
    EXPECT_EQ(Entry(windowsMosaic_, "Suffixes", "application/msword"), ".DOC,.RTF");
    EXPECT_EQ(Entry(windowsMosaic_, "Encodings", "application/msword"), "base64");
}

TEST_F(BrowserLinkTest, WepAnswersOne)
{
    LoadedDll module(support_.File("browserlink.dll"));
    // The export at kOrdinalWep, called with 0, answers 1.
    EXPECT_EQ(module.Export<ModuleWepProc>(kOrdinalWep)(0), 1);
}

}  // namespace
