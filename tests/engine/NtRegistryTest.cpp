/*
 * Pins how CNtRegistry selects a key and reads, lists, writes and deletes under it, against keys
 * planted in a sandbox. Each test selects with SetKey and then makes calls that work on that
 * selection, while the sandbox changes or inspects the same keys from outside. Enumerations return
 * 1 or -1 rather than a count, and reads fall back to the caller's default. The last tests check
 * that the handle kept between calls does not show: changes, deletion and re-creation of the key
 * must look as if its path were opened anew each time.
 */
#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "registry/NtRegistry.h"

namespace {

TEST(NtRegistry, RootNamesRoundTripAndFallBackToLocalMachine) {
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    // Each root goes to its name and back. The lines below cover the fallback: another predefined
    // root, an unknown handle, an empty name and a name in the wrong case all end at
    // HKEY_LOCAL_MACHINE, so the lookup by name is case-sensitive.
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
    // The handle is open and valid, but it is not one of the predefined roots, so it is refused
    // before the root or the path changes.
    EXPECT_FALSE(r.SetKey(opened, L"A", false));
    RegCloseKey(opened);
    EXPECT_EQ(r.GetRootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(r.GetCurrentKey(), L"Software\\A");

    EXPECT_FALSE(r.SetKey(HKEY_CURRENT_USER, L"Software\\Missing", false));
    EXPECT_EQ(r.GetRootKey(), HKEY_CURRENT_USER);  // the root is taken whatever follows
    // After a failed selection the object holds a mixed pair, here the new root HKEY_CURRENT_USER
    // with the old path Software\A. Callers must look at SetKey's result before going on.
    EXPECT_EQ(r.GetCurrentKey(), L"Software\\A");

    // With true as the last argument the missing key is created, including the "Made" level above
    // it.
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
    // The result 1 means success and not the number of names, as the two names on the next line
    // show.
    EXPECT_EQ(r.EnumSubKeys(names), 1);
    EXPECT_EQ(names, (StringList{L".txt", L"txtfile"}));
    // A read on the root itself fails: the empty path turns into the root's name.
    EXPECT_EQ(r.ReadString(L"", L"dflt"), L"dflt");
    EXPECT_EQ(r.GetCurrentKey(), L"HKEY_CURRENT_USER");
}

TEST(NtRegistry, ReadOnlyKeyIsSelectedToBeReadNotChanged) {
    RegistrySandbox reg;
    reg.SetString(L"HKLM\\Software\\Locked", L"v", L"1");
    reg.CreateKey(L"HKLM\\Software\\Unreadable");
    reg.MakeReadOnly(L"HKLM\\Software\\Locked");
    reg.MakeUnreadable(L"HKLM\\Software\\Unreadable");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Locked", false));
    // ReadText returns an optional, so a missing value can be told from one holding text, which
    // ReadString with its default cannot do.
    EXPECT_EQ(r.ReadText(L"v").value_or(L"none"), L"1");
    EXPECT_FALSE(r.ReadText(L"missing").has_value());
    EXPECT_FALSE(r.WriteString(L"v", L"2"));
    EXPECT_FALSE(r.DeleteValue(L"v"));
    EXPECT_EQ(r.ReadString(L"v", L""), L"1");
    EXPECT_FALSE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Unreadable", false));
    // SetKey returns false both for a key it may not read and for one that is not there; the
    // select status is what tells the two apart.
    EXPECT_EQ(r.LastSelectStatus(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Missing", false));
    EXPECT_EQ(r.LastSelectStatus(), ERROR_FILE_NOT_FOUND);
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
    // A key without subkeys is still a success, 1 with nothing added; -1 is kept for a key that
    // cannot be listed, as after the deletion below.
    EXPECT_EQ(r.EnumSubKeys(none), 1);
    EXPECT_TRUE(none.empty());

    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\V", false));
    StringList values{L"kept"};
    EXPECT_EQ(r.EnumValueNames(values), 1);
    // The default value is listed under an empty name, and what the list held before stays in
    // front.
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
    // 255 characters is the longest key name Windows allows, so a buffer needs room for 256 with
    // the terminator. The sum 255 + 1 below holds in whichever order the names come and fails if
    // the long one is cut.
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
    // The bytes are the UTF-16 characters a, null, b, null, and the text ends at the first null.
    // The line below works alike: the number 0x2a is stored as the character 42, an asterisk,
    // followed by a null.
    EXPECT_EQ(r.ReadString(L"nul", L"?"), L"a");
    // The default value is read as text whatever its type.
    EXPECT_EQ(r.ReadString(L"", L"?"), std::wstring(1, L'*'));
    // Binary data of exactly four bytes is taken as a little-endian number, so 78 56 34 12 becomes
    // 0x12345678. Five bytes do not fit and give the default 9.
    EXPECT_EQ(r.ReadDword(L"b4", 9), 0x12345678u);
    EXPECT_EQ(r.ReadDword(L"b5", 9), 9u);
    EXPECT_EQ(r.ReadDword(L"d", 9), 7u);
    EXPECT_EQ(r.ReadDword(L"missing", 9), 9u);

    DWORD size = 99;
    EXPECT_EQ(r.GetValueInfo(L"b5", size), REG_BINARY);
    EXPECT_EQ(size, 5u);
    // A missing value in an existing key reports REG_SZ, the same type as a real string, so
    // ValueExists is the call that tells whether it is there.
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
    // The size is in bytes and includes the terminator: five letters and a null make 6 characters
    // of 2 bytes each, 12 in all.
    EXPECT_EQ(size, 12u);
    EXPECT_TRUE(r.DeleteValue(L"Name"));
    EXPECT_FALSE(r.DeleteValue(L"Name"));
    EXPECT_TRUE(r.DeleteValue(L""));
    EXPECT_FALSE(reg.ValueExists(L"HKCU\\Software\\W", L""));
}

// SetKey keeps its handle for the later calls on the key: the answers must be
// those of opening the path afresh for every call, as before.
TEST(NtRegistry, KeptHandleSeesChangesMadeBetweenCalls) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Kept]
"s"="one")");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Kept", false));
    EXPECT_EQ(r.ReadString(L"s", L"dflt"), L"one");
    // These changes go through the sandbox and not through r, so the reads below would show old
    // answers if anything but the handle were kept.
    reg.SetString(L"HKLM\\Software\\Kept", L"s", L"two");
    reg.SetDword(L"HKLM\\Software\\Kept", L"d", 7);
    reg.CreateKey(L"HKLM\\Software\\Kept\\Sub");
    EXPECT_EQ(r.ReadString(L"s", L"dflt"), L"two");
    EXPECT_EQ(r.ReadDword(L"d", 0), 7u);
    EXPECT_EQ(r.GetValueCount(), 2);
    EXPECT_EQ(r.GetSubKeyCount(), 1);
    StringList names;
    EXPECT_EQ(r.EnumSubKeys(names), 1);
    EXPECT_EQ(names, StringList{L"Sub"});
    EXPECT_TRUE(r.WriteString(L"w", L"x"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Kept", L"w"));
    EXPECT_TRUE(r.DeleteValue(L"w"));
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Kept", L"w"));

    // A failed SetKey takes the new root with the old path, opened afresh.
    reg.SetString(L"HKCU\\Software\\Kept", L"s", L"user");
    EXPECT_FALSE(r.SetKey(HKEY_CURRENT_USER, L"Software\\Missing", false));
    EXPECT_EQ(r.ReadString(L"s", L"dflt"), L"user");
}

TEST(NtRegistry, KeyDeletedWhileSelectedFailsEveryCallAsBefore) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Gone\Sub]
[HKLM\Software\Gone]
"s"="one"
"d"=dword:00000005)");
    CNtRegistry r;
    ASSERT_TRUE(r.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Gone", false));
    EXPECT_EQ(r.GetValueCount(), 2);
    reg.DeleteKey(L"HKLM\\Software\\Gone");

    // Both lists start with an entry, so the checks show that a failed enumeration neither clears
    // nor extends them.
    StringList subKeys{L"kept"}, values{L"kept"};
    EXPECT_EQ(r.EnumSubKeys(subKeys), -1);
    EXPECT_EQ(r.EnumValueNames(values), -1);
    EXPECT_EQ(subKeys, StringList{L"kept"});
    EXPECT_EQ(values, StringList{L"kept"});
    EXPECT_EQ(r.GetSubKeyCount(), -1);
    EXPECT_EQ(r.GetValueCount(), -1);
    DWORD size = 99;
    // A key that is gone gives type -1 and sets the size to 0, unlike a value missing from an
    // existing key, which reports REG_SZ.
    EXPECT_EQ(r.GetValueInfo(L"s", size), -1);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(r.ValueExists(L"s"));
    EXPECT_EQ(r.ReadString(L"s", L"dflt"), L"dflt");
    EXPECT_EQ(r.ReadDword(L"d", 42), 42u);
    EXPECT_FALSE(r.WriteString(L"s", L"new"));
    EXPECT_FALSE(r.DeleteValue(L"s"));
    EXPECT_FALSE(reg.KeyExists(L"HKLM\\Software\\Gone"));  // no call made it again
    EXPECT_EQ(r.GetCurrentKey(), L"Software\\Gone");

    // Made again under the same path: the calls find the new key, as a fresh open would.
    reg.SetString(L"HKLM\\Software\\Gone", L"s", L"again");
    EXPECT_EQ(r.ReadString(L"s", L"dflt"), L"again");
    // The count is 1 and not the earlier 2, because the new key holds just "s"; the old "d" went
    // with the deleted key.
    EXPECT_EQ(r.GetValueCount(), 1);
    EXPECT_EQ(r.GetSubKeyCount(), 0);
}

}  // namespace
