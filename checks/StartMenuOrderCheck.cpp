// Start menu order keys of program folders that no longer exist in either
// start menu.
#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "registry/NtRegistry.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kOrderKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Start Menu2\\Programs";

// Moves reg's selection to the Shell Folders key, so a caller has to select its own key again
// afterwards. A value that is missing or cannot be read is treated like an empty one: the answer
// is false.
bool ReadFolder(CNtRegistry& reg, HKEY root, const wchar_t* valueName, std::wstring& folder) {
    if (!reg.SetKey(root, kShellFoldersKey, false)) return false;
    const std::optional<std::wstring> text = reg.ReadText(valueName);
    folder = text.value_or(L"");
    return !folder.empty();
}

// Appends to the list instead of replacing it, so that the names from several folders can be
// gathered in one. Only direct subfolders are taken, by bare name: "C:\Menu" is searched as
// "C:\Menu\*.*".
void CollectSubfolderNames(const std::wstring& folder, std::vector<std::wstring>& knownFolderNames) {
    std::wstring pattern = folder;
    if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
    pattern += L"*.*";
    WIN32_FIND_DATAW found;
    const OwnedFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) return;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next one
    // is asked for.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (lstrcmpW(found.cFileName, L".") == 0 || lstrcmpW(found.cFileName, L"..") == 0) continue;
        knownFolderNames.push_back(found.cFileName);
    } while (FindNextFileW(search.Get(), &found));
}

bool IsKnownFolder(const std::vector<std::wstring>& knownFolderNames, const std::wstring& name) {
    for (const std::wstring& known : knownFolderNames)
        if (known == name) return true;
    return false;
}

}  // namespace

// Gathers the subfolder names of the common and the user's Programs folder, then reports each
// order key whose name is not among them. Both folder paths must be known first: with one of them
// missing, the order keys of folders that exist only there would be reported as gone, so the check
// ends without findings instead.
void CheckStartMenuOrder() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    std::wstring commonPrograms, userPrograms;
    if (!ReadFolder(reg, HKEY_LOCAL_MACHINE, L"Common Programs", commonPrograms)) return;
    if (!ReadFolder(reg, HKEY_CURRENT_USER, L"Programs", userPrograms)) return;
    std::vector<std::wstring> knownFolderNames;
    CollectSubfolderNames(commonPrograms, knownFolderNames);
    CollectSubfolderNames(userPrograms, knownFolderNames);
    // Has to come after both ReadFolder calls, which leave reg on another key; EnumSubKeys lists
    // the subkeys of the key selected here.
    if (!SelectKey(reg, HKEY_CURRENT_USER, kOrderKey)) return;
    StringList orderKeys;
    reg.EnumSubKeys(orderKeys);
    const size_t count = orderKeys.size();
    for (size_t i = 0; i < count; ++i) {
        if (ScanStopRequested()) return;
        const std::wstring subKey = std::wstring(kOrderKey) + L'\\' + orderKeys[i];
        ShowCurrentItem(FullKeyPath(HKEY_CURRENT_USER, subKey));
        if (!IsKnownFolder(knownFolderNames, orderKeys[i]))
            ReportFinding(App().startMenuResults, kGroupUser,
                          {0, HKEY_CURRENT_USER, subKey, L"", L"", L"REGISTRY_ERROR_22", 1});
        YieldScanThread();
    }
}
