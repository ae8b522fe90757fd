/*
 * Plants class keys in a sandboxed registry, runs CheckFileClass on one of them and compares the
 * findings, in order, with the expected rows. The fixture's Check does the whole round, so a test
 * can change the sandbox and call it again to see how the findings change. The variant decides
 * which result list is filled and, for an empty ShellNew, which holder key is reported as well.
 * Icon locations are also tested directly through IconLocationFound, without a walk.
 */
#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"

namespace {

class FileClassRows : public ::testing::Test {
protected:
    // Rebuilds the name lists from the sandbox, then checks one key.
    Lines Check(const std::wstring& key, ClassVariant variant = ClassVariant::kClass) {
        // Static, so that the lambda passed to run.Run can read them without a capture. They are
        // assigned on each call because a static's initializer would run only once.
        static std::wstring current;
        static ClassVariant which;
        current = key;
        which = variant;
        // The name lists have to be rebuilt after the test's changes to the sandbox, or keys added
        // or deleted since the last call would be judged by old lists. The reset drops the
        // previous call's findings.
        RebuildClassLists();
        App().ResetForScan();
        run.Run([] { CheckFileClass(current, which); });
        // The list belonging to the other variant has to stay empty: for kClass that is
        // fileExtResults, while classResults is returned.
        EXPECT_TRUE(Describe(variant == ClassVariant::kClass ? App().fileExtResults : App().classResults).empty());
        return Describe(variant == ClassVariant::kClass ? App().classResults : App().fileExtResults);
    }
    RegistrySandbox reg;
    TempFolder folder;
    CheckRun run;
};

// Findings climb from the cause: the command names a missing program (22), which leaves its verb
// broken (6), and with no sound verb left the shell key is broken too (7).
TEST_F(FileClassRows, BrokenOpenCommandMakesTheVerbAndTheShellKeyBroken) {
    reg.SetString(L"HKCR\\txtfile\\shell\\open\\command", L"", L"C:\\missing\\prog.exe %1");
    EXPECT_EQ(Check(L"txtfile"),
              (Lines{Hkcr(0, L"txtfile\\shell\\open\\command", L"", L"C:\\missing\\prog.exe %1", L"REGISTRY_ERROR_22"),
                     Hkcr(0, L"txtfile\\shell\\open", L"", L"", L"REGISTRY_ERROR_6"),
                     Hkcr(0, L"txtfile\\shell", L"", L"", L"REGISTRY_ERROR_7")}));
    EXPECT_EQ(run.view.Item(), L"HKEY_CLASSES_ROOT\\txtfile\\shell");

    // A display name beside the verb's default keeps the verb, and so the shell key.
    reg.SetString(L"HKCR\\txtfile\\shell\\open", L"", L"Open");
    reg.SetString(L"HKCR\\txtfile\\shell\\open", L"MUIVerb", L"&Open");
    EXPECT_EQ(
        Check(L"txtfile"),
        (Lines{Hkcr(0, L"txtfile\\shell\\open\\command", L"", L"C:\\missing\\prog.exe %1", L"REGISTRY_ERROR_22")}));
}

TEST_F(FileClassRows, OneSoundVerbKeepsTheShellKey) {
    // The edit verb has no command and the print command is empty, so both verbs are broken. The
    // open verb runs a library that is found, and that alone keeps the shell key from being
    // reported.
    reg.Load(
        LR"([HKCR\cls\shell\edit]
[HKCR\cls\shell\print\command]
@=""
[HKCR\cls\shell\open\command]
@="rundll32.exe shell32.dll,OpenAs_RunDLL %1")");
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(0, L"cls\\shell\\edit", L"", L"", L"REGISTRY_ERROR_6"),
                                    Hkcr(1, L"cls\\shell\\print\\command", L"", L"", L"REGISTRY_ERROR_16"),
                                    Hkcr(0, L"cls\\shell\\print", L"", L"", L"REGISTRY_ERROR_6")}));

    // Without the sound verb every verb is broken; an ignored one still counts as broken.
    reg.DeleteKey(L"HKCR\\cls\\shell\\open");
    // The entry names key, value and text, with {Default} for the unnamed value. Its leading 1
    // need not match the finding: the edit row above starts with 0 and is still suppressed.
    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\cls\\shell\\edit|{Default}|"});
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(1, L"cls\\shell\\print\\command", L"", L"", L"REGISTRY_ERROR_16"),
                                    Hkcr(0, L"cls\\shell\\print", L"", L"", L"REGISTRY_ERROR_6"),
                                    Hkcr(0, L"cls\\shell", L"", L"", L"REGISTRY_ERROR_7")}));
}

TEST_F(FileClassRows, VerbShapesThatAreNotBroken) {
    // A subkey other than command, or a second value, keeps a verb from being reported. A missing
    // program in the command is still a finding, but the DelegateExecute value beside it keeps the
    // verb itself sound, unlike in the first test.
    reg.Load(
        LR"([HKCR\cls\shell\withsub\ddeexec]
[HKCR\cls\shell\twovalues]
@="Open"
"x"="y"
[HKCR\cls\shell\cmdvalues\command]
@="C:\\missing\\a.exe"
"DelegateExecute"="{1}")");
    EXPECT_EQ(Check(L"cls"),
              (Lines{Hkcr(1, L"cls\\shell\\cmdvalues\\command", L"", L"C:\\missing\\a.exe", L"REGISTRY_ERROR_22")}));
}

TEST_F(FileClassRows, EmptyShellKeyIsRowOneOnly) {
    // With no verbs at all the key gets code 6, as a broken verb does, and not the code 7 of a
    // shell key whose verbs are all broken.
    reg.CreateKey(L"HKCR\\cls\\shell");
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(0, L"cls\\shell", L"", L"", L"REGISTRY_ERROR_6")}));
}

TEST_F(FileClassRows, EmptyShellNewReportsItsHolderByTheVariantsRule) {
    // For an extension the holder is reported only when it is the checked key itself: .xyz is,
    // .abc\inner is not. For a class it is the other way round: cls\inner is reported, txtfile is
    // not.
    reg.CreateKey(L"HKCR\\.xyz\\ShellNew");
    reg.CreateKey(L"HKCR\\txtfile\\ShellNew");
    reg.CreateKey(L"HKCR\\cls\\inner\\ShellNew");
    reg.CreateKey(L"HKCR\\.abc\\inner\\ShellNew");
    EXPECT_EQ(Check(L".xyz", ClassVariant::kExtension),
              (Lines{Hkcr(0, L".xyz\\ShellNew", L"", L"", L"REGISTRY_ERROR_8"),
                     Hkcr(0, L".xyz", L"", L"", L"REGISTRY_ERROR_4")}));
    EXPECT_EQ(Check(L"txtfile"), (Lines{Hkcr(0, L"txtfile\\ShellNew", L"", L"", L"REGISTRY_ERROR_8")}));
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(0, L"cls\\inner\\ShellNew", L"", L"", L"REGISTRY_ERROR_8"),
                                    Hkcr(0, L"cls\\inner", L"", L"", L"REGISTRY_ERROR_4")}));
    EXPECT_EQ(Check(L".abc", ClassVariant::kExtension),
              (Lines{Hkcr(0, L".abc\\inner\\ShellNew", L"", L"", L"REGISTRY_ERROR_8")}));

    // A holder with a value or a second subkey stays; an ignored holder too.
    reg.SetString(L"HKCR\\.xyz", L"", L"xyzfile");
    reg.CreateKey(L"HKCR\\cls\\inner\\other");
    EXPECT_EQ(Check(L".xyz", ClassVariant::kExtension),
              (Lines{Hkcr(0, L".xyz\\ShellNew", L"", L"", L"REGISTRY_ERROR_8")}));
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(0, L"cls\\inner\\ShellNew", L"", L"", L"REGISTRY_ERROR_8")}));
    // Deleting the key removes the default value set above, so that ShellNew is once more all that
    // .xyz holds.
    reg.DeleteKey(L"HKCR\\.xyz");
    reg.CreateKey(L"HKCR\\.xyz\\ShellNew");
    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\.xyz\\ShellNew|{Default}|"});
    // The entry covers the ShellNew row only, so the holder is still reported.
    EXPECT_EQ(Check(L".xyz", ClassVariant::kExtension), (Lines{Hkcr(0, L".xyz", L"", L"", L"REGISTRY_ERROR_4")}));
    // A value with empty data is enough: ShellNew no longer counts as empty, and its holder is
    // left alone with it.
    reg.SetString(L"HKCR\\.xyz\\ShellNew", L"NullFile", L"");
    EXPECT_EQ(Check(L".xyz", ClassVariant::kExtension), Lines{});
}

TEST_F(FileClassRows, OpenWithListEntriesMustNameAKnownProgram) {
    folder.MakeFile(L"bin\\onpath.exe");
    SearchPathOverride path(folder.Path(L"bin"));
    // An entry passes if it matches an Applications key in any case, is found on the search path,
    // or has a subkey of its own. The mspub.exe entry passes with none of these, and only gone.exe
    // is left.
    reg.Load(
        LR"([HKCR\Applications\notepad.exe]
[HKCR\.abc\OpenWithList\NOTEPAD.EXE]
[HKCR\.abc\OpenWithList\onpath.exe]
[HKCR\.abc\OpenWithList\mspub.exe]
[HKCR\.abc\OpenWithList\withsub.exe\shell]
[HKCR\.abc\OpenWithList\gone.exe])");
    EXPECT_EQ(Check(L".abc", ClassVariant::kExtension),
              (Lines{Hkcr(0, L".abc\\OpenWithList\\gone.exe", L"", L"", L"REGISTRY_ERROR_19")}));
}

TEST_F(FileClassRows, OpenWithProgidsValuesMustNameAClass) {
    // The value names are what must match a class, ignoring case and whatever the value's type.
    // The unnamed value is skipped: its data is gone.class too, but the one finding belongs to the
    // value of that name.
    reg.Load(
        LR"([HKCR\Word.Document.8]
[HKCR\txtfile]
[HKCR\.abc\OpenWithProgids]
@="gone.class"
"word.document.8"=""
"TXTFILE"=hex:
"gone.class"="text")");
    EXPECT_EQ(Check(L".abc", ClassVariant::kExtension),
              (Lines{Hkcr(1, L".abc\\OpenWithProgids", L"gone.class", L"", L"REGISTRY_ERROR_29")}));
    // The ignore entry spells out the value's data, although the finding itself shows an empty
    // text.
    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\.abc\\OpenWithProgids|gone.class|text"});
    EXPECT_EQ(Check(L".abc", ClassVariant::kExtension), Lines{});
}

TEST_F(FileClassRows, ValueKeysNameRegisteredThings) {
    // Matches ignore case, for class identifiers as for class names. A default value that is a
    // number or an expandable string raises no finding even when it names nothing registered, and
    // a key with only a named value does not count as empty.
    reg.Load(
        LR"([HKCR\CLSID\{00000000-0000-0000-0000-0000000000AA}]
[HKCR\Word.Document.8]
[HKCR\ok\PersistentHandler]
@="{00000000-0000-0000-0000-0000000000aa}"
[HKCR\ok\CLSID]
@=expand:"{00000000-0000-0000-0000-0000000000AA}"
[HKCR\ok\CurVer]
@="word.document.8"
[HKCR\ok\sub\CurVer]
@=expand:"gone.1"
[HKCR\ok\named\CLSID]
"x"="{gone}"
[HKCR\ok\dword\PersistentHandler]
@=dword:00000001
[HKCR\ok\expand\PersistentHandler]
@=expand:"{gone}")");
    EXPECT_EQ(Check(L"ok"), Lines{});

    // An empty default and a missing one give the same row for these three keys, with code 30 for
    // CurVer and 29 for the other two. A DefaultIcon without a value gets 5 instead.
    reg.Load(
        LR"([HKCR\bad\PersistentHandler]
[HKCR\bad\CLSID]
@=""
[HKCR\bad\CurVer]
@=""
[HKCR\bad\x\PersistentHandler]
@=""
[HKCR\bad\x\CLSID]
@="{gone}"
[HKCR\bad\x\CurVer]
@="Gone.1"
[HKCR\bad\y\CurVer]
[HKCR\bad\y\CLSID]
[HKCR\bad\y\DefaultIcon]
[HKCR\bad\z\PersistentHandler]
@="{gone}")");
    // The rows follow the order of the key names, not the order in which the keys were loaded.
    EXPECT_EQ(Check(L"bad"), (Lines{
                                 Hkcr(0, L"bad\\CLSID", L"", L"", L"REGISTRY_ERROR_29"),
                                 Hkcr(0, L"bad\\CurVer", L"", L"", L"REGISTRY_ERROR_30"),
                                 Hkcr(0, L"bad\\PersistentHandler", L"", L"", L"REGISTRY_ERROR_29"),
                                 Hkcr(0, L"bad\\x\\CLSID", L"", L"{gone}", L"REGISTRY_ERROR_29"),
                                 Hkcr(0, L"bad\\x\\CurVer", L"", L"Gone.1", L"REGISTRY_ERROR_30"),
                                 Hkcr(0, L"bad\\x\\PersistentHandler", L"", L"", L"REGISTRY_ERROR_29"),
                                 Hkcr(0, L"bad\\y\\CLSID", L"", L"", L"REGISTRY_ERROR_29"),
                                 Hkcr(0, L"bad\\y\\CurVer", L"", L"", L"REGISTRY_ERROR_30"),
                                 Hkcr(0, L"bad\\y\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5"),
                                 Hkcr(0, L"bad\\z\\PersistentHandler", L"", L"{gone}", L"REGISTRY_ERROR_29"),
                             }));
}

TEST_F(FileClassRows, DefaultIconNamesAFileThatExists) {
    std::wstring icon = folder.MakeFile(L"app.exe");
    reg.SetString(L"HKCR\\cls\\DefaultIcon", L"", icon + L",0");
    reg.SetString(L"HKCR\\cls\\protocol\\StdFileEditing\\server\\DefaultIcon", L"", L"C:\\gone\\app.exe,1");
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(0, L"cls\\protocol\\StdFileEditing\\server\\DefaultIcon", L"",
                                         L"C:\\gone\\app.exe,1", L"REGISTRY_ERROR_4")}));
    // An empty icon text is reported with code 4, not the 5 of a key that has no value. The
    // placeholder %1 names no file that could be tested, so it passes.
    reg.SetString(L"HKCR\\cls\\DefaultIcon", L"", L"");
    reg.SetString(L"HKCR\\cls\\protocol\\StdFileEditing\\server\\DefaultIcon", L"", L"%1");
    EXPECT_EQ(Check(L"cls"), (Lines{Hkcr(0, L"cls\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_4")}));
}

TEST(IconLocation, IsTestedWithoutItsIndexAfterExpansion) {
    TempFolder folder;
    std::wstring file = folder.MakeFile(L"dir\\app.exe");
    folder.MakeFile(L"bin\\onpath.ico");
    SearchPathOverride path(folder.Path(L"bin"));
    RegistrySandbox reg;
    // This key alone makes viewer.exe,0 count as found, since no such file is created. The lists
    // are rebuilt after it is added so that they include it.
    reg.CreateKey(L"HKCR\\Applications\\viewer.exe");
    RebuildClassLists();
    // Package resources and %1 count as found without a file, but a module resource is tested like
    // a path, so the missing gone.dll fails. Removing the index from ",1" leaves nothing, which
    // fails just as the empty text does.
    const std::pair<std::wstring, bool> cases[] = {
        {file + L",0", true},
        {L"\"" + file + L"\",-3", true},
        {L"  " + file + L" , 2 ", true},
        {L"%SystemRoot%\\system32\\shell32.dll,-3", true},
        {L"@%SystemRoot%\\system32\\shell32.dll,-21787", true},
        {L"@{Microsoft.App_1.0_x64__8wekyb3d8bbwe?ms-resource://Microsoft.App/Files/Assets/Logo.png}", true},
        {L"\"" + file + L",0", true},  // a lone leading quote
        {L"@" + folder.Path(L"dir\\gone.dll") + L",-5", false},
        {L"%1", true},
        {L"viewer.exe,0", true},
        {L"onpath.ico", true},
        {folder.Path(L"dir\\gone.exe") + L",0", false},
        {L"gone.ico", false},
        {L"", false},
        {L",1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IconLocationFound(c.first), c.second) << Narrow(c.first);
}

TEST_F(FileClassRows, VariantsDifferInTheirResultList) {
    reg.CreateKey(L"HKCR\\.abc\\DefaultIcon");
    EXPECT_EQ(Check(L".abc", ClassVariant::kExtension),
              (Lines{Hkcr(0, L".abc\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5")}));
    EXPECT_EQ(Check(L".abc", ClassVariant::kClass),
              (Lines{Hkcr(0, L".abc\\DefaultIcon", L"", L"", L"REGISTRY_ERROR_5")}));
    // A key that does not exist yields no findings.
    EXPECT_EQ(Check(L"missing"), Lines{});
}

}  // namespace
