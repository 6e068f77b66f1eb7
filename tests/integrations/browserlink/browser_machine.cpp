/*
 * Implements the helpers and data the browserlink tests share: two depend.ini texts, the viewer
 * command expected for C:\SORBIX, readers built on the Windows profile API, directory and file
 * placement, and checks on Navigator's registry key. SetUp gives each test a fresh module copy and
 * depend.ini in the support directory and deletes the Windows-directory Mosaic files and the whole
 * Netscape tree, so discovery starts from nothing. Aval, Integ and Remove pass the module name, an
 * installation directory and the support path to install's exports, while ModuleInstall loads the
 * module itself; TearDown checks that no load outlived its test.
 */
#include "integrations/browserlink/browser_machine.h"

#include "integrations/module_contract.h"
#include "support/loaded_dll.h"
#include "support/test_paths.h"

const char kMissing[] = "<missing>";
const char kCommand[] = "C:\\SORBIX\\sorbix.exe %s";
const char kEmptyBrowser[] = "[Viewers]\r\n";

// Three types in TYPE0..TYPE2 order, each with suffixes and a description; image/gif has no
// encoding line, and the tests expect the image type to receive only a description.
const char kDependIni[] =
    "[MIME Types]\r\n"
    "TYPE0=application/x-sorbix\r\n"
    "TYPE1=application/msword\r\n"
    "TYPE2=image/gif\r\n"
    "[MIME Suffixes]\r\n"
    "application/x-sorbix=.sbx\r\n"
    "application/msword=.doc,.dot\r\n"
    "image/gif=.gif\r\n"
    "[Encodings]\r\n"
    "application/x-sorbix=binary\r\n"
    "application/msword=binary\r\n"
    "[MIME Descriptions]\r\n"
    "application/x-sorbix=Sorbix document\r\n"
    "application/msword=Word document\r\n"
    "image/gif=GIF picture\r\n";

const char kLivedInDepend[] =
    "[MIME Types]\r\n"
    "TYPE0=application/x-sorbix\r\n"
    "TYPE1=application/msword\r\n"
    "TYPE2=application/pdf\r\n"
    "TYPE3=image/gif\r\n"
    "[MIME Suffixes]\r\n"
    "application/x-sorbix=.sbx\r\n"
    "application/msword=.doc,.dot\r\n"
    "application/pdf=.pdf\r\n"
    "image/gif=.gif\r\n"
    "[Encodings]\r\n"
    "application/x-sorbix=binary\r\n"
    "application/msword=binary\r\n"
    "application/pdf=binary\r\n"
    "[MIME Descriptions]\r\n"
    "application/x-sorbix=Sorbix document\r\n"
    "application/msword=Word document\r\n"
    "application/pdf=PDF document\r\n"
    "image/gif=GIF picture\r\n";

std::string Without(std::string text, const std::string& line)
{
    // line must occur in text: find returning npos makes erase throw std::out_of_range.
    text.erase(text.find(line), line.size());
    return text;
}

const char kNavigatorKey[] = "SOFTWARE\\Netscape\\Netscape Navigator";
const char* const kNavigatorSections[8] = {"Viewers",   "OViewers",   "Suffixes",
                                           "OSuffixes", "Encodings",  "OEncodings",
                                           "MIME Descriptions", "OMIME Descriptions"};

std::string Entry(const std::string& file, const char* section, const char* key)
{
    char value[1024];
    // kMissing is copied when the file, section or key is absent; a value longer than 1023
    // characters comes back cut to the buffer.
    GetPrivateProfileStringA(section, key, kMissing, value, sizeof value, file.c_str());
    return value;
}

Lines Section(const std::string& file, const char* section)
{
    std::vector<char> buffer(32768);
    // The section arrives as NUL-terminated key=value strings followed by one more NUL; length
    // stops before that last NUL and is 0 for a missing section.
    DWORD length = GetPrivateProfileSectionA(section, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), file.c_str());
    Lines lines;
    for (DWORD at = 0; at < length;) {
        std::string line = buffer.data() + at;
        // Steps over the string and its terminator: for "a=1\0b=2\0\0" length is 8, at goes 0, 4,
        // 8, and two lines come out.
        at += static_cast<DWORD>(line.size()) + 1;
        lines.push_back(line);
    }
    return lines;
}

void MakeDirectories(const std::string& path)
{
    // The search starts at index 3 to pass the root separator of "C:\", so C:\a\b creates C:\a and
    // then C:\a\b; return values are ignored, so existing directories are no obstacle.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

std::string MadeDirectory(const std::string& path)
{
    MakeDirectories(path);
    return path;
}

void PlaceFile(const std::string& path, const std::string& bytes)
{
    MakeDirectories(path.substr(0, path.rfind('\\')));
    WriteFileBytes(path, bytes);
}

bool Served(const std::string& file)
{
    // Checks only application/x-sorbix, the first type in both depend texts, against the C:\SORBIX
    // command, so an install from another directory reads as not served.
    return Entry(file, "Viewers", "application/x-sorbix") == kCommand;
}

std::string NavigatorKey(const std::string& section)
{
    return std::string(kNavigatorKey) + "\\" + section;
}

std::vector<RegistryKeyContents> NavigatorTree()
{
    return ReadRegistryTree(HKEY_CURRENT_USER, kNavigatorKey);
}

void MakeNavigator()
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kNavigatorKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool NavigatorServed()
{
    return IsRegSz(HKEY_CURRENT_USER, NavigatorKey("Viewers"), "application/x-sorbix", kCommand);
}

void BrowserLinkTest::SetUp()
{
    CopyFileTo(BinaryFile("browserlink.dll"), support_.File("browserlink.dll"));
    WriteFileBytes(dependIni_, kDependIni);
    DeleteFileA(windowsEmosaic_.c_str());
    DeleteFileA(windowsMosaic_.c_str());
    DeleteKeyTree(HKEY_CURRENT_USER, "SOFTWARE\\Netscape");
}

void BrowserLinkTest::TearDown()
{
    // Every LoadedDll a test made must be out of scope by now, and install's calls must not have
    // left the module loaded.
    EXPECT_EQ(GetModuleHandleA("browserlink.dll"), nullptr) << "the module stayed loaded";
}

int BrowserLinkTest::Aval()
{
    return install_.Available("browserlink.dll", "C:\\SORBIX", support_.Path().c_str());
}

int BrowserLinkTest::Integ(const char* installation)
{
    return install_.Integrate("browserlink.dll", installation, support_.Path().c_str());
}

int BrowserLinkTest::Remove()
{
    return install_.Remove("browserlink.dll", "C:\\SORBIX", support_.Path().c_str());
}

int BrowserLinkTest::ModuleInstall(const char* directory)
{
    LoadedDll module(support_.File("browserlink.dll"));
    // Calls the install export by ordinal with the directory and depend.ini path; the module is
    // released when module leaves scope after the call returns.
    return module.Export<ModuleFileOperationProc>(kOrdinalInstall)(directory, dependIni_.c_str());
}
