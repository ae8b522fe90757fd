// The last look before the repair deletes a finding. The findings are tested
// again by the checks that found them, and each key or value is compared,
// just before its deletion, with what the backup archive holds. A finding
// that is healthy now, that changed since the backup's export, or that the
// archive does not hold is left alone: the user was shown, and the archive
// can give back, only what the scan and the export saw. The repair asks
// about each operation (RepairPlan) before any of its own deletions touch
// that key, so only what others wrote is taken for a change.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

// One key's values as an export holds them: lower-case name -> type, bytes.
struct KeySnapshot {
    std::map<std::wstring, std::pair<unsigned long, std::vector<unsigned char>>> values;
};
// Keys by lower-case full path ("hkey_local_machine\software\...").
typedef std::map<std::wstring, KeySnapshot> RegistrySnapshot;

class RepairGuard {
public:
    // Re-runs, apart from the scan the user sees (IsolatedScan), the groups
    // of checks in which the model has ticked findings, and keeps what they find.
    void RetestFindings(const ScanModel& model, const CheckGroups& checks);
    // Reads the registry export of the backup archive; false (and nothing
    // held) when the archive holds none that can be read.
    bool LoadArchive(const std::wstring& archivePath);

    // True when the finding is still found as the scan found it, and its
    // key (with everything below it) or value is now exactly as in the archive.
    bool MayDelete(const ScanResult& finding) const;
    // True when the checks, run again, still report the finding as the scan
    // did. A key's deletion takes every finding below it: each must be.
    bool StillFound(const ScanResult& finding) const;

    // Test seam: called between the comparison and the deletion's turn, as
    // another program's write would fall there.
    static void (*beforeCompare)(const ScanResult& finding);

    // What the checks, run again, must report for a finding to count as the
    // same: kind, key, value name, data and code.
    static std::wstring Identity(const ScanResult& finding);

private:
    bool SameAsArchive(const ScanResult& finding) const;

    std::set<std::wstring> stillFound;
    RegistrySnapshot archive;
    bool archiveLoaded = false;
};

// The key at fullPath ("HKEY_...\path") with every key below it, read now.
// False when the key cannot be opened.
bool ReadRegistrySnapshot(const std::wstring& fullPath, RegistrySnapshot& snapshot);
// Parses an export file's bytes (UTF-16 with byte-order mark, as the backup writes it).
bool ReadExportSnapshot(const std::vector<unsigned char>& bytes, RegistrySnapshot& snapshot);
