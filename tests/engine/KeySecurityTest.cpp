// Keys with security of their own: the comparison with the parent on Windows'
// descriptors (inherited entries, labels), and on keys planted under Wine.
#include <gtest/gtest.h>

#include "PlantedSecurity.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "registry/KeySecurity.h"

namespace {

KeySecurity FromText(const wchar_t* sddl) {
    KeySecurity security;
    PSECURITY_DESCRIPTOR sd = DescriptorFromText(sddl);
    EXPECT_NE(sd, nullptr) << Narrow(sddl);
    EXPECT_TRUE(security.Assign(sd));
    LocalFree(sd);
    return security;
}

// Descriptors as Windows gives them to keys, where entries carry their inheritance.
TEST(KeySecurity, OwnEntriesAgainstTheParent) {
    const struct {
        const wchar_t* parent;
        const wchar_t* key;
        bool own;
    } cases[] = {
        // Everything inherited, the label too.
        {L"D:(A;CI;KA;;;BA)(A;CI;KA;;;S-1-5-21-1-2-3-1001)S:(ML;OICI;NW;;;LW)",
         L"D:(A;CIID;KA;;;BA)(A;CIID;KA;;;S-1-5-21-1-2-3-1001)S:(ML;OICIID;NW;;;LW)", false},
        // An app container's entry (Internet Explorer\Zoom, TabletTip\1.7).
        {L"D:(A;CI;KA;;;BA)", L"D:(A;CIID;KA;;;BA)(A;CI;KR;;;S-1-15-2-1)", true},
        {L"D:(A;CI;KA;;;BA)", L"D:(A;CIID;KA;;;BA)(A;CI;KA;;;S-1-15-3-4096)", true},
        // A low label of its own (Explorer\LowRegistry, AppDataLow) where the parent has none.
        {L"D:(A;CI;KA;;;BA)", L"D:(A;CIID;KA;;;BA)S:(ML;OICI;NW;;;LW)", true},
        // An explicit medium label is what a key without one has.
        {L"D:(A;CI;KA;;;BA)", L"D:(A;CIID;KA;;;BA)S:(ML;;NW;;;ME)", false},
        // A protected list that lets users only read (System\CurrentControlSet\Policies).
        {L"D:(A;CI;KA;;;BU)(A;CI;KA;;;BA)", L"D:P(A;CI;KR;;;BU)(A;CI;KA;;;BA)", true},
        // Explicit entries that the parent grants as well, generic rights spelt out.
        {L"D:(A;CI;KA;;;BA)(A;CIIO;GR;;;BU)", L"D:(A;;GA;;;BA)(A;;KR;;;BU)", false},
        // The same rights denied rather than allowed are not the parent's.
        {L"D:(A;CI;KA;;;BA)", L"D:(D;;KA;;;BA)", true},
        // A parent that could not be read gives nothing.
        {nullptr, L"D:(A;;KA;;;BA)", true},
        {nullptr, L"D:(A;ID;KA;;;BA)", false},
    };
    for (const auto& c : cases) {
        const KeySecurity parent = c.parent ? FromText(c.parent) : KeySecurity();
        EXPECT_EQ(FromText(c.key).HasOwnEntries(parent), c.own) << (c.parent ? "" : "(no parent) ") << c.key;
    }
    EXPECT_FALSE(KeySecurity().HasOwnEntries(FromText(L"D:(A;CI;KA;;;BA)")));
}

// Under Wine every key has the same explicit entries and nothing is inherited:
// only what was set on the key itself counts.
TEST(KeySecurity, PlantedKeysUnderWine) {
    RegistrySandbox reg;
    const struct {
        const wchar_t* name;
        int plant;  // a PlantedSecurity, or -1 for none
        bool own;
    } cases[] = {
        {L"Plain", -1, false},
        {L"Label", static_cast<int>(PlantedSecurity::kLowLabel), true},
        {L"App", static_cast<int>(PlantedSecurity::kAppPackageEntry), true},
        {L"Policy", static_cast<int>(PlantedSecurity::kReadOnlyPolicy), true},
        {L"Rewritten", static_cast<int>(PlantedSecurity::kParentsEntries), false},
    };
    for (const auto& c : cases) {
        const std::wstring path = std::wstring(L"Software\\") + c.name;
        reg.CreateKey(L"HKCU\\" + path);
        if (c.plant >= 0) {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, READ_CONTROL | WRITE_DAC | WRITE_OWNER, &key),
                      ERROR_SUCCESS);
            EXPECT_TRUE(PlantSecurity(key, static_cast<PlantedSecurity>(c.plant))) << Narrow(path);
            RegCloseKey(key);
        }
        EXPECT_EQ(KeyHasOwnSecurity(HKEY_CURRENT_USER, path), c.own) << Narrow(path);
        // A key made below later has nothing of its own.
        reg.CreateKey(L"HKCU\\" + path + L"\\Child");
        EXPECT_FALSE(KeyHasOwnSecurity(HKEY_CURRENT_USER, path + L"\\Child")) << Narrow(path);
    }
    EXPECT_FALSE(KeyHasOwnSecurity(HKEY_CURRENT_USER, L"Software\\Missing"));
}

}  // namespace
