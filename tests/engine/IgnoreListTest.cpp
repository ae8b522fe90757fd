#include <gtest/gtest.h>

#include "TestSupport.h"
#include "scan/IgnoreList.h"

namespace {

const wchar_t kSharedDlls[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class IgnoreListTest : public ::testing::Test {
protected:
    void TearDown() override { App().ignoreList.clear(); }
    void Use(std::vector<std::wstring> entries) { App().ignoreList = std::move(entries); }
};

TEST_F(IgnoreListTest, MatchesFullPathNameAndDataWithoutRegardToCase) {
    Use({L"1;HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|C:\\gone.dll|"});
    EXPECT_TRUE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\GONE.DLL", L"ERR"));
    EXPECT_TRUE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\GONE.DLL", L""));
    EXPECT_FALSE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\GONE.DLL", L"1"));
    EXPECT_FALSE(IsIgnored(HKEY_CURRENT_USER, kSharedDlls, L"c:\\gone.dll", L""));
    EXPECT_FALSE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\gone.dll ", L""));
    // Root 0: the key path is already the full path.
    EXPECT_TRUE(IsIgnored(nullptr, L"HKEY_LOCAL_MACHINE\\" + std::wstring(kSharedDlls), L"C:\\gone.dll", L""));
}

TEST_F(IgnoreListTest, EntryShapes) {
    struct Case {
        const wchar_t* entry;
        const wchar_t* valueName;
        const wchar_t* data;
        bool ignored;
    };
    const std::wstring full = L"HKEY_CURRENT_USER\\Software\\A|B";  // a bar inside the key path
    const Case cases[] = {
        {L";HKEY_CURRENT_USER\\Software\\A|B|v|d", L"v", L"d", true},    // no prefix
        {L"12;HKEY_CURRENT_USER\\Software\\A|B|v|d", L"v", L"d", true},  // two-character prefix
        {L"123;HKEY_CURRENT_USER\\Software\\A|B|v|d", L"v", L"d", false},  // ";" at index 3
        {L"HKEY_CURRENT_USER\\Software\\A|B|v|d", L"v", L"d", false},      // no ";"
        {L"1;HKEY_CURRENT_USER\\Software\\A|B|{DEFAULT}|d", L"", L"d", true},
        {L"1;HKEY_CURRENT_USER\\Software\\A|B|v|d\r", L"v", L"d", false},  // a kept carriage return is data
        {L"1;novaluebar", L"v", L"d", false},
    };
    for (const Case& c : cases) {
        Use({c.entry});
        EXPECT_EQ(IsIgnored(HKEY_CURRENT_USER, L"Software\\A|B", c.valueName, c.data), c.ignored) << Narrow(c.entry);
    }
    // One bar after the ";": empty key path, the whole middle part is the value name.
    Use({L"1;only|d"});
    EXPECT_TRUE(IsIgnored(nullptr, L"", L"only", L"d"));
    Use({});
    EXPECT_FALSE(IsIgnored(HKEY_CURRENT_USER, full, L"v", L"d"));
}

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string out;
    for (wchar_t ch : text) {
        char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST_F(IgnoreListTest, LoadsEveryEncoding) {
    const std::wstring text = L"1;HKEY_CURRENT_USER\\S|v|\u00E9\n\n2;HKEY_CURRENT_USER\\T|w|x\r\nlast-unended";
    const std::vector<std::wstring> expected = {L"1;HKEY_CURRENT_USER\\S|v|\u00E9", L"2;HKEY_CURRENT_USER\\T|w|x\r"};
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> lines;
    };
    std::string utf8 = Narrow(text);
    const Case cases[] = {
        {"utf-8 with mark", "\xEF\xBB\xBF" + utf8, expected},
        {"utf-16le with mark", "\xFF\xFE" + Utf16(text, false), expected},
        // Big-endian lines lose the unit before the line feed: the CR, or the last character.
        {"utf-16be with mark", "\xFE\xFF" + Utf16(text, true),
         {L"1;HKEY_CURRENT_USER\\S|v|", L"2;HKEY_CURRENT_USER\\T|w|x"}},
        {"utf-32le", std::string("\xFF\xFE\0\0", 4) + "a\0\0\0\n\0\0\0", {}},
        {"utf-32be", std::string("\0\0\xFE\xFF", 4) + "whatever", {}},
        {"plain ascii", "1;HKEY_CURRENT_USER\\S|v|d\n", {L"1;HKEY_CURRENT_USER\\S|v|d"}},
        {"one byte", "x", {}},
        {"empty", "", {}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        folder.MakeFile(L"IgnoreList.dat", c.bytes);
        App().ignoreList = {L"stale"};
        LoadIgnoreList(folder.Path());
        EXPECT_EQ(App().ignoreList, c.lines) << c.name;
    }
    DeleteFileW(folder.Path(L"IgnoreList.dat").c_str());
    App().ignoreList = {L"stale"};
    LoadIgnoreList(folder.Path());
    EXPECT_TRUE(App().ignoreList.empty());
}

TEST_F(IgnoreListTest, ReaderDeliversTheUnendedLastLine) {
    TempFolder folder;
    std::wstring path = folder.MakeFile(L"t.txt", "\xEF\xBB\xBF" "a\nb");
    TextFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetEncoding(), TextFileReader::kUtf8);
    std::wstring line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, L"a");
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, L"b");
    EXPECT_FALSE(reader.Open(folder.Path(L"missing.txt")));
}

}  // namespace
