// Sound events whose ".Default" or ".Current" scheme names a sound file that
// is gone.
#include <vector>

#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/KeyTreeWalk.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kAppsKey[] = L"AppEvents\\Schemes\\Apps";

// The default value's text when it is REG_SZ or REG_EXPAND_SZ (unexpanded,
// up to its first NUL); nothing otherwise, or when it cannot be read.
std::optional<std::wstring> ReadDefaultText(HKEY key) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data.data());
}

class SchemeLeafCheck : public KeyTreeWalk::LeafHandler {
public:
    void OnLeaf(const KeyTreeWalk::Leaf& leaf) override {
        // Named schemes are the user's own choices; only these two are looked at.
        if (lstrcmpiW(leaf.name.c_str(), L".Default") != 0 && lstrcmpiW(leaf.name.c_str(), L".Current") != 0) return;
        if (leaf.valueCount == 0) return;
        const std::optional<std::wstring> text = ReadDefaultText(leaf.key);
        if (!text || text->empty()) return;
        const NamedFile sound = FileNamedBy(*text);
        if (!sound.NamesFile() || FileExists(NormalizePath(sound.text))) return;
        ReportFinding(App().soundResults, kGroupOther,
                      {1, HKEY_CURRENT_USER, leaf.path, L"", *text, L"REGISTRY_ERROR_27", 1});
        YieldScanThread();
    }
};

}  // namespace

void CheckSoundEvents() {
    if (ScanStopRequested()) return;
    SchemeLeafCheck leafCheck;
    KeyTreeWalk(HKEY_CURRENT_USER, leafCheck).Run(kAppsKey);
}
