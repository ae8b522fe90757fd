/*
 * A denied read leaves a skipped-key record; any other failure, such as a missing key, just
 * answers false.
 */
#include "checks/KeySelection.h"

#include "scan/ScanResult.h"

bool SelectKey(CNtRegistry& reg, HKEY root, const std::wstring& path) {
    if (reg.SetKey(root, path, false)) return true;
    if (reg.LastSelectStatus() == ERROR_ACCESS_DENIED) RecordSkippedKey(RootKeyName(root) + L'\\' + path);
    return false;
}
