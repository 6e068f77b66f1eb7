; Sorbix setup and removal with Inno Setup, driving install.dll
; ============================================================
;
; An example for setup authors: a typical setup of the Sorbix viewer and its
; removal, written for Inno Setup 6. The setup calls install.dll's exports
; from its [Code] in the order a setup program calls them; the uninstaller
; does the same for the removal. The declarations are the reference's, as
; they stand: the setup's through "files:" (Inno extracts install.dll to
; {tmp} at the first call), the removal's from the copy the setup leaves in
; {app}\Setup.
;
; Compile it beside the files it takes in (or name their folder with
; /DSetupFiles=...):
;
;   install.dll        the setup library; sxinsres.dll, its message strings
;   eudoralink.dll browserlink.dll netmaillink.dll msmaillink.dll
;   filemgrlink.dll pluginlink.dll         the integration modules
;   install.ini version.ini setup.ini depend.ini PLUGINLINK.INI
;
; The viewer's own files (the view engines, txlm.dll, ...) are copied by
; this script's author in [Files], as in any Inno setup; this example only
; shows the calls into install.dll. Files the setup really copies to a
; shared place would carry the "sharedfile" flag, and Inno would count them;
; here, as in the host's scripts, the shared view engines are counted and
; uncounted in [Code].
;
; Build:    ISCC.exe sorbix-setup.iss
; Install:  sorbix-setup-inno.exe [/VERYSILENT /SUPPRESSMSGBOXES] [/DIR="C:\Program Files\Sorbix"]
; Remove:   "C:\Program Files\Sorbix\unins000.exe" [/VERYSILENT /SUPPRESSMSGBOXES]

#ifndef SetupFiles
  #define SetupFiles SourcePath
#endif
#ifndef OutputName
  #define OutputName "sorbix-setup-inno"
#endif

[Setup]
AppId=Sorbix
AppName=Sorbix
AppVersion=4.0
AppPublisher=Quorvane
DefaultDirName={autopf}\Sorbix
DisableProgramGroupPage=yes
PrivilegesRequired=admin
OutputDir=.
OutputBaseFilename={#OutputName}
SetupLogging=yes
; No ArchitecturesInstallIn64BitMode: the setup runs in 32-bit mode, so on
; 64-bit Windows the viewer's keys go where install.dll writes them, the
; 32-bit view, and the uninstaller deletes them there.

[Files]
; What install.dll needs while the setup runs, extracted to {tmp} by the
; code below (install.dll itself by its first call).
Source: "{#SetupFiles}\install.dll"; Flags: dontcopy
Source: "{#SetupFiles}\sxinsres.dll"; Flags: dontcopy
Source: "{#SetupFiles}\eudoralink.dll"; Flags: dontcopy
Source: "{#SetupFiles}\browserlink.dll"; Flags: dontcopy
Source: "{#SetupFiles}\netmaillink.dll"; Flags: dontcopy
Source: "{#SetupFiles}\msmaillink.dll"; Flags: dontcopy
Source: "{#SetupFiles}\filemgrlink.dll"; Flags: dontcopy
Source: "{#SetupFiles}\pluginlink.dll"; Flags: dontcopy
Source: "{#SetupFiles}\install.ini"; Flags: dontcopy
Source: "{#SetupFiles}\version.ini"; Flags: dontcopy
Source: "{#SetupFiles}\setup.ini"; Flags: dontcopy
Source: "{#SetupFiles}\depend.ini"; Flags: dontcopy
Source: "{#SetupFiles}\PLUGINLINK.INI"; Flags: dontcopy
; What the removal needs after the setup's {tmp} is gone: install.dll, its
; messages, the integration modules and depend.ini, beside the viewer. The
; uninstaller deletes them with the viewer.
Source: "{#SetupFiles}\install.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\sxinsres.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\eudoralink.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\browserlink.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\netmaillink.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\msmaillink.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\filemgrlink.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\pluginlink.dll"; DestDir: "{app}\Setup"
Source: "{#SetupFiles}\depend.ini"; DestDir: "{app}\Setup"

[Code]
type
  TIncludeSetRecord = record
    SetupType: Integer;
    EntryIndex: Integer;
    ListedFormat: Integer;
    Category30: Integer;
    IniFile: array[0..255] of AnsiChar;
    Section: array[0..255] of AnsiChar;
    Extension: array[0..510] of AnsiChar;
  end;

function updateRegHard(Unused1: Integer; HomeDirectory: AnsiString; Unused3: Integer; ProductId: AnsiString; IniPath: AnsiString): Integer;
  external 'updateRegHard@files:install.dll stdcall delayload';
function SetVapiDLL(Unused1: Integer; SetupType: Integer; Section: AnsiString; var Selected: Integer; Unused5: Integer; EntryIndex: Integer; IniFile: AnsiString; ShellMode: Integer; ModuleDirectory: AnsiString): Integer;
  external 'SetVapiDLL@files:install.dll stdcall delayload';
function IncludeSet(Unused1: Integer; var Rec: TIncludeSetRecord): Integer;
  external 'IncludeSet@files:install.dll stdcall delayload';
function IntegAval(Unused1: Integer; ModuleFile: AnsiString; Unused3: Integer; InstallationDirectory: AnsiString; SupportDirectory: AnsiString): Integer;
  external 'IntegAval@files:install.dll stdcall delayload';
function IntegInteg(Unused1: Integer; ModuleFile: AnsiString; InstallationDirectory: AnsiString; SupportDirectory: AnsiString): Integer;
  external 'IntegInteg@files:install.dll stdcall delayload';
function installLoadStr(Id: Integer; Buffer: AnsiString; MessageDirectory: AnsiString): Integer;
  external 'installLoadStr@files:install.dll stdcall delayload';
function HaveKeyDLL(Unused1: Integer; HomeDirectory: AnsiString; SetupDirectory: AnsiString; var InternalSeen: Integer; MakerKey: AnsiString): Integer;
  external 'HaveKeyDLL@files:install.dll stdcall delayload';
function IntegRemove(Unused1: Integer; ModuleFile: AnsiString; InstallationDirectory: AnsiString; SupportDirectory: AnsiString): Integer;
  external 'IntegRemove@files:install.dll stdcall delayload';
function DeleteShareDLL(Unused1: Integer; ShownName: AnsiString; var Removed: Integer; SharedPath: AnsiString; MessageDirectory: AnsiString; var AnswerMode: Integer): Integer;
  external 'DeleteShareDLL@files:install.dll stdcall delayload';
function LoadLaunch(Directory: AnsiString): Integer;
  external 'LoadLaunch@files:install.dll stdcall delayload';
function LoadPlug(Unused1: Integer; ModuleFile: AnsiString; FirstDirectory: AnsiString; SecondDirectory: AnsiString): Integer;
  external 'LoadPlug@files:install.dll stdcall delayload';
function UnLoadWindow(ClassName: AnsiString): Integer;
  external 'UnLoadWindow@files:install.dll stdcall delayload';
function GetMajorVer(var IsNt4OrLater: Integer): Integer;
  external 'GetMajorVer@files:install.dll stdcall delayload';
function UpRegDeleteVal(Flag: Integer): Integer;
  external 'UpRegDeleteVal@files:install.dll stdcall delayload';
function SetOEMVapi(Section: AnsiString; EntryText: AnsiString; Unused3: AnsiString; Unused4: Integer; Unused5: Integer; Unused6: AnsiString): Integer;
  external 'SetOEMVapi@files:install.dll stdcall delayload';
function SetOEMHard(Unused1: AnsiString; Unused2: Integer; Unused3: Integer; Unused4: AnsiString; HomeDirectory: AnsiString): Integer;
  external 'SetOEMHard@files:install.dll stdcall delayload';
function HaveRegRights(MessageDirectory: AnsiString): Integer;
  external 'HaveRegRights@files:install.dll stdcall delayload';

function UnLoadWindowAtRemoval(ClassName: AnsiString): Integer;
  external 'UnLoadWindow@{app}\Setup\install.dll stdcall uninstallonly';
function IntegRemoveAtRemoval(Unused1: Integer; ModuleFile: AnsiString; InstallationDirectory: AnsiString; SupportDirectory: AnsiString): Integer;
  external 'IntegRemove@{app}\Setup\install.dll stdcall uninstallonly';
function UpRegDeleteValAtRemoval(Flag: Integer): Integer;
  external 'UpRegDeleteVal@{app}\Setup\install.dll stdcall uninstallonly';
function DeleteShareDLLAtRemoval(Unused1: Integer; ShownName: AnsiString; var Removed: Integer; SharedPath: AnsiString; MessageDirectory: AnsiString; var AnswerMode: Integer): Integer;
  external 'DeleteShareDLL@{app}\Setup\install.dll stdcall uninstallonly';

const
  // The product number this setup records in the viewer's configuration.
  ProductId = 'SX-1997-0042';
  // The window class of a running viewer.
  ViewerWindowClass = 'SorbixFrame';
  SharedDllsKey = 'Software\Microsoft\Windows\CurrentVersion\SharedDLLs';

var
  // The folder of the view engines the viewer shares.
  SharedFiles: String;
  // The removal's copy of install.dll and its companions.
  RemovalFiles: String;
  // DeleteShareDLL's answer mode, kept between its calls.
  AnswerMode: Integer;

// ---------------------------------------------------------------------------
// Helpers

// The support directory: where install.dll and its companions lie while
// the setup runs.
function SupportDirectory: String;
begin
  Result := ExpandConstant('{tmp}');
end;

procedure ExtractSupportFiles;
begin
  ExtractTemporaryFile('sxinsres.dll');
  ExtractTemporaryFile('eudoralink.dll');
  ExtractTemporaryFile('browserlink.dll');
  ExtractTemporaryFile('netmaillink.dll');
  ExtractTemporaryFile('msmaillink.dll');
  ExtractTemporaryFile('filemgrlink.dll');
  ExtractTemporaryFile('pluginlink.dll');
  ExtractTemporaryFile('install.ini');
  ExtractTemporaryFile('version.ini');
  ExtractTemporaryFile('setup.ini');
  ExtractTemporaryFile('depend.ini');
  ExtractTemporaryFile('PLUGINLINK.INI');
end;

// The shared files' folder: the Common Files folder the system records, as
// install.dll reads it too.
function SharedFilesFolder: String;
begin
  if not RegQueryStringValue(HKLM, 'Software\Microsoft\Windows\CurrentVersion', 'CommonFilesDir', Result)
     or (Result = '') then
    Result := ExpandConstant('{commoncf32}');
  Result := Result + '\Quorvane';
end;

// One more reference to a shared file, as every setup that copies one keeps
// it: a REG_DWORD count in SharedDLLs named by the file's full path.
procedure CountSharedFile(const Name: String);
var
  Count: Cardinal;
begin
  if not RegQueryDWordValue(HKLM, SharedDllsKey, SharedFiles + '\' + Name, Count) then
    Count := 0;
  RegWriteDWordValue(HKLM, SharedDllsKey, SharedFiles + '\' + Name, Count + 1);
end;

// A text into one of the record's fixed fields, with its terminating zero.
procedure SetIniFile(var Rec: TIncludeSetRecord; const Text: AnsiString);
var
  I: Integer;
begin
  for I := 1 to Length(Text) do
    Rec.IniFile[I - 1] := Text[I];
  Rec.IniFile[Length(Text)] := #0;
end;

procedure SetSection(var Rec: TIncludeSetRecord; const Text: AnsiString);
var
  I: Integer;
begin
  for I := 1 to Length(Text) do
    Rec.Section[I - 1] := Text[I];
  Rec.Section[Length(Text)] := #0;
end;

// Registers every entry of one class section of setup.ini for a typical
// setup: from index 1, IncludeSet reads the entry into the record, then
// SetVapiDLL registers it; IncludeSet answers -1 after the last entry.
procedure RegisterClassSection(const Section: String);
var
  Rec: TIncludeSetRecord;
  Index, Included, Selected, Registered: Integer;
  IniPath: String;
begin
  IniPath := SupportDirectory + '\setup.ini';
  for Index := 1 to 999 do
  begin
    Rec.SetupType := 1;
    Rec.EntryIndex := Index;
    Rec.ListedFormat := -1;
    Rec.Category30 := -1;
    SetIniFile(Rec, IniPath);
    SetSection(Rec, Section);
    Rec.Extension[0] := #0;
    Included := IncludeSet(0, Rec);
    if Included = -1 then
      Break;
    // Setup type 1 (typical), the selected flag (out), shell mode 2.
    Registered := SetVapiDLL(0, 1, Section, Selected, 0, Index, IniPath, 2, ExpandConstant('{app}'));
    Log(Format('%s Info%d: IncludeSet %d, SetVapiDLL %d', [Section, Index, Included, Registered]));
  end;
end;

// Asks one integration module whether its application is there, and
// integrates the viewer with it when it is.
procedure Integrate(const Module: String);
begin
  if IntegAval(0, Module, 0, ExpandConstant('{app}'), SupportDirectory) = 1 then
  begin
    IntegInteg(0, Module, ExpandConstant('{app}'), SupportDirectory);
    Log(Module + ': integrated');
  end
  else
    Log(Module + ': its application is not there');
end;

// ---------------------------------------------------------------------------
// The typical setup

// Before anything is copied: an earlier installation, the system, the
// rights to change the machine's settings, a running viewer.
function PrepareToInstall(var NeedsRestart: Boolean): String;
var
  Home, Maker: AnsiString;
  InternalSeen, IsNt: Integer;
begin
  Result := '';
  ExtractSupportFiles;
  // An existing installation: 1 when found, with its folder in Home.
  SetLength(Home, 256);
  SetLength(Maker, 25);
  Log(Format('An earlier Sorbix: %d', [HaveKeyDLL(0, Home, SupportDirectory, InternalSeen, Maker)]));
  // Windows NT 4 or later: IsNt = 1.
  GetMajorVer(IsNt);
  // When this user may not write the machine's registry, install.dll has
  // told the user (its message module is in the folder given) and answers 0.
  if HaveRegRights(SupportDirectory + '\') <> 1 then
    Result := 'Sorbix needs the rights to change the machine''s settings.'
  else
    // A running viewer is closed before its files are replaced.
    UnLoadWindow(ViewerWindowClass);
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if CurStep <> ssPostInstall then
    Exit;
  // The viewer's files are copied by now ([Files]). Each shared view engine
  // copied to the shared folder is counted once.
  SharedFiles := SharedFilesFolder;
  CountSharedFile('sxdocve.dll');
  CountSharedFile('sxwkbve.dll');
  CountSharedFile('sxpicve.dll');

  // The viewer's fixed configuration, with this setup's version file.
  Log(Format('Configuration: %d', [updateRegHard(0, ExpandConstant('{app}'), 0, ProductId,
                                                 SupportDirectory + '\version.ini')]));

  // Every class section of setup.ini.
  RegisterClassSection('VWPINFO');
  RegisterClassSection('SPREADSHEETINFO');
  RegisterClassSection('INTERUTILINFO');
  RegisterClassSection('INTERN');
  RegisterClassSection('MULTIMEDINFO');
  RegisterClassSection('SWPINFO');
  RegisterClassSection('TWPINFO');
  RegisterClassSection('SPICINFO');
  RegisterClassSection('TPICINFO');
  RegisterClassSection('VIEWENGINEINFO');

  // The other applications: Eudora, the browser, Dralin mail, Microsoft
  // Mail and File Manager.
  Integrate('eudoralink.dll');
  Integrate('browserlink.dll');
  Integrate('netmaillink.dll');
  Integrate('msmaillink.dll');
  Integrate('filemgrlink.dll');

  // The launch manager (txlm.dll, already copied to {app}) registers
  // itself; then the plug-in loader's configuration from PLUGINLINK.INI.
  LoadLaunch(ExpandConstant('{app}'));
  LoadPlug(0, 'pluginlink.dll', ExpandConstant('{app}'), SupportDirectory);
end;

// ---------------------------------------------------------------------------
// The removal

// Removes one integration module's changes from its application.
procedure Disintegrate(const Module: String);
begin
  Log(Format('%s: removed %d', [Module, IntegRemoveAtRemoval(0, Module, ExpandConstant('{app}'), RemovalFiles)]));
end;

// One reference less to a shared file. install.dll's DeleteShareDLL neither
// reads nor lowers the SharedDLLs count: the uninstaller lowers it, writes
// it back while other programs still count the file, and only when it
// reaches zero asks (through DeleteShareDLL) whether the file may go. On
// Yes DeleteShareDLL has deleted the reference and the file is deleted
// here; on No the reference and the file stay.
procedure ForgetSharedFile(const Name: String);
var
  Count: Cardinal;
  Removed: Integer;
  Path: String;
begin
  Path := SharedFiles + '\' + Name;
  if not RegQueryDWordValue(HKLM, SharedDllsKey, Path, Count) then
    Count := 1;  // no count left: this setup's reference was the last
  if Count > 1 then
  begin
    RegWriteDWordValue(HKLM, SharedDllsKey, Path, Count - 1);
    Log(Format('%s: still used by %d other program(s)', [Name, Count - 1]));
  end
  else
  begin
    DeleteShareDLLAtRemoval(0, Name, Removed, Path, RemovalFiles + '\', AnswerMode);
    Log(Format('%s: removed %d', [Name, Removed]));
    if Removed = 1 then
      DeleteFile(Path);
  end;
end;

// The keys of the viewer's own that no export deletes (the reference's
// section 12): its configuration, the copy detection reads, and the shell
// extension's registration; each parent goes when nothing else is left in it.
procedure DeleteViewerKeys;
begin
  RegDeleteKeyIncludingSubkeys(HKLM, 'Software\Quorvane\Sorbix');
  RegDeleteKeyIfEmpty(HKLM, 'Software\Quorvane');
  RegDeleteKeyIncludingSubkeys(HKCR, 'SOFTWARE\Quorvane\Sorbix');
  RegDeleteKeyIfEmpty(HKCR, 'SOFTWARE\Quorvane');
  RegDeleteKeyIfEmpty(HKCR, 'SOFTWARE');
  RegDeleteKeyIncludingSubkeys(HKCR, 'CLSID\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}');
  RegDeleteKeyIncludingSubkeys(HKCR, '*\shellex\ContextMenuHandlers\{4e8b1d62-7c3a-45f0-9b2d-8a61c0e5f7a4}');
  RegDeleteKeyIfEmpty(HKCR, '*\shellex\ContextMenuHandlers');
  RegDeleteKeyIfEmpty(HKCR, '*\shellex');
  RegDeleteKeyIfEmpty(HKLM, 'Software\Microsoft\Windows\Help');
end;

procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
begin
  if CurUninstallStep <> usUninstall then
    Exit;
  RemovalFiles := ExpandConstant('{app}\Setup');
  SharedFiles := SharedFilesFolder;

  // A running viewer is closed first.
  UnLoadWindowAtRemoval(ViewerWindowClass);

  // Every integration module removed, the plug-in loader's too.
  Disintegrate('eudoralink.dll');
  Disintegrate('browserlink.dll');
  Disintegrate('netmaillink.dll');
  Disintegrate('msmaillink.dll');
  Disintegrate('filemgrlink.dll');
  Disintegrate('pluginlink.dll');

  // The help-file and start-up entries (0: the former maker's Common Files
  // entries too).
  UpRegDeleteValAtRemoval(0);

  // The shared files that no other program counts any more: one question
  // for all of them (answer mode 1). A silent removal asks nothing and
  // removes them (mode 3), as the question's default answer does.
  if UninstallSilent then
    AnswerMode := 3
  else
    AnswerMode := 1;
  ForgetSharedFile('sxdocve.dll');
  ForgetSharedFile('sxwkbve.dll');
  ForgetSharedFile('sxpicve.dll');

  // The uninstaller keeps install.dll loaded until told: unloaded, it goes
  // with the other files of {app}\Setup when the uninstaller deletes them.
  UnloadDLL(RemovalFiles + '\install.dll');

  DeleteViewerKeys;
end;
