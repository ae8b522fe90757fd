// Sound events whose ".Default" or ".Current" scheme names a sound file that
// is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/KeyTreeWalk.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kAppsKey[] = L"AppEvents\\Schemes\\Apps";

class SchemeLeafCheck : public KeyTreeWalk::LeafHandler {
public:
    void OnLeaf(const KeyTreeWalk::Leaf& leaf) override {
        // Named schemes are the user's own choices; only these two are looked at.
        if (lstrcmpiW(leaf.name.c_str(), L".Default") != 0 && lstrcmpiW(leaf.name.c_str(), L".Current") != 0) return;
        if (leaf.valueCount == 0) return;
        CNtRegistry reg;
        if (!reg.SetKey(HKEY_CURRENT_USER, leaf.path, false)) return;
        StringList names;
        reg.EnumValueNames(names);
        for (const std::wstring& name : names) {
            if (name.empty()) CheckSoundFile(reg, leaf.path);
            Sleep(0);
        }
    }

private:
    static void CheckSoundFile(CNtRegistry& reg, const std::wstring& path) {
        DWORD size = 0;
        LONG type = reg.GetValueInfo(L"", size);
        if (type != REG_SZ && type != REG_EXPAND_SZ) return;
        const std::wstring text = reg.ReadString(L"", L"ERR");
        if (text.empty() || text == L"ERR" || FileExists(NormalizePath(text))) return;
        ReportFinding(App().soundResults, kGroupOther,
                      {1, HKEY_CURRENT_USER, path, L"", reg.ReadString(L"", L"ERR"), L"REGISTRY_ERROR_27", 1});
    }
};

}  // namespace

void CheckSoundEvents() {
    if (ScanStopRequested()) return;
    SchemeLeafCheck leafCheck;
    KeyTreeWalk(HKEY_CURRENT_USER, leafCheck).Run(kAppsKey);
}
