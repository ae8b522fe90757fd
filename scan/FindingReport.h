// A report of a scan that a person can keep: every finding with its group,
// key, value, code, data, reason, action and whether the repair takes it,
// then the entries of the ignore list. Written as CSV for spreadsheets
// (RFC 4180 quoting, UTF-8 with a byte-order mark so that Excel reads it) or
// as a printable HTML page grouped like the review page. No window: the
// review page and the console write the same report.
//
//   FindingReport report = FindingReport::Of(App());
//   std::wstring problem;
//   if (!report.Save(path, FindingReport::FormatOfPath(path), problem)) ...
#pragma once

#include <string>
#include <vector>

#include "scan/ScanResult.h"

class FindingReport {
public:
    enum Format { kCsv, kHtml };
    enum Choice { kTicked, kNotTicked, kIgnored };

    struct Row {
        int group = 0;  // 1-3; 0 for an entry of the ignore list
        std::wstring key, value, problem, pointsTo, reason, action;
        Choice choice = kTicked;
    };

    // The findings of the model in list order, then its ignore list's entries.
    static FindingReport Of(const ScanModel& model);
    // HTML for a path ending in ".htm" or ".html" (any case), else CSV.
    static Format FormatOfPath(const std::wstring& path);
    // The caption of a group, as the review page and the console name it.
    static const wchar_t* GroupName(int group);
    static const wchar_t* ChoiceName(Choice choice);

    void Add(const Row& row) { rows.push_back(row); }
    // The user stopped the scan: the report says that it holds only what was
    // found until then (a line under the HTML title, a first row in the CSV).
    void SetScanStopped(bool stopped) { scanStopped = stopped; }
    bool ScanStopped() const { return scanStopped; }
    const std::vector<Row>& Rows() const { return rows; }

    // The file's bytes: UTF-8, the CSV with a byte-order mark and CRLF line ends.
    std::string Csv() const;
    std::string Html() const;
    // Writes the file whole or not at all (an existing file stays as it was
    // when writing fails); false with the reason in problem.
    bool Save(const std::wstring& path, Format format, std::wstring& problem) const;

private:
    std::vector<Row> rows;
    bool scanStopped = false;
};
