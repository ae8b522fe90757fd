// The baseline of the scan benchmark: opens every key that the scan visits
// once, enumerates its values with their data and its subkeys, and closes it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The walk's parts, each covering a run of checks in scan order, so that
// each part of the scan can be set against its own baseline.
struct RawWalkArea {
    const char* name;
    int firstCheck, lastCheck;  // indexes into the standard groups, in order
};
const RawWalkArea kRawWalkAreas[] = {{"Machine lists", 0, 5},        {"COM registrations", 6, 6},
                                     {"Classes and extensions", 7, 8}, {"History and start menu", 9, 10},
                                     {"Uninstall and sounds", 11, 12}, {"User hives", 13, 13}};
const int kRawWalkAreaCount = sizeof(kRawWalkAreas) / sizeof(kRawWalkAreas[0]);

struct RawWalkCounts {
    long keys = 0;
    long values = 0;
    double areaSeconds[kRawWalkAreaCount] = {};
};

// Opens the key, reads its values with their data, lists its subkeys into
// subKeys when given, and closes it; false when it could not be opened.
bool RawWalkKey(HKEY root, const std::wstring& path, RawWalkCounts& counts, std::vector<std::wstring>* subKeys);

RawWalkCounts RawWalkScanKeys();
