#include "checks/ClassCheckCommon.h"

#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"

ResultList& ClassVariantResults(ClassVariant variant) {
    return variant == ClassVariant::kClass ? App().classResults : App().fileExtResults;
}

void RecordFinding(ResultList& list, HKEY root, int kind, const std::wstring& subKey, const std::wstring& valueName,
                   const std::wstring& valueData, const wchar_t* errorCode) {
    ScanResult finding;
    finding.kind = kind;
    finding.subKey = subKey;
    finding.keyPath = RootKeyName(root) + L"\\" + subKey;
    finding.valueName = valueName;
    finding.valueData = valueData;
    finding.checked = 1;
    finding.errorCode = errorCode;
    AddFinding(list, kGroupBrenmar, std::move(finding));
}

bool RecordUnlessIgnored(ResultList& list, HKEY root, int kind, const std::wstring& subKey,
                         const std::wstring& valueName, const std::wstring& valueData, const std::wstring& ignoreData,
                         const wchar_t* errorCode) {
    if (IsIgnored(root, subKey, valueName, ignoreData)) return false;
    RecordFinding(list, root, kind, subKey, valueName, valueData, errorCode);
    return true;
}

bool IsStringType(LONG type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

std::wstring LowerCase(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}
