/*
 * Sends findings about file classes and extensions to one of two result lists, and tells whether a
 * name is registered under HKEY_CLASSES_ROOT. Both recording functions drop a finding that lies in
 * a volatile key, and one of them asks the ignore list as well. The name questions look in the
 * lists of ClassNameLists first and turn to the registry for a name those lack, so the lists must
 * be filled before a check asks.
 */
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
    if (InVolatileKey(root, subKey)) return;
    AddFinding(list, kGroupShared, BuildFinding(root, kind, subKey, valueName, valueData, errorCode));
}

bool RecordUnlessIgnored(ResultList& list, HKEY root, int kind, const std::wstring& subKey,
                         const std::wstring& valueName, const std::wstring& valueData, const std::wstring& ignoreData,
                         const wchar_t* errorCode) {
    if (IsIgnored(root, subKey, valueName, ignoreData) || InVolatileKey(root, subKey)) return false;
    ScanResult finding = BuildFinding(root, kind, subKey, valueName, valueData, errorCode);
    // The ignore list was asked with this text, which may differ from valueData, so the finding
    // carries it along.
    finding.ignoreData = ignoreData;
    AddFinding(list, kGroupShared, finding);
    return true;
}

namespace {

// HKEY_CLASSES_ROOT itself could not be read.
bool TopLevelListsUnread() { return ExtensionKeyList.empty() && PlainClassList.empty() && DottedClassList.empty(); }

// Where FillTopLevelLists sorts a name: the registry is asked again only
// about names of the list's own kind.
bool IsExtensionName(const std::wstring& name) { return !name.empty() && name[0] == L'.'; }
bool IsDottedName(const std::wstring& name) { return name.find(L'.') != std::wstring::npos && !IsExtensionName(name); }

}  // namespace

bool IsKnownClass(const std::wstring& name) {
    // Three empty lists mean the root was not read; answering yes keeps such a scan from calling
    // each reference broken.
    if (TopLevelListsUnread() || PlainClassList.Contains(name) || DottedClassList.Contains(name)) return true;
    // PlainClassList can ask for dotted names too, since FillTopLevelLists gives the three lists
    // the same sources.
    return !IsExtensionName(name) && !IsFilteredClassName(name) && PlainClassList.NamedKeyExists(name);
}

bool IsKnownDottedClass(const std::wstring& name) {
    if (TopLevelListsUnread() || DottedClassList.Contains(name)) return true;
    return IsDottedName(name) && !IsFilteredClassName(name) && DottedClassList.NamedKeyExists(name);
}

bool IsKnownClassId(const std::wstring& classId) { return ClassIdList.empty() || InNameList(ClassIdList, classId); }

bool IsStringType(LONG type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

std::wstring LowerCase(std::wstring text) {
    if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}
