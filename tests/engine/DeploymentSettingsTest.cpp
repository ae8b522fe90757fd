// What an administrator set, as the programs read it: Group Policy values
// win over the installer's defaults, and a value that is not 0 or 1 counts as
// not set.
#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "repair/DeploymentSettings.h"

namespace {

const wchar_t kPolicies[] = L"HKLM\\Software\\Policies\\Veltrane";
const wchar_t kDefaults[] = L"HKLM\\Software\\Veltrane";

// Both fallbacks are asked for each option, so an implementation that answered with a constant
// would fail one of the two. The administrator setting takes no fallback and reads as false when
// it is absent.
TEST(DeploymentSettings, NothingSetLeavesEveryChoiceToTheFallback) {
    RegistrySandbox reg;
    DeploymentSettings settings = DeploymentSettings::Read();
    for (const DeployedOption* option : {&settings.weeklyScan, &settings.startAtLogon, &settings.autoRepair}) {
        EXPECT_FALSE(option->Enforced());
        EXPECT_TRUE(option->On(true));
        EXPECT_FALSE(option->On(false));
    }
    EXPECT_FALSE(settings.repairNeedsAdministrator);
}

// The options cover a default of 0 under a policy of 1, a default alone, and a default of 1 under
// a policy of 0. On() is given the opposite of the expected answer each time, so an answer taken
// from the fallback fails.
TEST(DeploymentSettings, PolicyWinsOverTheInstallersDefault) {
    RegistrySandbox reg;
    reg.SetDword(kDefaults, L"WeeklyScan", 0);
    reg.SetDword(kDefaults, L"StartAtLogon", 1);
    reg.SetDword(kDefaults, L"AutoRepair", 1);
    reg.SetDword(kPolicies, L"WeeklyScan", 1);
    reg.SetDword(kPolicies, L"AutoRepair", 0);
    reg.SetDword(kPolicies, L"RepairNeedsAdministrator", 1);
    DeploymentSettings settings = DeploymentSettings::Read();
    EXPECT_TRUE(settings.weeklyScan.Enforced());
    EXPECT_TRUE(settings.weeklyScan.On(false));
    EXPECT_FALSE(settings.startAtLogon.Enforced()) << "a default is no policy";
    EXPECT_TRUE(settings.startAtLogon.On(false));
    EXPECT_TRUE(settings.autoRepair.Enforced());
    EXPECT_FALSE(settings.autoRepair.On(true));
    EXPECT_TRUE(settings.repairNeedsAdministrator);
}

TEST(DeploymentSettings, OnlyZeroAndOneCount) {
    // The rows are registry file lines, so that types other than DWORD can be written too. The
    // strings "1" and "0" count, but a binary 01 and a 64-bit 1 read as unset.
    const struct {
        const wchar_t* line;
        DeployedChoice read;
    } cases[] = {{L"\"WeeklyScan\"=dword:00000000", DeployedChoice::kOff},
                 {L"\"WeeklyScan\"=dword:00000001", DeployedChoice::kOn},
                 {L"\"WeeklyScan\"=dword:00000002", DeployedChoice::kUnset},
                 {L"\"WeeklyScan\"=dword:ffffffff", DeployedChoice::kUnset},
                 {L"\"WeeklyScan\"=\"1\"", DeployedChoice::kOn},
                 {L"\"WeeklyScan\"=\"0\"", DeployedChoice::kOff},
                 {L"\"WeeklyScan\"=\"yes\"", DeployedChoice::kUnset},
                 {L"\"WeeklyScan\"=\"\"", DeployedChoice::kUnset},
                 {L"\"WeeklyScan\"=hex:01", DeployedChoice::kUnset},
                 {L"\"WeeklyScan\"=hex(b):01,00,00,00,00,00,00,00", DeployedChoice::kUnset}};
    for (const auto& c : cases) {
        RegistrySandbox reg;
        reg.Load(std::wstring(L"[HKLM\\Software\\Policies\\Veltrane]\n") + c.line + L"\n");
        // The policy field is compared directly because On() would hide an unset value behind its
        // fallback.
        EXPECT_EQ(static_cast<int>(c.read), static_cast<int>(DeploymentSettings::Read().weeklyScan.policy)) << c.line;
    }
}

}  // namespace
