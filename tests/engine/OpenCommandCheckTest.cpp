/*
 * Checks whether the command that opens a class or file type names a program that can be found,
 * and which finding is listed if not. The first test hands command lines straight to
 * CommandProgramFound. The others write one key in a sandboxed registry, run CheckOpenCommand on
 * it through the fixture and compare the listed rows. An answer of true goes with no row, false
 * with one row. Results are kept in App(), so tests that go on after a finding clear the list
 * first.
 */
#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/OpenCommandCheck.h"

namespace {

// Relative to HKEY_CLASSES_ROOT, as the check takes it; the tests create the same key with the
// HKCR prefix.
const wchar_t kCommand[] = L"cls\\shell\\open\\command";

TEST(OpenCommandCheck, FindsProgramsByPathSearchPathAndKnownHosts) {
    TempFolder folder;
    std::wstring program = folder.MakeFile(L"bin\\Tool.exe");
    std::wstring spaced = folder.MakeFile(L"my app\\app.exe");
    SearchPathOverride path(folder.Path(L"bin"));
    EXPECT_TRUE(CommandProgramFound(program + L" %1"));
    EXPECT_TRUE(CommandProgramFound(L"\"" + spaced + L"\" \"%1\""));
    EXPECT_TRUE(CommandProgramFound(L"tool.exe %1"));                      // on the search path
    EXPECT_TRUE(CommandProgramFound(L"C:\\gone\\wmplayer.exe /play %1"));  // in a missing folder
    // For rundll32 the DLL decides, not the host: shell32.dll and the existing viewer.dll are
    // accepted, gone.dll is not, although all three lines start the same program.
    EXPECT_TRUE(CommandProgramFound(L"rundll32.exe shell32.dll,OpenAs_RunDLL %1"));
    EXPECT_TRUE(CommandProgramFound(L"rundll32.exe \"" + folder.MakeFile(L"my app\\viewer.dll") + L"\",View %1"));
    EXPECT_FALSE(CommandProgramFound(L"rundll32.exe " + folder.Path(L"my app\\gone.dll") + L",View %1"));
    // The folder name contains " - ", which looks like the start of a switch. The quotes have to
    // settle where the program ends.
    EXPECT_TRUE(CommandProgramFound(L"\"" + folder.MakeFile(L"Acme - Tools\\edit.exe") + L"\" -open \"%1\""));
    // A variable that is not set leaves a path that cannot be looked up, and this counts as found
    // so that no finding is made from it.
    EXPECT_TRUE(CommandProgramFound(L"%GONE_VARIABLE%\\x.exe"));
    EXPECT_FALSE(CommandProgramFound(folder.Path(L"bin\\gone.exe") + L" %1"));
    EXPECT_FALSE(CommandProgramFound(L"gone.exe %1"));
    // Unquoted spaces: the program is the shortest stretch that exists, as
    // CreateProcess reads it, whatever the arguments look like.
    EXPECT_TRUE(CommandProgramFound(spaced + L" %1"));
    // The argument has an extension too, so cutting at the last one would look for a file named
    // "app.exe notes.txt".
    EXPECT_TRUE(CommandProgramFound(spaced + L" notes.txt"));
    // No stretch exists here, neither up to "my", nor up to "gone.exe", nor the whole line.
    EXPECT_FALSE(CommandProgramFound(folder.Path(L"my app\\gone.exe") + L" notes.txt"));
}

class OpenCommandRows : public ::testing::Test {
protected:
    // The lambda captures nothing and reaches its input and output through the static variables,
    // which are set anew for each call. out points to a local variable, so the check has to be
    // finished when Run returns.
    bool Check(ClassVariant variant = ClassVariant::kClass) {
        bool answer = false;
        static bool* out;
        static ClassVariant which;
        out = &answer;
        which = variant;
        run.Run([] { *out = CheckOpenCommand(kCommand, which); });
        return answer;
    }
    // Declared first, so the sandbox is in place before the run is built and is taken down after
    // it.
    RegistrySandbox reg;
    TempFolder folder;
    CheckRun run;
};

TEST_F(OpenCommandRows, KeyWithoutValuesIsRowOneUnlessIgnored) {
    reg.CreateKey(L"HKCR\\cls\\shell\\open\\command");
    EXPECT_FALSE(Check());
    EXPECT_EQ(Describe(App().classResults), Lines{Hkcr(0, kCommand, L"", L"", L"REGISTRY_ERROR_16")});

    // An ignore entry holds the full key path, the value name and the data. The data after the
    // last bar is empty here because the key has no value; for a missing program it is the command
    // line.
    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\cls\\shell\\open\\command|{Default}|"});
    App().classResults.clear();
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

TEST_F(OpenCommandRows, EmptyCommandIsRowTwoOnlyWhenItIsTheOnlyValue) {
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"", L"");
    EXPECT_FALSE(Check());
    // The row differs from that of a key without values only in its first number, 1 instead of 0.
    EXPECT_EQ(Describe(App().classResults), Lines{Hkcr(1, kCommand, L"", L"", L"REGISTRY_ERROR_16")});

    App().classResults.clear();
    // "{x}" is no real class identifier, so it is the presence of a second value that clears the
    // finding, not what it holds.
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"DelegateExecute", L"{x}");
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

TEST_F(OpenCommandRows, MissingProgramIsRowThreeWithItsKindFromTheValueCount) {
    const std::wstring line = L"C:\\missing\\prog.exe %1";
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"", line, REG_EXPAND_SZ);
    // The variant chooses the list: kExtension reports to fileExtResults and leaves classResults
    // empty, the default variant reports to classResults.
    EXPECT_FALSE(Check(ClassVariant::kExtension));
    EXPECT_TRUE(App().classResults.empty());
    EXPECT_EQ(Describe(App().fileExtResults), Lines{Hkcr(0, kCommand, L"", line, L"REGISTRY_ERROR_22")});

    App().fileExtResults.clear();
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"command", L"xyz");
    EXPECT_FALSE(Check());
    // The same command line now gives 1 instead of 0, because the key has a second value beside
    // the default one.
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
    // The key has a value but no default one. It is neither the key without values of row one nor
    // an empty command, and the missing program in "other" is not looked at.
    reg.SetString(L"HKCR\\cls\\shell\\open\\command", L"other", L"C:\\missing\\prog.exe");  // no default value
    EXPECT_TRUE(Check());
    EXPECT_TRUE(App().classResults.empty());
}

}  // namespace
