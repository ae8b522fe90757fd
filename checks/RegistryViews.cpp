#include "checks/RegistryViews.h"

#include <windows.h>

namespace {

const wchar_t kWow64Node[] = L"Wow6432Node";

bool KeyOpens(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    // A view that refuses to be read still exists; its start keys are then reported as skipped.
    return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

}  // namespace

const RegistryView kNativeView = {PathView::kNative, L""};
const RegistryView kWow64View = {PathView::kWow64, kWow64Node};

std::wstring RegistryView::SoftwareKey(const std::wstring& path) const {
    if (!IsWow64()) return path;
    size_t slash = path.find(L'\\');
    if (slash == std::wstring::npos) return path + L'\\' + node;
    return path.substr(0, slash + 1) + node + path.substr(slash);
}

std::wstring RegistryView::ClassesKey(const std::wstring& path) const {
    if (!IsWow64()) return path;
    return path.empty() ? std::wstring(node) : std::wstring(node) + L'\\' + path;
}

std::vector<RegistryView> MachineViews() {
    std::vector<RegistryView> views = {kNativeView};
    if (KeyOpens(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node")) views.push_back(kWow64View);
    return views;
}

std::wstring WithinClassesView(const std::wstring& path) {
    const size_t length = wcslen(kWow64Node);
    if (path.size() > length && path[length] == L'\\' &&
        CompareStringOrdinal(path.c_str(), static_cast<int>(length), kWow64Node, -1, TRUE) == CSTR_EQUAL)
        return path.substr(length + 1);
    return path;
}
