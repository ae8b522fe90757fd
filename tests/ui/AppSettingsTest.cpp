// The vendor address built from the host setting.
#include <gtest/gtest.h>

#include "app/VendorLink.h"

namespace {

// The table pairs host settings with the verdict wanted from IsPlainHostName, then
// VendorPageAddress runs on one accepted and two refused hosts. A path, user name, port, space,
// empty label or hyphen at a label's edge is enough for a refusal.
TEST(VendorLink, OnlyPlainHostNamesMakeTheAddress) {
    const struct {
        const wchar_t* host;
        bool plain;
    } cases[] = {{L"www.veltrane.example.com", true},
                 {L"help-desk.example.org", true},
                 {L"localhost", true},
                 {L"10.0.0.1", true},
                 {L"", false},
                 {L"evil.example.com/x?y", false},
                 {L"user@example.com", false},
                 {L"example.com:8080", false},
                 {L"exa mple.com", false},
                 {L"a..b", false},
                 {L".example.com", false},
                 {L"-a.example.com", false},
                 {L"a-.example.com", false},
                 {L"cmd.exe & calc", false},
                 {L"\"c:\\windows\\system32\\calc.exe\"", false},
                 {L"file:", false}};
    for (const auto& c : cases) EXPECT_EQ(c.plain, IsPlainHostName(c.host)) << c.host;
    // Letters alone are plain, so only the length can be the ground for this refusal.
    EXPECT_FALSE(IsPlainHostName(std::wstring(254, L'a')));

    EXPECT_EQ(L"https://download.example.net/download.html?from=Veltrane",
              VendorPageAddress(L"download.example.net", kDownloadPagePath));
    // A refused host must give an empty string, not a partial address.
    EXPECT_EQ(L"", VendorPageAddress(L"c:\\evil.exe", kDownloadPagePath));
    EXPECT_EQ(L"", VendorPageAddress(L"", kDownloadPagePath));
}

}  // namespace
