/*
 * Turns registry values under two machine keys into three-state choices and settles which one
 * counts. Read opens each key once and passes its values through ReadChoice; DeployedOption::On
 * later weighs the two stored results against the caller's fallback.
 */
#include "repair/DeploymentSettings.h"

#include "base/OwnedHandle.h"

const wchar_t kPolicyKeyPath[] = L"Software\\Policies\\Veltrane";
const wchar_t kInstallDefaultsKeyPath[] = L"Software\\Veltrane";
const wchar_t kSetByPolicyText[] = L"set by your administrator (Group Policy)";

namespace {

DeployedChoice ReadChoice(HKEY key, const wchar_t* name) {
    if (!key) return DeployedChoice::kUnset;
    DWORD type = 0;
    BYTE data[16] = {};
    // Two bytes of the zeroed buffer are held back, so a text stored without its terminator still
    // ends for lstrcmpW. A value longer than 14 bytes fails the query and counts as unset.
    DWORD size = sizeof(data) - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS) return DeployedChoice::kUnset;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD value = *reinterpret_cast<DWORD*>(data);
        if (value <= 1) return value ? DeployedChoice::kOn : DeployedChoice::kOff;
        return DeployedChoice::kUnset;
    }
    if (type == REG_SZ && size >= sizeof(wchar_t)) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
        if (lstrcmpW(text, L"0") == 0) return DeployedChoice::kOff;
        if (lstrcmpW(text, L"1") == 0) return DeployedChoice::kOn;
    }
    return DeployedChoice::kUnset;
}

// The key, or null when it is not there or cannot be read.
OwnedKey OpenMachineKey(const wchar_t* path) {
    OwnedKey key;
    // Without the 64-bit flag, a 32-bit build would be redirected to another copy of
    // Software\Veltrane.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Receive()) != ERROR_SUCCESS)
        key.Release();  // a failed open leaves no handle
    return key;
}

}  // namespace

bool DeployedOption::On(bool fallback) const {
    // An explicit off decides as well: policy kOff with install default kOn gives false, whatever
    // the fallback.
    DeployedChoice decided = policy != DeployedChoice::kUnset ? policy : installDefault;
    if (decided == DeployedChoice::kUnset) return fallback;
    return decided == DeployedChoice::kOn;
}

DeploymentSettings DeploymentSettings::Read() {
    DeploymentSettings settings;
    const OwnedKey policies = OpenMachineKey(kPolicyKeyPath);
    const OwnedKey defaults = OpenMachineKey(kInstallDefaultsKeyPath);
    // The entries hold references, so the loop writes straight into settings.
    const struct {
        DeployedOption& option;
        const wchar_t* name;
    } options[] = {{settings.weeklyScan, L"WeeklyScan"},
                   {settings.startAtLogon, L"StartAtLogon"},
                   {settings.autoRepair, L"AutoRepair"}};
    for (const auto& o : options) {
        o.option.policy = ReadChoice(policies.Get(), o.name);
        o.option.installDefault = ReadChoice(defaults.Get(), o.name);
    }
    settings.repairNeedsAdministrator = ReadChoice(policies.Get(), L"RepairNeedsAdministrator") == DeployedChoice::kOn;
    return settings;
}
