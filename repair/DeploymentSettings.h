// What an administrator chose for every user of this computer:
//  - Group Policy values under HKLM\Software\Policies\Veltrane (the ADMX
//    template in installer/ writes them), which win over the user's choice;
//  - the installer's defaults under HKLM\Software\Veltrane (the MSI's
//    properties WEEKLYSCAN, STARTATLOGON and AUTOREPAIR), which the window's
//    first start applies and the user may change afterwards.
// Each value is a DWORD 0 or 1 (a text "0" or "1" is read too); anything else
// counts as not set.
//
//   DeploymentSettings deployed = DeploymentSettings::Read();
//   if (deployed.weeklyScan.Enforced()) ...;  bool on = deployed.weeklyScan.On(true);
#pragma once

#include <windows.h>

extern const wchar_t kPolicyKeyPath[];
extern const wchar_t kInstallDefaultsKeyPath[];

enum class DeployedChoice { kUnset, kOff, kOn };

struct DeployedOption {
    DeployedChoice policy = DeployedChoice::kUnset;
    DeployedChoice installDefault = DeployedChoice::kUnset;

    // A policy decides, and the user cannot change it.
    bool Enforced() const { return policy != DeployedChoice::kUnset; }
    // The policy's value, else the installer's default, else fallback.
    bool On(bool fallback) const;
};

struct DeploymentSettings {
    DeployedOption weeklyScan, startAtLogon, autoRepair;
    // Policy only: a repair without administrator rights is refused (it
    // would repair the user's own keys and skip the machine's).
    bool repairNeedsAdministrator = false;

    // Reads both keys from the 64-bit registry view; a missing key or value is unset.
    static DeploymentSettings Read();
};

// The reason a page shows beside an option a policy decides.
extern const wchar_t kSetByPolicyText[];
