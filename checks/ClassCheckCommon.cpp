#include "checks/ClassCheckCommon.h"

#include "checks/ClassNameLists.h"
#include "checks/FindingReporter.h"
#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"

ResultList& ClassVariantResults(ClassVariant variant) {
    return variant == ClassVariant::kClass ? App().classResults : App().fileExtResults;
}

void RecordFinding(ResultList& list, HKEY root, int kind, const std::wstring& subKey, const std::wstring& valueName,
                   const std::wstring& valueData, const wchar_t* errorCode) {
    AddFinding(list, kGroupBrenmar, BuildFinding(root, kind, subKey, valueName, valueData, errorCode));
}

bool RecordUnlessIgnored(ResultList& list, HKEY root, int kind, const std::wstring& subKey,
                         const std::wstring& valueName, const std::wstring& valueData, const std::wstring& ignoreData,
                         const wchar_t* errorCode) {
    if (IsIgnored(root, subKey, valueName, ignoreData)) return false;
    ScanResult finding = BuildFinding(root, kind, subKey, valueName, valueData, errorCode);
    finding.ignoreData = ignoreData;
    AddFinding(list, kGroupBrenmar, finding);
    return true;
}

namespace {

// HKEY_CLASSES_ROOT itself could not be read.
bool TopLevelListsUnread() { return ExtensionKeyList.empty() && PlainClassList.empty() && DottedClassList.empty(); }

}  // namespace

bool IsKnownClass(const std::wstring& name) {
    return TopLevelListsUnread() || InNameList(PlainClassList, name) || InNameList(DottedClassList, name);
}

bool IsKnownDottedClass(const std::wstring& name) { return TopLevelListsUnread() || InNameList(DottedClassList, name); }

bool IsKnownClassId(const std::wstring& classId) { return ClassIdList.empty() || InNameList(ClassIdList, classId); }

bool IsStringType(LONG type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

std::wstring LowerCase(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}
