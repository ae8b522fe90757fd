#include <gtest/gtest.h>

#include <algorithm>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

const std::wstring kDialog = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const std::wstring kCache = L"Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache";
const std::wstring kCounter =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\{75048700-EF1F-11D0-9888-006097DEACF9}"
    L"\\Count";

std::string Finding(int kind, const std::wstring& key, const std::wstring& name, const std::wstring& data,
                    const wchar_t* code = L"REGISTRY_ERROR_27", int checked = 1) {
    return Describe(MakeFinding(kind, L"HKEY_CURRENT_USER\\" + key, name, data, code, checked));
}

TEST(HistoryListCheck, StaleEntriesEmptyListsAndEveryUsageCounter) {
    RegistrySandbox reg;
    TempFolder tmp;
    const std::wstring doc = tmp.MakeFile(L"docs\\kept.txt");
    const std::wstring prog = tmp.MakeFile(L"bin\\prog.exe");
    EnvironmentOverride docs(L"VT_DOCS", tmp.Path(L"docs"));
    const std::wstring txt = kDialog + L"\\txt";
    reg.SetString(L"HKCU\\" + txt, L"a", doc);
    reg.SetString(L"HKCU\\" + txt, L"b", tmp.Path(L"docs\\gone.txt"));
    reg.SetString(L"HKCU\\" + txt, L"c", L"\"%VT_DOCS%\\kept.txt\"");
    reg.SetString(L"HKCU\\" + txt, L"d", L"%VT_DOCS%\\gone.txt", REG_EXPAND_SZ);  // not REG_SZ
    reg.SetString(L"HKCU\\" + txt, L"MRUList", L"dcba");
    reg.SetString(L"HKCU\\" + txt, L"", L"C:\\gone.txt");
    reg.CreateKey(L"HKCU\\" + kDialog + L"\\empty");
    reg.SetString(L"HKCU\\" + kCache, prog, L"Program");
    reg.SetString(L"HKCU\\" + kCache, tmp.Path(L"bin\\gone.exe"), L"Gone Program");
    reg.SetString(L"HKCU\\" + kCache, L"@C:\\gone\\shell32.dll,-8964", L"Resource");
    reg.SetString(L"HKCU\\" + kCache, L"langid", L"C:\\gone");
    reg.SetDword(L"HKCU\\" + kCounter, L"HRZR_EHACNGU", 1);
    reg.SetString(L"HKCU\\" + kCounter, L"HRZR_PGYFRFFVBA", L"whatever");

    CheckRun run;
    run.Run(CheckHistoryLists);
    const std::vector<std::string> expected = {
        Finding(1, txt, L"b", tmp.Path(L"docs\\gone.txt")),
        Finding(0, kDialog + L"\\empty", L"", L""),
        Finding(1, kCache, tmp.Path(L"bin\\gone.exe"), L"Gone Program"),
        Finding(1, kCounter, L"HRZR_EHACNGU", L"", L"REGISTRY_ERROR_11", 3),
        Finding(1, kCounter, L"HRZR_PGYFRFFVBA", L"", L"REGISTRY_ERROR_11", 3),
    };
    std::vector<std::string> got = Describe(App().historyResults);
    // The three lists come in their order; inside the dialog list, by registry order.
    ASSERT_EQ(got.size(), expected.size());
    std::sort(got.begin(), got.begin() + 2);
    std::vector<std::string> want = expected;
    std::sort(want.begin(), want.begin() + 2);
    EXPECT_EQ(got, want);
    EXPECT_EQ(App().groupCounts[1], 6);
}

TEST(HistoryListCheck, EmptyCacheIsOneFindingAndIgnoredEntriesAreSkipped) {
    RegistrySandbox reg;
    reg.CreateKey(L"HKCU\\" + kCache);
    reg.CreateKey(L"HKCU\\" + kCounter);
    reg.SetString(L"HKCU\\" + kDialog + L"\\bmp", L"a", L"C:\\gone\\a.bmp");
    App().ignoreList = {L";HKEY_CURRENT_USER\\" + kDialog + L"\\bmp|a|C:\\gone\\a.bmp"};

    CheckRun run;
    run.Run(CheckHistoryLists);
    App().ignoreList.clear();
    EXPECT_EQ(Describe(App().historyResults), std::vector<std::string>{Finding(0, kCache, L"", L"")});
}

}  // namespace
