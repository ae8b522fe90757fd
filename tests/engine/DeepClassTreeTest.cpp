#include <gtest/gtest.h>
#include <process.h>

#include <vector>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
#include "scan/ScanDriver.h"

namespace {

const int kDepth = 5000;

unsigned __stdcall WalkDeepClass(void*) {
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
    NullScanView quiet;  // the current-item texts grow with the depth: keep none
    SetActiveScanView(&quiet);
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, kScanThreadStackBytes, WalkDeepClass, nullptr,
                                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    SetActiveScanView(&run.view);
    EXPECT_EQ(exitCode, 0u);

    // The empty DefaultIcon at the bottom is found: the walk went all the way down.
    std::wstring bottom = L"deepfile";
    for (int i = 0; i < kDepth; ++i) bottom += L"\\a";
    bottom += L"\\DefaultIcon";
    ASSERT_EQ(App().classResults.size(), 1u);
    EXPECT_EQ(App().classResults[0].subKey, bottom);
    EXPECT_EQ(App().classResults[0].errorCode, L"REGISTRY_ERROR_5");
}

}  // namespace
