// What one repair did with the ticked registry findings. Every ticked finding
// is counted once: repaired + alreadyGone + skipped + failed is what was ticked.
#pragma once

struct RepairCounts {
    int fixed = 0;               // deleted, by its own deletion or with a key above it
    int alreadyGone = 0;         // "Already gone": not there any more when the repair came to it
    int skipped = 0;             // "Skipped: changed since the scan"
    int failed = 0;              // "Fixed Unsuccess"
    int emptiedKeys = 0;         // keys the repair's deletions left empty, removed too (not findings)
    int cleaned[3] = {0, 0, 0};  // repaired per group, for the scan history

    int Ticked() const { return fixed + alreadyGone + skipped + failed; }
};
