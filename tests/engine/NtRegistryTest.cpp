#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "registry/NtRegistry.h"

namespace {

TEST(NtRegistry, RootNamesRoundTripAndFallBackToLocalMachine) {
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    for (HKEY root : roots) EXPECT_EQ(RootKeyFromName(RootKeyName(root)), root);
    EXPECT_EQ(RootKeyName(HKEY_CURRENT_CONFIG), L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(RootKeyName(reinterpret_cast<HKEY>(0x1234)), L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(RootKeyFromName(L"hkey_users"), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RootKeyFromName(L""), HKEY_LOCAL_MACHINE);
}

TEST(NtRegistry, SetKeyRejectsForeignHandlesAndKeepsPathOnFailure) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKLM\\Software\\A");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\A", false));
    HKEY opened;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_FALSE(r.SetKey(opened, L"A", false));
    RegCloseKey(opened);
    EXPECT_EQ(r.GetRootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(r.GetCurrentKey(), L"Software\\A");

    EXPECT_FALSE(r.SetKey(HKEY_CURRENT_USER, L"Software\\Missing", false));
    EXPECT_EQ(r.GetRootKey(), HKEY_CURRENT_USER);  // the root is taken whatever follows
    EXPECT_EQ(r.GetCurrentKey(), L"Software\\A");

    EXPECT_TRUE(r.SetKey(HKEY_CURRENT_USER, L"Software\\Made\\Here", true));
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\Made\\Here"));
}

TEST(NtRegistry, EmptyPathSelectsTheRootAndEnumeratesItsKeys) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKCR\\.txt");
    reg.CreateKey(L"HKCR\\txtfile");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_CLASSES_ROOT, L"", false));
    StringList names;
    EXPECT_EQ(r.EnumSubKeys(names), 1);
    EXPECT_EQ(names, (StringList{L".txt", L"txtfile"}));
    // A read on the root itself fails: the empty path turns into the root's name.
    EXPECT_EQ(r.ReadString(L"", L"dflt"), L"dflt");
    EXPECT_EQ(r.GetCurrentKey(), L"HKEY_CURRENT_USER");
}

TEST(NtRegistry, ReadOnlyKeyCannotBeSelected) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKLM\\Software\\Locked");
    reg.MakeReadOnly(L"HKLM\\Software\\Locked");
    CNtRegistry r;
    EXPECT_FALSE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Locked", false));
}

TEST(NtRegistry, EnumerationsAppendToTheList) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\E\one]
[HKLM\Software\E\two]
[HKLM\Software\Empty]
[HKLM\Software\V]
@="d"
"x"=dword:00000001
"y"="z")");
    CNtRegistry r;
    StringList names{L"kept"};
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\E", false));
    EXPECT_EQ(r.EnumSubKeys(names), 1);
    EXPECT_EQ(names, (StringList{L"kept", L"one", L"two"}));
    EXPECT_EQ(r.GetSubKeyCount(), 2);
    EXPECT_EQ(r.GetValueCount(), 0);

    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Empty", false));
    StringList none;
    EXPECT_EQ(r.EnumSubKeys(none), 1);
    EXPECT_TRUE(none.empty());

    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\V", false));
    StringList values{L"kept"};
    EXPECT_EQ(r.EnumValueNames(values), 1);
    EXPECT_EQ(values, (StringList{L"kept", L"", L"x", L"y"}));

    reg.DeleteKey(L"HKLM\\Software\\V");
    StringList after;
    EXPECT_EQ(r.EnumSubKeys(after), -1);
    EXPECT_EQ(r.EnumValueNames(after), -1);
    EXPECT_EQ(r.GetSubKeyCount(), -1);
    EXPECT_TRUE(after.empty());
}

TEST(NtRegistry, EnumSubKeysListsNamesOfTheLongestLength) {
    RegistrySandbox reg;
    std::wstring longName(255, L'n');
    reg.CreateKey(L"HKLM\\Software\\G\\a");
    reg.CreateKey(L"HKLM\\Software\\G\\" + longName);
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\G", false));
    StringList names;
    EXPECT_EQ(r.EnumSubKeys(names), 1);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].size() + names[0].size(), 256u);
}

TEST(NtRegistry, ReadStringAndReadDwordFollowTheirTypeRules) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\R]
@=dword:0000002a
"s"="text"
"e"=expand:"%SystemRoot%\\x"
"d"=dword:00000007
"b4"=hex:78,56,34,12
"b5"=hex:01,02,03,04,05
"nul"=hex(1):61,00,00,00,62,00,00,00)");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\R", false));
    EXPECT_EQ(r.ReadString(L"s", L"?"), L"text");
    EXPECT_EQ(r.ReadString(L"e", L"?"), L"%SystemRoot%\\x");
    EXPECT_EQ(r.ReadString(L"d", L"?"), L"?");
    EXPECT_EQ(r.ReadString(L"missing", L"?"), L"?");
    EXPECT_EQ(r.ReadString(L"nul", L"?"), L"a");
    // The default value is read as text whatever its type.
    EXPECT_EQ(r.ReadString(L"", L"?"), std::wstring(1, L'*'));
    EXPECT_EQ(r.ReadDword(L"b4", 9), 0x12345678u);
    EXPECT_EQ(r.ReadDword(L"b5", 9), 9u);
    EXPECT_EQ(r.ReadDword(L"d", 9), 7u);
    EXPECT_EQ(r.ReadDword(L"missing", 9), 9u);

    DWORD size = 99;
    EXPECT_EQ(r.GetValueInfo(L"b5", size), REG_BINARY);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(r.GetValueInfo(L"missing", size), REG_SZ);
    EXPECT_TRUE(r.ValueExists(L""));
    EXPECT_FALSE(r.ValueExists(L"missing"));
}

TEST(NtRegistry, WriteAndDeleteValues) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCU\Software\W]
@="default")");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_CURRENT_USER, L"Software\\W", false));
    EXPECT_TRUE(r.WriteString(L"Name", L"Value"));
    EXPECT_EQ(r.ReadString(L"Name", L""), L"Value");
    DWORD size = 0;
    EXPECT_EQ(r.GetValueInfo(L"Name", size), REG_SZ);
    EXPECT_EQ(size, 12u);
    EXPECT_TRUE(r.DeleteValue(L"Name"));
    EXPECT_FALSE(r.DeleteValue(L"Name"));
    EXPECT_TRUE(r.DeleteValue(L""));
    EXPECT_FALSE(reg.ValueExists(L"HKCU\\Software\\W", L""));
}

}  // namespace
