/*
 * Turns a scan model into a list of rows and writes that list as CSV or as an HTML page, both in
 * UTF-8. Of gathers the findings first and the ignore list after them; CSV keeps that order, while
 * HTML picks the rows out again group by group. Both formats take their cells from CellsOf and
 * escape them in their own way as they are appended. Save builds the whole output in memory before
 * it creates the file.
 */
#include "scan/FindingReport.h"

#include <windows.h>

#include "base/ReplacingFile.h"
#include "base/Utf8Text.h"
#include "checks/FindingReasons.h"
#include "scan/IgnoreListFile.h"
#include "scan/ScanResult.h"

namespace {

// Same order as the cells from CellsOf; the two must change together. HTML leaves out column 0,
// because the group is its section heading.
const wchar_t* const kColumnTitles[] = {L"Group",     L"Key",    L"Value",  L"Problem",
                                        L"Points to", L"Reason", L"Action", L"Choice"};

// Has no full stop, since the HTML page adds its own.
const wchar_t kStoppedNote[] = L"The scan was stopped before it ended: this report holds only what it found until then";

std::wstring ShownValueName(const std::wstring& name) { return name.empty() ? L"(default)" : name; }

std::vector<std::wstring> CellsOf(const FindingReport::Row& row) {
    return {FindingReport::GroupName(row.group),  row.key, row.value, row.problem, row.pointsTo, row.reason, row.action,
            FindingReport::ChoiceName(row.choice)};
}

// RFC 4180: a field with a quote, a comma or a line break goes in quotes,
// its quotes doubled. Spaces at either end are quoted too, since some
// spreadsheets trim them otherwise.
std::wstring CsvField(const std::wstring& text) {
    bool quote = text.find_first_of(L"\",\r\n") != std::wstring::npos ||
                 (!text.empty() && (text.front() == L' ' || text.back() == L' '));
    if (!quote) return text;
    std::wstring out = L"\"";
    // For example, the text say "a", b becomes "say ""a"", b" with its outer quotes.
    for (wchar_t c : text) {
        if (c == L'"') out += L'"';
        out += c;
    }
    return out + L"\"";
}

// Text for an element or an attribute. Registry data may hold characters
// that XML does not allow at all (controls, U+FFFE, U+FFFF): a control shows
// as its picture (U+2400 on), the others as the replacement character, so
// that the page stays well-formed and the character is still visible.
std::wstring HtmlText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'"':
                out += L"&quot;";
                break;
            case L'\'':
                out += L"&#39;";
                break;
            // Kept as they are, because the table cells are styled pre-wrap and so show tabs and
            // line breaks.
            case L'\t':
            case L'\n':
                out += c;
                break;
            // An HTML parser turns a raw carriage return into a line feed, so it would vanish as a
            // character of its own; CR LF shows as the picture followed by a break.
            case L'\r':
                out += L"\x240D";
                break;
            default:
                // For example, U+0001 becomes U+2401. Delete (0x7F) lies outside that run and has
                // its picture at U+2421.
                if (c < 0x20)
                    out += static_cast<wchar_t>(0x2400 + c);
                else if (c == 0x7F)
                    out += L"\x2421";
                else if (c == 0xFFFE || c == 0xFFFF)
                    out += L"\xFFFD";
                else
                    out += c;
        }
    }
    return out;
}

std::wstring Count(size_t n, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(n) + L" " + (n == 1 ? one : many);
}

// Key paths can be long and without spaces, so overflow-wrap lets them break inside a cell;
// pre-wrap keeps runs of spaces that HTML would otherwise collapse. In print, the table head
// repeats on each page.
const wchar_t kStyle[] =
    L"body{font-family:Segoe UI,Verdana,sans-serif;font-size:10pt;margin:1.5em;color:#000}"
    L"h1{font-size:16pt;margin:0 0 .3em}h2{font-size:12pt;margin:1.4em 0 .4em}"
    L"table{border-collapse:collapse;width:100%}"
    L"th,td{border:1px solid #999;padding:2px 5px;text-align:left;vertical-align:top}"
    L"th{background:#e8e8e8}td{overflow-wrap:anywhere;white-space:pre-wrap}"
    L"tr.not-ticked td{color:#555}"
    L"@media print{body{margin:0}thead{display:table-header-group}tr{page-break-inside:avoid}}";

}  // namespace

const wchar_t* FindingReport::GroupName(int group) {
    // Group 0 holds the ignored items; the others are named as everywhere else.
    return group == 0 ? L"Ignored items" : ScanGroupName(group);
}

const wchar_t* FindingReport::ChoiceName(Choice choice) {
    switch (choice) {
        case kTicked:
            return L"Ticked";
        case kNotTicked:
            return L"Not ticked";
        case kIgnored:
            return L"Ignored";
    }
    return L"";
}

FindingReport FindingReport::Of(const ScanModel& model) {
    FindingReport report;
    report.SetScanStopped(model.scanStopped != 0);
    for (const ResultListInfo& info : AllResultLists()) {
        // The list is a pointer to a member of ScanModel, so one loop serves each result list.
        for (const ScanResult& finding : model.*info.list) {
            Row row;
            row.group = info.group;
            row.key = finding.keyPath;
            // Other kinds leave the cell empty, which keeps them apart from "(default)", shown for
            // a value whose name is empty.
            if (finding.kind == 1) row.value = ShownValueName(finding.valueName);
            row.problem = finding.errorCode;
            row.pointsTo = finding.valueData;
            row.reason = FindingReason(finding);
            row.action = FindingAction(finding, info.list == &ScanModel::shortcutResults);
            row.choice = finding.ticked ? kTicked : kNotTicked;
            report.Add(row);
        }
    }
    for (const std::wstring& line : model.ignoreList.Lines()) {
        IgnoreEntryParts parts = SplitIgnoreEntry(line);
        Row row;
        row.choice = kIgnored;
        // An entry that can never match is shown whole.
        row.key = parts.wellFormed ? parts.keyPath : line;
        // Ignore entries write the unnamed value as {Default}; it is shown here in the same form
        // as for findings.
        if (parts.wellFormed)
            row.value = parts.valueName == L"{Default}" ? std::wstring(L"(default)") : parts.valueName;
        row.pointsTo = parts.data;
        row.reason = L"On the ignore list: the scan does not report it";
        row.action = L"None";
        report.Add(row);
    }
    return report;
}

FindingReport::Format FindingReport::FormatOfPath(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    // A dot followed by a separator belongs to a folder name: C:\my.reports\scan has no extension
    // and gives CSV.
    if (dot == std::wstring::npos || path.find_first_of(L"\\/", dot) != std::wstring::npos) return kCsv;
    std::wstring extension = path.substr(dot);
    // The comparison ignores case, so SCAN.HTM gives HTML; an extension other than these two falls
    // back to CSV.
    return lstrcmpiW(extension.c_str(), L".htm") == 0 || lstrcmpiW(extension.c_str(), L".html") == 0 ? kHtml : kCsv;
}

std::string FindingReport::Csv() const {
    std::wstring text;
    // The text is empty only before the first title, which therefore gets no comma in front.
    for (const wchar_t* title : kColumnTitles) text += (text.empty() ? L"" : L",") + std::wstring(title);
    text += L"\r\n";
    // Five empty fields put the note in the sixth column, Reason; "None" and "Scan stopped" then
    // fill Action and Choice, so the line has eight fields like the others.
    if (scanStopped) text += L",,,,," + CsvField(kStoppedNote) + L",None,Scan stopped\r\n";
    for (const Row& row : rows) {
        std::vector<std::wstring> cells = CellsOf(row);
        for (size_t c = 0; c < cells.size(); ++c) text += (c ? L"," : L"") + CsvField(cells[c]);
        text += L"\r\n";
    }
    // The byte order mark lets spreadsheet programs recognise UTF-8 instead of assuming the local
    // code page. It is added after the conversion because these are already encoded bytes.
    return "\xEF\xBB\xBF" + Utf8(text);
}

std::string FindingReport::Html() const {
    size_t findings = 0, ticked = 0, ignored = 0;
    for (const Row& row : rows) {
        if (row.choice == kIgnored) {
            ++ignored;
        } else {
            ++findings;
            if (row.choice == kTicked) ++ticked;
        }
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t written[64];
    wsprintfW(written, L"%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);

    std::wstring html =
        L"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
        L"<title>Veltrane scan report</title>\n<style>";
    html += kStyle;
    html += L"</style>\n</head>\n<body>\n<h1>Veltrane scan report</h1>\n<p>Written ";
    html += written;
    html += L". " + Count(findings, L"finding", L"findings") + L", " + std::to_wstring(ticked) +
            L" ticked for repair; " + Count(ignored, L"entry", L"entries") + L" on the ignore list.</p>\n";
    if (scanStopped) html += L"<p class=\"stopped\"><strong>" + std::wstring(kStoppedNote) + L".</strong></p>\n";
    // Findings by group in the review page's order, then the ignore list.
    const int kSections[] = {1, 2, 3, 0};
    // A group absent from kSections would be counted in the summary above but get no table, so a
    // new group must be added there.
    for (int group : kSections) {
        size_t inGroup = 0;
        for (const Row& row : rows) inGroup += (row.group == group) ? 1 : 0;
        // Only the ignore list disappears when empty; an empty finding group keeps its heading
        // with "None."
        if (group == 0 && inGroup == 0) continue;
        html += L"<h2>" + HtmlText(GroupName(group)) + L" (" + std::to_wstring(inGroup) + L")</h2>\n";
        if (inGroup == 0) {
            html += L"<p>None.</p>\n";
            continue;
        }
        html += L"<table>\n<thead><tr>";
        for (size_t c = 1; c < sizeof(kColumnTitles) / sizeof(kColumnTitles[0]); ++c)
            html += L"<th>" + std::wstring(kColumnTitles[c]) + L"</th>";
        html += L"</tr></thead>\n<tbody>\n";
        for (const Row& row : rows) {
            if (row.group != group) continue;
            std::vector<std::wstring> cells = CellsOf(row);
            html += row.choice == kNotTicked ? L"<tr class=\"not-ticked\">" : L"<tr>";
            // Starts at 1 like the header loop; the two must skip the same column or the cells
            // shift under the wrong titles.
            for (size_t c = 1; c < cells.size(); ++c) html += L"<td>" + HtmlText(cells[c]) + L"</td>";
            html += L"</tr>\n";
        }
        html += L"</tbody>\n</table>\n";
    }
    html += L"</body>\n</html>\n";
    return Utf8(html);
}

bool FindingReport::Save(const std::wstring& path, Format format, std::wstring& problem) const {
    const std::string bytes = format == kHtml ? Html() : Csv();
    ReplacingFile file;
    if (!file.Create(path)) {
        problem =
            L"The report could not be written to " + path + L": the folder cannot be written to or does not exist.";
        return false;
    }
    DWORD written = 0;
    // Commit comes last in the chain, so it is reached only when every byte was written; a failure
    // at any step, Commit included, leads to Abandon.
    if (!WriteFile(file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !file.Commit()) {
        file.Abandon();
        problem = L"The report could not be written to " + path + L".";
        return false;
    }
    return true;
}
