#include "checks/FindingReporter.h"

#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"

bool FindingReporter::Report(int kind, const std::wstring& subKey, const std::wstring& valueName,
                             const std::wstring& valueData, const wchar_t* errorCode) const {
    if (IsIgnored(root, subKey, valueName, valueData)) return false;
    ScanResult finding;
    finding.kind = kind;
    finding.subKey = subKey;
    finding.keyPath = RootKeyName(root) + L"\\" + subKey;
    finding.valueName = valueName;
    finding.valueData = valueData;
    finding.checked = 1;
    finding.errorCode = errorCode;
    AddFinding(list, group, finding);
    return true;
}
