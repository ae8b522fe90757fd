#include "checks/FindingReporter.h"

#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"

namespace {

// Deleting a key needs DELETE; a key whose values may not be changed either
// counts as protected even where a system grants DELETE alone (Wine does).
const REGSAM kDeleteKeyAccess = DELETE | KEY_SET_VALUE;

// Windows lets the program read the key but not make the change the finding
// asks for (delete the value, or the key). Asked only of findings.
bool ChangeRefused(HKEY root, int kind, const std::wstring& subKey) {
    OwnedKey key;
    const LONG status = RegOpenKeyExW(root, subKey.c_str(), REG_OPTION_OPEN_LINK,
                                      kind == 1 ? KEY_SET_VALUE : kDeleteKeyAccess, key.Receive());
    return status == ERROR_ACCESS_DENIED;
}

}  // namespace

ScanResult BuildFinding(HKEY root, int kind, const std::wstring& subKey, const std::wstring& valueName,
                        const std::wstring& valueData, const wchar_t* errorCode, int checked) {
    ScanResult finding;
    finding.kind = kind;
    finding.subKey = subKey;
    finding.keyPath = RootKeyName(root) + L"\\" + subKey;
    finding.valueName = valueName;
    finding.valueData = valueData;
    finding.checked = checked;
    finding.errorCode = errorCode;
    finding.ignoreData = valueData;
    if (IsPredefinedRoot(root) && ChangeRefused(root, kind, subKey)) {
        finding.errorCode = kProtectedFindingCode;
        finding.ticked = false;
    }
    return finding;
}

bool InVolatileKey(HKEY root, const std::wstring& subKey) {
    OwnedKey key;
    return OpenKeyNoFollow(root, subKey.c_str(), KEY_QUERY_VALUE, *key.Receive(), kAcceptLink) &&
           IsVolatileKey(key.Get());
}

bool FindingReporter::Report(int kind, const std::wstring& subKey, const std::wstring& valueName,
                             const std::wstring& valueData, const wchar_t* errorCode) const {
    if (IsIgnored(root, subKey, valueName, valueData) || InVolatileKey(root, subKey)) return false;
    AddFinding(list, group, BuildFinding(root, kind, subKey, valueName, valueData, errorCode));
    return true;
}
