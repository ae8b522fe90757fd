#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "EnvironmentOverride.h"
#include "TestSupport.h"
#include "scan/CommandLine.h"
#include "scan/RegistryText.h"

namespace {

// Every shape of command line the checks meet, read as CreateProcess reads
// it: which text is the program, whether it is there, and the library a host
// program loads.
TEST(CommandLine, SplitsAsWindowsDoes) {
    TempFolder dir;
    dir.MakeFile(L"Acme - Tools\\acmesvc.exe");
    dir.MakeFile(L"Acme - Tools\\lib.dll");
    dir.MakeFile(L"Program Files\\App\\app.exe");
    dir.MakeFile(L"x\\lib.dll");
    dir.MakeFile(L"bin\\tool.exe");
    dir.MakeFolder(L"Tools.v2");
    dir.MakeFile(L"Tools.v2 beta\\app.exe");
    EnvironmentOverride var(L"VT_CMD_DIR", dir.Path());
    SearchPathOverride path(dir.Path(L"bin"));
    const std::wstring t = dir.Path();
    const std::wstring acme = t + L"Acme - Tools\\acmesvc.exe";
    const std::wstring app = t + L"Program Files\\App\\app.exe";

    struct Case {
        std::wstring line;
        std::wstring program;
        bool programFound;
        std::wstring library;
        bool libraryFound;
    };
    const Case cases[] = {
        // Quoted: the closing quote ends the program, " - " inside or not.
        {L"\"" + acme + L"\" -service", acme, true, L"", true},
        {L"  \"" + acme + L"\"", acme, true, L"", true},
        {L"\"" + t + L"Acme - Tools\\gone.exe\" -service", t + L"Acme - Tools\\gone.exe", false, L"", true},
        {L"\"" + t + L"Acme - Tools\\acmesvc\" /run", t + L"Acme - Tools\\acmesvc", true, L"", true},
        // A lone leading quote: the rest is read as an unquoted line.
        {L"\"" + acme, acme, true, L"", true},
        {L"\"" + acme + L" -service", acme, true, L"", true},
        // Unquoted: the shortest stretch up to white space that exists.
        {app + L" /s \"%1\"", app, true, L"", true},
        {app + L"\t-x", app, true, L"", true},
        {t + L"Program Files\\App\\app /s", t + L"Program Files\\App\\app", true, L"", true},
        {t + L"Program Files\\App\\gone.exe /s", t + L"Program", false, L"", true},
        {L"%VT_CMD_DIR%Program Files\\App\\app.exe -x", app, true, L"", true},
        {L"tool.exe %1", L"tool.exe", true, L"", true},
        {L"tool %1", L"tool", true, L"", true},
        {L"gone.exe %1", L"gone.exe", false, L"", true},
        // A folder is no program, whatever its name looks like.
        {t + L"Tools.v2 beta\\app.exe", t + L"Tools.v2 beta\\app.exe", true, L"", true},
        {t + L"Tools.v2 beta\\gone.exe", t + L"Tools.v2", false, L"", true},
        // rundll32 and regsvr32: the library is the file that matters.
        {L"rundll32.exe " + t + L"x\\lib.dll,Entry", L"rundll32.exe", true, t + L"x\\lib.dll", true},
        {L"rundll32.exe " + t + L"x\\gone.dll,Entry %1", L"rundll32.exe", true, t + L"x\\gone.dll", false},
        {L"rundll32 " + t + L"Acme - Tools\\lib.dll,Entry a b", L"rundll32", true, t + L"Acme - Tools\\lib.dll",
         true},
        {L"RUNDLL32.EXE \"" + t + L"Acme - Tools\\lib.dll\",Entry", L"RUNDLL32.EXE", true,
         t + L"Acme - Tools\\lib.dll", true},
        {L"rundll32.exe " + t + L"x\\lib Entry", L"rundll32.exe", true, t + L"x\\lib", true},
        {L"rundll32.exe shell32.dll,Control_RunDLL", L"rundll32.exe", true, L"shell32.dll", true},
        {L"rundll32.exe", L"rundll32.exe", true, L"", true},
        {L"regsvr32 /s /u " + t + L"x\\lib.dll", L"regsvr32", true, t + L"x\\lib.dll", true},
        {L"regsvr32.exe /s \"" + t + L"x\\gone.dll\"", L"regsvr32.exe", true, t + L"x\\gone.dll", false},
        // Not testable: an unresolved reference, a placeholder.
        {L"%VT_NO_SUCH_VARIABLE%\\x.exe /a", L"%VT_NO_SUCH_VARIABLE%\\x.exe", true, L"", true},
        {L"\"%1\" %*", L"%1", true, L"", true},
        {L"rundll32.exe %VT_NO_SUCH_VARIABLE%\\x.dll,Entry", L"rundll32.exe", true,
         L"%VT_NO_SUCH_VARIABLE%\\x.dll", true},
        // Nothing to run.
        {L"", L"", false, L"", true},
        {L"\"\" %1", L"", false, L"", true},
    };
    for (const Case& c : cases) {
        const CommandFiles files = ReadCommandLine(c.line);
        EXPECT_EQ(files.program, c.program) << Narrow(c.line);
        EXPECT_EQ(files.programFound, c.programFound) << Narrow(c.line);
        EXPECT_EQ(files.library, c.library) << Narrow(c.line);
        EXPECT_EQ(files.libraryFound, c.libraryFound) << Narrow(c.line);
        EXPECT_EQ(files.Found(), c.programFound && c.libraryFound) << Narrow(c.line);
    }
}

// A caller's own notation decides what a candidate names; the split is the
// same, and candidates are offered shortest first.
TEST(CommandLine, AsksTheCallersTestShortestFirst) {
    std::vector<std::wstring> asked;
    const CommandFiles files = ReadCommandLine(L"C:\\A B\\c.exe  -k  x", [&](const std::wstring& candidate) {
        asked.push_back(candidate);
        return candidate == L"C:\\A B\\c.exe  -k";
    });
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\A", L"C:\\A B\\c.exe", L"C:\\A B\\c.exe  -k"}));
    EXPECT_EQ(files.program, L"C:\\A B\\c.exe  -k");
    EXPECT_TRUE(files.programFound);
}

// What a registry text names: the shell's indirect strings name the module
// that holds the resource, or no file at all.
TEST(RegistryText, IndirectStringsNameTheirModuleOrNoFile) {
    struct Case {
        const wchar_t* text;
        RegistryTextKind kind;
        const wchar_t* file;
    };
    const Case cases[] = {
        {L"@{Microsoft.WindowsCalculator_10.2103.8.0_x64__8wekyb3d8bbwe?ms-resource://Microsoft.WindowsCalculator/"
         L"Files/Assets/CalculatorAppList.png}",
         RegistryTextKind::kPackageResource, L""},
        {L"  @{C:\\Program Files\\WindowsApps\\App\\resources.pri?ms-resource://App/Files/a.png}",
         RegistryTextKind::kPackageResource, L""},
        {L"@%SystemRoot%\\system32\\shell32.dll,-21787", RegistryTextKind::kModuleResource,
         L"%SystemRoot%\\system32\\shell32.dll"},
        {L"@%SystemRoot%\\system32\\shell32.dll,-21787;v2", RegistryTextKind::kModuleResource,
         L"%SystemRoot%\\system32\\shell32.dll"},
        {L" @shell32.dll,-8964 ", RegistryTextKind::kModuleResource, L"shell32.dll"},
        {L"@C:\\a,b\\x.dll,-5", RegistryTextKind::kModuleResource, L"C:\\a,b\\x.dll"},
        {L"@C:\\x\\readme.txt", RegistryTextKind::kModuleResource, L"C:\\x\\readme.txt"},
        {L"C:\\x\\app.exe,0", RegistryTextKind::kPath, L"C:\\x\\app.exe,0"},
        {L"", RegistryTextKind::kPath, L""},
    };
    for (const Case& c : cases) {
        const NamedFile named = FileNamedBy(c.text);
        EXPECT_EQ(named.kind, c.kind) << Narrow(c.text);
        EXPECT_EQ(named.text, c.file) << Narrow(c.text);
        EXPECT_EQ(named.NamesFile(), c.kind != RegistryTextKind::kPackageResource) << Narrow(c.text);
    }
}

TEST(RegistryText, IconLocationsNameTheirFile) {
    EnvironmentOverride var(L"VT_ICON_DIR", L"C:\\Icons");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\x\\app.exe,0", L"C:\\x\\app.exe"},
        {L"\"C:\\x\\app.exe\",-3", L"C:\\x\\app.exe"},
        {L"\"C:\\x\\app.exe,0", L"C:\\x\\app.exe"},  // a lone leading quote
        {L"\"C:\\x\\app.exe,0\"", L"C:\\x\\app.exe"},
        {L"  C:\\x\\app.exe , 2 ", L"C:\\x\\app.exe"},
        {L"%VT_ICON_DIR%\\a.ico", L"C:\\Icons\\a.ico"},
        {L"@%VT_ICON_DIR%\\shell32.dll,-21787", L"C:\\Icons\\shell32.dll"},
        {L"@%VT_ICON_DIR%\\shell32.dll,-21787;v2", L"C:\\Icons\\shell32.dll"},
        {L",1", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(IconFileNamedBy(c.first).text, c.second) << Narrow(c.first);
    EXPECT_FALSE(IconFileNamedBy(L"@{App_1.0_x64__8wekyb3d8bbwe?ms-resource://App/Files/a.png}").NamesFile());
}

}  // namespace
