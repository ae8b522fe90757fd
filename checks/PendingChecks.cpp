// Checks that are not written yet. Each moves to a source of its own when it is.
#include "checks/Checks.h"

void CheckHelpFiles() {}
void CheckFonts() {}
void CheckServices() {}
void CheckDrivers32() {}
void CheckHistoryLists() {}
void CheckStartMenuOrder() {}
void CheckUninstallEntries() {}
void CheckSoundEvents() {}
void CheckEmptyUserKeys() {}
