/*
 * Runs nine registry checks twice over the same sandboxed registry, once normally and once with
 * the stop already requested. The normal run must give exactly one finding, which proves that the
 * check had something to report. The stopped run must then leave no finding and no event.
 */
#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/Checks.h"

namespace {

struct CheckCase {
    const char* name;
    void (*check)();
    // A pointer to a member of the model, applied to App() in the loop, so one loop can read a
    // different result list for each check.
    ResultList ScanModel::*list;
};

TEST(CheckStopRequest, ChecksEnteredAfterTheStopRecordAndShowNothing) {
    RegistrySandbox reg;
    TempFolder tmp;
    reg.Load(
        LR"([HKLM\SYSTEM\CurrentControlSet\Services\Gone]
"ImagePath"="C:\\gone\\gone.sys"
[HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Drivers32]
"midi"=""
[HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts]
"Gone"="C:\\gone\\gone.ttf"
[HKLM\SOFTWARE\Microsoft\Windows\Help]
"gone.hlp"="C:\\gone"
[HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Gone]
[HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\UserAssist\{75048700-EF1F-11D0-9888-006097DEACF9}\Count]
"HRZR"=dword:00000001
[HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\MenuOrder\Start Menu2\Programs\Gone]
[HKCU\AppEvents\Schemes\Apps\App\Event\.Current]
@="C:\\gone\\gone.wav"
[HKU\S-1-5-21-7\Empty])");
    const std::wstring shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    // Both program folders exist but are empty, so the order key for Programs\Gone has no match in
    // either.
    reg.SetString(L"HKLM\\" + shellFolders, L"Common Programs", tmp.MakeFolder(L"common"));
    reg.SetString(L"HKCU\\" + shellFolders, L"Programs", tmp.MakeFolder(L"user"));

    const CheckCase cases[] = {
        {"services", CheckServices, &ScanModel::serviceResults},
        {"drivers", CheckDrivers32, &ScanModel::driverResults},
        {"fonts", CheckFonts, &ScanModel::fontResults},
        {"help", CheckHelpFiles, &ScanModel::helpFileResults},
        {"uninstall", CheckUninstallEntries, &ScanModel::uninstallResults},
        {"history", CheckHistoryLists, &ScanModel::historyResults},
        {"start menu", CheckStartMenuOrder, &ScanModel::startMenuResults},
        {"sound", CheckSoundEvents, &ScanModel::soundResults},
        {"empty keys", CheckEmptyUserKeys, &ScanModel::emptyUserKeyResults},
    };
    for (const CheckCase& c : cases) {
        {
            // The block ends the first run before the stopped one begins.
            CheckRun run;
            run.Run(c.check);
            EXPECT_EQ((App().*c.list).size(), 1u) << c.name;
        }
        CheckRun stopped(true);
        stopped.Run(c.check);
        EXPECT_TRUE((App().*c.list).empty()) << c.name;
        // The counter stands at 1 with no findings, so 1 here means that nothing was counted.
        EXPECT_EQ(App().totalCount, 1) << c.name;
        EXPECT_TRUE(stopped.view.Events().empty()) << c.name;
    }
}

}  // namespace
