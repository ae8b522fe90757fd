/*
 * Keeps the table of checks and sorts it into groups by the number stored with each check. Both
 * functions build their result on the first call and then return a reference to that same object.
 */
#include "checks/Checks.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

// The index ranges in kRawWalkAreas rely on this order: App Paths is 0, COM registrations 6, Empty
// user keys 13. Moving or inserting a check means changing those ranges too.
const std::vector<CheckInfo>& AllChecks() {
    static const std::vector<CheckInfo> checks = {
        {CheckAppPaths, L"App Paths", kGroupShared},
        {CheckSharedDlls, L"Shared DLLs", kGroupShared},
        {CheckHelpFiles, L"Help files", kGroupShared},
        {CheckFonts, L"Fonts", kGroupShared},
        {CheckServices, L"Services", kGroupShared},
        {CheckDrivers32, L"Drivers32", kGroupShared},
        {CheckComRegistration, L"COM registrations", kGroupShared},
        {CheckShellExtensions, L"Shell extensions and file classes", kGroupShared},
        {CheckFileExtensions, L"File extensions", kGroupShared},
        {CheckHistoryLists, L"History lists", kGroupUser},
        {CheckStartMenuOrder, L"Start menu order", kGroupUser},
        {CheckUninstallEntries, L"Uninstall entries", kGroupOther},
        {CheckSoundEvents, L"Sound events", kGroupOther},
        {CheckEmptyUserKeys, L"Empty user keys", kGroupOther},
    };
    return checks;
}

const CheckGroups& StandardCheckGroups() {
    static const CheckGroups groups = [] {
        CheckGroups grouped;
        for (const CheckInfo& check : AllChecks()) grouped.groups[check.group - 1].push_back(check);
        return grouped;
    }();
    return groups;
}
