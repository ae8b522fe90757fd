/*
 * Runs the COM registration check over small sandboxed registries and compares its findings, in
 * order, with written-out lines. The check covers class keys, then type libraries, then
 * interfaces, and judges references among them by names it has read from the registry. Further
 * tests cover the ignore list, list keys that cannot be read and a stop in the middle of a walk.
 * Results and counters live in the shared App() state, so each scenario uses a CheckRun of its
 * own.
 */
#include <gtest/gtest.h>

#include "CheckTestUtil.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "checks/ClassNameLists.h"

namespace {

// Builds the line that Describe gives for a finding below HKEY_CLASSES_ROOT. The subkey appears
// twice, alone and with the root in front, and the field before the code is 1 in each expected
// line.
std::string Finding(int kind, const std::string& subKey, const std::string& valueName, const std::string& data,
                    const std::string& code) {
    return std::to_string(kind) + "|" + subKey + "|HKEY_CLASSES_ROOT\\" + subKey + "|" + valueName + "|" + data +
           "|1|" + code;
}

// One registered application identifier, library and class that the
// references below may name.
const wchar_t kRegistered[] =
    LR"([HKCR\AppID\{APP-1}]
[HKCR\TypeLib\{LIB-1}\1.0\0\win32]
@="lib1.tlb"
[HKCR\TypeLib\{LIB-1}\1.0\FLAGS]
@="0"
[HKCR\TypeLib\{LIB-1}\1.0\HELPDIR]
@=""
[HKCR\CLSID\{C00-REGISTERED}])";

// Each class key holds one case, and its number ties it to the expected list; a class missing from
// that list must be accepted. Accepted are, for example, a lower-case reference (C01), a file
// found through the search path (C08), arguments after the program (C11 to C14), a missing closing
// quote (C24) and an unquoted path with spaces and a dash (C27).
TEST(ComRegistrationCheck, ClassKeys) {
    TempFolder dir;
    dir.MakeFile(L"present.dll");
    dir.MakeFile(L"present.exe");
    dir.MakeFile(L"onpath\\vt_onpath.dll");
    dir.MakeFile(L"Acme - Tools\\server.exe");
    // The folder's path ends in a backslash, so %VT_COMDIR%present.dll in C04 expands to a whole
    // path.
    EnvironmentScope env(L"VT_COMDIR", dir.Path());
    wchar_t path[32767];
    GetEnvironmentVariableW(L"PATH", path, 32767);
    // Adds to the search path instead of replacing it, so rundll32.exe in C25 and C26 can still be
    // found. Only vt_onpath.dll is in the added folder, which makes C08 pass and C09 fail.
    EnvironmentScope searchPath(L"PATH", std::wstring(path) + L";" + dir.Path(L"onpath"));
    RegistrySandbox reg;
    reg.Load(kRegistered);
    reg.Load(
        WithFolder(LR"([HKCR\CLSID\{C01-APPID}]
"appid"="{app-1}"
[HKCR\CLSID\{C02-APPID}]
"Name"="x"
"appid"="{APP-2}"
[HKCR\CLSID\{C03-APPID}]
"AppID"=dword:00000001
[HKCR\CLSID\{C04-INPROC}\InprocServer32]
@=expand:"%VT_COMDIR%present.dll"
[HKCR\CLSID\{C05-INPROC}\InprocServer32]
@="<dir>gone.dll"
"ThreadingModel"="Both"
[HKCR\CLSID\{C06-INPROC}\InprocServer32]
@=""
[HKCR\CLSID\{C07-INPROC}\InprocServer32]
"ThreadingModel"="Both"
[HKCR\CLSID\{C08-INPROC}\InprocServer32]
@="vt_onpath.dll"
[HKCR\CLSID\{C09-INPROC}\InprocServer32]
@="vt_offpath.dll"
[HKCR\CLSID\{C10-INPROC}\inprocserver32]
@="  \"<dir>gone.dll\"  "
[HKCR\CLSID\{C11-LOCAL}\LocalServer32]
@="<dir>PRESENT.EXE /automation"
[HKCR\CLSID\{C12-LOCAL}\LocalServer32]
@="<dir>present.exe -Embedding"
[HKCR\CLSID\{C13-LOCAL}\LocalServer32]
@="<dir>present.exe,1"
[HKCR\CLSID\{C14-LOCAL}\LocalServer32]
@="\"<dir>present.exe\" -Embedding"
[HKCR\CLSID\{C15-LOCAL}\LocalServer32]
@="\"<dir>gone.exe\" /automation"
[HKCR\CLSID\{C16-LOCAL}\LocalServer32]
@="<dir>gone.exe -Embedding"
[HKCR\CLSID\{C17-TYPELIB}\TypeLib]
@="{lib-1}"
[HKCR\CLSID\{C18-TYPELIB}\TypeLib]
@="{LIB-2}"
[HKCR\CLSID\{C19-TYPELIB}\TypeLib]
[HKCR\CLSID\{C20-TYPELIB}\TypeLib]
"Version"="1.0"
[HKCR\CLSID\{C21-LOCKED}\InprocServer32]
@="<dir>gone.dll"
[HKCR\CLSID\{C22-OTHER}\Server]
@="<dir>gone.dll"
[HKCR\CLSID\{C23-LOCAL}\LocalServer32]
@="\"<dir>Acme - Tools\\server.exe\" -Embedding"
[HKCR\CLSID\{C24-LOCAL}\LocalServer32]
@="\"<dir>present.exe"
[HKCR\CLSID\{C25-LOCAL}\LocalServer32]
@="rundll32.exe <dir>present.dll,Entry"
[HKCR\CLSID\{C26-LOCAL}\LocalServer32]
@="rundll32.exe <dir>gone.dll,Entry"
[HKCR\CLSID\{C27-LOCAL}\LocalServer32]
@="<dir>Acme - Tools\\server.exe -Embedding")",
                   dir));
    reg.MakeReadOnly(L"HKCR\\CLSID\\{C21-LOCKED}");

    CheckRun run;
    run.Run(CheckComRegistration);
    const std::string folder = Narrow(dir.Path());
    // An empty server value is reported (C06) but a missing one is not (C07). A TypeLib key with
    // nothing in it is reported (C19), while one that holds another value is not (C20). Data is
    // shown as stored, with quotes and blanks (C10), though the file test ignores them. C10 also
    // shows that the server key's name is reported in a fixed spelling.
    EXPECT_EQ(
        Describe(App().comResults),
        (std::vector<std::string>{
            Finding(1, "CLSID\\{C02-APPID}", "appid", "{APP-2}", "REGISTRY_ERROR_1"),
            Finding(1, "CLSID\\{C05-INPROC}\\InprocServer32", "", folder + "gone.dll", "REGISTRY_ERROR_13"),
            Finding(1, "CLSID\\{C06-INPROC}\\InprocServer32", "", "", "REGISTRY_ERROR_13"),
            Finding(1, "CLSID\\{C09-INPROC}\\InprocServer32", "", "vt_offpath.dll", "REGISTRY_ERROR_13"),
            Finding(1, "CLSID\\{C10-INPROC}\\InprocServer32", "", "  \"" + folder + "gone.dll\"  ",
                    "REGISTRY_ERROR_13"),
            Finding(1, "CLSID\\{C15-LOCAL}\\LocalServer32", "", "\"" + folder + "gone.exe\" /automation",
                    "REGISTRY_ERROR_13"),
            Finding(1, "CLSID\\{C16-LOCAL}\\LocalServer32", "", folder + "gone.exe -Embedding", "REGISTRY_ERROR_13"),
            Finding(0, "CLSID\\{C18-TYPELIB}\\TypeLib", "", "{LIB-2}", "REGISTRY_ERROR_12"),
            Finding(0, "CLSID\\{C19-TYPELIB}\\TypeLib", "", "", "REGISTRY_ERROR_12"),
            // A read-only class key is read: its server key may still be changed.
            Finding(1, "CLSID\\{C21-LOCKED}\\InprocServer32", "", folder + "gone.dll", "REGISTRY_ERROR_13"),
            // rundll32 is found; the library it would load is not.
            Finding(1, "CLSID\\{C26-LOCAL}\\LocalServer32", "", "rundll32.exe " + folder + "gone.dll,Entry",
                    "REGISTRY_ERROR_13"),
        }));
    // The counters run one ahead of the findings: the 11 findings above give 12.
    EXPECT_EQ(App().groupCounts[0], 12);
    EXPECT_EQ(App().totalCount, 12);
}

// For libraries, what counts is whether a key holds anything: the empty string under 3.0\409\win32
// is enough, while a win32 key with no value is reported, followed by its locale key. The empty
// win64 key gets no finding of its own. For interfaces, only the default value of ProxyStubClsid32
// is judged, so I3 and I4 pass.
TEST(ComRegistrationCheck, TypeLibrariesAndInterfaces) {
    RegistrySandbox reg;
    reg.Load(kRegistered);
    reg.Load(
        LR"([HKCR\TypeLib\{LIB-3}\2.0\0\win32]
[HKCR\TypeLib\{LIB-3}\2.0\0\win64]
[HKCR\TypeLib\{LIB-3}\2.0\9\win32]
@="lib3.tlb"
[HKCR\TypeLib\{LIB-3}\2.0\FLAGS]
[HKCR\TypeLib\{LIB-3}\2.0\HELPDIR]
[HKCR\TypeLib\{LIB-3}\3.0\409\win32]
@=""
[HKCR\Interface\{I1}\ProxyStubClsid32]
@="{c00-registered}"
[HKCR\Interface\{I2}\NumMethods]
@="3"
[HKCR\Interface\{I2}\proxystubclsid32]
@="{C99-UNREGISTERED}"
[HKCR\Interface\{I3}\ProxyStubClsid32]
"Other"="{C99-UNREGISTERED}"
[HKCR\Interface\{I4}\ProxyStubClsid]
@="{C99-UNREGISTERED}")");

    CheckRun run;
    run.Run(CheckComRegistration);
    EXPECT_EQ(Describe(App().comResults),
              (std::vector<std::string>{
                  Finding(0, "TypeLib\\{LIB-3}\\2.0\\0\\win32", "", "", "Empty win32 key"),
                  Finding(0, "TypeLib\\{LIB-3}\\2.0\\0", "", "", "REGISTRY_ERROR_2"),
                  Finding(0, "TypeLib\\{LIB-3}\\2.0\\FLAGS", "", "", "REGISTRY_ERROR_2"),
                  Finding(0, "TypeLib\\{LIB-3}\\2.0\\HELPDIR", "", "", "REGISTRY_ERROR_2"),
                  Finding(0, "Interface\\{I2}\\proxystubclsid32", "", "{C99-UNREGISTERED}", "REGISTRY_ERROR_14"),
              }));
    // The interface walk refills the class list that the file class checks consult too.
    EXPECT_EQ(ClassIdList.Names(), std::vector<std::wstring>{L"{C00-REGISTERED}"});
    // The last item shown belongs to I3, so the I4 key without the 32 is not shown at all.
    EXPECT_EQ(run.view.Item(), L"HKEY_CLASSES_ROOT\\Interface\\{I3}\\ProxyStubClsid32");
}

TEST(ComRegistrationCheck, IgnoredFindingsChangeNoCounter) {
    RegistrySandbox reg;
    reg.Load(kRegistered);
    reg.Load(
        LR"([HKCR\CLSID\{C01}]
"appid"="{APP-2}"
[HKCR\CLSID\{C02}\InprocServer32]
@="C:\\no\\such.dll"
[HKCR\CLSID\{C03}\TypeLib]
[HKCR\TypeLib\{LIB-3}\1.0\0\win32]
[HKCR\Interface\{I1}\ProxyStubClsid32]
@="{C99}")");
    // An entry joins key, value name and data with bars, writes {Default} for the unnamed value
    // and matches without regard to case. The leading 1 is not the finding's kind, as it also
    // matches the TypeLib entries, whose kind is 0.
    IgnoreListScope ignore({
        L"1;HKEY_CLASSES_ROOT\\CLSID\\{c01}|APPID|{app-2}",
        L"1;HKEY_CLASSES_ROOT\\CLSID\\{C02}\\InprocServer32|{Default}|c:\\NO\\SUCH.DLL",
        L"1;HKEY_CLASSES_ROOT\\CLSID\\{C03}\\TypeLib|{Default}|",
        L"1;HKEY_CLASSES_ROOT\\TypeLib\\{LIB-3}\\1.0\\0\\win32|{Default}|",
        L"1;HKEY_CLASSES_ROOT\\Interface\\{I1}\\ProxyStubClsid32|{Default}|{c99}",
    });
    CheckRun run;
    run.Run(CheckComRegistration);
    // Only the locale key's own finding is not on the list.
    EXPECT_EQ(Describe(App().comResults),
              std::vector<std::string>{Finding(0, "TypeLib\\{LIB-3}\\1.0\\0", "", "", "REGISTRY_ERROR_2")});
    // One finding was recorded, and the counter runs one ahead. The five ignored ones added
    // nothing.
    EXPECT_EQ(App().totalCount, 2);
}

// Names missing from a list that could not be read are not judged.
TEST(ComRegistrationCheck, UnreadableListKeysReportNoReferences) {
    RegistrySandbox reg;
    reg.Load(kRegistered);
    reg.Load(
        LR"([HKCR\CLSID\{C01}\TypeLib]
@="{LIB-1}"
[HKCR\CLSID\{C02}\TypeLib]
[HKCR\Interface\{I1}\ProxyStubClsid32]
@="{C00-REGISTERED}")");
    // C01 names a registered library, but without the list that cannot be confirmed, so it is not
    // reported. C02 is still reported, because an empty TypeLib key needs no list to be judged.
    reg.MakeUnreadable(L"HKCR\\TypeLib");
    {
        CheckRun run;
        run.Run(CheckComRegistration);
        EXPECT_EQ(Describe(App().comResults),
                  std::vector<std::string>{Finding(0, "CLSID\\{C02}\\TypeLib", "", "", "REGISTRY_ERROR_12")});
    }
    // Now the class walk finds nothing to examine, and the interface's reference goes unjudged
    // because the class list could not be read.
    reg.MakeUnreadable(L"HKCR\\CLSID");
    {
        CheckRun run;
        run.Run(CheckComRegistration);
        EXPECT_TRUE(App().comResults.empty());
        EXPECT_TRUE(ClassIdList.empty());
    }
    // A class key that can be read but holds no classes is a genuine answer.
    RegistrySandbox readable;
    // Here the empty class list comes from a successful read, so the same interface reference is
    // reported as unregistered.
    readable.Load(
        LR"([HKCR\CLSID]
[HKCR\Interface\{I1}\ProxyStubClsid32]
@="{C00-REGISTERED}")");
    CheckRun run;
    run.Run(CheckComRegistration);
    EXPECT_EQ(Describe(App().comResults), std::vector<std::string>{Finding(0, "Interface\\{I1}\\ProxyStubClsid32", "",
                                                                           "{C00-REGISTERED}", "REGISTRY_ERROR_14")});
}

// The item that triggers the stop is still examined, which is why C1 is reported and C2 is not. A
// stop raised in the class walk also keeps the library walk from reporting. Raised within the
// library walk, it does not cut that walk short: LIB-2 is still reported, and only the interfaces
// are left out.
TEST(ComRegistrationCheck, StopEndsTheClassAndInterfaceWalksButNotTheLibraryWalk) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\AppID]
[HKCR\CLSID\{C1}\TypeLib]
[HKCR\CLSID\{C2}\TypeLib]
[HKCR\TypeLib\{LIB-1}\1.0\FLAGS]
[HKCR\TypeLib\{LIB-2}\1.0\FLAGS]
[HKCR\Interface\{I1}\ProxyStubClsid32]
@="{C9}")");
    {
        CheckRun run;
        StopOnItemView view(L"HKEY_CLASSES_ROOT\\CLSID\\");
        // Replaces the view that CheckRun provides, so the events of this run have to be counted
        // on this one.
        Session().SetEvents(&view);
        run.Run(CheckComRegistration);
        EXPECT_EQ(Describe(App().comResults),
                  std::vector<std::string>{Finding(0, "CLSID\\{C1}\\TypeLib", "", "", "REGISTRY_ERROR_12")});
    }
    {
        CheckRun run;
        StopOnItemView view(L"HKEY_CLASSES_ROOT\\TypeLib\\");
        Session().SetEvents(&view);
        run.Run(CheckComRegistration);
        EXPECT_EQ(Describe(App().comResults),
                  (std::vector<std::string>{
                      Finding(0, "CLSID\\{C1}\\TypeLib", "", "", "REGISTRY_ERROR_12"),
                      Finding(0, "CLSID\\{C2}\\TypeLib", "", "", "REGISTRY_ERROR_12"),
                      Finding(0, "TypeLib\\{LIB-1}\\1.0\\FLAGS", "", "", "REGISTRY_ERROR_2"),
                      Finding(0, "TypeLib\\{LIB-2}\\1.0\\FLAGS", "", "", "REGISTRY_ERROR_2"),
                  }));
        EXPECT_EQ(view.CountEvents("item==HKEY_CLASSES_ROOT\\Interface"), 0);
    }
    // With the stop requested before the check begins, not even a first item is shown.
    CheckRun stopped(true);
    stopped.Run(CheckComRegistration);
    EXPECT_TRUE(App().comResults.empty());
    EXPECT_EQ(stopped.view.CountEvents("item="), 0);
}

}  // namespace
