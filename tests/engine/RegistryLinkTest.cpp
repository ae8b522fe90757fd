// Registry links and volatile keys: walks stay inside their tree and end on a
// loop, a link is never taken for its target (reported, exported or deleted),
// volatile keys are neither reported nor deleted, and a class list read while
// its key changed does not turn a missed name into a finding.
#include <gtest/gtest.h>

#include <algorithm>

#include "CheckTestUtil.h"
#include "ClassCheckTestSupport.h"
#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/ClassCheckCommon.h"
#include "checks/ClassNameLists.h"
#include "checks/FileClassCheck.h"
#include "checks/RegistryViews.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"

namespace {

// Makes path (below root) a link to the key target (below targetRoot).
void MakeLink(HKEY root, const std::wstring& path, HKEY targetRoot, const std::wstring& target) {
    const std::wstring name = RegistryKeyName(targetRoot, target);
    ASSERT_FALSE(name.empty());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(name.c_str()),
                             static_cast<DWORD>(name.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool IsLinkAt(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (!OpenKeyNoFollow(root, path.c_str(), KEY_QUERY_VALUE, key, kAcceptLink)) return false;
    bool link = IsLinkKey(key);
    RegCloseKey(key);
    return link;
}

// The sandbox's own removal follows links: each test removes its links first.
class LinkCleanup {
public:
    LinkCleanup(HKEY root, std::vector<std::wstring> paths) : root(root), paths(std::move(paths)) {}
    ~LinkCleanup() {
        for (const std::wstring& path : paths) {
            HKEY key = nullptr;
            if (!OpenKeyNoFollow(root, path.c_str(), DELETE, key, kAcceptLink)) continue;
            DeleteOpenKey(key);
            RegCloseKey(key);
        }
    }

private:
    HKEY root;
    std::vector<std::wstring> paths;
};

std::vector<std::string> EmptyKeyFindings() {
    std::vector<std::string> got;
    for (const ScanResult& finding : App().emptyUserKeyResults) got.push_back(Narrow(finding.keyPath));
    return Sorted(got);
}

}  // namespace

// A link back up the tree, a link to the machine's classes and the user's
// classes linked from Software\Classes as Windows links them: the walk ends,
// reports nothing of a link's target under the link's name, and sees each
// class key once, in the classes hive.
TEST(RegistryLinks, EmptyKeyWalkStaysInItsTreeAndEndsOnALoop) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKU\S-1-5-21-7\Software\Loop]
"v"="1"
[HKU\S-1-5-21-7\Software\Own\Empty]
[HKU\S-1-5-21-7_Classes\EmptyClass]
[HKLM\Software\Classes\Machine\EmptyA]
[HKLM\Software\Classes\Machine\EmptyB])");
    MakeLink(HKEY_USERS, L"S-1-5-21-7\\Software\\Loop\\back", HKEY_USERS, L"S-1-5-21-7\\Software\\Loop");
    MakeLink(HKEY_USERS, L"S-1-5-21-7\\Software\\ToMachine", HKEY_LOCAL_MACHINE, L"Software\\Classes");
    MakeLink(HKEY_USERS, L"S-1-5-21-7\\Software\\Classes", HKEY_USERS, L"S-1-5-21-7_Classes");
    LinkCleanup links(HKEY_USERS, {L"S-1-5-21-7\\Software\\Loop\\back", L"S-1-5-21-7\\Software\\ToMachine",
                                   L"S-1-5-21-7\\Software\\Classes"});
    ASSERT_TRUE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\Classes\\EmptyClass"));

    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    // Own holds only an empty key: one empty tree, at its top.
    EXPECT_EQ(EmptyKeyFindings(),
              Sorted({"HKEY_USERS\\S-1-5-21-7\\Software\\Own", "HKEY_USERS\\S-1-5-21-7_Classes\\EmptyClass"}));
}

// An uninstall entry that is a link to a vendor's key is not read as an entry.
TEST(RegistryLinks, ChecksDoNotTakeALinkForItsTarget) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKLM\Software\Vendor]
"DisplayName"="Vendor"
"UninstallString"="C:\\nowhere\\vendor.exe"
[HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Real]
"DisplayName"="Real"
"UninstallString"="C:\\nowhere\\real.exe")");
    const std::wstring link = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VendorLink";
    MakeLink(HKEY_LOCAL_MACHINE, link, HKEY_LOCAL_MACHINE, L"Software\\Vendor");
    LinkCleanup links(HKEY_LOCAL_MACHINE, {link});
    CNtRegistry registry;
    EXPECT_FALSE(registry.SetKey(HKEY_LOCAL_MACHINE, link, false));

    CheckRun run;
    run.Run(CheckUninstallEntries);
    ASSERT_EQ(App().uninstallResults.size(), 1u);
    EXPECT_EQ(App().uninstallResults[0].subKey, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Real");
}

// The class walk lists a key's subkeys without asking whether the key is a
// link (a link has none): a link inside a class tree is still never entered.
TEST(RegistryLinks, ClassWalkDoesNotEnterALinkInsideAClass) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\VeltraneTarget\shell\open\command]
@="C:\\nowhere\\target.exe"
[HKCR\VeltraneHolder\shell\open\command]
@="C:\\nowhere\\holder.exe")");
    const std::wstring link = L"VeltraneHolder\\Inner";
    MakeLink(HKEY_CLASSES_ROOT, link, HKEY_CLASSES_ROOT, L"VeltraneTarget");
    LinkCleanup links(HKEY_CLASSES_ROOT, {link});

    RebuildClassLists();
    CheckRun run;
    run.Run([] { CheckFileClass(L"VeltraneHolder", ClassVariant::kClass); });
    std::vector<std::string> paths;
    for (const ScanResult& finding : App().classResults) paths.push_back(Narrow(finding.subKey));
    const auto has = [&](const std::string& part) {
        return std::any_of(paths.begin(), paths.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("VeltraneHolder\\shell"));
    EXPECT_FALSE(has("Inner"));
}

// A link inside a deleted tree is deleted as a link, and so is a link named
// by the path itself: the targets stay whole.
TEST(RegistryLinks, DeletingATreeDeletesLinksNotTargets) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCU\Target\Below]
"v"="kept"
[HKCU\Entry]
"x"="1")");
    MakeLink(HKEY_CURRENT_USER, L"Entry\\Data", HKEY_CURRENT_USER, L"Target");
    MakeLink(HKEY_CURRENT_USER, L"Direct", HKEY_CURRENT_USER, L"Target");
    LinkCleanup links(HKEY_CURRENT_USER, {L"Entry\\Data", L"Direct"});

    EXPECT_EQ(DeleteKeyTreeNoFollow(HKEY_CURRENT_USER, L"Entry"), ERROR_SUCCESS);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Entry"));
    EXPECT_EQ(DeleteKeyTreeNoFollow(HKEY_CURRENT_USER, L"Direct"), ERROR_SUCCESS);
    EXPECT_FALSE(IsLinkAt(HKEY_CURRENT_USER, L"Direct"));
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\Target\\Below", L"v"));
}

// The export holds the link as what it is, its SymbolicLinkValue, not the
// target's values under its name, and tells the caller it took a link there.
// An import of the text makes no link from the value's name: the key comes
// back plain, holding the value, and nothing is written through it.
TEST(RegistryLinks, ExportWritesTheLinkAndImportMakesNoLinkFromAName) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCU\Target]
"v"="kept"
[HKCU\Entry]
"x"="1")");
    MakeLink(HKEY_CURRENT_USER, L"Entry\\Data", HKEY_CURRENT_USER, L"Target");
    LinkCleanup links(HKEY_CURRENT_USER, {L"Entry\\Data"});

    CNtRegistry exporter;
    TempFolder folder;
    const std::wstring file = folder.Path(L"entry.reg");
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    exporter.StartExportFile(out);
    ASSERT_TRUE(exporter.ExportKey(L"HKEY_CURRENT_USER\\Entry"));
    CloseHandle(out);
    EXPECT_EQ(exporter.ExportedLinks(), std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Entry\\Data"});
    const std::wstring text = ExportText(L"HKEY_CURRENT_USER\\Entry");
    EXPECT_NE(text.find(L"[HKEY_CURRENT_USER\\Entry\\Data]\r\n\"SymbolicLinkValue\"=hex(6):"), std::wstring::npos)
        << Narrow(text);
    EXPECT_EQ(text.find(L"kept"), std::wstring::npos) << Narrow(text);

    ASSERT_EQ(DeleteKeyTreeNoFollow(HKEY_CURRENT_USER, L"Entry"), ERROR_SUCCESS);
    CNtRegistry registry;
    RegImportReport report;
    ASSERT_TRUE(registry.ImportFile(file, report, false));
    EXPECT_TRUE(report.Complete());
    HKEY parent = nullptr, data = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Entry", 0, KEY_QUERY_VALUE, &parent), ERROR_SUCCESS);
    ASSERT_TRUE(OpenKeyNoFollow(parent, L"Data", KEY_QUERY_VALUE, data, kAcceptLink));
    EXPECT_FALSE(IsLinkKeyAt(parent, L"Data", data));
    RegCloseKey(data);
    RegCloseKey(parent);
    EXPECT_FALSE(reg.ValueExists(L"HKCU\\Entry\\Data", L"v"));
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\Entry\\Data", L"SymbolicLinkValue"));
    EXPECT_EQ(ExportText(L"HKEY_CURRENT_USER\\Entry"), text);
}

// Volatile keys, told apart by the probe where the system cannot tell: not
// reported, not deleted; a restore below one names what it could not make.
TEST(VolatileKeys, AreNeitherReportedNorDeleted) {
    RegistrySandbox reg;
    reg.Load(LR"([HKU\S-1-5-21-7\Software\Lasting\Empty])");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, L"S-1-5-21-7\\Software\\Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key, L"Empty", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(key);
    SetVolatileKeyProbe(ProbeVolatileByChild);

    CheckRun run;
    run.Run(CheckEmptyUserKeys);
    // Lasting holds only an empty key: one empty tree, at its top.
    EXPECT_EQ(EmptyKeyFindings(), Sorted({"HKEY_USERS\\S-1-5-21-7\\Software\\Lasting"}));
    EXPECT_NE(DeleteKeyTreeNoFollow(HKEY_USERS, L"S-1-5-21-7\\Software\\Volatile"), ERROR_SUCCESS);
    EXPECT_TRUE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\Volatile\\Empty"));
    EXPECT_FALSE(reg.KeyExists(L"HKU\\S-1-5-21-7\\Software\\Volatile\\VeltraneVolatileProbe"));
    SetVolatileKeyProbe(nullptr);

    TempFolder folder;
    const std::wstring file = folder.Path(L"below.reg");
    const std::wstring below = L"HKEY_USERS\\S-1-5-21-7\\Software\\Volatile\\Gone";
    WriteUtf16File(file, L"Windows Registry Editor Version 5.00\r\n\r\n[" + below + L"]\r\n\"v\"=\"1\"\r\n");
    CNtRegistry registry;
    RegImportReport report;
    ASSERT_TRUE(registry.ImportFile(file, report, false));
    EXPECT_EQ(report.keysUnderVolatile, std::vector<std::wstring>({below}));
    EXPECT_EQ(report.valuesUnderVolatile, 1u);
    EXPECT_EQ(report.keysFailed + report.valuesWithoutKey, 0u);
}

// A class registered while its list was read by index (and missed there) is
// registered; a class that is nowhere is not.
TEST(ClassListChurn, ANameTheListMissedIsAskedAgain) {
    RegistrySandbox reg;
    reg.Load(
        LR"([HKCR\CLSID\{11111111-0000-0000-0000-000000000000}]
[HKCR\Listed.Class]
[HKCR\plainclass])");
    RebuildClassLists();
    reg.Load(
        LR"([HKCR\CLSID\{22222222-0000-0000-0000-000000000000}]
[HKCR\Late.Class]
[HKCR\lateplain]
[HKCR\.late])");
    EXPECT_TRUE(IsKnownClassId(L"{11111111-0000-0000-0000-000000000000}"));
    EXPECT_TRUE(IsKnownClassId(L"{22222222-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(IsKnownClassId(L"{33333333-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(IsKnownClassId(L"{11111111-0000-0000-0000-000000000000}\\.."));
    EXPECT_TRUE(IsKnownDottedClass(L"Late.Class"));
    EXPECT_FALSE(IsKnownDottedClass(L"lateplain"));  // not a dotted name, as before
    EXPECT_TRUE(IsKnownClass(L"lateplain"));
    EXPECT_FALSE(IsKnownClass(L".late"));  // an extension is no class
    EXPECT_FALSE(IsKnownClass(L"Gone.Class"));
}
