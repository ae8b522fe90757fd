#include "checks/OpenCommandCheck.h"

#include <shlwapi.h>

#include "registry/NtRegistry.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"

namespace {

void TrimTrailingSpaces(std::wstring& text) {
    size_t end = text.size();
    while (end > 0 && IsPathSpace(text[end - 1])) --end;
    text.erase(end);
}

// Keeps the part in front of the marker's first occurrence, without trailing space.
void CutAt(std::wstring& text, const wchar_t* marker) {
    size_t at = text.find(marker);
    if (at == std::wstring::npos) return;
    text.erase(at);
    TrimTrailingSpaces(text);
}

}  // namespace

std::wstring CommandProgram(const std::wstring& commandLine) {
    std::wstring program = LowerCase(TrimSpaces(commandLine));
    // Argument markers are cut before the quotes are looked at, so they cut
    // inside a quoted path too.
    CutAt(program, L" -");
    CutAt(program, L" /");
    CutAt(program, L",");
    if (!program.empty() && program[0] == L'"') {
        size_t close = program.find(L'"', 1);
        if (close == std::wstring::npos) {
            program.clear();
        } else {
            program.erase(close + 1);
            PathUnquoteSpacesW(&program[0]);
            program = NormalizePath(program.c_str());
        }
    }
    CutAt(program, L" \"");
    CutAt(program, L"%");
    return program;
}

bool CommandProgramFound(const std::wstring& commandLine) {
    std::wstring program = CommandProgram(commandLine);
    if (program.empty()) return true;
    if (program.find(L"rundll32") != std::wstring::npos || program.find(L"wmplayer") != std::wstring::npos) return true;
    return FileExists(program) || FindOnSearchPath(program);
}

bool CheckOpenCommand(const std::wstring& commandKey, ClassVariant variant) {
    CNtRegistry reg;
    if (!reg.SetKey(HKEY_CLASSES_ROOT, commandKey, false)) return true;
    ResultList& results = ClassVariantResults(variant);
    StringList names;
    reg.EnumValueNames(names);
    const size_t count = names.size();
    if (count == 0) {
        return !RecordUnlessIgnored(results, HKEY_CLASSES_ROOT, 0, commandKey, L"", L"", L"", L"REGISTRY_ERROR_16");
    }
    for (const std::wstring& name : names) {
        if (!name.empty()) continue;
        DWORD size = 0;
        if (!IsStringType(reg.GetValueInfo(name, size))) continue;
        std::wstring command = reg.ReadString(name, L"ERR");
        if (command.empty()) {
            if (count == 1 &&
                RecordUnlessIgnored(results, HKEY_CLASSES_ROOT, 1, commandKey, L"", L"", L"", L"REGISTRY_ERROR_16"))
                return false;
            continue;
        }
        if (command == L"ERR" || CommandProgramFound(command)) continue;
        int kind = count == 1 ? 0 : 1;
        if (RecordUnlessIgnored(results, HKEY_CLASSES_ROOT, kind, commandKey, L"", command, command,
                                L"REGISTRY_ERROR_22"))
            return false;
    }
    return true;
}
