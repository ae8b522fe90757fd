#include <gtest/gtest.h>
#include <process.h>

#include <cstdint>
#include <vector>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
#include "scan/ScanDriver.h"

namespace {

const int kDepth = 5000;

// Keeps no texts (they grow with the depth) but notes how far down the stack
// the walk has gone each time it shows a key.
class StackDepthView : public IScanEvents {
public:
    void ItemExamined(const std::wstring&) override {
        volatile char here = 0;
        uintptr_t address = reinterpret_cast<uintptr_t>(&here);
        if (address < lowest) lowest = address;
    }
    uintptr_t top = 0;
    uintptr_t lowest = UINTPTR_MAX;
};

unsigned __stdcall WalkDeepClass(void* view) {
    volatile char here = 0;
    static_cast<StackDepthView*>(view)->top = reinterpret_cast<uintptr_t>(&here);
    CheckFileClass(L"deepfile", ClassVariant::kClass);
    return 0;
}

// Builds deepfile\a\a\...\a\DefaultIcon one level at a time, relative to the
// parent's handle, and removes it again bottom-up: both the full paths and a
// recursive delete would be as deep as the tree.
class DeepClassTree {
public:
    explicit DeepClassTree(int depth) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"deepfile", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        chain.push_back(key);
        for (int i = 0; i < depth; ++i) {
            if (RegCreateKeyExW(chain.back(), L"a", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
                ERROR_SUCCESS)
                return;
            chain.push_back(key);
        }
        if (RegCreateKeyExW(chain.back(), L"DefaultIcon", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            RegCloseKey(key);
            complete = true;
        }
    }
    ~DeepClassTree() {
        if (!chain.empty()) RegDeleteKeyW(chain.back(), L"DefaultIcon");
        for (size_t i = chain.size(); i-- > 1;) {
            RegCloseKey(chain[i]);
            RegDeleteKeyW(chain[i - 1], L"a");
        }
        if (!chain.empty()) RegCloseKey(chain[0]);
    }
    bool complete = false;

private:
    std::vector<HKEY> chain;
};

TEST(FileClassCheck, WalksATreeThousandsOfLevelsDeepOnTheScanThreadStack) {
    RegistrySandbox reg;
    DeepClassTree tree(kDepth);
    ASSERT_TRUE(tree.complete);
    RebuildClassLists();
    CheckRun run;
    StackDepthView view;
    Session().SetEvents(&view);
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kScanThreadStackBytes, WalkDeepClass, &view,
                                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    Session().SetEvents(&run.view);
    EXPECT_EQ(exitCode, 0u);
    // The stack in use does not grow with the depth of the tree.
    ASSERT_NE(view.lowest, UINTPTR_MAX);
    EXPECT_LT(view.top - view.lowest, 64u * 1024u);

    // The empty DefaultIcon at the bottom is found: the walk went all the way down.
    std::wstring bottom = L"deepfile";
    for (int i = 0; i < kDepth; ++i) bottom += L"\\a";
    bottom += L"\\DefaultIcon";
    ASSERT_EQ(App().classResults.size(), 1u);
    EXPECT_EQ(App().classResults[0].subKey, bottom);
    EXPECT_EQ(App().classResults[0].errorCode, L"REGISTRY_ERROR_5");
}

}  // namespace
