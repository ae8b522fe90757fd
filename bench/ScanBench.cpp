// Times the full scan against a raw walk of the keys it visits, in one
// process, and reports the scan's peak working set. Run it on the corpus
// prefix (tools/make-corpus.py); bench/run.sh does all of that.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>

#include "bench/CheckTimes.h"
#include "bench/LabelWindowView.h"
#include "bench/RawWalk.h"
#include "repair/Backup.h"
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

// The backup of everything the scan found, into <folder>Backup\; the key
// list goes to <folder>keys.txt so the registry editor can export the same.
void BenchBackup(const std::wstring& folder) {
    ScanModel& model = App();
    model.programFolder = folder;
    QuietBackupView view;
    double t = Now();
    BackupOutcome outcome = RunBackup(view);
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
}

}  // namespace

// scan_bench [--backup FOLDER\]
int wmain(int argc, wchar_t** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);  // progress shows up even if a run is cut short
    std::wstring backupFolder;
    if (argc == 3 && lstrcmpW(argv[1], L"--backup") == 0) backupFolder = argv[2];
    RawWalkCounts counts;
    double raw1 = TimedRawWalk(counts);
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
    printf("full scan: %.2f s, %d findings, %ld label writes taking %.2f s (%.0f%% of the scan)\n", scan, findings,
           view.labelWrites, view.labelSeconds, 100.0 * view.labelSeconds / scan);
    PrintCheckTimes(scan);
    printf("scan / raw walk: %.2f; without the label writes' time %.2f\n", scan / raw,
           (scan - view.labelSeconds) / raw);
    printf("peak working set: %.1f MB before the scan, %.1f MB after it\n", peakBefore, peakAfter);
    printf(
        "RESULT scan_s=%.3f raw_s=%.3f ratio=%.3f keys=%ld findings=%d label_writes=%ld label_s=%.3f "
        "peak_before_mb=%.1f peak_mb=%.1f\n",
        scan, raw, scan / raw, counts.keys, findings, view.labelWrites, view.labelSeconds, peakBefore, peakAfter);
    fflush(stdout);
    if (!backupFolder.empty()) BenchBackup(backupFolder);
    return 0;
}
