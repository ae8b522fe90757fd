// Times the full scan against a raw walk of the keys it visits, in one
// process, and reports the scan's peak working set. Run it on the corpus
// prefix (tools/make-corpus.py); bench/run.sh does all of that.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <process.h>

#include <cstdio>

#include "bench/CheckTimes.h"
#include "bench/LabelWindowView.h"
#include "bench/RawWalk.h"
#include "repair/Backup.h"
#include "repair/RepairEngine.h"
#include "repair/SortStringArray.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / frequency.QuadPart;
}

double PeakWorkingSetMb() {
    PROCESS_MEMORY_COUNTERS pmc = {sizeof(pmc)};
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.PeakWorkingSetSize / (1024.0 * 1024.0);
}

double TimedRawWalk(RawWalkCounts& counts) {
    double t = Now();
    counts = RawWalkScanKeys();
    return Now() - t;
}

class QuietBackupView : public IBackupView {
public:
    void SetStatus(const std::wstring&) override {}
};

// Each part of the scan against its part of the raw walk.
void PrintAreaRatios(const RawWalkCounts& counts) {
    printf("  %-24s %9s %9s %9s %7s %9s\n", "part", "scan s", "labels s", "raw s", "ratio", "no labels");
    for (int a = 0; a < kRawWalkAreaCount; ++a) {
        const RawWalkArea& area = kRawWalkAreas[a];
        double scan = CheckSeconds(area.firstCheck, area.lastCheck);
        double labels = CheckLabelSeconds(area.firstCheck, area.lastCheck);
        double raw = counts.areaSeconds[a];
        printf("  %-24s %9.2f %9.2f %9.2f %7.2f %9.2f\n", area.name, scan, labels, raw, raw > 0 ? scan / raw : 0,
               raw > 0 ? (scan - labels) / raw : 0);
    }
}

// The backup of everything the scan found, into <folder>Backup\, then the
// repair of it all; the key list goes to <folder>keys.txt so the registry
// editor can export the same keys.
void BenchFix(const std::wstring& folder) {
    ScanModel& model = App();
    model.dataFolder = folder;
    QuietBackupView view;
    double t = Now();
    BackupOutcome outcome = RunBackup(model, view);
    double seconds = Now() - t;
    CSortStringArray keys;
    for (const ResultListInfo& info : AllResultLists())
        if (info.list != &ScanModel::shortcutResults)
            for (const ScanResult& f : model.*info.list) keys.Add(f.keyPath);
    keys.Sort();
    FILE* out = _wfopen((folder + L"keys.txt").c_str(), L"wb");
    if (out) {
        for (const std::wstring& k : keys) fprintf(out, "%ls\n", k.c_str());
        fclose(out);
    }
    printf("backup: %d keys listed, %d exported, %d skipped, complete %d, %.2f s\n", outcome.keysListed,
           outcome.keysExported, outcome.keysSkipped, outcome.complete ? 1 : 0, seconds);
    printf("RESULT backup_s=%.3f backup_keys=%d archive=%ls\n", seconds, outcome.keysListed,
           outcome.archivePath.c_str());
    if (!outcome.complete) return;  // as the fixing page: nothing is deleted without a whole backup

    // As on the fixing page: the repair runs on its own thread and writes the
    // status label of a window that this thread serves.
    LabelWindow labels;
    FixLabelView fixView(labels);
    t = Now();
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 0, [](void* v) -> unsigned { RepairFindings(App(), *static_cast<FixLabelView*>(v)); return 0; }, &fixView, 0,
        nullptr));
    if (!thread) return;
    WaitServingMessages(thread);
    CloseHandle(thread);
    seconds = Now() - t;
    printf("repair: %d records, %.2f s, %ld status writes taking %.2f s\n", model.totalCount - 1, seconds,
           labels.writes, labels.seconds);
    printf("RESULT repair_s=%.3f repair_label_s=%.3f\n", seconds, labels.seconds);
}

}  // namespace

// scan_bench [--fix FOLDER\]
int wmain(int argc, wchar_t** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);  // progress shows up even if a run is cut short
    std::wstring backupFolder;
    if (argc == 3 && lstrcmpW(argv[1], L"--fix") == 0) backupFolder = argv[2];
    RawWalkCounts first, counts;
    double raw1 = TimedRawWalk(first);
    printf("raw walk (first run): %.2f s\n", raw1);
    double peakBefore = PeakWorkingSetMb();

    LabelWindowView view;
    ScanDriver driver(view, TimedCheckGroups(view));
    double t = Now();
    driver.canStart = 1;
    driver.StartScan();
    driver.WaitForScanThread();
    double scan = Now() - t;
    double peakAfter = PeakWorkingSetMb();

    double raw2 = TimedRawWalk(counts);
    double raw = raw1 < raw2 ? raw1 : raw2;
    int findings = App().totalCount - 1;
    printf("raw walk: %ld keys, %ld values, %.2f s (runs %.2f s, %.2f s)\n", counts.keys, counts.values, raw, raw1,
           raw2);
    const LabelWindow& labels = view.labels;
    printf("full scan: %.2f s, %d findings, %ld label writes taking %.2f s (%.0f%% of the scan)\n", scan, findings,
           labels.writes, labels.seconds, 100.0 * labels.seconds / scan);
    PrintCheckTimes(scan);
    PrintAreaRatios(raw1 < raw2 ? first : counts);
    printf("scan / raw walk: %.2f; without the label writes' time %.2f\n", scan / raw, (scan - labels.seconds) / raw);
    printf("peak working set: %.1f MB before the scan, %.1f MB after it\n", peakBefore, peakAfter);
    printf(
        "RESULT scan_s=%.3f raw_s=%.3f ratio=%.3f keys=%ld findings=%d label_writes=%ld label_s=%.3f "
        "peak_before_mb=%.1f peak_mb=%.1f\n",
        scan, raw, scan / raw, counts.keys, findings, labels.writes, labels.seconds, peakBefore, peakAfter);
    fflush(stdout);
    if (!backupFolder.empty()) BenchFix(backupFolder);
    return 0;
}
