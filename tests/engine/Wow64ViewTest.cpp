// The 32-bit registry view: the checks walk HKLM\Software\Wow6432Node and
// HKCR\Wow6432Node with the same rules, read their paths as a 32-bit program
// does, and report the real key paths.
#include <gtest/gtest.h>

#include "CheckTestUtil.h"
#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "checks/RegistryViews.h"
#include "scan/PathUtil.h"

namespace {

// A Windows folder with its two system folders and both program folders, in
// a temporary folder that the environment names as the real ones:
//   <dir>Windows\System32\native.dll      (only the 64-bit system folder)
//   <dir>Windows\SysWOW64\only32.dll      (only the 32-bit one)
//   <dir>PF\App\app64.exe, <dir>PF86\App\app32.exe
class Wow64Machine {
public:
    // dir is declared before the overrides, so its path is ready when they are initialised, and it
    // is destroyed after them. Moving it below them would use it before it is constructed.
    Wow64Machine()
        : windir(L"windir", dir.Path(L"Windows")),
          programFiles(L"ProgramFiles", dir.Path(L"PF")),
          programFiles86(L"ProgramFiles(x86)", dir.Path(L"PF86")),
          commonFiles(L"CommonProgramFiles", dir.Path(L"PF\\Common Files")),
          commonFiles86(L"CommonProgramFiles(x86)", dir.Path(L"PF86\\Common Files")) {
        // Apart from the common file, each name exists in just one of the paired folders, so
        // whether a file is found tells which folder a check looked in.
        dir.MakeFile(L"Windows\\System32\\native.dll");
        dir.MakeFile(L"Windows\\System32\\native.hlp");
        dir.MakeFile(L"Windows\\SysWOW64\\only32.dll");
        dir.MakeFile(L"Windows\\SysWOW64\\only32.hlp");
        dir.MakeFile(L"PF\\App\\app64.exe");
        dir.MakeFile(L"PF86\\App\\app32.exe");
        dir.MakeFile(L"PF86\\Common Files\\Shared\\common32.dll");
    }
    std::wstring Registry(const wchar_t* text) const { return WithFolder(text, dir); }
    std::string Dir() const { return Narrow(dir.Path()); }

    TempFolder dir;

private:
    EnvironmentOverride windir, programFiles, programFiles86, commonFiles, commonFiles86;
};

// "code keyPath [valueName]" of every finding of the list.
std::vector<std::string> Found(const ResultList& list) {
    std::vector<std::string> out;
    for (const ScanResult& f : list) {
        std::string line = Narrow(f.errorCode) + " " + Narrow(f.keyPath);
        // Tells a finding on a value from one on a whole key. A default value has an empty name
        // and ends in " []", while a key finding has no brackets at all.
        if (f.kind == 1) line += " [" + Narrow(f.valueName) + "]";
        out.push_back(line);
    }
    // Sorting frees the tests from the order in which keys are walked. Duplicates stay in the
    // list, so an entry reported twice fails the comparison.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Wow64PathMeaning, ProgramFoldersAndSystemFolder) {
    Wow64Machine machine;
    // Ends in a backslash, which is why the folder names below, and those after <dir> in the
    // registry texts, follow it directly.
    const std::wstring dir = machine.dir.Path();
    struct Case {
        const wchar_t* text;
        std::wstring native;
        std::wstring wow64;
    };
    // Only the two program folder variables differ between the views. %windir%\System32 stays as
    // written in both, because the redirection to SysWOW64 is the separate step tested below. The
    // other rows fix that quotes are dropped, that variable names ignore case, and that an unknown
    // variable stays as text without stopping the expansion of the next one.
    const Case cases[] = {
        {L"%ProgramFiles%\\App\\a.exe", dir + L"PF\\App\\a.exe", dir + L"PF86\\App\\a.exe"},
        {L"\"%programfiles%\\App\\a.exe\"", dir + L"PF\\App\\a.exe", dir + L"PF86\\App\\a.exe"},
        {L"%CommonProgramFiles%\\x.dll", dir + L"PF\\Common Files\\x.dll", dir + L"PF86\\Common Files\\x.dll"},
        {L"%ProgramFiles(x86)%\\a.exe", dir + L"PF86\\a.exe", dir + L"PF86\\a.exe"},
        {L"%windir%\\System32\\a.dll", dir + L"Windows\\System32\\a.dll", dir + L"Windows\\System32\\a.dll"},
        {L"100%ProgramFiles%", L"100" + dir + L"PF", L"100" + dir + L"PF86"},
        {L"%NO_SUCH_VARIABLE%\\%ProgramFiles%", L"%NO_SUCH_VARIABLE%\\" + dir + L"PF",
         L"%NO_SUCH_VARIABLE%\\" + dir + L"PF86"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizePath(c.text, PathView::kNative), c.native) << Narrow(c.text);
        EXPECT_EQ(NormalizePath(c.text, PathView::kWow64), c.wow64) << Narrow(c.text);
    }

    const std::wstring windows = dir + L"Windows\\";
    // The redirection matches System32 as a whole folder name in any case, so SYSTEM32 alone
    // changes but System32x does not. Below it, drivers\etc and spool are exempt while drivers
    // itself is not: drivers\x.sys moves and drivers\etc\hosts stays. Sysnative leads back to the
    // 64-bit folder, and a System32 outside the Windows folder, here on D:, is left alone.
    const std::pair<std::wstring, std::wstring> redirects[] = {
        {windows + L"System32\\a.dll", windows + L"SysWOW64\\a.dll"},
        {windows + L"SYSTEM32", windows + L"SysWOW64"},
        {windows + L"System32\\drivers\\etc\\hosts", windows + L"System32\\drivers\\etc\\hosts"},
        {windows + L"System32\\spool\\x", windows + L"System32\\spool\\x"},
        {windows + L"System32\\drivers\\x.sys", windows + L"SysWOW64\\drivers\\x.sys"},
        {windows + L"Sysnative\\a.dll", windows + L"System32\\a.dll"},
        {windows + L"System32x\\a.dll", windows + L"System32x\\a.dll"},
        {L"D:\\Windows\\System32\\a.dll", L"D:\\Windows\\System32\\a.dll"},
    };
    for (const auto& r : redirects) EXPECT_EQ(Wow64FileSystemPath(r.first), r.second) << Narrow(r.first);

    // A 32-bit program finds a System32 file in SysWOW64; what exists as written still counts.
    const struct {
        const wchar_t* file;
        bool native;
        bool wow64;
    } exists[] = {
        {L"System32\\only32.dll", false, true},
        {L"System32\\native.dll", true, true},
        {L"SysWOW64\\only32.dll", true, true},
        {L"System32\\gone.dll", false, false},
    };
    for (const auto& e : exists) {
        // The native view takes the path literally, so only32.dll is missing from System32 here
        // although SysWOW64 has it.
        EXPECT_EQ(FileExists(windows + e.file, PathView::kNative), e.native) << Narrow(e.file);
        EXPECT_EQ(FileExists(windows + e.file, PathView::kWow64), e.wow64) << Narrow(e.file);
        // The scope gives the default view to every call below it.
        const PathViewScope scope(PathView::kWow64);
        EXPECT_EQ(FileExists(windows + e.file), e.wow64) << Narrow(e.file);
    }
    // Each pass of the loop ended its scope, so the native default must be back. A view left
    // behind would change what later calls without a view argument find.
    EXPECT_EQ(CurrentPathView(), PathView::kNative);
}

// Ids that begin with N- are registered under HKCR\CLSID and those with W- under
// HKCR\Wow6432Node\CLSID. Several entries of both groups name the same path, so that only the view
// decides whether the file is found.
TEST(Wow64View, ComRegistrationsInBothViews) {
    Wow64Machine machine;
    RegistrySandbox reg;
    // The empty HKLM\Software\Wow6432Node key has to be there: it turns the 32-bit walk on, and
    // without it none of the W- entries would be read.
    reg.Load(
        machine.Registry(LR"([HKLM\Software\Wow6432Node]
[HKCR\AppID\{APP-64}]
[HKCR\TypeLib]
[HKCR\CLSID\{N-SYSTEM32}\InprocServer32]
@=expand:"%windir%\\System32\\native.dll"
[HKCR\CLSID\{N-WOW64-ONLY}\InprocServer32]
@=expand:"%windir%\\System32\\only32.dll"
[HKCR\CLSID\{N-GONE}\InprocServer32]
@=expand:"%windir%\\System32\\gone.dll"
[HKCR\CLSID\{N-PROGRAM}\LocalServer32]
@=expand:"\"%ProgramFiles%\\App\\app64.exe\" /automation"
[HKCR\Wow6432Node\AppID\{APP-32}]
[HKCR\Wow6432Node\CLSID\{W-WOW64-ONLY}\InprocServer32]
@=expand:"%windir%\\System32\\only32.dll"
[HKCR\Wow6432Node\CLSID\{W-SYSTEM32}\InprocServer32]
@="<dir>Windows\\System32\\native.dll"
[HKCR\Wow6432Node\CLSID\{W-GONE}\InprocServer32]
@=expand:"%windir%\\System32\\gone.dll"
[HKCR\Wow6432Node\CLSID\{W-PROGRAM}\LocalServer32]
@=expand:"\"%ProgramFiles%\\App\\app32.exe\" /automation"
[HKCR\Wow6432Node\CLSID\{W-PROGRAM-64}\LocalServer32]
@=expand:"%ProgramFiles%\\App\\app64.exe -Embedding"
[HKCR\Wow6432Node\CLSID\{W-COMMON}\InprocServer32]
@=expand:"%CommonProgramFiles%\\Shared\\common32.dll"
"ThreadingModel"="Apartment"
[HKCR\Wow6432Node\CLSID\{W-APPIDS}]
"AppID"="{APP-64}"
[HKCR\Wow6432Node\CLSID\{W-APPID-32}]
"AppID"="{APP-32}"
[HKCR\Wow6432Node\CLSID\{W-APPID-GONE}]
"AppID"="{APP-NOWHERE}"
[HKCR\Wow6432Node\CLSID\{W-TYPELIB}\TypeLib]
@="{LIB-32}"
[HKCR\Wow6432Node\TypeLib\{LIB-32}\1.0\0\win32]
@="lib.tlb"
[HKCR\Wow6432Node\TypeLib\{LIB-EMPTY}\1.0\0\win32]
[HKCR\Wow6432Node\Interface\{I-NATIVE-PROXY}\ProxyStubClsid32]
@="{N-SYSTEM32}"
[HKCR\Wow6432Node\Interface\{I-WOW64-PROXY}\ProxyStubClsid32]
@="{W-COMMON}"
[HKCR\Wow6432Node\Interface\{I-NO-PROXY}\ProxyStubClsid32]
@="{NOWHERE}")"));

    CheckRun run;
    run.Run(CheckComRegistration);
    // System32\only32.dll is a finding for {N-WOW64-ONLY} but not for {W-WOW64-ONLY}, which gets
    // it from SysWOW64. {W-PROGRAM-64} fails because %ProgramFiles% becomes PF86 there, and
    // app64.exe is only in PF. References from the 32-bit view may be met by either view: {APP-64}
    // and the proxy {N-SYSTEM32} exist only natively and still pass, while {APP-NOWHERE} and
    // {NOWHERE} exist in neither. The empty win32 key brings two findings, one for itself and one
    // for its parent key 0.
    const std::vector<std::string> expected = Sorted({
        "REGISTRY_ERROR_13 HKEY_CLASSES_ROOT\\CLSID\\{N-WOW64-ONLY}\\InprocServer32 []",
        "REGISTRY_ERROR_13 HKEY_CLASSES_ROOT\\CLSID\\{N-GONE}\\InprocServer32 []",
        "REGISTRY_ERROR_13 HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{W-GONE}\\InprocServer32 []",
        "REGISTRY_ERROR_13 HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{W-PROGRAM-64}\\LocalServer32 []",
        "REGISTRY_ERROR_1 HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{W-APPID-GONE} [AppID]",
        "Empty win32 key HKEY_CLASSES_ROOT\\Wow6432Node\\TypeLib\\{LIB-EMPTY}\\1.0\\0\\win32",
        "REGISTRY_ERROR_2 HKEY_CLASSES_ROOT\\Wow6432Node\\TypeLib\\{LIB-EMPTY}\\1.0\\0",
        "REGISTRY_ERROR_14 HKEY_CLASSES_ROOT\\Wow6432Node\\Interface\\{I-NO-PROXY}\\ProxyStubClsid32",
    });
    EXPECT_EQ(Found(App().comResults), expected);
    EXPECT_TRUE(App().skippedKeys.empty());
}

// Runs the checks for lists below HKLM against entries that mirror each other in the two views. An
// entry that is right in one view is often stale in the other, so reading a list with the wrong
// view adds or loses a finding.
TEST(Wow64View, MachineListsInBothViews) {
    Wow64Machine machine;
    RegistrySandbox reg;
    // The paths with variables are plain strings here, not expand: values as in the COM test, and
    // the checks must expand them all the same. The Wow6432Node keys in the text also bring
    // HKLM\Software\Wow6432Node into being, so no separate line is needed to turn the 32-bit walk
    // on.
    reg.Load(
        machine.Registry(LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\app64.exe]
@="%ProgramFiles%\\App\\app64.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\app32.exe]
@="%ProgramFiles%\\App\\app32.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\app32.exe]
@="%ProgramFiles%\\App\\app32.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\app64.exe]
@="%ProgramFiles%\\App\\app64.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\empty.exe]
[HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs]
"<dir>Windows\\System32\\native.dll"=dword:00000001
"<dir>Windows\\System32\\only32.dll"=dword:00000001
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\SharedDLLs]
"<dir>Windows\\System32\\only32.dll"=dword:00000001
"<dir>Windows\\System32\\native.dll"=dword:00000001
"<dir>Windows\\System32\\gone.dll"=dword:00000002
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\Help]
"only32.hlp"="<dir>Windows\\System32"
"gone.hlp"="<dir>Windows\\System32"
[HKLM\SOFTWARE\Microsoft\Windows\Help]
"native.hlp"="<dir>Windows\\System32"
"only32.hlp"="<dir>Windows\\System32"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows NT\CurrentVersion\Drivers32]
"msacm.only32"="only32.dll"
"msacm.gone"="gone.acm"
[HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Drivers32]
"msacm.native"="native.dll"
"msacm.only32"="only32.dll"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\App32]
"UninstallString"="\"<dir>PF86\\App\\app32.exe\" /uninstall"
"DisplayIcon"="%windir%\\System32\\only32.dll,0"
[HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\App32Gone]
"UninstallString"="\"<dir>PF86\\Gone\\uninstall.exe\" /uninstall"
"DisplayIcon"="%ProgramFiles%\\App\\app64.exe")"));

    CheckRun run;
    // The five checks run before any list is compared, so a finding that lands in another check's
    // list is noticed as well.
    for (auto check : {CheckAppPaths, CheckSharedDlls, CheckHelpFiles, CheckDrivers32, CheckUninstallEntries})
        run.Run(check);
    const std::string dir = machine.Dir();
    // The comparison is case-sensitive and the findings keep the spelling each check uses:
    // SOFTWARE for help files, drivers and uninstall entries, but Software for App Paths and
    // SharedDLLs. That is why those two do not use this prefix.
    const std::string software32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\";
    // Each view reports the program of the other: native app32.exe is sought as PF\App\app32.exe,
    // and 32-bit app64.exe as PF86\App\app64.exe. The key empty.exe has no default value, and that
    // alone is a finding.
    EXPECT_EQ(
        Found(App().appPathResults),
        Sorted({
            "REGISTRY_ERROR_20 HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App "
            "Paths\\app32.exe",
            "REGISTRY_ERROR_20 HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App "
            "Paths\\app64.exe",
            "REGISTRY_ERROR_20 HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App "
            "Paths\\empty.exe",
        }));
    // The value name is the path here. native.dll passes in the 32-bit list too, although SysWOW64
    // has no such file, because it exists at the path as written.
    EXPECT_EQ(Found(App().sharedDllResults),
              Sorted({
                  "REGISTRY_ERROR_31 HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs [" +
                      dir + "Windows\\System32\\only32.dll]",
                  "REGISTRY_ERROR_31 HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
                  "SharedDLLs [" +
                      dir + "Windows\\System32\\gone.dll]",
              }));
    // The value name is the file and its data the folder. The same only32.hlp entry stands in both
    // lists, and only the native one is stale.
    EXPECT_EQ(Found(App().helpFileResults),
              Sorted({
                  "REGISTRY_ERROR_25 " + software32 + "Windows\\Help [gone.hlp]",
                  "REGISTRY_ERROR_25 HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\Help "
                  "[only32.hlp]",
              }));
    // The drivers are bare file names, looked for in the system folder of the view: only32.dll
    // passes in the 32-bit list and is reported in the native one.
    EXPECT_EQ(Found(App().driverResults),
              Sorted({
                  "REGISTRY_ERROR_23 " + software32 + "Windows NT\\CurrentVersion\\Drivers32 [msacm.gone]",
                  "REGISTRY_ERROR_23 HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32 "
                  "[msacm.only32]",
              }));
    // App32 passes: its icon path leads to SysWOW64\only32.dll once the index ",0" is taken off.
    // App32Gone gives two findings, one on the key for the missing uninstaller and one on
    // DisplayIcon, since %ProgramFiles% means PF86 and app64.exe is not there.
    EXPECT_EQ(Found(App().uninstallResults),
              Sorted({
                  "REGISTRY_ERROR_33 " + software32 + "Windows\\CurrentVersion\\Uninstall\\App32Gone",
                  "REGISTRY_ERROR_3 " + software32 + "Windows\\CurrentVersion\\Uninstall\\App32Gone [DisplayIcon]",
              }));
}

// The extension .w32 names txtfile, a class that exists only in the native view, and must pass: a
// 32-bit extension may use a class of either view.
TEST(Wow64View, ClassAndExtensionKeys) {
    Wow64Machine machine;
    RegistrySandbox reg;
    reg.Load(
        machine.Registry(LR"([HKLM\Software\Wow6432Node]
[HKCR\.txt]
@="txtfile"
[HKCR\txtfile\shell\open\command]
@="<dir>PF\\App\\app64.exe \"%1\""
[HKCR\Wow6432Node\.w32]
@="txtfile"
[HKCR\Wow6432Node\.w32gone]
@="NoSuchClass"
[HKCR\Wow6432Node\.w32new\ShellNew]
[HKCR\Wow6432Node\W32.Class]
@="32-bit class"
[HKCR\Wow6432Node\W32.Class\DefaultIcon]
@="%ProgramFiles%\\App\\app32.exe,0"
[HKCR\Wow6432Node\W32.Class\shell\open\command]
@="\"%ProgramFiles%\\App\\app32.exe\" \"%1\""
[HKCR\Wow6432Node\W32Gone.Class]
@="32-bit class"
[HKCR\Wow6432Node\W32Gone.Class\DefaultIcon]
@="%ProgramFiles%\\App\\app64.exe,0"
[HKCR\Wow6432Node\W32Gone.Class\shell\open\command]
@="\"%ProgramFiles%\\App\\app64.exe\" \"%1\""
"Extra"="x")"));

    CheckRun run;
    run.Run(CheckShellExtensions);
    run.Run(CheckFileExtensions);
    // W32.Class and W32Gone.Class differ in the program they name. Both look in PF86\App, which
    // holds app32.exe but not app64.exe. The icon finding is on the key and the command finding on
    // its default value, hence the brackets on one only.
    EXPECT_EQ(Found(App().classResults),
              Sorted({
                  "REGISTRY_ERROR_4 HKEY_CLASSES_ROOT\\Wow6432Node\\W32Gone.Class\\DefaultIcon",
                  "REGISTRY_ERROR_22 HKEY_CLASSES_ROOT\\Wow6432Node\\W32Gone.Class\\shell\\open\\command []",
              }));
    // Each stale extension counts twice. For .w32gone the default value names a class found in
    // neither view, and the key itself is reported too. For .w32new it is the empty ShellNew key
    // and then the extension key above it.
    EXPECT_EQ(Found(App().fileExtResults), Sorted({
                                               "REGISTRY_ERROR_21 HKEY_CLASSES_ROOT\\Wow6432Node\\.w32gone []",
                                               "REGISTRY_ERROR_4 HKEY_CLASSES_ROOT\\Wow6432Node\\.w32gone",
                                               "REGISTRY_ERROR_8 HKEY_CLASSES_ROOT\\Wow6432Node\\.w32new\\ShellNew",
                                               "REGISTRY_ERROR_4 HKEY_CLASSES_ROOT\\Wow6432Node\\.w32new",
                                           }));
}
// Makes path (below root) a registry link to the key named target, as Wine
// links the keys that Windows shares between the views.
void MakeLink(HKEY root, const std::wstring& path, const std::wstring& target) {
    HKEY key = nullptr;
    // A failure here returns from this helper only. The test goes on and fails at its own checks.
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The registry takes the target of a link from this value. The size leaves out the terminating
    // null, which would otherwise count as part of the target's name: 20 characters are stored as
    // 40 bytes.
    EXPECT_EQ(RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.c_str()),
                             static_cast<DWORD>(target.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Deletes the link itself, not the key it leads to.
void DeleteLink(HKEY root, const std::wstring& path) {
    // The call works on an open handle, not on a path, so it removes exactly the key that was
    // opened below.
    typedef LONG(WINAPI * DeleteKey)(HANDLE);
    auto deleteKey = reinterpret_cast<DeleteKey>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
    HKEY key = nullptr;
    // Without REG_OPTION_OPEN_LINK the open would follow the link, and the delete would hit the
    // shared native key. If the link cannot be opened, nothing is deleted and no failure is
    // reported.
    if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, DELETE, &key) != ERROR_SUCCESS) return;
    deleteKey(key);
    RegCloseKey(key);
}

// Keys that the views share (here App Paths and TypeLib, linked as Wine
// links them) are walked once, in the native view: each stale entry is one
// finding. A 32-bit key of its own beside them is still walked.
TEST(Wow64View, SharedKeysAreWalkedOnce) {
    Wow64Machine machine;
    RegistrySandbox reg;
    // The text leaves out App Paths and TypeLib below Wow6432Node, so that the links made next can
    // take those names. CLSID there is an ordinary key with an entry of its own.
    reg.Load(
        machine.Registry(LR"([HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\gone.exe]
@="<dir>gone.exe"
[HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion]
[HKCR\AppID]
[HKCR\TypeLib\{L-GONE}\1.0\FLAGS]
[HKCR\Wow6432Node\CLSID\{W-GONE}\InprocServer32]
@="<dir>gone.dll")"));
    const std::wstring appPaths32 = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths";
    const std::wstring typeLib32 = L"Wow6432Node\\TypeLib";
    MakeLink(HKEY_LOCAL_MACHINE, appPaths32,
             RegistryKeyName(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths"));
    MakeLink(HKEY_CLASSES_ROOT, typeLib32, RegistryKeyName(HKEY_CLASSES_ROOT, L"TypeLib"));
    // Only the linked path counts as shared. A 32-bit key of its own does not, and neither does
    // the native TypeLib key, although the link leads to it; if it did, the native walk could be
    // skipped as well.
    EXPECT_TRUE(IsSharedWithNativeView(HKEY_CLASSES_ROOT, typeLib32));
    EXPECT_FALSE(IsSharedWithNativeView(HKEY_CLASSES_ROOT, L"Wow6432Node\\CLSID"));
    EXPECT_FALSE(IsSharedWithNativeView(HKEY_CLASSES_ROOT, L"TypeLib"));

    CheckRun run;
    run.Run(CheckAppPaths);
    run.Run(CheckComRegistration);
    // gone.exe can be reached by two paths, but it must appear once, under its native path.
    EXPECT_EQ(Found(App().appPathResults),
              std::vector<std::string>{
                  "REGISTRY_ERROR_20 HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App "
                  "Paths\\gone.exe"});
    // {L-GONE} could also be reached through the TypeLib link and is listed once. {W-GONE} shows
    // that the walk of the 32-bit CLSID goes on beside a linked key.
    EXPECT_EQ(Found(App().comResults),
              Sorted({"REGISTRY_ERROR_13 HKEY_CLASSES_ROOT\\Wow6432Node\\CLSID\\{W-GONE}\\InprocServer32 []",
                      "REGISTRY_ERROR_2 HKEY_CLASSES_ROOT\\TypeLib\\{L-GONE}\\1.0\\FLAGS"}));
    EXPECT_TRUE(App().skippedKeys.empty());
    // The checks in this test body are all EXPECTs, so a failed one still lets the links be
    // deleted. An ASSERT above would return early and leave them behind.
    DeleteLink(HKEY_LOCAL_MACHINE, appPaths32);
    DeleteLink(HKEY_CLASSES_ROOT, typeLib32);
}

// Without HKLM\Software\Wow6432Node (32-bit Windows) nothing below a
// Wow6432Node key is read, and nothing changes for the native view.
TEST(Wow64View, NoWow64ViewScansAsOneView) {
    Wow64Machine machine;
    RegistrySandbox reg;
    // HKCR\Wow6432Node is filled on purpose while HKLM\Software\Wow6432Node is missing: the HKLM
    // key alone decides whether there is a 32-bit view.
    reg.Load(
        machine.Registry(LR"([HKCR\AppID]
[HKCR\CLSID\{N-GONE}\InprocServer32]
@="<dir>gone.dll"
[HKCR\Wow6432Node\CLSID\{W-GONE}\InprocServer32]
@="<dir>gone.dll"
[HKCR\Wow6432Node\.w32gone]
@="NoSuchClass")"));
    CheckRun run;
    run.Run(CheckComRegistration);
    run.Run(CheckFileExtensions);
    EXPECT_EQ(Found(App().comResults),
              std::vector<std::string>{"REGISTRY_ERROR_13 HKEY_CLASSES_ROOT\\CLSID\\{N-GONE}\\InprocServer32 []"});
    // The same .w32gone entry gives two findings in ClassAndExtensionKeys, so an empty list proves
    // that it was not read.
    EXPECT_TRUE(App().fileExtResults.empty());
}

}  // namespace
