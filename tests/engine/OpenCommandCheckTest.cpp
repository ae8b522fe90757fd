#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/OpenCommandCheck.h"

namespace {

const wchar_t kCommand[] = L"cls\\shell\\open\\command";

TEST(OpenCommandCheck, CutsTheCommandLineDownToItsProgram) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* program;
    };
    const Case cases[] = {
        {L"C:\\Windows\\notepad.exe %1", L"c:\\windows\\notepad.exe"},
        {L"  \"C:\\Program Files\\App\\App.EXE\" \"%1\"  ", L"c:\\program files\\app\\app.exe"},
        {L"notepad.exe %1", L"notepad.exe"},
        {L"rundll32.exe shell32.dll,OpenAs_RunDLL %1", L"rundll32.exe shell32.dll"},
        {L"C:\\App\\app.exe /s \"%1\"", L"c:\\app\\app.exe"},
        {L"C:\\App\\app.exe -open", L"c:\\app\\app.exe"},
        {L"C:\\App\\app.exe \"%1\"", L"c:\\app\\app.exe"},
        {L"%SystemRoot%\\system32\\app.exe \"%1\"", L""},
        {L"\"C:\\no closing quote.exe %1", L""},
        // " -" cuts inside the quotes, which then lose their closing quote.
        {L"\"C:\\Tools -new\\app.exe\" \"%1\"", L""},
        {L"\"\" %1", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandProgram(c.commandLine), c.program) << Narrow(c.commandLine);
}

TEST(OpenCommandCheck, FindsProgramsByPathSearchPathAndKnownHosts) {
    TempFolder folder;
    std::wstring program = folder.MakeFile(L"bin\\Tool.exe");
    std::wstring spaced = folder.MakeFile(L"my app\\app.exe");
    SearchPathOverride path(folder.Path(L"bin"));
    EXPECT_TRUE(CommandProgramFound(program + L" %1"));
    EXPECT_TRUE(CommandProgramFound(L"\"" + spaced + L"\" \"%1\""));
    EXPECT_TRUE(CommandProgramFound(L"tool.exe %1"));                      // on the search path
    EXPECT_TRUE(CommandProgramFound(L"C:\\gone\\wmplayer.exe /play %1"));  // in a missing folder
    EXPECT_TRUE(CommandProgramFound(L"rundll32.exe shell32.dll,OpenAs_RunDLL %1"));
    EXPECT_TRUE(CommandProgramFound(L"%GONE_VARIABLE%\\x.exe"));
    EXPECT_FALSE(CommandProgramFound(folder.Path(L"bin\\gone.exe") + L" %1"));
    EXPECT_FALSE(CommandProgramFound(L"gone.exe %1"));
    EXPECT_TRUE(CommandProgramFound(spaced + L" %1"));
    EXPECT_FALSE(CommandProgramFound(spaced + L" notes.txt"));  // a plain argument is not cut off
}

class OpenCommandRows : public ::testing::Test {
protected:
    bool Check(ClassVariant variant = ClassVariant::kClass) {
        bool answer = false;
        static bool* out;
        static ClassVariant which;
        out = &answer;
        which = variant;
        run.Run([] { *out = CheckOpenCommand(kCommand, which); });
        return answer;
    }
    RegistrySandbox reg;
    TempFolder folder;
    CheckRun run;
};

TEST_F(OpenCommandRows, KeyWithoutValuesIsRowOneUnlessIgnored) {
    reg.CreateKey(L"HKCR\\cls\\shell\\open\\command");
    EXPECT_FALSE(Check());
    EXPECT_EQ(Describe(App().classResults), Lines{Hkcr(0, kCommand, L"", L"", L"REGISTRY_ERROR_16")});

    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\cls\\shell\\open\\command|{Default}|"});
    App().classResults.clear();
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

TEST_F(OpenCommandRows, EmptyCommandIsRowTwoOnlyWhenItIsTheOnlyValue) {
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"", L"");
    EXPECT_FALSE(Check());
    EXPECT_EQ(Describe(App().classResults), Lines{Hkcr(1, kCommand, L"", L"", L"REGISTRY_ERROR_16")});

    App().classResults.clear();
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"DelegateExecute", L"{x}");
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

TEST_F(OpenCommandRows, MissingProgramIsRowThreeWithItsKindFromTheValueCount) {
    const std::wstring line = L"C:\\missing\\prog.exe %1";
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"", line, REG_EXPAND_SZ);
    EXPECT_FALSE(Check(ClassVariant::kExtension));
    EXPECT_TRUE(App().classResults.empty());
    EXPECT_EQ(Describe(App().fileExtResults), Lines{Hkcr(0, kCommand, L"", line, L"REGISTRY_ERROR_22")});

    App().fileExtResults.clear();
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"command", L"xyz");
    EXPECT_FALSE(Check());
    EXPECT_EQ(Describe(App().classResults), Lines{Hkcr(1, kCommand, L"", line, L"REGISTRY_ERROR_22")});

    App().classResults.clear();
    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\cls\\shell\\open\\command|{Default}|" + line});
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

TEST_F(OpenCommandRows, SoundMissingOrUnreadableCommandsAnswerTrue) {
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"", L"\"" + folder.MakeFile(L"app.exe") + L"\" \"%1\"");
    EXPECT_TRUE(Check());
    reg.SetDword(L"HKCR\\cls\\shell\\open\\command", L"", 7);  // not text
    EXPECT_TRUE(Check());
    reg.DeleteKey(L"HKCR\\cls\\shell\\open\\command");
    EXPECT_TRUE(Check());
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"other", L"C:\\missing\\prog.exe");  // no default value
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

}  // namespace
