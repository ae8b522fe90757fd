/*
 * Judges the verbs, ShellNew, open-with entries, icon and class references of a file class or
 * extension key, and records those that lead nowhere. CheckFileClass finds such a subkey during
 * its walk and calls the matching handler with the path below HKEY_CLASSES_ROOT. The handlers
 * return nothing and do not depend on each other; a key that cannot be selected is left unjudged.
 * Inside a handler one CNtRegistry moves from key to key, so every count or read concerns the key
 * selected last. The variant picks the result list and decides whether the handler pauses between
 * items.
 */
#include "checks/FileClassHandlers.h"

#include <vector>

#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
#include "checks/KeySelection.h"
#include "checks/OpenCommandCheck.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const HKEY kRoot = HKEY_CLASSES_ROOT;

// The class variant yields the processor after every item inside a handler.
void PauseInside(ClassVariant variant) {
    if (variant == ClassVariant::kClass) YieldScanThread();
}

// valueData and ignoreData are separate because they can differ: CheckOpenWithProgids records no
// data for a value but still hands over its text as ignoreData.
bool Record(ClassVariant variant, int kind, const std::wstring& subKey, const std::wstring& valueName,
            const std::wstring& valueData, const std::wstring& ignoreData, const wchar_t* errorCode) {
    return RecordUnlessIgnored(ClassVariantResults(variant), kRoot, kind, subKey, valueName, valueData, ignoreData,
                               errorCode);
}

bool RecordKey(ClassVariant variant, const std::wstring& subKey, const wchar_t* errorCode) {
    return Record(variant, 0, subKey, L"", L"", L"", errorCode);
}

}  // namespace

bool IconLocationFound(const std::wstring& text) {
    const NamedFile named = IconFileNamedBy(text);
    // A packaged app's resource ("@{Package?ms-resource://...}") names no file.
    if (!named.NamesFile()) return true;
    // Normalised once more: a reference may expand to another one.
    const std::wstring icon = NormalizePath(named.text);
    // A text that normalises to nothing counts as not found, before any of the lookups below is
    // tried.
    if (icon.empty()) return false;
    // An unresolved reference such as %1 cannot be tested here.
    if (icon.find(L'%') != std::wstring::npos) return true;
    // A bare file name may fail the first test and still pass by the application list or the
    // search path, so an icon is missing only when all three fail.
    return FileExists(icon) || InNameList(ApplicationList, icon) || FindOnSearchPath(icon);
}

void CheckShellVerbs(const std::wstring& subKey, ClassVariant variant) {
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, subKey)) return;
    StringList verbs;
    reg.EnumSubKeys(verbs);
    if (verbs.empty()) {
        RecordKey(variant, subKey, L"REGISTRY_ERROR_6");
        return;
    }
    // A verb is broken when its command is reported (or missing) and the verb
    // key holds nothing else; the shell key is broken when every verb is. A
    // verb with a sound command counts as intact.
    size_t brokenVerbs = 0;
    for (const std::wstring& verb : verbs) {
        const std::wstring verbKey = subKey + L"\\" + verb;
        const std::wstring commandKey = verbKey + L"\\command";
        if (SelectKey(reg, kRoot, commandKey)) {
            // A false from CheckOpenCommand marks the command as broken. The first count still
            // concerns the command key, where a second value is enough to keep the verb. The
            // SelectKey at the end moves reg to the verb key, so it has to come last: the counts
            // on the next line are the verb's own.
            if (!CheckOpenCommand(commandKey, variant) && reg.GetValueCount() < 2 && SelectKey(reg, kRoot, verbKey)) {
                // The one subkey allowed is the command key itself; any further subkey keeps the
                // verb.
                if (reg.GetValueCount() < 2 && reg.GetSubKeyCount() == 1) {
                    ++brokenVerbs;
                    RecordKey(variant, verbKey, L"REGISTRY_ERROR_6");
                }
            }
        } else if (SelectKey(reg, kRoot, verbKey)) {
            // Without a command key the verb must have no subkeys at all to be broken. A single
            // value is still tolerated, two are not.
            if (reg.GetValueCount() < 2 && reg.GetSubKeyCount() == 0) {
                ++brokenVerbs;
                RecordKey(variant, verbKey, L"REGISTRY_ERROR_6");
            }
        }
        PauseInside(variant);
    }
    // The list of verbs is not empty here, so zero broken verbs can never match its size. With
    // three verbs, two broken ones leave the shell key alone, and three report it as well.
    if (brokenVerbs == verbs.size() && SelectKey(reg, kRoot, subKey)) RecordKey(variant, subKey, L"REGISTRY_ERROR_7");
}

void CheckShellNew(const std::wstring& subKey, const std::wstring& classKey, ClassVariant variant) {
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, subKey)) return;
    StringList values;
    reg.EnumValueNames(values);
    if (!values.empty()) return;
    RecordKey(variant, subKey, L"REGISTRY_ERROR_8");
    // The key under test that holds nothing but this empty ShellNew: the class
    // variant reports it only below a top-level key, the extension variant
    // only for the top-level key itself.
    bool topLevel = WithinClassesView(classKey).find(L'\\') == std::wstring::npos;
    // Goes on only when both sides agree. A classKey of ".abc" is top-level and passes for
    // kExtension but stops for kClass; "Abc\Sub" does the reverse.
    if (topLevel != (variant == ClassVariant::kExtension)) return;
    if (IsIgnored(kRoot, classKey, L"", L"")) return;
    if (!SelectKey(reg, kRoot, classKey)) return;
    // The one subkey counted is the ShellNew just reported, as it lies directly below classKey.
    // Any value or second subkey means the class key still has a use.
    if (reg.GetSubKeyCount() == 1 && reg.GetValueCount() == 0)
        RecordFinding(ClassVariantResults(variant), kRoot, 0, classKey, L"", L"", L"REGISTRY_ERROR_4");
}

void CheckOpenWithList(const std::wstring& subKey, ClassVariant variant) {
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, subKey)) return;
    StringList entries;
    reg.EnumSubKeys(entries);
    for (const std::wstring& entry : entries) {
        const std::wstring entryKey = subKey + L"\\" + entry;
        // The subkey's name is the program looked for. An entry with subkeys of its own is kept
        // without a lookup, and the search path is tried last, only for names that nothing before
        // it has settled.
        if (SelectKey(reg, kRoot, entryKey) && reg.GetSubKeyCount() <= 0 &&
            CompareStringOrdinal(entry.c_str(), -1, L"MSPUB.EXE", -1, TRUE) != CSTR_EQUAL &&
            !InNameList(ApplicationList, entry) && !FindOnSearchPath(entry))
            RecordKey(variant, entryKey, L"REGISTRY_ERROR_19");
        PauseInside(variant);
    }
}

void CheckOpenWithProgids(const std::wstring& subKey, ClassVariant variant) {
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, subKey)) return;
    StringList names;
    reg.EnumValueNames(names);
    for (const std::wstring& name : names) {
        // The value names are the class names here, so the default value, whose name is empty, is
        // passed over.
        if (!name.empty() && !IsKnownClass(name))
            Record(variant, 1, subKey, name, L"", reg.ReadText(name).value_or(L""), L"REGISTRY_ERROR_29");
        PauseInside(variant);
    }
}

void CheckClassValueKey(ClassValueKey which, const std::wstring& subKey, ClassVariant variant) {
    // Indexed by the number of the ClassValueKey, so the order has to follow that enum's
    // declaration, and a new enumerator needs an entry here.
    static const wchar_t* const kEmptyKeyCodes[] = {L"REGISTRY_ERROR_29", L"REGISTRY_ERROR_5", L"REGISTRY_ERROR_29",
                                                    L"REGISTRY_ERROR_30"};
    CNtRegistry reg;
    if (!SelectKey(reg, kRoot, subKey)) return;
    StringList names;
    reg.EnumValueNames(names);
    if (names.empty()) {
        RecordKey(variant, subKey, kEmptyKeyCodes[static_cast<int>(which)]);
        return;
    }
    const bool expandable = which == ClassValueKey::kDefaultIcon || which == ClassValueKey::kClsid;
    for (const std::wstring& name : names) {
        // Only the default value is judged. Named values are not examined, but a key that holds
        // just those is not reported as empty.
        if (name.empty()) {
            DWORD size = 0;
            LONG type = reg.GetValueInfo(name, size);
            // REG_SZ is read for every kind of key, REG_EXPAND_SZ only for DefaultIcon and CLSID.
            // Any other type leaves read without a value, and the key then goes unreported rather
            // than being called broken.
            const std::optional<std::wstring> read =
                type == REG_SZ || (expandable && type == REG_EXPAND_SZ) ? reg.ReadText(name) : std::nullopt;
            if (read) {
                const std::wstring& text = *read;
                switch (which) {
                    case ClassValueKey::kPersistentHandler:
                    case ClassValueKey::kClsid: {
                        const wchar_t* code = L"REGISTRY_ERROR_29";
                        // An empty text is recorded without asking IsKnownClassId, under the same
                        // code as an unknown class id.
                        if (text.empty())
                            Record(variant, 0, subKey, L"", L"", text, code);
                        else if (!IsKnownClassId(text))
                            Record(variant, 0, subKey, L"", text, text, code);
                        break;
                    }
                    case ClassValueKey::kCurVer:
                        if (!IsKnownDottedClass(text))
                            Record(variant, 0, subKey, L"", text, text, L"REGISTRY_ERROR_30");
                        break;
                    case ClassValueKey::kDefaultIcon:
                        if (!IconLocationFound(text)) Record(variant, 0, subKey, L"", text, text, L"REGISTRY_ERROR_4");
                        break;
                }
            }
        }
        PauseInside(variant);
    }
}
