/*
 * Checks how the top-level names of HKEY_CLASSES_ROOT are sorted into shared lists and how a
 * single NameList stores and finds names. The lists are globals that a rebuild fills from the
 * registry, so those tests load a sandbox first. The others fill a list of their own and compare
 * its quick lookup with a plain scan, or its contents with what was added.
 */
#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "checks/ClassNameLists.h"

namespace {

std::vector<std::wstring> Names(const NameList& list) { return list.Names(); }

// A dot in front makes an extension, a later dot a dotted class, no dot a plain class. The star,
// Folder, wow6432node, component categories, Applications and CLSID keys go to none of these
// three; the last two give their subkeys to lists of their own.
TEST(ClassNameLists, TopLevelNamesGoToOneListByTheirFirstDot) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\.txt]
[HKCR\txtfile]
[HKCR\Word.Document.8]
[HKCR\*]
[HKCR\Folder]
[HKCR\wow6432node]
[HKCR\component categories]
[HKCR\Applications\notepad.exe]
[HKCR\CLSID\{00000000-0000-0000-0000-00000000000A}])");
    for (int pass = 0; pass < 2; ++pass) {  // a second rebuild replaces, never doubles
        RebuildClassLists();
        EXPECT_EQ(Names(ExtensionKeyList), std::vector<std::wstring>{L".txt"});
        EXPECT_EQ(Names(PlainClassList), std::vector<std::wstring>{L"txtfile"});
        EXPECT_EQ(Names(DottedClassList), std::vector<std::wstring>{L"Word.Document.8"});
        EXPECT_EQ(Names(ApplicationList), std::vector<std::wstring>{L"notepad.exe"});
        EXPECT_EQ(Names(ClassIdList), std::vector<std::wstring>{L"{00000000-0000-0000-0000-00000000000A}"});
    }
    EXPECT_TRUE(InNameList(ClassIdList, L"{00000000-0000-0000-0000-00000000000a}"));
    // With the key gone, a refill must empty the list and not keep the names of the rebuild
    // before.
    reg.DeleteKey(L"HKCR\\CLSID");
    RefillClassIdList();
    EXPECT_TRUE(ClassIdList.empty());
    EXPECT_FALSE(InNameList(ClassIdList, L"{00000000-0000-0000-0000-00000000000A}"));
}

// The index must answer exactly as the plain case-insensitive scan does.
TEST(ClassNameLists, IndexedMembershipEqualsTheLinearScan) {
    const std::vector<std::wstring> entries = {
        L"txtfile",
        L"Word.Document.8",
        L"{ABCDEF00-1111-2222-3333-444455556666}",
        L"\u00C4rger.Datei",
        L"\u0130stanbul",
        L"co-op",
        L"it's",
        L"STRASSE",
        L"\u03A3\u03A3file",
        L"a\u0301b",
        L"c-oop",
        L"x\u00ADy",
    };
    const std::vector<std::wstring> probes = {
        L"TXTFILE",
        L"word.document.8",
        L"{abcdef00-1111-2222-3333-444455556666}",
        L"\u00E4rger.datei",
        L"\u00C4RGER.DATEI",
        L"istanbul",
        L"\u0130STANBUL",
        L"coop",
        L"CO-OP",
        L"its",
        L"IT'S",
        L"strasse",
        L"stra\u00DFe",
        L"\u03C3\u03C2FILE",
        L"\u03C3\u03C3file",
        L"A\u0301B",
        L"\u00E1b",
        L"",
        L"txtfile ",
        L"nothing",
        L"C-OOP",
        L"co-op-",
        L"{abcdef0011112222-3333-444455556666}",
        L"{ABCDEF00-1111-2222-3333-4444-55556666}",
        L"xy",
        L"X\u00ADY",
        L"x-y",
    };
    // Once with only regular names, once with the irregular ones mixed in.
    for (size_t count : {size_t(3), entries.size()}) {
        NameList list;
        for (size_t i = 0; i < count; ++i) list.Add(entries[i]);
        // The scan's answer is the standard here, so no result is written down for a probe. A
        // failure names the probe by its position, as some of the texts are hard to print.
        for (const std::wstring& probe : probes)
            EXPECT_EQ(list.Contains(probe), list.ContainsByLinearScan(probe)) << "probe #" << (&probe - &probes[0]);
        for (size_t i = 0; i < count; ++i) EXPECT_TRUE(list.Contains(entries[i]));
    }
    NameList empty;
    EXPECT_FALSE(InNameList(empty, L""));
}

// Names are packed into blocks; a list as long as a machine's keeps every name
// whole and in order across block ends, also names added after a question.
TEST(ClassNameLists, LongListsKeepEveryNameWholeAndInOrder) {
    std::vector<std::wstring> added;
    // Lengths and letters vary with the number: 7 gives {7-hhhhhhh} and 50 gives {50-}, so names
    // end at ever different places in a block.
    for (int i = 0; i < 20000; ++i)
        added.push_back(L"{" + std::to_wstring(i) + L"-" + std::wstring(i % 50, L'a' + i % 26) + L"}");
    added.push_back(std::wstring(40000, L'z'));  // longer than a block
    NameList list;
    for (size_t i = 0; i < added.size() / 2; ++i) list.Add(added[i]);
    // Asked halfway, after 10000 names, so that a lookup index built by this question has to take
    // in the names added later.
    EXPECT_TRUE(list.Contains(added[7]));
    for (size_t i = added.size() / 2; i < added.size(); ++i) list.Add(added[i]);
    EXPECT_EQ(list.Names(), added);
    for (size_t i = 0; i < added.size(); i += 997) EXPECT_EQ(list[i], added[i]);
    for (const std::wstring& name : {added[3], added[19999], added.back()}) EXPECT_TRUE(list.Contains(name));
    // This is the text the pattern would give for 20000, the first number not added.
    EXPECT_FALSE(list.Contains(L"{20000-}"));
}

}  // namespace
