/*
 * Loads small registry texts into a sandbox, runs the file extension checks and compares the rows
 * they leave in App().fileExtResults. The first two tests run CheckFileExtensions over HKCR and
 * Explorer's FileExts list, while the fixture runs CheckExplorerFileExts alone on one entry named
 * .e. A row starting with 1 is about a value, one starting with 0 about a whole key, and a broken
 * value or subkey is listed ahead of the key that holds it. The results live in shared App()
 * state, so a repeated run is preceded by ResetForScan.
 */
#include <gtest/gtest.h>

#include "ClassCheckTestSupport.h"
#include "RegistrySandbox.h"
#include "checks/Checks.h"
#include "checks/ClassNameLists.h"
#include "checks/FileExtensionCheck.h"

namespace {

const std::wstring kFileExts = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

TEST(FileExtensionCheck, ExtensionKeysMustBeUsedAndNameAClass) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\TxtFile]
[HKCR\.empty]
[HKCR\.known]
@="txtfile"
[HKCR\.gone]
@="gonefile"
[HKCR\.gonemore]
@="gonefile"
"Content Type"="text/plain"
[HKCR\.gonesub\OpenWithProgids]
[HKCR\.gonesub]
@="gonefile"
[HKCR\.blank]
@=""
[HKCR\.ref]
@="CLSID\\{00000000-0000-0000-0000-0000000000AA}"
[HKCR\.named]
"Content Type"="text/plain"
[HKCR\.number]
@=dword:00000001)");
    CheckRun run;
    run.Run(CheckFileExtensions);
    EXPECT_EQ(Describe(App().fileExtResults), (Lines{Hkcr(1, L".blank", L"", L"", L"REGISTRY_ERROR_21"),
                                                     Hkcr(0, L".blank", L"", L"", L"REGISTRY_ERROR_4"),
                                                     Hkcr(0, L".empty", L"", L"", L"REGISTRY_ERROR_15"),
                                                     Hkcr(1, L".gone", L"", L"gonefile", L"REGISTRY_ERROR_21"),
                                                     Hkcr(0, L".gone", L"", L"", L"REGISTRY_ERROR_4"),
                                                     Hkcr(1, L".gonemore", L"", L"gonefile", L"REGISTRY_ERROR_21"),
                                                     Hkcr(1, L".gonesub", L"", L"gonefile", L"REGISTRY_ERROR_21")}));
    EXPECT_TRUE(App().classResults.empty());

    // An ignored default class also keeps the key itself from being reported.
    App().ResetForScan();
    // An entry reads kind;key|value name|data, with {Default} for the unnamed value. The default
    // of .blank has empty data, so its entry ends at the last bar.
    IgnoreEntries ignore({L"1;HKEY_CLASSES_ROOT\\.gone|{Default}|gonefile", L"1;HKEY_CLASSES_ROOT\\.blank|{Default}|"});
    run.Run(CheckFileExtensions);
    EXPECT_EQ(Describe(App().fileExtResults), (Lines{Hkcr(0, L".empty", L"", L"", L"REGISTRY_ERROR_15"),
                                                     Hkcr(1, L".gonemore", L"", L"gonefile", L"REGISTRY_ERROR_21"),
                                                     Hkcr(1, L".gonesub", L"", L"gonefile", L"REGISTRY_ERROR_21")}));
}

TEST(FileExtensionCheck, RunsTheExtensionVariantOnEveryExtensionThenExplorersList) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\.xyz\ShellNew]
[HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.xyz])");
    CheckRun run;
    run.Run(CheckFileExtensions);
    const std::wstring fileExts = kFileExts + L"\\.xyz";
    // ShellNew is empty and is reported first; .xyz holds nothing else, so it follows. The row
    // from Explorer's list comes after both.
    EXPECT_EQ(Describe(App().fileExtResults), (Lines{Hkcr(0, L".xyz\\ShellNew", L"", L"", L"REGISTRY_ERROR_8"),
                                                     Hkcr(0, L".xyz", L"", L"", L"REGISTRY_ERROR_4"),
                                                     Hkcu(0, fileExts, L"", L"", L"REGISTRY_ERROR_2")}));
    // A stopped run must leave the list empty, although the run above had put three rows in it.
    CheckRun stopped(true);
    stopped.Run(CheckFileExtensions);
    EXPECT_TRUE(App().fileExtResults.empty());
}

class ExplorerFileExtsRows : public ::testing::Test {
protected:
    ExplorerFileExtsRows() {
        reg.Load(
            LR"([HKCR\txtfile]
[HKCR\Word.Document.8])");
        // Must follow the load, so that the class lists are built with txtfile and Word.Document.8
        // present.
        RebuildClassLists();
    }
    Lines Check(const std::wstring& entryText) {
        // Load adds to what the sandbox already holds, so the entry of the previous call has to go
        // first, or its subkeys and values would count again.
        reg.DeleteKey(L"HKCU\\" + kFileExts);
        reg.Load(entryText);
        App().ResetForScan();
        run.Run(CheckExplorerFileExts);
        return Describe(App().fileExtResults);
    }
    static std::string Row(int kind, const std::wstring& below, const std::wstring& valueName, const wchar_t* code) {
        return Hkcu(kind, kFileExts + L"\\.e" + below, valueName, L"", code);
    }
    RegistrySandbox reg;
    CheckRun run;
};

// The bracket stays open so that a test can append a subkey and close it: FILEEXTS
// L"\\OpenWithList]" joins into one literal at compile time.
#define FILEEXTS L"[HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.e"

TEST_F(ExplorerFileExtsRows, EntryWithoutSubkeys) {
    EXPECT_EQ(Check(FILEEXTS L"]"), (Lines{Row(0, L"", L"", L"REGISTRY_ERROR_2")}));
    EXPECT_EQ(Check(FILEEXTS L"]\n\"Progid\"=\"txtfile\""), Lines{});
}

TEST_F(ExplorerFileExtsRows, OnlyAnOpenWithList) {
    // The subkey is recognised in any case and reported as it is spelled in the registry. An entry
    // with nothing but an empty list is reported too; the Progid value in the next case keeps it.
    EXPECT_EQ(Check(FILEEXTS L"\\openwithlist]"),
              (Lines{Row(0, L"\\openwithlist", L"", L"REGISTRY_ERROR_19"), Row(0, L"", L"", L"REGISTRY_ERROR_2")}));
    EXPECT_EQ(Check(FILEEXTS L"]\n\"Progid\"=\"txtfile\"\n" FILEEXTS L"\\OpenWithList]"),
              (Lines{Row(0, L"\\OpenWithList", L"", L"REGISTRY_ERROR_19")}));
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithList]\n\"a\"=\"notepad.exe\""), Lines{});
}

TEST_F(ExplorerFileExtsRows, OnlyAnOpenWithProgids) {
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithProgids]\n\"txtfile\"=hex:\n\"foo.bar\"=hex:"),
              (Lines{Row(1, L"\\OpenWithProgids", L"foo.bar", L"REGISTRY_ERROR_29")}));
    // With no known class left among the value names, the rows climb from the values to
    // OpenWithProgids and then to the entry. One known name, as in the case above, stops that at
    // the value.
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithProgids]\n\"gone\"=hex:\n\"foo.bar\"=hex:"),
              (Lines{Row(1, L"\\OpenWithProgids", L"foo.bar", L"REGISTRY_ERROR_29"),
                     Row(1, L"\\OpenWithProgids", L"gone", L"REGISTRY_ERROR_29"),
                     Row(0, L"\\OpenWithProgids", L"", L"REGISTRY_ERROR_2"), Row(0, L"", L"", L"REGISTRY_ERROR_2")}));
    // Only value names count as classes: txtfile as the data of the default value does not save
    // the subkey. The value x keeps the entry.
    EXPECT_EQ(Check(FILEEXTS L"]\n\"x\"=\"y\"\n" FILEEXTS L"\\OpenWithProgids]\n@=\"txtfile\""),
              (Lines{Row(0, L"\\OpenWithProgids", L"", L"REGISTRY_ERROR_2")}));
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithProgids]"),
              (Lines{Row(0, L"\\OpenWithProgids", L"", L"REGISTRY_ERROR_29"), Row(0, L"", L"", L"REGISTRY_ERROR_2")}));
    // An ignored empty key is not broken.
    IgnoreEntries ignore({L"1;HKEY_CURRENT_USER\\" + kFileExts + L"\\.e\\OpenWithProgids|{Default}|"});
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithProgids]"), Lines{});
}

TEST_F(ExplorerFileExtsRows, BothOpenWithKeys) {
    // Beside an OpenWithList, an empty OpenWithProgids gets code 2, not the 29 it gets when it is
    // the only subkey.
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithList]\n" FILEEXTS L"\\OpenWithProgids]"),
              (Lines{Row(0, L"\\OpenWithList", L"", L"REGISTRY_ERROR_19"),
                     Row(0, L"\\OpenWithProgids", L"", L"REGISTRY_ERROR_2"), Row(0, L"", L"", L"REGISTRY_ERROR_2")}));
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithList]\n" FILEEXTS L"\\OpenWithProgids]\n\"Word.Document.8\"=hex:"),
              (Lines{Row(0, L"\\OpenWithList", L"", L"REGISTRY_ERROR_19")}));
    // The filled OpenWithList keeps the entry, though OpenWithProgids is reported with its only
    // value.
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithList]\n\"a\"=\"x.exe\"\n" FILEEXTS L"\\OpenWithProgids]\n\"gone\"=hex:"),
              (Lines{Row(1, L"\\OpenWithProgids", L"gone", L"REGISTRY_ERROR_29"),
                     Row(0, L"\\OpenWithProgids", L"", L"REGISTRY_ERROR_2")}));
    // Another subkey beside one of them keeps the entry.
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithList]\n" FILEEXTS L"\\UserChoice]"),
              (Lines{Row(0, L"\\OpenWithList", L"", L"REGISTRY_ERROR_19")}));
}

TEST_F(ExplorerFileExtsRows, MoreThanTwoSubkeysAreNotExamined) {
    // Two of the three subkeys are empty and would each give a row in a smaller entry; the count
    // alone keeps them out.
    EXPECT_EQ(Check(FILEEXTS L"\\OpenWithList]\n" FILEEXTS L"\\OpenWithProgids]\n" FILEEXTS L"\\UserChoice]"), Lines{});
}

}  // namespace
