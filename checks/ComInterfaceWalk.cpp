// Interfaces whose proxy/stub class is not registered.
#include "checks/CheckText.h"
#include "checks/ComRegistrationWalks.h"
#include "scan/ScanDriver.h"

namespace {

void TestProxyStub(ComScanContext& com, const std::wstring& path) {
    ShowCurrentItem(ClassesRootItem(path));
    if (!SelectKey(com.reg, HKEY_CLASSES_ROOT, path)) return;
    // Only the default value names the class; a key without one names none.
    const std::optional<std::wstring> classId = com.reg.ReadText(L"");
    if (classId && !InNameList(ClassIdList, *classId))
        com.reporter.Report(0, path, L"", *classId, L"REGISTRY_ERROR_14");
}

}  // namespace

bool WalkInterfaces(ComScanContext& com) {
    // Without the whole list of classes every reference would look broken.
    if (!RefillClassIdList(com.view.IsWow64())) return true;
    if (!SelectStartKey(com.reg, HKEY_CLASSES_ROOT, com.Key(L"Interface"))) return true;
    NameStore interfaces;
    ReadSubKeyNames(com.reg, interfaces);
    const size_t count = interfaces.size();
    for (size_t i = 0; i < count; ++i) {
        const std::wstring interfacePath = com.Key(L"Interface\\" + interfaces[i]);
        if (SelectKey(com.reg, HKEY_CLASSES_ROOT, interfacePath)) {
            StringList subKeys;
            com.reg.EnumSubKeys(subKeys);
            for (const std::wstring& name : subKeys) {
                if (ScanStopRequested()) return false;
                if (lstrcmpiW(name.c_str(), L"ProxyStubClsid32") == 0) TestProxyStub(com, interfacePath + L"\\" + name);
                YieldScanThread();
            }
        }
        YieldScanThread();
    }
    return true;
}
