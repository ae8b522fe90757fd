// The registry checks. Each runs on the scan thread, takes no arguments and
// reports only through AddFinding.
#pragma once

// Group 1, "Registry Errors Scan": the settings all users share
void CheckAppPaths();
void CheckSharedDlls();
void CheckHelpFiles();
void CheckFonts();
void CheckServices();
void CheckDrivers32();
void CheckComRegistration();
void CheckShellExtensions();
void CheckFileExtensions();

// Group 2, "User Related Errors"
void CheckHistoryLists();
void CheckStartMenuOrder();

// Group 3, "Other Related Errors"
void CheckUninstallEntries();
void CheckSoundEvents();
void CheckEmptyUserKeys();
