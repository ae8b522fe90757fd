// The report a person keeps: the CSV read back by a strict RFC 4180 reader
// gives every text exactly, and the HTML page keeps every text as text.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "TestSupport.h"
#include "checks/FindingReasons.h"
#include "scan/FindingReport.h"

namespace {

typedef std::vector<std::wstring> Record;

// Characters that the CSV must carry unchanged and the HTML must replace, except the tab, which
// both keep. 0xFFFF is not a valid character in XML.
const std::wstring kControls = L"bell\x01tab\tdel\x7f end\xFFFF";

// Returns an empty string for invalid UTF-8, because MB_ERR_INVALID_CHARS makes the sizing call
// return 0. Callers use that as their validity test. The explicit length keeps embedded nulls and
// adds no terminator to the result.
std::wstring Wide(const std::string& utf8) {
    int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], size);
    return out;
}

// RFC 4180 as a strict reader takes it: records end with CRLF, a quoted field
// may hold anything, its quotes doubled; a quote inside an unquoted field, or
// text after a closing quote, is an error.
bool ParseCsv(const std::wstring& text, std::vector<Record>& records, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        Record record;
        for (;;) {
            std::wstring field;
            if (i < text.size() && text[i] == L'"') {
                // Starts after the opening quote and leaves i just past the closing one, so the
                // checks below see the character that follows the field.
                for (++i;; ++i) {
                    if (i >= text.size()) return error = "unterminated quote", false;
                    if (text[i] == L'"') {
                        // A doubled quote stands for one: the field "a""b" is read as a"b. The
                        // extra increment skips the second quote, which would otherwise end the
                        // field.
                        if (i + 1 < text.size() && text[i + 1] == L'"') {
                            field += L'"';
                            ++i;
                        } else {
                            ++i;
                            break;
                        }
                    } else {
                        field += text[i];
                    }
                }
            } else {
                // Stops at a lone CR or LF as well, which the CRLF test below then rejects.
                while (i < text.size() && text[i] != L',' && text[i] != L'\r' && text[i] != L'\n') {
                    if (text[i] == L'"') return error = "quote in an unquoted field", false;
                    field += text[i++];
                }
            }
            record.push_back(field);
            if (i < text.size() && text[i] == L',') {
                ++i;
                // A comma promises another field, even an empty one: a record ending in a comma
                // has an empty last field.
                continue;
            }
            // Also catches text after a closing quote and a last record without its line end. At
            // the end of the text i equals text.size(), which compare accepts as an empty range,
            // so the result is a mismatch and not an exception.
            if (text.compare(i, 2, L"\r\n") != 0) return error = "record not ended by CRLF", false;
            i += 2;
            break;
        }
        records.push_back(record);
    }
    return true;
}

// Findings whose texts break a careless writer: commas, quotes, line breaks,
// markup, characters beyond ASCII and beyond the basic plane, controls.
ScanModel HostileModel() {
    ScanModel model;
    // The value name mixes a lone LF with a CRLF, so a writer that normalises line ends would be
    // caught. The data holds a comma and quotes.
    ScanResult value =
        MakeFinding(1, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Caf\u00e9, \"Bar\"\\\u65e5\u672c", L"line1\nline2\r\nline3",
                    L"=cmd|' /C calc'!A0, \"C:\\x.exe\"", L"REGISTRY_ERROR_20");
    value.ticked = false;
    model.appPathResults.push_back(value);
    // The outer spaces must survive, and the text already looks escaped: its &amp; has to become
    // &amp;amp; in HTML to read back the same. The emoji takes two wchar_t units on Windows.
    model.fontResults.push_back(
        MakeFinding(1, L"HKEY_CURRENT_USER\\Fonts", L"", L" <b>&amp;</b> \U0001F600 ", L"REGISTRY_ERROR_24"));
    model.historyResults.push_back(
        MakeFinding(0, L"HKEY_CURRENT_USER\\Software\\</td><script>x</script>", L"", kControls, L"NO_SUCH_CODE"));
    model.shortcutResults.push_back(MakeFinding(0, L"C:\\Users\\a'b\\Desktop\\x.lnk", L"", L"", L"REGISTRY_ERROR_22"));
    // The last entry lacks the kind;key|name|data form, which tests how the report shows an entry
    // it cannot split.
    model.ignoreList = {L"1;HKEY_LOCAL_MACHINE\\SOFTWARE\\Ignored, \"really\"|{Default}|",
                        L"1;HKEY_CURRENT_USER\\Software\\X|Name|C:\\\u00fc.exe", L"not an entry"};
    return model;
}

std::wstring ReadAll(const std::wstring& path) {
    // Binary mode keeps each CRLF as two bytes. The byte-order mark stays in the returned text, so
    // callers compare it with the full report.
    std::ifstream in(path.c_str(), std::ios::binary);
    return Wide(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace

TEST(FindingReport, RowsNameEveryFindingThenTheIgnoreList) {
    const ScanModel model = HostileModel();
    const std::vector<FindingReport::Row> rows = FindingReport::Of(model).Rows();
    // Four findings and three ignore entries. This must be an ASSERT, since the loop below indexes
    // expected by the row number.
    ASSERT_EQ(rows.size(), 7u);
    // List order: appPath (group 1), font (1), history (2), shortcut (2).
    const struct {
        int group;
        const wchar_t* value;
        const wchar_t* action;
        FindingReport::Choice choice;
    } expected[] = {
        {1, L"line1\nline2\r\nline3", L"Deletes the value", FindingReport::kNotTicked},
        {1, L"(default)", L"Deletes the value", FindingReport::kTicked},
        {2, L"", L"Deletes the key", FindingReport::kTicked},
        {2, L"", L"Deletes the file", FindingReport::kTicked},
        {0, L"(default)", L"None", FindingReport::kIgnored},
        {0, L"Name", L"None", FindingReport::kIgnored},
        {0, L"", L"None", FindingReport::kIgnored},
    };
    // An unnamed value shows as (default), while a finding about a key or file has an empty value.
    // Ignored rows have group 0 and the action None, whatever their entry says.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].group, expected[i].group);
        EXPECT_EQ(rows[i].value, expected[i].value);
        EXPECT_EQ(rows[i].action, expected[i].action);
        EXPECT_EQ(rows[i].choice, expected[i].choice);
    }
    EXPECT_EQ(rows[0].key, model.appPathResults[0].keyPath);
    EXPECT_EQ(rows[0].problem, L"REGISTRY_ERROR_20");
    EXPECT_EQ(rows[0].pointsTo, model.appPathResults[0].valueData);
    EXPECT_EQ(rows[0].reason, FindingReason(model.appPathResults[0]));
    EXPECT_EQ(rows[2].reason, L"NO_SUCH_CODE");  // a code without a sentence reads as itself
    EXPECT_EQ(rows[4].key, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Ignored, \"really\"");
    EXPECT_EQ(rows[5].pointsTo, L"C:\\\u00fc.exe");
    EXPECT_EQ(rows[6].key, L"not an entry");  // shown whole, so that it can be found
}

TEST(FindingReport, CsvReadsBackExactlyWithAByteOrderMark) {
    const FindingReport report = FindingReport::Of(HostileModel());
    const std::string bytes = report.Csv();
    ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no UTF-8 byte-order mark";
    ASSERT_EQ(Wide(bytes.substr(3)).size() > 0, true) << "not valid UTF-8";
    std::vector<Record> records;
    std::string error;
    // The three bytes of the mark are cut off, or they would become part of the first header field
    // and records[0] would not match.
    ASSERT_TRUE(ParseCsv(Wide(bytes.substr(3)), records, error)) << error;
    ASSERT_EQ(records.size(), report.Rows().size() + 1);
    EXPECT_EQ(records[0],
              (Record{L"Group", L"Key", L"Value", L"Problem", L"Points to", L"Reason", L"Action", L"Choice"}));
    // Record 0 is the header, so row i is record i + 1.
    for (size_t i = 0; i < report.Rows().size(); ++i) {
        SCOPED_TRACE(i);
        const FindingReport::Row& row = report.Rows()[i];
        EXPECT_EQ(records[i + 1],
                  (Record{FindingReport::GroupName(row.group), row.key, row.value, row.problem, row.pointsTo,
                          row.reason, row.action, FindingReport::ChoiceName(row.choice)}));
    }
    // Spelled out here because the loop takes its expected names from GroupName and ChoiceName
    // themselves and would not notice a wrong one. Record 5 is row 4, the first ignore entry.
    EXPECT_EQ(records[1][0], L"Registry Errors Scan");
    EXPECT_EQ(records[1][7], L"Not ticked");
    EXPECT_EQ(records[5][7], L"Ignored");
    // An empty scan is the header alone.
    EXPECT_EQ(FindingReport::Of(ScanModel()).Csv(),
              "\xEF\xBB\xBFGroup,Key,Value,Problem,Points to,Reason,Action,Choice\r\n");
}

TEST(FindingReport, StoppedScanSaysSoInBothFormats) {
    ScanModel model;
    const std::string finished = FindingReport::Of(model).Csv();
    // The word may not occur anywhere in the page of a finished scan, not even in a style rule.
    EXPECT_EQ(FindingReport::Of(model).Html().find("stopped"), std::string::npos);
    model.scanStopped = 1;
    const FindingReport report = FindingReport::Of(model);
    // The stop adds one last record after the normal output. Its five commas leave Group to Points
    // to empty, so the sentence falls under Reason.
    EXPECT_EQ(report.Csv(), finished +
                                ",,,,,The scan was stopped before it ended: this report holds only what it found "
                                "until then,None,Scan stopped\r\n");
    EXPECT_NE(report.Html().find("<p class=\"stopped\"><strong>The scan was stopped before it ended"),
              std::string::npos);
}

TEST(FindingReport, HtmlKeepsEveryTextAsTextInBalancedElements) {
    const FindingReport report = FindingReport::Of(HostileModel());
    const std::wstring html = Wide(report.Html());
    ASSERT_FALSE(html.empty()) << "not valid UTF-8";
    EXPECT_EQ(html.compare(0, 15, L"<!DOCTYPE html>"), 0);

    // Elements open and close in order; no "<" or "&" starts anything else.
    std::vector<std::wstring> open;
    std::vector<std::wstring> cells;  // the text of every <td>, unescaped
    std::wstring text;
    // The loop has no increment of its own: each branch moves i forward or leaves the test through
    // a fatal assertion.
    for (size_t i = 0; i < html.size();) {
        if (html[i] == L'&') {
            static const struct {
                const wchar_t* entity;
                wchar_t c;
            } kEntities[] = {{L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&#39;", L'\''}};
            // Only these five entities are accepted, so any other use of & fails, including a
            // numeric reference other than the one for the apostrophe.
            bool known = false;
            for (const auto& e : kEntities) {
                size_t length = wcslen(e.entity);
                if (html.compare(i, length, e.entity) == 0) {
                    text += e.c;
                    i += length;
                    known = true;
                    break;
                }
            }
            ASSERT_TRUE(known) << "bare & at " << i;
            continue;
        }
        if (html[i] == L'>') FAIL() << "bare > at " << i;
        if (html[i] != L'<') {
            wchar_t c = html[i++];
            // Tab and LF are the only control characters let through; a raw CR fails too, which is
            // why the page has to replace it.
            EXPECT_FALSE((c < 0x20 && c != L'\t' && c != L'\n') || c == 0x7F || c == 0xFFFE || c == 0xFFFF)
                << "a character XML does not allow: " << static_cast<int>(c);
            text += c;
            continue;
        }
        // The tag is taken to end at the first >, so a raw > inside an attribute value would cut
        // it short.
        size_t end = html.find(L'>', i);
        ASSERT_NE(end, std::wstring::npos);
        std::wstring tag = html.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag[0] == L'!') continue;
        // Such an element has no closing tag, so it is not pushed on the stack, and the text
        // gathered so far is kept.
        if (tag.back() == L'/') continue;  // <meta .../>
        // Reduces a tag to its element name: /td gives td, and p class="stopped" gives p. Without
        // a space find returns npos and the whole name stays.
        std::wstring name = tag.substr(tag[0] == L'/' ? 1 : 0);
        name = name.substr(0, name.find(L' '));
        if (tag[0] == L'/') {
            ASSERT_FALSE(open.empty()) << "stray </" << Narrow(name) << ">";
            ASSERT_EQ(open.back(), name) << "</" << Narrow(name) << "> closes <" << Narrow(open.back()) << ">";
            open.pop_back();
            // The text is what came after the last opening or closing tag, so a cell with an
            // element nested in it would lose its earlier text and fail the comparison below.
            if (name == L"td") cells.push_back(text);
        } else {
            open.push_back(name);
        }
        text.clear();
    }
    EXPECT_TRUE(open.empty());

    // Each row's cells after the group (the section names it), in order.
    ASSERT_EQ(cells.size(), report.Rows().size() * 7);
    // Findings group by group, then the ignore list: here the report's order.
    for (size_t r = 0; r < report.Rows().size(); ++r) {
        SCOPED_TRACE(r);
        const FindingReport::Row& row = report.Rows()[r];
        // Seven cells for each row, one less than the CSV has columns: row 2 starts at cells[14].
        const std::wstring* cell = &cells[r * 7];
        EXPECT_EQ(cell[0], row.key);
        // The CR appears as the visible symbol U+240D, while both LFs stay as they are.
        EXPECT_EQ(cell[1], row.value == L"line1\nline2\r\nline3" ? L"line1\nline2\x240D\nline3" : row.value);
        EXPECT_EQ(cell[2], row.problem);
        // 0x01 and 0x7F turn into their visible symbols U+2401 and U+2421, 0xFFFF into the
        // replacement character U+FFFD, and the tab is kept.
        EXPECT_EQ(cell[3], row.pointsTo == kControls ? L"bell\x2401tab\tdel\x2421 end\xFFFD" : row.pointsTo);
        EXPECT_EQ(cell[4], row.reason);
        EXPECT_EQ(cell[5], row.action);
        EXPECT_EQ(cell[6], FindingReport::ChoiceName(row.choice));
    }
    // A group without findings still gets its heading, with a count of 0.
    for (const wchar_t* heading : {L"<h2>Registry Errors Scan (2)</h2>", L"<h2>User Related Errors (2)</h2>",
                                   L"<h2>Other Related Errors (0)</h2>", L"<h2>Ignored items (3)</h2>"})
        EXPECT_NE(html.find(heading), std::wstring::npos) << Narrow(heading);
}

TEST(FindingReport, SaveWritesTheChosenFormatWholeOrNotAtAll) {
    TempFolder folder;
    const FindingReport report = FindingReport::Of(HostileModel());
    const struct {
        const wchar_t* name;
        FindingReport::Format format;
    } paths[] = {{L"a.csv", FindingReport::kCsv},     {L"a.HTML", FindingReport::kHtml},
                 {L"a.htm", FindingReport::kHtml},    {L"a.txt", FindingReport::kCsv},
                 {L"a", FindingReport::kCsv},         {L"x.html\\a", FindingReport::kCsv},
                 {L"a.html.csv", FindingReport::kCsv}};
    // The last extension of the last path part decides, in any case: a.html.csv is CSV, and so is
    // x.html\a, where only the folder is named .html. Anything else falls back to CSV.
    for (const auto& p : paths) EXPECT_EQ(FindingReport::FormatOfPath(folder.Path(p.name)), p.format) << Narrow(p.name);

    std::wstring problem;
    // The file exists with other content, so the save has to replace it and not append.
    const std::wstring csv = folder.MakeFile(L"report.csv", "old");
    ASSERT_TRUE(report.Save(csv, FindingReport::kCsv, problem)) << Narrow(problem);
    EXPECT_EQ(ReadAll(csv), Wide(report.Csv()));
    const std::wstring html = folder.Path(L"report.html");
    ASSERT_TRUE(report.Save(html, FindingReport::kHtml, problem)) << Narrow(problem);
    EXPECT_NE(ReadAll(html).find(L"<h1>Veltrane scan report</h1>"), std::wstring::npos);

    // The folder is missing, so the save must fail, name the path in its message and create
    // nothing.
    const std::wstring nowhere = folder.Path(L"missing\\report.csv");
    EXPECT_FALSE(report.Save(nowhere, FindingReport::kCsv, problem));
    EXPECT_NE(problem.find(nowhere), std::wstring::npos) << Narrow(problem);
    EXPECT_EQ(GetFileAttributesW(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
    // Nothing is left beside the files.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(folder.Path(L"*").c_str(), &data);
    int files = 0;
    if (find != INVALID_HANDLE_VALUE) {
        // Counts files only, since the search also returns folders such as . and .. as entries.
        do files += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Just report.csv and report.html: a temporary file left by any of the three saves would raise
    // the count.
    EXPECT_EQ(files, 2);
}
