/*
 * Exercises the ignore list end to end: files become lines, lines are split into key path, value
 * name and data, and a finding is looked up among them. The fixture's tests work on the list held
 * by App(), which the loader replaces and IsIgnored reads, so it is emptied after each of them.
 * The index test builds its own model and session instead, and takes its expected answers from a
 * slow comparison with the entries one by one. Another test pins down the lstrcmpiW behaviour that
 * the index's folding of ASCII text depends on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

namespace {

// Has no root name in front: IsIgnored gets the root as a handle and must put its name before this
// path to compare it with an entry.
const wchar_t kSharedDlls[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class IgnoreListTest : public ::testing::Test {
protected:
    // The list outlives a single test, so entries left here would change the answers in the next
    // one.
    void TearDown() override { App().ignoreList.clear(); }
    void Use(std::vector<std::wstring> entries) { App().ignoreList = std::move(entries); }
};

TEST_F(IgnoreListTest, MatchesFullPathNameAndDataWithoutRegardToCase) {
    // Nothing follows the last bar, so this entry stands for empty data. The lookups below show
    // that "ERR" counts as empty data too, while "1" does not.
    Use({L"1;HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|C:\\gone.dll|"});
    EXPECT_TRUE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\GONE.DLL", L"ERR"));
    EXPECT_TRUE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\GONE.DLL", L""));
    EXPECT_FALSE(IsIgnored(HKEY_LOCAL_MACHINE, kSharedDlls, L"c:\\GONE.DLL", L"1"));
    EXPECT_FALSE(IsIgnored(HKEY_CURRENT_USER, kSharedDlls, L"c:\\gone.dll", L""));
    // Only case is forgiven: the trailing space makes this a different value name.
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
    // The last two bars separate value name and data, and earlier ones belong to the key path:
    // "HKEY_CURRENT_USER\Software\A|B|v|d" gives data "d", name "v" and a path ending in "A|B".
    // The ";" has to be at index 0, 1 or 2. An empty value name is looked up as {DEFAULT}, in any
    // case.
    const Case cases[] = {
        {L";HKEY_CURRENT_USER\\Software\\A|B|v|d", L"v", L"d", true},      // no prefix
        {L"12;HKEY_CURRENT_USER\\Software\\A|B|v|d", L"v", L"d", true},    // two-character prefix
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
    // Without a root and with an empty path the full path is empty as well, which equals the empty
    // key path of this entry.
    EXPECT_TRUE(IsIgnored(nullptr, L"", L"only", L"d"));
    Use({});
    EXPECT_FALSE(IsIgnored(HKEY_CURRENT_USER, full, L"v", L"d"));
}

// Turns each 16-bit unit into two bytes in the order asked for. It writes no byte order mark, so
// the callers put FF FE or FE FF in front themselves.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string out;
    for (wchar_t ch : text) {
        char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
        // The braces make a string of these two characters; parentheses would pick the constructor
        // that takes a count and a fill character.
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST_F(IgnoreListTest, LoadsEveryEncoding) {
    // Holds the line-splitting edge cases: an empty line, which is dropped, a CR before the line
    // feed, which stays in the line, and a last line without a line feed, which is not loaded.
    const std::wstring text = L"1;HKEY_CURRENT_USER\\S|v|\u00E9\n\n2;HKEY_CURRENT_USER\\T|w|x\r\nlast-unended";
    const std::vector<std::wstring> expected = {L"1;HKEY_CURRENT_USER\\S|v|\u00E9", L"2;HKEY_CURRENT_USER\\T|w|x\r"};
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> lines;
    };
    std::string utf8 = Narrow(text);
    // The little-endian UTF-32 mark begins with the same FF FE as the UTF-16 one, so the two zero
    // bytes after it decide; either UTF-32 mark gives an empty list. These marks are built with an
    // explicit length of 4 because a plain literal would end at its first zero byte.
    const Case cases[] = {
        {"utf-8 with mark", "\xEF\xBB\xBF" + utf8, expected},
        {"utf-16le with mark", "\xFF\xFE" + Utf16(text, false), expected},
        // Big-endian lines lose the unit before the line feed: the CR, or the last character.
        {"utf-16be with mark",
         "\xFE\xFF" + Utf16(text, true),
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
        // A leftover entry shows that loading replaces the list rather than adding to it, also
        // where the file yields no lines.
        App().ignoreList = {L"stale"};
        LoadIgnoreList(folder.Path());
        EXPECT_EQ(App().ignoreList, c.lines) << c.name;
    }
    // With the file gone, loading must still clear the old entries instead of keeping them.
    DeleteFileW(folder.Path(L"IgnoreList.dat").c_str());
    App().ignoreList = {L"stale"};
    LoadIgnoreList(folder.Path());
    EXPECT_TRUE(App().ignoreList.empty());
}

TEST_F(IgnoreListTest, ReaderDeliversTheUnendedLastLine) {
    TempFolder folder;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBFa" would be read as one escape.
    std::wstring path = folder.MakeFile(L"t.txt",
                                        "\xEF\xBB\xBF"
                                        "a\nb");
    TextFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetEncoding(), TextFileReader::kUtf8);
    std::wstring line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, L"a");
    // False means that no line feed ended the text, yet the line is still filled in. A loop that
    // stops on false therefore passes over "b", which fits the loader leaving out an unended last
    // line.
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, L"b");
    EXPECT_FALSE(reader.Open(folder.Path(L"missing.txt")));
}

}  // namespace

namespace {

// Every entry compared in turn, as lstrcmpiW compares: what the index must answer.
bool IgnoredByEveryEntry(const std::vector<std::wstring>& entries, const std::wstring& fullPath,
                         const std::wstring& valueName, const std::wstring& data) {
    // Applies the same two substitutions expected of IsIgnored: an empty name becomes {Default},
    // and exactly "ERR" becomes empty data. Lower-case "err" stays ordinary data.
    std::wstring name = valueName.empty() ? std::wstring(L"{Default}") : valueName;
    std::wstring value = data == L"ERR" ? std::wstring() : data;
    for (const std::wstring& entry : entries) {
        IgnoreEntry parts;
        if (!ParseIgnoreEntry(entry, parts)) continue;
        // The parts are copied into strings because lstrcmpiW needs terminated text. It also stops
        // at the first NUL, so entry data of "d", a NUL and more text equals a plain "d".
        if (lstrcmpiW(fullPath.c_str(), std::wstring(parts.keyPath).c_str()) == 0 &&
            lstrcmpiW(name.c_str(), std::wstring(parts.valueName).c_str()) == 0 &&
            lstrcmpiW(value.c_str(), std::wstring(parts.data).c_str()) == 0)
            return true;
    }
    return false;
}

TEST(IgnoreListIndex, AnswersAsComparingEveryEntryWould) {
    const std::wstring nul(1, L'\0');
    // The order matters: the round with a count of 3 takes just the first three entries, so those
    // with accented letters, control characters or hyphens have to come after them.
    const std::vector<std::wstring> entries = {
        L"1;HKEY_CURRENT_USER\\Software\\Plain|Name|Data",
        L";HKEY_CURRENT_USER\\Software\\A|B|{default}|",
        L"9;HKEY_CURRENT_USER\\Software\\Nul|v|d" + nul + L"after the NUL",
        L";HKEY_CURRENT_USER\\Software\\Stra\u00DFe|v|d",  // compared by the locale's rules
        L";HKEY_CURRENT_USER\\Software\\Caf\u00E9|v|\u00C9T\u00C9",
        L";HKEY_CURRENT_USER\\Software\\Tab\there|v|d",
        L";HKEY_CURRENT_USER\\Software\\Ctl\x01|v|d",
        L";HKEY_CURRENT_USER\\Software\\Co-op|v|d",
        L"123;HKEY_CURRENT_USER\\Software\\Plain|Name|Other",  // never matches
        L"1;no bars at all",
    };
    struct Candidate {
        const wchar_t* path;
        const wchar_t* name;
        std::wstring data;
    };
    // No expected answers are listed, since pairs such as STRASSE and its sharp-s spelling depend
    // on the locale; the slow comparison decides. Index 9 is used by position in the loop below,
    // so a row inserted before it changes which candidate is asked there.
    const Candidate candidates[] = {
        {L"hkey_current_user\\software\\plain", L"NAME", L"data"},
        {L"HKEY_CURRENT_USER\\Software\\Plain", L"Name", L"Data "},
        {L"HKEY_CURRENT_USER\\Software\\Plain", L"Name", L"Other"},
        {L"HKEY_CURRENT_USER\\Software\\A|B", L"", L"ERR"},
        {L"HKEY_CURRENT_USER\\Software\\A|B", L"{DEFAULT}", L""},
        {L"HKEY_CURRENT_USER\\Software\\A|B", L"", L"err"},
        {L"HKEY_CURRENT_USER\\Software\\Nul", L"v", L"d"},
        {L"HKEY_CURRENT_USER\\Software\\Nul", L"v", L"d" + nul + L"anything"},
        {L"HKEY_CURRENT_USER\\Software\\STRASSE", L"v", L"d"},
        {L"HKEY_CURRENT_USER\\Software\\stra\u00DFe", L"V", L"D"},
        {L"HKEY_CURRENT_USER\\Software\\CAF\u00C9", L"v", L"\u00E9t\u00E9"},
        {L"HKEY_CURRENT_USER\\Software\\Cafe", L"v", L"ete"},
        {L"HKEY_CURRENT_USER\\Software\\TAB\tHERE", L"v", L"d"},
        {L"HKEY_CURRENT_USER\\Software\\Ctl", L"v", L"d"},
        {L"HKEY_CURRENT_USER\\Software\\Ctl\x01", L"v", L"d"},
        {L"HKEY_CURRENT_USER\\Software\\Coop", L"v", L"d"},
        {L"HKEY_CURRENT_USER\\Software\\CO-OP", L"v", L"d"},
        {L"", L"no bars at all", L""},
    };
    // Plain entries alone, every entry, and each candidate asked first (the
    // sort keys of all entries are made at the first candidate that needs
    // them); the entries set as lines, and read from a file in UTF-8 and in
    // the OEM code page (where the file's ASCII lines are taken apart as bytes).
    TempFolder folder;
    for (size_t count : {size_t(3), entries.size()}) {
        std::vector<std::wstring> list(entries.begin(), entries.begin() + count);
        std::string utf8;
        for (const std::wstring& entry : list) utf8 += Narrow(entry) + "\n";
        for (const char* source : {"lines", "utf-8 file", "oem file"}) {
            for (const Candidate& c : candidates) {
                // A new model and session for every candidate means that nothing the index built
                // for an earlier one is reused, so each candidate really is the first to be asked.
                ScanModel model;
                ScanSession session(model);
                if (source == std::string("lines")) {
                    model.ignoreList = list;
                } else {
                    bool oem = source == std::string("oem file");
                    // The mark alone selects the encoding. Without it the UTF-8 bytes of the
                    // accented letters are read as OEM characters, so the lines differ from the
                    // list and equality is checked for the marked file only.
                    model.ignoreList.LoadFile(folder.MakeFile(L"IgnoreList.dat", (oem ? "" : "\xEF\xBB\xBF") + utf8));
                    if (!oem) {
                        EXPECT_EQ(model.ignoreList, list);
                    }
                }
                const std::vector<std::wstring> lines = model.ignoreList.Lines();  // OEM: as that code page reads
                // Asks the candidate, then the sharp-s one, which needs the locale's rules, then
                // the candidate again: its answer has to be right both before and after the sort
                // keys exist.
                for (const Candidate& asked : {c, candidates[9], c}) {
                    EXPECT_EQ(IsIgnored(nullptr, asked.path, asked.name, asked.data),
                              IgnoredByEveryEntry(lines, asked.path, asked.name, asked.data))
                        << Narrow(asked.path) << " | " << Narrow(asked.name) << " | " << Narrow(asked.data) << " with "
                        << count << " entries from " << source;
                }
            }
        }
    }
}

// IgnoreList.dat is read where its folder's path is longer than the classic
// limit of 260 characters.
TEST_F(IgnoreListTest, LoadsFromAFolderPastTheClassicPathLimit) {
    TempFolder folder;
    std::wstring deep = folder.Path();
    // Each round adds 26 characters, so the path ends up at 300 or a little more. The levels are
    // made one at a time because CreateDirectoryW creates only the last folder of a path.
    while (deep.size() < 300) {
        deep += L"a folder with a long name\\";
        CreateDirectoryW(LongPathForm(deep.substr(0, deep.size() - 1)).c_str(), nullptr);
    }
    HANDLE file = CreateFileW(LongPathForm(deep + L"IgnoreList.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Stops the test here, as the write and the close below need a real handle.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "1;HKEY_CURRENT_USER\\S|v|d\n";
    DWORD written = 0;
    WriteFile(file, text, sizeof(text) - 1, &written, nullptr);
    CloseHandle(file);
    // Gets the ordinary path, not its long form, so the loader has to cope with the length by
    // itself.
    LoadIgnoreList(deep);
    EXPECT_EQ(App().ignoreList, std::vector<std::wstring>{L"1;HKEY_CURRENT_USER\\S|v|d"});
}

// The index compares texts of printable ASCII characters by folding A-Z:
// lstrcmpiW must agree on every pair of them, also inside a longer text.
TEST(IgnoreListIndex, PrintableAsciiIsEqualInTheLocaleExactlyWhenFoldedEqual) {
    int disagreements = 0;
    // Covers all 95 printable characters against each other, 9025 pairs. "[" and "{" are 0x20
    // apart just like "A" and "a" but must stay different, so folding has to be limited to
    // letters.
    for (wchar_t a = 0x20; a <= 0x7E; ++a) {
        for (wchar_t b = 0x20; b <= 0x7E; ++b) {
            const wchar_t one[] = {L'x', a, L'y', 0}, other[] = {L'x', b, L'y', 0};
            bool folded = towlower(a) == towlower(b) || (a == b);
            // The count goes up only on a mismatch, and only the first nine are reported, which
            // keeps a broken locale from flooding the output.
            if ((lstrcmpiW(one, other) == 0) != folded && ++disagreements < 10)
                ADD_FAILURE() << "characters " << int(a) << " and " << int(b);
        }
    }
    // Pairs of unequal length, which the loop above cannot form: a space, hyphen or apostrophe
    // must count even when the other text has nothing in its place.
    const wchar_t* pairs[][2] = {{L"ab", L"a b"}, {L"ab", L"a-b"}, {L"ab", L"a'b"}, {L"a", L"a "}, {L"", L" "}};
    for (auto& pair : pairs) EXPECT_NE(lstrcmpiW(pair[0], pair[1]), 0) << Narrow(pair[0]) << " / " << Narrow(pair[1]);
}

// Lines that straddle the reader's blocks come out whole, in every encoding.
TEST_F(IgnoreListTest, LongFilesReadLineByLine) {
    std::vector<std::wstring> lines;
    std::wstring text;
    // Even numbers get the spelling with the umlaut, odd ones the ASCII spelling. The data runs
    // from 0 to 36 characters, so line lengths vary and line ends fall at shifting places in the
    // file.
    for (int i = 0; i < 6000; ++i) {
        // ASCII lines and others, which the reader converts each its own way.
        lines.push_back(L"1;HKEY_CURRENT_USER\\Software\\" + std::wstring(i % 2 ? L"Aerger" : L"\u00C4rger") +
                        L"\\Key" + std::to_wstring(i) + L"|v|" + std::wstring(i % 37, L'x'));
        text += lines.back() + L"\n";
    }
    std::vector<std::wstring> bigEndian;
    // Where the data is empty, the character lost is the bar before it, so such a line ends in
    // "|v".
    for (const std::wstring& line : lines) bigEndian.push_back(line.substr(0, line.size() - 1));
    bigEndian.erase(std::remove(bigEndian.begin(), bigEndian.end(), L""), bigEndian.end());
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        // Has to stay a reference: the lookups below compare its address with that of lines to
        // tell whether a case keeps its lines whole, and a copy would never be equal.
        const std::vector<std::wstring>& lines;
    } cases[] = {
        {"utf-8", "\xEF\xBB\xBF" + Narrow(text), lines},
        {"utf-16le", "\xFF\xFE" + Utf16(text, false), lines},
        {"utf-16be", "\xFE\xFF" + Utf16(text, true), bigEndian},
    };
    for (const Case& c : cases) {
        folder.MakeFile(L"IgnoreList.dat", c.bytes);
        LoadIgnoreList(folder.Path());
        EXPECT_EQ(App().ignoreList, c.lines) << c.name;
        // Big-endian lines have lost their last character.
        EXPECT_EQ(IsIgnored(HKEY_CURRENT_USER, L"Software\\\u00E4RGER\\key5998", L"v", std::wstring(5998 % 37, L'x')),
                  &c.lines == &lines)
            << c.name;
        // 5999 is odd, hence the ASCII spelling, and 5999 % 37 = 5 asks for "xxxxx". The
        // big-endian list has only "xxxx" for this key, so no match is expected there; for 5998 it
        // is three characters against four.
        EXPECT_EQ(IsIgnored(HKEY_CURRENT_USER, L"Software\\AERGER\\key5999", L"v", std::wstring(5999 % 37, L'x')),
                  &c.lines == &lines)
            << c.name;
    }
}

}  // namespace
