#include "checks/Checks.h"
#include "scan/ScanDriver.h"

const CheckGroups& StandardCheckGroups() {
    static const CheckGroups groups = {{
        {CheckAppPaths, CheckSharedDlls, CheckHelpFiles, CheckFonts, CheckServices, CheckDrivers32,
         CheckComRegistration, CheckShellExtensions, CheckFileExtensions},
        {CheckHistoryLists, CheckStartMenuOrder},
        {CheckUninstallEntries, CheckSoundEvents, CheckEmptyUserKeys},
    }};
    return groups;
}
