// The run-at-start-up value the settings page writes.
#include <gtest/gtest.h>

#include "RegistrySandbox.h"
#include "app/RunAtStartup.h"

namespace {

const wchar_t kRun[] = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring RunData() {
    wchar_t data[512] = L"";
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Veltrane", RRF_RT_ANY,
                 &type, data, &size);
    return type == REG_SZ ? data : L"<not REG_SZ>";
}

TEST(RunAtStartup, TicksWriteOneQuotedValueAndClearingRemovesIt) {
    RegistrySandbox reg;
    const std::wstring exe = L"C:\\Program Files\\Veltrane\\Veltrane.exe";
    bool registered = true;
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_FALSE(registered);

    ASSERT_TRUE(SetRunAtStartup(true, exe));
    EXPECT_EQ(RunData(), L"\"C:\\Program Files\\Veltrane\\Veltrane.exe\"");
    ASSERT_TRUE(SetRunAtStartup(true, exe));
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_TRUE(registered);

    ASSERT_TRUE(SetRunAtStartup(false, exe));
    EXPECT_FALSE(reg.ValueExists(kRun, L"Veltrane"));

    // A value written by hand counts as registered.
    reg.SetString(kRun, L"Veltrane", L"C:\\other.exe");
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_TRUE(registered);
}

}  // namespace
