// A restore writes only what a backup of this machine took, where it took
// it from: sealed archives are checked before anything is written, archives
// without seal need the user's word for the keys they name, no key is
// written through a registry link, a link is made again only where the
// backup recorded one, and key paths longer than the registry allows are
// refused whole.
#include <gtest/gtest.h>

#include <cstring>

#include "RegFiles.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "ZipFiles.h"
// After windows.h.
#include <aclapi.h>

#include "checks/RegistryViews.h"
#include "registry/KeyNature.h"
#include "registry/NtRegistry.h"
#include "repair/Backup.h"
#include "repair/BackupArchive.h"
#include "repair/BackupSeal.h"
#include "repair/RestoreArchive.h"
#include "repair/DataFolders.h"
#include "repair/SealSecret.h"

namespace {

std::string Utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes;
}

const wchar_t kHeader[] = L"Windows Registry Editor Version 5.00\r\n\r\n";

class StatusLog : public IBackupView {
public:
    void SetStatus(const std::wstring&) override {}
};

// Makes path a link to target; userOwned gives it to this user, as a user
// without administrator rights would make it (Wine runs tests as an
// administrator, whose links count as the system's own).
void MakeLink(HKEY root, const std::wstring& path, HKEY targetRoot, const std::wstring& target,
              bool userOwned = false) {
    const std::wstring name = RegistryKeyName(targetRoot, target);
    ASSERT_FALSE(name.empty());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS | KEY_CREATE_LINK | WRITE_OWNER, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(name.c_str()),
                             static_cast<DWORD>(name.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    if (userOwned) {
        HANDLE token = nullptr;
        BYTE buffer[256];
        DWORD size = 0;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
        CloseHandle(token);
        EXPECT_EQ(SetSecurityInfo(key, SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION,
                                  reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, nullptr, nullptr, nullptr),
                  static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_FALSE(IsSystemLink(key));
    }
    RegCloseKey(key);
}

// A link as the system follows it: not a plain key holding a REG_LINK value.
bool IsLinkAt(HKEY root, const std::wstring& path) {
    size_t last = path.rfind(L'\\');
    HKEY parent = nullptr, key = nullptr;
    if (RegOpenKeyExW(root, path.substr(0, last).c_str(), 0, KEY_QUERY_VALUE, &parent) != ERROR_SUCCESS) return false;
    bool link = false;
    if (OpenKeyNoFollow(parent, path.c_str() + last + 1, KEY_QUERY_VALUE, key, kAcceptLink)) {
        link = IsLinkKeyAt(parent, path.c_str() + last + 1, key);
        RegCloseKey(key);
    }
    RegCloseKey(parent);
    return link;
}

void RemoveLink(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (!OpenKeyNoFollow(root, path.c_str(), DELETE, key, kAcceptLink)) return;
    DeleteOpenKey(key);
    RegCloseKey(key);
}

class RestoreSafety : public ::testing::Test {
protected:
    RestoreSafety() { model.dataFolder = temp.Path(); }
    ~RestoreSafety() override { SetDataFoldersForTesting(L"", L""); }

    // Backs up the keys (whole) as a repair of findings on them would.
    std::wstring BackUp(const std::vector<std::wstring>& keys) {
        model.emptyUserKeyResults.clear();
        for (const std::wstring& key : keys)
            model.emptyUserKeyResults.push_back(MakeFinding(0, key, L"", L"", L"REGISTRY_ERROR_33"));
        StatusLog log;
        BackupOutcome outcome = RunBackup(model, log);
        EXPECT_TRUE(outcome.complete) << Narrow(outcome.problem);
        return outcome.archivePath;
    }
    RestoreOutcome Restore(const std::wstring& archive) { return RestoreArchive(model.dataFolder, archive, report); }
    std::string Said(const std::wstring& archive) { return Narrow(RestoreMessage(archive, report)); }

    RegistrySandbox reg;
    TempFolder temp;
    ScanModel model;
    RestoreReport report;
};

// A backup's archive comes back; the same archive changed afterwards, or
// sealed by another user's or machine's secret, is refused whole.
TEST_F(RestoreSafety, OnlyArchivesWhoseSealVerifiesAreRestored) {
    reg.Load(
        LR"([HKCU\Software\VtSeal]
"a"="1"
[HKCU\Software\VtSeal\Below]
"b"=dword:00000002)");
    std::wstring archive = BackUp({L"HKEY_CURRENT_USER\\Software\\VtSeal"});
    Members members = ReadZip(archive);
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Backup" + Narrow(archive.substr(archive.size() - 18, 14)) + ".reg",
                                               "Summary.txt", "Manifest.txt", "Seal.txt"}));
    EXPECT_EQ(members[2].second, "Veltrane backup manifest 1\r\nkey HKEY_CURRENT_USER\\Software\\VtSeal\r\n");
    EXPECT_EQ(members[3].second.compare(0, 34, "Veltrane seal 1\r\nScope=user\r\nHMAC-"), 0) << members[3].second;

    reg.DeleteKey(L"HKCU\\Software\\VtSeal");
    EXPECT_EQ(Restore(archive), kRestoreDone) << Said(archive);
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\Software\\VtSeal\\Below", L"b"));
    reg.DeleteKey(L"HKCU\\Software\\VtSeal");

    // One changed value, one extra member, the seal of another secret.
    Members changed = members;
    changed[0].second = Utf16File(std::wstring(kHeader) + L"[HKEY_CURRENT_USER\\Software\\VtSeal]\r\n\"a\"=\"2\"\r\n");
    Members added = members;
    added.insert(added.begin() + 2, {"Extra.reg", Utf16File(std::wstring(kHeader) + L"[HKEY_CURRENT_USER\\X]\r\n")});
    reg.Load(L"[HKCU\\Software\\VtSeal]\n\"a\"=\"1\"");
    SetDataFoldersForTesting(temp.Path(L"OtherUser"), temp.Path(L"OtherMachine"));
    std::wstring foreign = BackUp({L"HKEY_CURRENT_USER\\Software\\VtSeal"});
    SetDataFoldersForTesting(L"", L"");
    reg.DeleteKey(L"HKCU\\Software\\VtSeal");
    Members unsealedPart(members.begin(), members.begin() + 3);
    struct Case {
        const char* what;
        Members archive;
        const char* words;
    } cases[] = {
        {"changed", changed, "does not match its contents"},
        {"added", added, "does not match its contents"},
        {"seal removed", unsealedPart, "does not hold exactly one seal and one manifest"},
    };
    for (const Case& c : cases) {
        std::wstring path = temp.Path(L"Backup\\" + std::wstring(c.what, c.what + strlen(c.what)) + L".zip");
        ASSERT_TRUE(WriteZip(path, c.archive));
        EXPECT_EQ(Restore(path), kRestoreRefused) << c.what;
        EXPECT_NE(Said(path).find(c.words), std::string::npos) << c.what << ": " << Said(path);
        EXPECT_NE(Said(path).find("Nothing was restored."), std::string::npos) << Said(path);
        EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtSeal")) << c.what;
    }
    ASSERT_FALSE(foreign.empty());
    EXPECT_EQ(Restore(foreign), kRestoreRefused) << Said(foreign);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtSeal"));
}

// Sealed with this machine's secret, but writing where its manifest does
// not reach: refused before anything is written.
TEST_F(RestoreSafety, SealedExportsWriteOnlyBelowTheManifestsKeys) {
    SealSecret secret(kSealUser);
    ASSERT_TRUE(secret.Load(true)) << Narrow(secret.Problem());
    BackupManifest manifest;
    manifest.keys = {L"HKEY_CURRENT_USER\\Software\\VtOwn"};
    Members members = {
        {"Backup1.reg",
         Utf16File(std::wstring(kHeader) + L"[HKEY_CURRENT_USER\\Software\\VtOwn]\r\n\"a\"=\"1\"\r\n\r\n"
                                           L"[HKEY_CURRENT_USER\\Software\\VtOwnership]\r\n\"b\"=\"1\"\r\n")},
        {"Manifest.txt", ManifestText(manifest)},
    };
    SealHmac hmac;
    ASSERT_TRUE(hmac.Start(secret.Bytes()));
    for (const auto& m : members) {
        hmac.BeginMember(std::wstring(m.first.begin(), m.first.end()));
        hmac.Add(m.second.data(), m.second.size());
        hmac.EndMember();
    }
    members.push_back({"Seal.txt", SealText(kSealUser, hmac.Finish())});
    std::wstring archive = temp.Path(L"Planted.zip");
    ASSERT_TRUE(WriteZip(archive, members));
    EXPECT_EQ(Restore(archive), kRestoreRefused);
    EXPECT_EQ(Said(archive),
              "Restore refused.\nThe export Backup1.reg writes to HKEY_CURRENT_USER\\Software\\VtOwnership, which is "
              "not among the keys the backup took.\nNothing was restored.");
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtOwn"));
}

// The user's own HKEY_USERS\<SID> keys are sealed for the user now; a backup
// of them sealed with the machine's secret (as before) is still restored.
TEST_F(RestoreSafety, TheUsersOwnHiveIsSealedForTheUserAndOlderMachineSealsStillHold) {
    reg.Load(L"[HKU\\S-1-5-21-7\\Software\\VtOwn]\n\"a\"=\"1\"");
    std::wstring archive = BackUp({L"HKEY_USERS\\S-1-5-21-7\\Software\\VtOwn"});
    Members members = ReadZip(archive);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[3].second.compare(0, 34, "Veltrane seal 1\r\nScope=user\r\nHMAC-"), 0) << members[3].second;

    SealSecret secret(kSealMachine);
    ASSERT_TRUE(secret.Load(true)) << Narrow(secret.Problem());
    SealHmac hmac;
    ASSERT_TRUE(hmac.Start(secret.Bytes()));
    members.pop_back();
    for (const auto& m : members) {
        hmac.BeginMember(std::wstring(m.first.begin(), m.first.end()));
        hmac.Add(m.second.data(), m.second.size());
        hmac.EndMember();
    }
    members.push_back({"Seal.txt", SealText(kSealMachine, hmac.Finish())});
    std::wstring older = temp.Path(L"Older.zip");
    ASSERT_TRUE(WriteZip(older, members));
    reg.DeleteKey(L"HKU\\S-1-5-21-7\\Software\\VtOwn");
    EXPECT_EQ(Restore(older), kRestoreDone) << Said(older);
    EXPECT_TRUE(reg.ValueExists(L"HKU\\S-1-5-21-7\\Software\\VtOwn", L"a"));
}

// An archive of an earlier version names its keys by its export's top keys;
// nothing is written until they are agreed to, and then only below them.
TEST_F(RestoreSafety, ArchivesWithoutSealWaitForTheUsersWord) {
    std::wstring archive = temp.Path(L"Backup20100203090507.zip");
    ASSERT_TRUE(
        WriteZip(archive, {{"Backup20100203090507.reg",
                            Utf16File(std::wstring(kHeader) + L"[HKEY_CURRENT_USER\\Software\\VtOld\\A]\r\n"
                                                              L"\"v\"=\"1\"\r\n\r\n"
                                                              L"[HKEY_CURRENT_USER\\Software\\VtOld\\A\\B]\r\n"
                                                              L"\r\n[HKEY_LOCAL_MACHINE\\Software\\VtOld]\r\n")},
                           {"Summary.txt", "Keys=3\r\nValues=1\r\n"}}));
    EXPECT_EQ(Restore(archive), kRestoreUnsealed);
    EXPECT_EQ(report.unsealedKeys, (std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\VtOld\\A",
                                                              L"HKEY_LOCAL_MACHINE\\Software\\VtOld"}));
    EXPECT_EQ(Said(archive),
              "Backup20100203090507.zip carries no seal: it was made by an earlier version of Veltrane, or by "
              "someone else. It would write to these keys and all below them:\n"
              "  HKEY_CURRENT_USER\\Software\\VtOld\\A\n  HKEY_LOCAL_MACHINE\\Software\\VtOld\nNothing was restored.");
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtOld"));

    std::vector<std::wstring> narrower = {L"HKEY_CURRENT_USER\\Software\\VtOld"};
    EXPECT_EQ(RestoreArchive(model.dataFolder, archive, report, nullptr, &narrower), kRestoreRefused);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtOld")) << Said(archive);
    std::vector<std::wstring> agreed = {L"HKEY_CURRENT_USER\\Software\\VtOld\\A",
                                        L"HKEY_LOCAL_MACHINE\\Software\\VtOld"};
    EXPECT_EQ(RestoreArchive(model.dataFolder, archive, report, nullptr, &agreed), kRestoreDone) << Said(archive);
    EXPECT_TRUE(reg.KeyExists(L"HKCU\\Software\\VtOld\\A\\B"));
}

// A link put where a backed-up key was: the restore stops at it, names it,
// and the key it leads to keeps its values and gets no subkey.
TEST_F(RestoreSafety, NothingIsWrittenThroughALink) {
    reg.Load(
        LR"([HKCU\Software\VtX]
"Setting"="mine"
[HKCU\Software\VtX\Sub]
"s"="1"
[HKLM\Software\Victim]
"Setting"="victim")");
    std::wstring archive = BackUp({L"HKEY_CURRENT_USER\\Software\\VtX"});
    reg.DeleteKey(L"HKCU\\Software\\VtX");
    RegPicture victim = PictureOf(HKEY_LOCAL_MACHINE, L"Software\\Victim");
    MakeLink(HKEY_CURRENT_USER, L"Software\\VtX", HKEY_LOCAL_MACHINE, L"Software\\Victim", true);
    EXPECT_EQ(Restore(archive), kRestoreIncomplete) << Said(archive);
    RemoveLink(HKEY_CURRENT_USER, L"Software\\VtX");
    EXPECT_EQ(report.keysWritten, 0u);
    EXPECT_NE(Said(archive).find("Did not write HKEY_CURRENT_USER\\Software\\VtX of "), std::string::npos)
        << Said(archive);
    EXPECT_NE(Said(archive).find("Did not write HKEY_CURRENT_USER\\Software\\VtX\\Sub of "), std::string::npos);
    EXPECT_NE(Said(archive).find("the registry link HKEY_CURRENT_USER\\Software\\VtX stands on its path"),
              std::string::npos);
    EXPECT_EQ(PictureOf(HKEY_LOCAL_MACHINE, L"Software\\Victim"), victim);
    EXPECT_EQ(victim.size(), 2u);
}

// A plain key that only holds a REG_LINK value named SymbolicLinkValue comes
// back as a plain key with every value; a key that was a link comes back as
// the link, its target untouched.
TEST_F(RestoreSafety, ALinkIsMadeAgainOnlyWhereTheBackupTookOne) {
    reg.Load(
        LR"([HKCU\Software\VtUninstall\Stale]
"Other"="kept"
[HKCU\Software\VtTarget]
"t"="target")");
    const std::wstring linkData = L"\\REGISTRY\\MACHINE\\SOFTWARE\\Nowhere";
    reg.SetValue(L"HKCU\\Software\\VtUninstall\\Stale", L"SymbolicLinkValue", REG_LINK, linkData.data(),
                 static_cast<DWORD>(linkData.size() * 2));
    MakeLink(HKEY_CURRENT_USER, L"Software\\VtUninstall\\Linked", HKEY_CURRENT_USER, L"Software\\VtTarget");
    RegPicture before = PictureOf(HKEY_CURRENT_USER, L"Software\\VtUninstall\\Stale");
    RegPicture target = PictureOf(HKEY_CURRENT_USER, L"Software\\VtTarget");
    EXPECT_EQ(before.size(), 3u);
    std::wstring archive = BackUp({L"HKEY_CURRENT_USER\\Software\\VtUninstall"});
    EXPECT_EQ(ReadZip(archive)[2].second,
              "Veltrane backup manifest 1\r\nkey HKEY_CURRENT_USER\\Software\\VtUninstall\r\n"
              "link HKEY_CURRENT_USER\\Software\\VtUninstall\\Linked\r\n");
    ASSERT_EQ(DeleteKeyTreeNoFollow(HKEY_CURRENT_USER, L"Software\\VtUninstall"), ERROR_SUCCESS);
    ASSERT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtUninstall"));

    EXPECT_EQ(Restore(archive), kRestoreDone) << Said(archive);
    EXPECT_FALSE(IsLinkAt(HKEY_CURRENT_USER, L"Software\\VtUninstall\\Stale"));
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"Software\\VtUninstall\\Stale"), before);
    EXPECT_TRUE(IsLinkAt(HKEY_CURRENT_USER, L"Software\\VtUninstall\\Linked"));
    EXPECT_TRUE(reg.ValueExists(L"HKCU\\Software\\VtUninstall\\Linked", L"t"));
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, L"Software\\VtTarget"), target);
    RemoveLink(HKEY_CURRENT_USER, L"Software\\VtUninstall\\Linked");

    // An import makes no link from a value's name.
    TempFolder files;
    std::wstring file = files.Path(L"link.reg");
    WriteUtf16File(file, std::wstring(kHeader) + L"[HKEY_CURRENT_USER\\Software\\VtImported]\r\n" +
                             L"\"SymbolicLinkValue\"=hex(6):5c,00,52,00\r\n");
    CNtRegistry registry;
    RegImportReport imported;
    ASSERT_TRUE(registry.ImportFile(file, imported, false));
    EXPECT_TRUE(imported.Complete());
    EXPECT_FALSE(IsLinkAt(HKEY_CURRENT_USER, L"Software\\VtImported"));
}

// Key paths longer than the registry allows are refused whole and named,
// never cut short onto an ancestor; a deep path below the limit is made.
TEST_F(RestoreSafety, KeyPathsPastTheLimitAreRefusedWhole) {
    std::wstring part(200, L'p');
    std::wstring deep = L"HKEY_CURRENT_USER\\Software\\VtLong", tooDeep;
    while (deep.size() < 5000) deep += L"\\" + part;
    tooDeep = deep;
    while (tooDeep.size() <= 32767) tooDeep += L"\\" + part;
    std::wstring longName = L"HKEY_CURRENT_USER\\Software\\VtName\\" + std::wstring(256, L'n');
    TempFolder files;
    std::wstring file = files.Path(L"long.reg");
    WriteUtf16File(file, std::wstring(kHeader) + L"[" + tooDeep + L"]\r\n\"lost\"=\"1\"\r\n\r\n[" + longName +
                             L"]\r\n\r\n[" + deep + L"]\r\n\"made\"=\"1\"\r\n");
    CNtRegistry registry;
    RegImportReport imported;
    ASSERT_TRUE(registry.ImportFile(file, imported, false));
    EXPECT_EQ(imported.keysTooLong, (std::vector<std::wstring>{tooDeep, longName}));
    EXPECT_EQ(imported.keysFailed, 2u);
    EXPECT_EQ(imported.keysWritten, 1u);
    EXPECT_EQ(imported.valuesWritten, 1u);
    EXPECT_TRUE(reg.ValueExists(deep, L"made"));
    // Nothing below the deep key: the refused path was not made in part.
    EXPECT_EQ(PictureOf(HKEY_CURRENT_USER, deep.substr(18)).size(), 2u);
    EXPECT_FALSE(reg.KeyExists(L"HKCU\\Software\\VtName"));
}

TEST(ArchiveMembers, NamesOfAnyLengthAreReadWhole) {
    TempFolder temp;
    std::string name(1500, 'n');
    std::wstring archive = temp.Path(L"Long.zip");
    ASSERT_TRUE(WriteZip(archive, {{name + ".reg", "x"}, {"after.txt", "y"}}));
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(ListArchiveMembers(archive, members));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, std::wstring(name.begin(), name.end()) + L".reg");
    EXPECT_EQ(members[1].name, L"after.txt");
    BackupArchiveReader reader;
    ASSERT_TRUE(reader.Open(archive));
    ASSERT_TRUE(reader.List(members));
    EXPECT_EQ(members[0].name.size(), 1504u);
}

}  // namespace
