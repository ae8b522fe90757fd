/*
 * Tests the export of registry keys as text in the Registry Editor's format, and the opening,
 * creating and deleting of keys by their path. Most tests fill a sandboxed key and compare the
 * complete text, so line ends, empty lines and order count as much as the values. Two tests drive
 * CNtRegistry directly with a file handle of their own: StartExportFile comes first, then
 * ExportKey, and the omissions or the write failure are asked for afterwards. The caller opens and
 * closes the file.
 */
#include <gtest/gtest.h>

#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "registry/NtRegistry.h"

namespace {

const std::wstring kHeader = L"Windows Registry Editor Version 5.00\r\n\r\n";

// Each value line in values brings its own line end; the one added here makes the empty line that
// closes the block. A key without values therefore gives its name and one empty line.
std::wstring Block(const std::wstring& key, const std::wstring& values) {
    return L"[" + key + L"]\r\n" + values + L"\r\n";
}

// Stores the bytes exactly as given, so a test can write text without a terminator, with an odd
// size or with zeros in the middle.
void SetBytes(RegistrySandbox& reg, const std::wstring& key, const std::wstring& name, DWORD type,
              const std::string& bytes) {
    reg.SetValue(key, name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

TEST(RegExport, EmptyKeyGivesItsLineAndOneEmptyLine) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKCU\\Software\\E");
    EXPECT_EQ(ExportText(L"HKEY_CURRENT_USER\\Software\\E"), kHeader + Block(L"HKEY_CURRENT_USER\\Software\\E", L""));
}

TEST(RegExport, ValueFormsAsTheRegistryEditorWritesThem) {
    // Data with zero bytes is given with its length, because a std::string made from a plain
    // literal would stop at the first zero. Numbers are stored low byte first: 1a 00 00 00 is
    // written as dword:0000001a. A REG_DWORD of 8 bytes does not fit that form and becomes hex(4),
    // and a type without a form of its own has its number in hexadecimal between the brackets.
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::string data;
        const wchar_t* line;
    } cases[] = {
        {L"", REG_SZ, std::string("d\0e\0f\0\0\0", 8), L"@=\"def\""},
        {L"q\"b\\", REG_SZ, std::string("C\0:\0\\\0\"\0\0\0", 10), L"\"q\\\"b\\\\\"=\"C:\\\\\\\"\""},
        {L"d0", REG_DWORD, std::string(4, '\0'), L"\"d0\"=dword:00000000"},
        {L"d26", REG_DWORD, std::string("\x1a\0\0\0", 4), L"\"d26\"=dword:0000001a"},
        {L"d8", REG_DWORD, std::string("\1\2\3\4\5\6\7\x08", 8), L"\"d8\"=hex(4):01,02,03,04,05,06,07,08"},
        {L"q", REG_QWORD, std::string("\1\0\0\0\0\0\0\0", 8), L"\"q\"=hex(b):01,00,00,00,00,00,00,00"},
        {L"x", REG_EXPAND_SZ, std::string("%\0A\0%\0\0\0", 8), L"\"x\"=hex(2):25,00,41,00,25,00,00,00"},
        {L"b", REG_BINARY, std::string("\1\xff\0", 3), L"\"b\"=hex:01,ff,00"},
        {L"n", REG_NONE, "", L"\"n\"=hex(0):"},
        {L"big", 0x12345, "\xab", L"\"big\"=hex(12345):ab"},
        {L"s", REG_SZ, std::string("\xbb\x03\0\0", 4), L"\"s\"=\"\x3bb\""},
    };
    for (const Case& c : cases) {
        // A fresh sandbox for each case, so the key holds just the one value and the whole text
        // can be compared.
        RegistrySandbox reg;
        SetBytes(reg, L"HKCU\\V", c.name, c.type, c.data);
        EXPECT_EQ(ExportText(L"HKEY_CURRENT_USER\\V"),
                  kHeader + Block(L"HKEY_CURRENT_USER\\V", c.line + std::wstring(L"\r\n")))
            << Narrow(c.line);
    }
}

// Text that quoted data would not give back is written byte for byte.
TEST(RegExport, StringsThatQuotesCannotCarryAreWrittenAsBytes) {
    // Quoted text comes back with exactly one terminator. No data at all, a missing or extra
    // terminator, a zero in the middle and an odd byte would all return changed, and a line break
    // would split the line. The bytes show the difference: "a" without its terminator is 61,00 and
    // would come back as 61,00,00,00.
    struct Case {
        std::string data;
        const wchar_t* line;
    } cases[] = {
        {"", L"@=hex(1):"},
        {std::string("a\0\n\0b\0\0\0", 8), L"@=hex(1):61,00,0a,00,62,00,00,00"},
        {std::string("a\0\r\0\0\0", 6), L"@=hex(1):61,00,0d,00,00,00"},
        {std::string("a\0\0\0b\0\0\0", 8), L"@=hex(1):61,00,00,00,62,00,00,00"},
        {std::string("a\0", 2), L"@=hex(1):61,00"},
        {std::string("a\0b", 3), L"@=hex(1):61,00,62"},
        {std::string("a\0\0\0\0\0", 6), L"@=hex(1):61,00,00,00,00,00"},
    };
    for (const Case& c : cases) {
        RegistrySandbox reg;
        SetBytes(reg, L"HKCU\\V", L"", REG_SZ, c.data);
        EXPECT_EQ(ExportText(L"HKEY_CURRENT_USER\\V"),
                  kHeader + Block(L"HKEY_CURRENT_USER\\V", c.line + std::wstring(L"\r\n")))
            << Narrow(c.line);
    }
}

TEST(RegExport, LongByteListsWrapAfterColumnSeventyFive) {
    RegistrySandbox reg;
    std::string data(100, '\0');
    // Every byte has a different value, so a byte lost or repeated at a line break would show.
    for (int i = 0; i < 100; ++i) data[i] = static_cast<char>(i);
    SetBytes(reg, L"HKCU\\V", L"b", REG_BINARY, data);
    std::wstring text = ExportText(L"HKEY_CURRENT_USER\\V");
    // A line is broken after the byte that takes it past column 75. The first starts with 8
    // characters, so 22 bytes reach column 74 and the 23rd reaches 77. The next lines start with
    // two blanks, so 24 bytes reach 74 and the 25th reaches 77. 23 and three times 25 make 98
    // bytes, which leaves 62 and 63 for the last line.
    std::wstring expected =
        L"\"b\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        L"  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\r\n"
        L"  30,31,32,33,34,35,36,37,38,39,3a,3b,3c,3d,3e,3f,40,41,42,43,44,45,46,47,48,\\\r\n"
        L"  49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,56,57,58,59,5a,5b,5c,5d,5e,5f,60,61,\\\r\n"
        L"  62,63\r\n";
    EXPECT_EQ(text, kHeader + Block(L"HKEY_CURRENT_USER\\V", expected));
}

TEST(RegExport, WalksDepthFirstAndUpperCasesTheRootName) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCU\T]
"v"="1"
[HKCU\T\A]
[HKCU\T\A\Deep]
"w"=dword:00000002
[HKCU\T\B])");
    // A key's values come first, then each subkey with everything below it: A\Deep is written
    // before B.
    std::wstring expected =
        kHeader + Block(L"HKEY_CURRENT_USER\\T", L"\"v\"=\"1\"\r\n") + Block(L"HKEY_CURRENT_USER\\T\\A", L"") +
        Block(L"HKEY_CURRENT_USER\\T\\A\\Deep", L"\"w\"=dword:00000002\r\n") + Block(L"HKEY_CURRENT_USER\\T\\B", L"");
    EXPECT_EQ(ExportText(L"hkey_current_user\\T"), expected);
    // A root that is not supported, a short root name and a missing key each leave just the
    // header, not a partial block.
    EXPECT_EQ(ExportText(L"HKEY_PERFORMANCE_DATA\\T"), kHeader);
    EXPECT_EQ(ExportText(L"HKCU\\T"), kHeader);
    EXPECT_EQ(ExportText(L"HKEY_CURRENT_USER\\Missing"), kHeader);
}

TEST(RegExport, LongDataAndLongNamesAreWrittenWhole) {
    RegistrySandbox reg;
    std::string data(70000, '\x5a');
    std::wstring name(3000, L'n');
    SetBytes(reg, L"HKCU\\V", name, REG_BINARY, data);
    SetBytes(reg, L"HKCU\\V", L"after", REG_DWORD, std::string("\1\0\0\0", 4));
    std::wstring text = ExportText(L"HKEY_CURRENT_USER\\V");
    // Searching for the full name together with the first byte shows that the name was not cut at
    // 3,000 characters.
    size_t at = text.find(L"\"" + name + L"\"=hex:5a,");
    ASSERT_NE(at, std::wstring::npos);
    size_t count = 0;
    // Each data byte is written as one "5a", and neither the name nor the value after it contains
    // that text, so the count equals the number of bytes written. Stepping by 2 passes over the
    // match just found.
    for (size_t p = text.find(L"5a", at); p != std::wstring::npos; p = text.find(L"5a", p + 2)) ++count;
    EXPECT_EQ(count, data.size());
    // The short value shows that the walk goes on properly after the long one.
    EXPECT_NE(text.find(L"\"after\"=dword:00000001"), std::wstring::npos);
}

// A line break in a name would end its line and could make the rest of the
// name a key or delete line of its own.
TEST(RegExport, NamesWithLineBreaksAreLeftOutAndCounted) {
    RegistrySandbox reg;
    // Written as it is, this name would put a line of its own into the file that deletes
    // HKEY_CURRENT_USER\Software on import. The subkey below tries the same with a line feed
    // alone.
    reg.SetString(L"HKCU\\V", L"x\r\n[-HKEY_CURRENT_USER\\Software]", L"1");
    reg.SetString(L"HKCU\\V", L"ok", L"2");
    reg.CreateKey(L"HKCU\\V\\k\n[-HKEY_CURRENT_USER\\Software]");
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vex", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CNtRegistry registry;
    registry.StartExportFile(file);
    // Leaving names out is no failure: the export still answers true, and ExportOmissions has to
    // be asked separately.
    EXPECT_TRUE(registry.ExportKey(L"HKEY_CURRENT_USER\\V"));
    // The file was opened without sharing, so it has to be closed before it can be read back.
    CloseHandle(file);
    // One value and one subkey were left out.
    EXPECT_EQ(registry.ExportOmissions(), 2u);
    std::string bytes = ReadBytesFile(path);
    DeleteFileW(path);
    // The first two bytes are the byte order mark; the rest is UTF-16 with two bytes for each
    // character.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(text, kHeader + Block(L"HKEY_CURRENT_USER\\V", L"\"ok\"=\"2\"\r\n"));
}

TEST(RegExport, FailedWriteIsReportedAndStopsTheWalk) {
    RegistrySandbox reg;
    std::string data(40000, '\1');
    // Each value becomes about 120,000 characters of text, so the walk has plenty to write after
    // the first failure.
    for (int i = 0; i < 4; ++i) SetBytes(reg, L"HKCU\\V\\K" + std::to_wstring(i), L"b", REG_BINARY, data);
    TempFolder temp;
    std::wstring path = temp.MakeFile(L"ro.reg", "");
    // Opened for reading only, which makes each write to it fail. The header is already refused,
    // so StartExportFile answers false.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CNtRegistry registry;
    EXPECT_FALSE(registry.StartExportFile(file));
    registry.ExportKey(L"HKEY_CURRENT_USER\\V");
    CloseHandle(file);
    // The failure is still known after the walk, so a caller can ask once at the end.
    EXPECT_TRUE(registry.ExportWriteFailed());
}

TEST(RegExport, NoOutputFileWritesNothing) {
    CNtRegistry registry;
    // The key exists; it is the missing StartExportFile that makes the export answer false.
    EXPECT_FALSE(registry.ExportKey(L"HKEY_CURRENT_USER"));
}

TEST(RegExport, OpenKeyByPathNamesRootsAndActions) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKCU\\P\\Q");
    HKEY key;
    std::wstring path = L"hkey_current_user\\P";
    // The path is changed as well as read: its root name comes back in upper case. An opened key
    // belongs to the caller, who has to close it.
    EXPECT_EQ(CNtRegistry::OpenKeyByPath(key, path, CNtRegistry::kOpenKey), 0);
    EXPECT_EQ(path, L"HKEY_CURRENT_USER\\P");
    RegCloseKey(key);
    path = L"HKEY_PERFORMANCE_DATA\\P";
    // An unsupported root and a missing key give different codes, so a caller can tell them apart.
    EXPECT_EQ(CNtRegistry::OpenKeyByPath(key, path, CNtRegistry::kOpenKey), 1010);
    path = L"HKEY_CURRENT_USER\\Nope";
    EXPECT_EQ(CNtRegistry::OpenKeyByPath(key, path, CNtRegistry::kOpenKey), 1011);
    path = L"HKEY_LOCAL_MACHINE";
    EXPECT_EQ(CNtRegistry::OpenKeyByPath(key, path, CNtRegistry::kCreateKey), 0);
    // With a root alone there is nothing to create. The call succeeds but hands back no key, so
    // success by itself does not mean there is a key to use or close.
    EXPECT_EQ(key, nullptr);
    path = L"HKEY_CURRENT_USER\\P\\New";
    EXPECT_EQ(CNtRegistry::OpenKeyByPath(key, path, CNtRegistry::kCreateKey), 0);
    RegCloseKey(key);
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\P\\New"));
    path = L"HKEY_CURRENT_USER\\P";
    // P still has the subkeys Q and New at this point, so deleting by path has to take the whole
    // branch.
    EXPECT_EQ(CNtRegistry::OpenKeyByPath(key, path, CNtRegistry::kDeleteKey), 0);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\P"));
}

}  // namespace
