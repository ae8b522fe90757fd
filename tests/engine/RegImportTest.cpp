/*
 * Tests reading .reg files at two levels. The parser tests feed a text held in memory through
 * TextSource into RegParser and compare the calls that reach RecordingSink, so they touch no
 * registry. The RegImport tests write a real file to a temporary folder, import it through
 * CNtRegistry into a sandboxed registry, and compare the resulting tree as a RegPicture, a map
 * from key and value paths to "type:hex". Later tests turn to export round trips, damaged files,
 * string data without a NUL and continuation lines, the last in both the REGEDIT4 and the 5.00
 * form.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "registry/NtRegistry.h"
#include "registry/RegParser.h"

namespace {

// Hands out the text in small pieces, so that headers, names and hex lists straddle the borders
// between reads. With the default block of 7, a text of 10 units arrives as 7, then 3, then 0, and
// 0 marks the end.
class TextSource : public IRegTextSource {
public:
    explicit TextSource(const std::u16string& text, size_t block = 7) : text(text), block(block) {}
    size_t Read(char16_t* units, size_t capacity) override {
        // The subtraction cannot wrap, because at grows only by an n that was capped at what is
        // left.
        size_t n = std::min(std::min(block, capacity), text.size() - at);
        text.copy(units, n, at);
        at += n;
        return n;
    }

private:
    std::u16string text;
    size_t block, at = 0;
};

// Copies unit by unit, which keeps surrogate pairs intact because wchar_t is 16 bits on Windows.
std::string Narrow16(const RegText& text) { return Narrow(std::wstring(text.begin(), text.end())); }

// Every operation as a short line: "open:path", "set:name:type:hex", ...
class RecordingSink : public IRegImportSink {
public:
    // With opens false the sink refuses every key, which lets a test see what the parser does with
    // the values below a key that could not be opened.
    explicit RecordingSink(bool opens = true) : opens(opens) {}
    void Begin(RegFormat) override {}
    bool OpenKey(const RegText& path) override {
        // Recorded before the answer is given, so a refused key still counts as one operation.
        ops.push_back("open:" + Narrow16(path));
        return opens;
    }
    void CloseKey() override {}
    void DeleteKey(const RegText& path) override { ops.push_back("delete:" + Narrow16(path)); }
    void SetValue(const RegText& name, uint32_t type, const RegBytes& data) override {
        std::string hex;
        char b[4];
        // The comma operator keeps both steps inside the loop without braces. Two hex digits and
        // the NUL need 3 of the 4 bytes in b.
        for (uint8_t byte : data) snprintf(b, sizeof b, "%02x", byte), hex += b;
        ops.push_back("set:" + Narrow16(name) + ":" + std::to_string(type) + ":" + hex);
    }
    void DeleteValue(const RegText& name) override { ops.push_back("unset:" + Narrow16(name)); }
    void SetClassDefault(const RegText& path, const RegText& text) override {
        ops.push_back("class:" + Narrow16(path) + "=" + Narrow16(text));
    }
    std::vector<std::string> ops;
    bool opens;
};

// Runs a whole text through a fresh parser and sink and returns the recorded operations. The
// format is passed back only when a caller asks for it.
std::vector<std::string> Parse(const std::u16string& text, RegFormat* format = nullptr) {
    TextSource source(text);
    RecordingSink sink;
    RegParser parser(source, sink);
    RegFormat f = parser.Run();
    if (format) *format = f;
    return sink.ops;
}

typedef std::vector<std::string> Ops;
const std::u16string k5 = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n";

TEST(RegParser, DataFormsAndVoidLines) {
    // The expected list leaves out the opening of K, and an empty list means the line is void.
    // Strings are stored as UTF-16 with a closing NUL, so "d" becomes 64 00 00 00. A dword is
    // stored low byte first, so 1a becomes 1a 00 00 00; nine digits void the line even when the
    // extra ones are zeros.
    struct Case {
        std::u16string line;
        Ops expected;
    } cases[] = {
        {u"\"s\"=\"a\\\"b\\\\c\"", {"set:s:1:6100220062005c0063000000"}},
        {u"@ = \"d\" ; note", {"set::1:64000000"}},
        {u"\"x\"=dword:1a", {"set:x:4:1a000000"}},
        {u"\"x\"=dword:\t0000001A", {"set:x:4:1a000000"}},
        {u"\"x\"=dword:000000001", {}},
        {u"\"x\"=dword:", {}},
        {u"\"x\"=DWORD:1", {}},
        {u"\"b\"=hex:1,2", {"set:b:3:0102"}},
        {u"\"b\"=hex:", {"set:b:3:"}},
        {u"\"b\"=hex(2):25,00 , 41 ,00", {"set:b:2:25004100"}},
        {u"\"b\"=hex(b):01,\\\r\n  02,\\ ; wrap\r\n\t03", {"set:b:11:010203"}},
        {u"\"b\"=hex(0):", {"set:b:0:"}},
        {u"\"b\"=hex:012", {}},
        {u"\"b\"=hex:01 02", {}},
        {u"\"b\"=hex:01,02,", {"set:b:3:0102"}},
        {u"\"b\"=hex(123456789):00", {}},
        {u"\"b\"=hex(1:00", {}},
        {u"\"s\"=\"a\\nb\"", {}},
        {u"\"s\"=\"open", {}},
        {u"\"s\"=\"a\" x", {}},
        {u"\"s\"=-", {"unset:s"}},
        {u"@=-", {"unset:"}},
        {u"\"s\" \"t\"=\"a\"", {}},
        {u"; \"s\"=\"a\"", {}},
    };
    for (const Case& c : cases) {
        Ops expected = {"open:HKEY_CURRENT_USER\\K"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Parse(k5 + c.line + u"\r\n"), expected) << Narrow16(c.line);
    }
}

TEST(RegParser, KeyLinesDeleteLinesAndLinesBeforeAnyKey) {
    // Blanks before the header are accepted. A key's path runs to the last "]" of its line, so the
    // first key is named "A]] ; c" and the "x" after it is ignored. The value after the delete
    // line is dropped because a delete line leaves no key open.
    Ops ops = Parse(
        u"\t Windows Registry Editor Version 5.00\r\n\"early\"=\"x\"\r\n[HKEY_CURRENT_USER\\A]] ; c]x\r\n"
        u"[-HKEY_CURRENT_USER\\B]\r\n\"after delete\"=\"x\"\r\n[no bracket\r\n\"x\"=\"y\"\r\n");
    EXPECT_EQ(ops, (Ops{"open:HKEY_CURRENT_USER\\A]] ; c", "delete:HKEY_CURRENT_USER\\B"}));
}

TEST(RegParser, VoidValueLineLeavesTheNextLineAlone) {
    // The list of "b" is continued by a line that is no hex data. That voids "b", but the line
    // itself must still be read as the delete line it is. Neither "c" nor "d" can appear
    // afterwards, since no key is open.
    Ops ops = Parse(k5 + u"\"b\"=hex:01,\\\r\n[-HKEY_CURRENT_USER\\X]\r\n\"c\"=hex:01,\\\r\n\"d\"=dword:2\r\n");
    EXPECT_EQ(ops, (Ops{"open:HKEY_CURRENT_USER\\K", "delete:HKEY_CURRENT_USER\\X"}));
}

TEST(RegParser, HeadersDecideTheFormat) {
    // Blanks around a header do not matter, but case does. The last character of the version is
    // compared loosely: "5.0a" passes as format 5, while "5.01" and the shorter "5.0" do not.
    struct Case {
        std::u16string header;
        RegFormat format;
    } cases[] = {
        {u"Windows Registry Editor Version 5.00", kRegFormat5},
        {u"Windows Registry Editor Version\t5.0a", kRegFormat5},
        {u"Windows Registry Editor Version 5.01", kRegFormatNone},
        {u"Windows Registry Editor Version 4.00", kRegFormatNone},
        {u"Windows Registry Editor Version 5.0", kRegFormatNone},
        {u"REGEDIT4", kRegFormat4},
        {u"  REGEDIT4 \t", kRegFormat4},
        {u"REGEDIT", kRegFormatClasses},
        {u"REGEDIT5", kRegFormatNone},
        {u"regedit4", kRegFormatNone},
        {u"[HKEY_CURRENT_USER\\K]", kRegFormatNone},
        {u"", kRegFormatNone},
    };
    for (const Case& c : cases) {
        RegFormat format;
        Ops ops = Parse(c.header + u"\r\n[HKEY_CURRENT_USER\\K]\r\n", &format);
        EXPECT_EQ(format, c.format) << Narrow16(c.header);
        // A valid key line follows each header, so an empty list shows that without a known header
        // nothing reaches the sink.
        if (c.format == kRegFormatNone) {
            EXPECT_TRUE(ops.empty());
        }
    }
}

TEST(RegParser, ClassKeyLines) {
    // One blank after "=" belongs to the syntax and further ones to the text, hence " two" with
    // its leading space. The prefix "\.classes\" counts as the classes root, a line below HKCU is
    // dropped, and a line without "=" gives an empty text.
    Ops ops = Parse(
        u"REGEDIT\r\nHKEY_CLASSES_ROOT\\.xyz = xyzfile\r\n\\.classes\\xyzfile\\shell =  two\r\nHKCU\\x = y\r\n"
        u"HKEY_CLASSES_ROOT\\bare\r\n");
    EXPECT_EQ(ops, (Ops{"class:.xyz=xyzfile", "class:xyzfile\\shell= two", "class:bare="}));
}

// What is not applied is counted: malformed and unknown lines (not comments or
// empty lines), values lost with their key, and delete lines refused when
// deletions are off.
TEST(RegParser, CountsWhatItDoesNotApply) {
    // Lines are numbered from 1, and firstSkipped is 0 when none was skipped. A value before any
    // key line counts as skipped, whereas a value after a refused key or a delete line counts as
    // withoutKey. In the row with deletions off, both deletions are counted as deletes and as
    // refused, only the opening of K reaches the sink, and "after" has still lost its key.
    struct Case {
        std::u16string text;
        bool applyDeletions, opens;
        unsigned long skipped, firstSkipped, withoutKey, deletes, refused;
        size_t ops;
    } cases[] = {
        {k5 + u"\"a\"=\"1\"\r\n; comment\r\n\r\n", true, true, 0, 0, 0, 0, 0, 2},
        {k5 + u"\"a\"=dword:123456789\r\njunk\r\n\"b\"=\"1\"\r\n", true, true, 2, 4, 0, 0, 0, 2},
        {u"Windows Registry Editor Version 5.00\r\n\"early\"=\"x\"\r\n[no bracket\r\n", true, true, 2, 2, 0, 0, 0, 0},
        {k5 + u"\"a\"=\"1\"\r\n\"b\"=hex:01,\\\r\n[-HKEY_CURRENT_USER\\X]\r\n", true, true, 1, 5, 0, 1, 0, 3},
        {k5 + u"\"a\"=\"1\"\r\n", true, false, 0, 0, 1, 0, 0, 1},
        {k5 + u"\"gone\"=-\r\n[-HKEY_CURRENT_USER\\X]\r\n\"after\"=\"x\"\r\n", true, true, 0, 0, 1, 2, 0, 3},
        {k5 + u"\"gone\"=-\r\n[-HKEY_CURRENT_USER\\X]\r\n\"after\"=\"x\"\r\n", false, true, 0, 0, 1, 2, 2, 1},
        {u"REGEDIT\r\nHKEY_CLASSES_ROOT\\.x = y\r\nHKCU\\x = y\r\n\r\n", true, true, 1, 3, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TextSource source(c.text);
        RecordingSink sink(c.opens);
        RegParser parser(source, sink, c.applyDeletions);
        parser.Run();
        const RegParseCounts& n = parser.Counts();
        std::string what = Narrow16(c.text);
        EXPECT_EQ(n.skippedLines, c.skipped) << what;
        EXPECT_EQ(n.firstSkippedLine, c.firstSkipped) << what;
        EXPECT_EQ(n.valuesWithoutKey, c.withoutKey) << what;
        EXPECT_EQ(n.deleteLines, c.deletes) << what;
        EXPECT_EQ(n.refusedDeletions, c.refused) << what;
        EXPECT_EQ(sink.ops.size(), c.ops) << what;
    }
}

// The sandbox's roots are overridden for this process, so files name the real roots.
class RegImport : public ::testing::Test {
protected:
    // Each call writes the same in.reg, so a test has to import one text before it asks for the
    // next.
    std::wstring File(const std::wstring& text) {
        std::wstring path = temp.Path(L"in.reg");
        WriteUtf16File(path, text);
        return path;
    }
    // Members are built in this order and destroyed in reverse, so the sandbox is in place before
    // registry exists and outlives it.
    RegistrySandbox reg;
    TempFolder temp;
    CNtRegistry registry;
};

TEST_F(RegImport, SetsDeletesAndSkipsAsTheLinesSay) {
    reg.Load(
        LR"([HKCU\T\Old\Deeper]
"v"="1"
[HKCU\T]
"gone"="x"
"kept"="y")");
    // The nine-digit dword is passed over without stopping the import. The last line asks to
    // delete the root itself; T being there afterwards shows that this is not carried out. Root
    // names match in lower case too.
    registry.ImportFile(
        File(L"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\T\\Old]\r\n"
             L"[hkey_current_user\\T\\New] ; comment\r\n\"d\"=dword:1a\r\n\"bad\"=dword:123456789\r\n"
             L"[HKEY_CURRENT_USER\\T]\r\n\"gone\"=-\r\n[-HKEY_CURRENT_USER]\r\n"));
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\T\\Old"));
    // In a picture "" is the key itself, "\New" a subkey and "|kept" a value, shown as its type
    // number and its bytes in hex.
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"T"),
              (RegPicture{{L"", ""}, {L"|kept", "1:79000000"}, {L"\\New", ""}, {L"\\New|d", "4:1a000000"}}));
}

TEST_F(RegImport, AnsiFilesAndRegedit4StringTypes) {
    // No byte-order mark: the ANSI code page; REGEDIT4 expandable text is ANSI bytes.
    WriteBytesFile(temp.Path(L"a.reg"),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"s\"=\"abc\"\r\n"
                   "\"x\"=hex(2):25,41,25,00\r\n\"m\"=hex(7):61,00,62,00,00\r\n");
    // In REGEDIT4 each byte of types 2 and 7 is one character and is widened on import:
    // 25,41,25,00 is stored as 2500 4100 2500 0000.
    registry.ImportFile(temp.Path(L"a.reg"));
    WriteBytesFile(temp.Path(L"b.reg"),
                   "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n"
                   "\"x\"=hex(2):25,00,00,00\r\n");
    // This file has no byte-order mark either, yet its hex(2) bytes are stored unchanged. The
    // header, not the encoding of the file, decides whether they are widened.
    registry.ImportFile(temp.Path(L"b.reg"));
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"A"), (RegPicture{{L"", ""},
                                                              {L"|s", "1:6100620063000000"},
                                                              {L"|x", "2:2500410025000000"},
                                                              {L"|m", "7:61000000620000000000"}}));
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"B"), (RegPicture{{L"", ""}, {L"|x", "2:25000000"}}));
}

TEST_F(RegImport, ReportsWhatReachedTheRegistry) {
    reg.Load(
        LR"([HKCU\T\Old]
"v"="1")");
    RegImportReport report;
    std::wstring text =
        L"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\T\\Old]\r\n[HKEY_CURRENT_USER\\T\\New]\r\n"
        L"\"a\"=\"1\"\r\n\"b\"=dword:2\r\n\"bad\"=dword:123456789\r\n[HKEY_CURRENT_USER\\T\\Old]\r\n\"v\"=-\r\n";
    ASSERT_TRUE(registry.ImportFile(File(text), report, false));
    EXPECT_EQ(report.format, kRegFormat5);
    EXPECT_EQ(report.keysWritten, 2u);
    EXPECT_EQ(report.valuesWritten, 2u);
    EXPECT_EQ(report.refusedDeletions, 2u);
    EXPECT_EQ(report.skippedLines, 1u);
    EXPECT_EQ(report.firstSkippedLine, 7u);
    EXPECT_FALSE(report.Complete());
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\T\\Old", L"v"));

    // With deletions on, Old goes first and takes "v" with it. The later key line makes Old again,
    // empty, so "v"=- finds nothing to delete and only one deletion is counted.
    ASSERT_TRUE(registry.ImportFile(File(text), report));
    EXPECT_EQ(report.deletionsApplied, 1u);  // the value went with its key
    EXPECT_FALSE(reg.ValueExists(L"HKCU\\T\\Old", L"v"));

    for (const wchar_t* nothing : {L"", L"junk\r\n", L"Windows Registry Editor Version 5.00\r\n\r\n"}) {
        // The result says that the file could be read, not that it changed anything, so even an
        // empty file succeeds. The same report is passed again, so this also shows that counts
        // from the import before do not linger.
        ASSERT_TRUE(registry.ImportFile(File(nothing), report));
        EXPECT_TRUE(report.NothingApplied()) << Narrow(nothing);
    }
    EXPECT_EQ(report.format, kRegFormat5);
}

TEST_F(RegImport, MissingFileChangesNothing) {
    EXPECT_FALSE(registry.ImportFile(temp.Path(L"none.reg")));
    // With its folder and extension this path is 307 characters long, beyond MAX_PATH.
    EXPECT_FALSE(registry.ImportFile(L"C:\\" + std::wstring(300, L'a') + L".reg"));
}

// Everything the writer emits comes back as it was, however odd the data.
TEST_F(RegImport, ExportReadsBackByteForByte) {
    reg.Load(
        LR"([HKCU\R]
@="default"
"q\"b\\"="x\"y\\"
"dw"=dword:0000001a
"bin"=hex:01,ff,00
"exp"=expand:"%PATH%;x"
"multi"=multi:"a","b"
"qw"=hex(b):01,02,03,04,05,06,07,08
"dw8"=hex(4):01,02,03,04,05,06,07,08
"none"=hex(0):
"big"=hex(12345):ab
[HKCU\R\Sub\Deep]
"Ελληνικά"="日本語 עברית"
[HKCU\R\]bracket[x]])");
    // Raw UTF-16 bytes that a plain quoted string could not carry: no data at all, a line break, a
    // line break followed by what looks like a delete line, a NUL in the middle, no closing NUL,
    // and an odd number of bytes.
    const char* odd[] = {"", "a\0\n\0\0\0", "a\0\r\0[\0-\0\0\0", "a\0\0\0b\0\0\0", "a\0", "a\0b"};
    // The sizes are given in bytes because the data holds NULs, where measuring the string would
    // stop short. They must be kept in step with odd.
    const int oddSizes[] = {0, 6, 10, 8, 2, 3};
    for (int i = 0; i < 6; ++i) reg.SetValue(L"HKCU\\R\\Odd", L"s" + std::to_wstring(i), REG_SZ, odd[i], oddSizes[i]);
    std::string large(100000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    reg.SetValue(L"HKCU\\R\\Large", std::wstring(5000, L'n'), REG_BINARY, large.data(), large.size());
    std::wstring longText(30000, L'w');
    reg.SetString(L"HKCU\\R\\Large", L"text", longText);
    reg.CreateKey(L"HKCU\\R\\Wide\\" + std::wstring(200, L'k') + L"\\" + std::wstring(250, L'l'));
    std::wstring deep = L"HKCU\\R\\Deep";  // a key line far longer than 5520 characters
    // Thirty levels of 201 characters each, backslash included, add 6030 characters to the path
    // while each name stays within the registry's limit of 255.
    for (int level = 0; level < 30; ++level) deep += L"\\" + std::wstring(200, static_cast<wchar_t>(L'a' + level % 26));
    reg.SetString(deep, L"at the bottom", L"x");

    RegPicture before = PictureOf(HKEY_CURRENT_USER, L"R");
    std::wstring text = ExportText(L"HKEY_CURRENT_USER\\R");
    // The text has to be taken before this. With the tree gone, whatever the second picture shows
    // came from the file.
    reg.DeleteKey(L"HKCU\\R");
    registry.ImportFile(File(text));
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"R"), before);
    // Two empty pictures would be equal as well, so this makes sure the comparison covered the
    // whole tree.
    EXPECT_GT(before.size(), 25u);
}

}  // namespace

namespace {

// Gives the text's bytes, low byte first, without a byte-order mark. The length is passed
// explicitly because every second byte of plain ASCII text is 0.
std::string Utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Files that hold no valid line for the watched tree leave it as it was.
TEST_F(RegImport, BadFilesChangeNothing) {
    reg.Load(
        LR"([HKCU\W\Sub]
"v"="1")");
    // Takes in the whole of the user's root, so a key made outside W is noticed too.
    RegPicture before = PictureOf(HKEY_CURRENT_USER, L"");
    std::string garbage(70000, '\0');
    // Computed rather than random, so a failure can be repeated with the same bytes.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    // Deletes W and creates X, so a file wrongly accepted shows up in the picture either way.
    const std::wstring body = L"\r\n[-HKEY_CURRENT_USER\\W]\r\n[HKEY_CURRENT_USER\\X]\r\n";
    // The last case has a good header and opens an existing key. It then has a name of two million
    // characters, a hex list whose continuation runs into a key line, and that key line cut off
    // before its bracket. "v" must keep its old data through all of it.
    std::string cases[] = {
        "",
        "\xff\xfe",
        garbage,
        "\xff\xfe" + garbage,
        "\xfe\xff" + Utf16(L"Windows Registry Editor Version 5.00" + body),  // big-endian
        "\xef\xbb\xbf"
        "Windows Registry Editor Version 5.00\r\n[-HKEY_CURRENT_USER\\W]\r\n",  // UTF-8 mark
        "\xff\xfe" + Utf16(L"Windows Registry Editor Version 5.01" + body),
        "\xff\xfe" + Utf16(L"Windows Registry Editor Versio"),
        "REGEDIT4 x\r\n[-HKEY_CURRENT_USER\\W]\r\n",
        "\xff\xfe" + Utf16(L"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\W\\Sub]\r\n\"" +
                           std::wstring(2000000, L'n') + L"\"=\"x\"\r\n\"v\"=hex:01,\\\r\n\r\n[HKEY_CURRENT_USER\\W"),
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        std::wstring path = temp.Path(L"bad" + std::to_wstring(i) + L".reg");
        WriteBytesFile(path, cases[i]);
        registry.ImportFile(path);
        // Compared after each file, so a change is blamed on the case that made it.
        EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L""), before) << "case " << i;
    }
}

}  // namespace

namespace {

// The registry adds a NUL to string data when the unit after the data is one;
// the reader's buffer must never offer it.
TEST_F(RegImport, StringBytesWithoutNulAreStoredAsGiven) {
    std::wstring text = L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\N]\r\n";
    RegPicture expected = {{L"", ""}};
    // The values differ in length and follow one another in one file, so their data ends at many
    // different places in the reader's buffer.
    for (int units : {1, 2, 3, 5, 8, 13, 100, 1000, 50000}) {
        std::wstring name = L"s" + std::to_wstring(units);
        std::wstring line = L"\"" + name + L"\"=hex(1):";
        std::string hex;
        // The comma operator makes both appends part of the loop. For two units the line holds
        // 61,00,61,00 and the stored data must be 61006100, with no NUL added.
        for (int i = 0; i < units; ++i) line += i ? L",61,00" : L"61,00", hex += "6100";
        text += line + L"\r\n";
        expected[L"|" + name] = "1:" + hex;
    }
    registry.ImportFile(File(text));
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"N"), expected);
}

}  // namespace

namespace {

// In a case's text, {chars} stands for the characters' bytes as a file of its
// form writes them (one byte each in REGEDIT4 files, UTF-16 in 5.00 files),
// with "|" for a NUL; the registry receives the text in UTF-16 either way.
std::string FormBytes(const std::string& text, bool ansi) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t end = text.find('}', i);
        // A brace that is never closed is copied as it stands, like other text outside braces.
        if (text[i] != '{' || end == std::string::npos) {
            out += text[i];
            continue;
        }
        for (size_t j = i + 1; j < end; ++j) {
            char b[8];
            snprintf(b, sizeof b, ansi ? "%02x" : "%02x,00", text[j] == '|' ? 0 : static_cast<unsigned char>(text[j]));
            // Commas are put only between the characters of one group. Those between groups have
            // to stand in the case's own text.
            out += (j > i + 1 ? "," : "") + std::string(b);
        }
        // Leaves i on the closing brace, which the loop's own step then passes.
        i = end;
    }
    return out;
}

// "7:{ab|}" as PictureOf shows the stored value; "0:0102" as it is.
std::string StoredData(const std::string& expected) {
    std::string out;
    for (char c : FormBytes(expected, false))
        if (c != ',') out += c;
    return out;
}

// Continuation lines are read as the registry editor reads them (checked
// against wine regedit in tests/scripts/regedit_interop.sh): blank,
// whitespace-only and ";" comment lines inside a continuation are passed
// over, and the end of the file right after "\" keeps the bytes read so far.
// A line holding only "\" makes the editor drop the value; it is kept here and
// the line reported as skipped. A "#" line is no comment there: the value is
// dropped, as the editor drops it, and every line reported.
TEST_F(RegImport, ContinuationLinesAreReadAsTheRegistryEditorReadsThem) {
    struct Case {
        const char* what;
        std::string body;      // from line 4, after the header, an empty line and the key line
        std::string expected;  // the stored value V; empty when there is none
        unsigned long skipped, firstSkipped;
    } cases[] = {
        {"blank lines", "\"V\"=hex(7):{Line },\\\n  {con},\\\n\n  {cat},\\\n\n\n  {en},\\\n\n\n\n  {ation||}\n",
         "7:{Line concatenation||}", 0, 0},
        {"spaces", "\"V\"=hex(7):{A|},\\\n    \n  {B||}\n", "7:{A|B||}", 0, 0},
        {"tabs and spaces", "\"V\"=hex(7):{A|},\\\n\t \t\n\t{B||}\n", "7:{A|B||}", 0, 0},
        {"comment", "\"V\"=hex(7):{A|},\\\n; a comment\n  {B||}\n", "7:{A|B||}", 0, 0},
        {"indented comment", "\"V\"=hex(7):{A|},\\\n  \t; a comment\n  {B||}\n", "7:{A|B||}", 0, 0},
        {"comment ending in \\", "\"V\"=hex(7):{A|},\\\n; a comment \\\n  {B||}\n", "7:{A|B||}", 0, 0},
        {"comment after \\", "\"V\"=hex(7):{A|},\\ ; a comment\n  {B||}\n", "7:{A|B||}", 0, 0},
        {"all kinds, twice", "\"V\"=hex(7):{A|},\\\n\n ; a\n\t\n  {B|},\\\n;b\n\n   \n{||}\n", "7:{A|B|||}", 0, 0},
        {"end of file after \\", "\"V\"=hex(0):56,61,6c,75,65,\\", "0:56616c7565", 0, 0},
        {"end of file after \\ and a line break", "\"V\"=hex(0):56,61,6c,75,65,\\\n", "0:56616c7565", 0, 0},
        {"end of file after blank lines", "\"V\"=hex(7):{A|},\\\n\n  \n; c\n", "7:{A|}", 0, 0},
        {"a line of only \\", "\"V\"=hex(7):{A|},\\\n\\\n  {B||}\n", "7:{A|B||}", 1, 5},
        {"a line of only \\, indented, with a comment", "\"V\"=hex(7):{A|},\\\n\n  \\  ; c\n  {B||}\n\"W\"=x\n",
         "7:{A|B||}", 2, 6},
        {"# is no comment", "\"V\"=hex(7):{A|},\\\n# not a comment\n  {B||}\n", "", 3, 4},
    };
    for (const Case& c : cases) {
        for (bool ansi : {true, false}) {
            std::string text = std::string(ansi ? "REGEDIT4" : "Windows Registry Editor Version 5.00") +
                               "\n\n[HKEY_CURRENT_USER\\C]\n" + FormBytes(c.body, ansi);
            std::string file = ansi ? "" : "\xff\xfe";
            for (char ch : text) {
                // Cases are written with "\n" alone and get their "\r" here. The UTF-16 form needs
                // the explicit length 2, or the string would end at the zero byte.
                if (ch == '\n') file += ansi ? "\r" : std::string("\r\0", 2);
                file += ch;
                if (!ansi) file += '\0';
            }
            std::wstring path = temp.Path(L"continuation.reg");
            WriteBytesFile(path, file);
            // The key is shared by all cases. Without this, the value of the case before would
            // remain where a dropped one should leave nothing.
            reg.DeleteKey(L"HKCU\\C");
            RegImportReport report;
            ASSERT_TRUE(registry.ImportFile(path, report));
            // The key line is applied even when the value below it is dropped, so the key itself
            // is expected in each case.
            RegPicture expected = {{L"", ""}};
            if (!c.expected.empty()) expected[L"|V"] = StoredData(c.expected);
            std::string what = std::string(c.what) + (ansi ? " (REGEDIT4)" : " (5.00)");
            EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"C"), expected) << what;
            EXPECT_EQ(report.skippedLines, c.skipped) << what;
            EXPECT_EQ(report.firstSkippedLine, c.firstSkipped) << what;
        }
    }
}

}  // namespace
