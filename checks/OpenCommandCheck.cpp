/*
 * Judges the default value of a shell verb's command key. CheckOpenCommand goes through the value
 * names, takes the unnamed one if it holds text, and lets CommandProgramFound decide whether the
 * program is there. Findings go to the result list of the given class variant, and the first one
 * recorded ends the check.
 */
#include "checks/OpenCommandCheck.h"

#include "checks/KeySelection.h"
#include "registry/NtRegistry.h"
#include "scan/CommandLine.h"
#include "scan/IgnoreList.h"

bool CommandProgramFound(const std::wstring& commandLine) {
    const CommandFiles files = ReadCommandLine(commandLine);
    // Nothing to look for ("" %1), or a Media Player verb kept by Windows
    // even where the player's folder is gone.
    if (files.program.empty() || LowerCase(files.program).find(L"wmplayer") != std::wstring::npos) return true;
    return files.Found();
}

bool CheckOpenCommand(const std::wstring& commandKey, ClassVariant variant) {
    CNtRegistry reg;
    if (!SelectKey(reg, HKEY_CLASSES_ROOT, commandKey)) return true;
    ResultList& results = ClassVariantResults(variant);
    StringList names;
    reg.EnumValueNames(names);
    const size_t count = names.size();
    if (count == 0) {
        // RecordUnlessIgnored answers true when it recorded, so the result is inverted: an ignored
        // finding counts as passed.
        return !RecordUnlessIgnored(results, HKEY_CLASSES_ROOT, 0, commandKey, L"", L"", L"", L"REGISTRY_ERROR_16");
    }
    for (const std::wstring& name : names) {
        if (!name.empty()) continue;
        DWORD size = 0;
        if (!IsStringType(reg.GetValueInfo(name, size))) continue;
        const std::optional<std::wstring> text = reg.ReadText(name);
        if (!text) continue;
        const std::wstring& command = *text;
        if (command.empty()) {
            // An empty default value is a finding only when it is the key's sole value; with a
            // second one beside it, such as DelegateExecute, the key passes.
            if (count == 1 &&
                RecordUnlessIgnored(results, HKEY_CLASSES_ROOT, 1, commandKey, L"", L"", L"", L"REGISTRY_ERROR_16"))
                return false;
            continue;
        }
        if (CommandProgramFound(command)) continue;
        int kind = count == 1 ? 0 : 1;
        if (RecordUnlessIgnored(results, HKEY_CLASSES_ROOT, kind, commandKey, L"", command, command,
                                L"REGISTRY_ERROR_22"))
            return false;
    }
    return true;
}
