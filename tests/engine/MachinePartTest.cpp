// The repair's two parts: the signed-in user's keys in this process, the
// machine's through the elevated helper, which repairs only what its own
// checks find again and backs it up into an administrators-only folder.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <sddl.h>

#include <algorithm>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "registry/NtRegistry.h"
#include "repair/BackupFolder.h"
#include "repair/DataFolders.h"
#include "repair/FixJob.h"
#include "repair/HelperChannel.h"
#include "repair/MachineHelper.h"
#include "repair/MachinePart.h"
#include "repair/ProcessElevation.h"
#include "scan/ScanResult.h"

namespace {

// The same relative key and value are planted in two hives, so the tests can tell which half of a
// repair ran by looking at which of the two "Gone" values is left.
const wchar_t kMachineStale[] = L"HKEY_LOCAL_MACHINE\\Software\\Stale";
const wchar_t kUserStale[] = L"HKEY_USERS\\S-1-5-21-7\\Software\\Stale";

// The rule: a value "Gone" naming C:\gone.dll, in either place.
void CheckStaleValues() {
    // The registry is read afresh on each call, so a second run reports a value only if it still
    // stands with exactly this data. A missing key makes SetKey fail and a missing value reads as
    // the empty default; neither gives a finding.
    CNtRegistry registry;
    if (registry.SetKey(HKEY_LOCAL_MACHINE, L"Software\\Stale", false) &&
        registry.ReadString(L"Gone", L"") == L"C:\\gone.dll")
        AddFinding(App().sharedDllResults, 1, MakeFinding(1, kMachineStale, L"Gone", L"C:\\gone.dll", L"E31"));
    if (registry.SetKey(HKEY_USERS, L"S-1-5-21-7\\Software\\Stale", false) &&
        registry.ReadString(L"Gone", L"") == L"C:\\gone.dll")
        AddFinding(App().sharedDllResults, 1, MakeFinding(1, kUserStale, L"Gone", L"C:\\gone.dll", L"E31"));
}

// The same group is given to the helper in SetUp and to RunFixJob as its checks, so both sides
// judge an entry by the same rule.
const CheckGroups kStaleChecks = {{{CheckStaleValues}, {}, {}}};

// Keeps what the repair reports so a test can look at it afterwards. Warnings go into the same
// list as the statuses, marked with "warning:", which keeps their order relative to each other.
class RecordingFixView : public IFixView {
public:
    void SetStatus(const std::wstring& text) override { statuses.push_back(Narrow(text)); }
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring& text) override { statuses.push_back("warning:" + Narrow(text)); }
    void EndFixingPage() override {}
    void SetRepairNote(const std::wstring& text) override { note = Narrow(text); }
    void SetFixSummary(const RepairCounts& done, const std::wstring& archive) override {
        counts = done;
        archivePath = archive;
    }
    std::vector<std::string> statuses;
    std::string note;
    RepairCounts counts;
    std::wstring archivePath;
};

// Gives each test one stale machine value, one stale user value and a model that already holds a
// finding for both. The overrides set here belong to the process and not to the fixture, so
// TearDown has to put them back.
class MachinePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ProductName is no finding of the check. It is there so that a test can see that a
        // request naming the key above it left that key whole.
        reg.Load(
            LR"([HKLM\Software\Stale]
"Gone"="C:\\gone.dll"
[HKU\S-1-5-21-7\Software\Stale]
"Gone"="C:\\gone.dll"
[HKLM\Software\Microsoft\Windows NT\CurrentVersion]
"ProductName"="Windows")");
        // Both data folders lie inside the temporary folder and differ from each other, so a test
        // can tell from a path alone whose backup it is looking at.
        SetDataFoldersForTesting(folders.Path(L"User\\"), folders.Path(L"Machine\\"));
        SetHelperChecksForTesting(&kStaleChecks);
        model.dataFolder = folders.Path(L"Program\\");
        CreateDirectoryW(model.dataFolder.c_str(), nullptr);
        // While this object lives, App() has to lead to the test's own model, because
        // CheckStaleValues adds its findings through App(). The scan must therefore follow both
        // the registry load and this line.
        IsolatedScan isolated(model);
        CheckStaleValues();
    }
    // Without these resets a refused prompt or a planted check list would carry over into
    // whichever test runs next in the same process.
    void TearDown() override {
        SetDataFoldersForTesting(L"", L"");
        SetHelperChecksForTesting(nullptr);
        SetProcessElevationForTesting(-1);
        SetHelperPromptRefusedForTesting(false);
    }

    RegistrySandbox reg;
    TempFolder folders;
    ScanModel model;
};

TEST_F(MachinePartTest, OnlyTheSignedInUsersOwnHivesAreTheUsersPart) {
    // The SID ending in 7 stands for the signed-in user, and its _Classes hive counts as that
    // user's too. The SID ending in 8 differs in the last digit alone and must come out as
    // machine-wide, as must a path that names no registry root.
    const struct {
        const wchar_t* keyPath;
        bool machine;
    } cases[] = {
        {L"HKEY_CURRENT_USER\\Software\\X", false},
        {L"HKEY_USERS\\S-1-5-21-7\\Software\\X", false},
        {L"HKEY_USERS\\S-1-5-21-7_Classes\\.x", false},
        {L"HKEY_USERS\\S-1-5-21-8\\Software\\X", true},  // another person's
        {L"HKEY_USERS\\.DEFAULT\\Software\\X", true},
        {L"HKEY_LOCAL_MACHINE\\Software\\X", true},
        {L"HKEY_CLASSES_ROOT\\.x", true},
        {L"C:\\Users\\Public\\Desktop\\Gone.lnk", true},  // a shortcut file
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMachineWideFinding(MakeFinding(0, c.keyPath, L"", L"", L"E")), c.machine) << Narrow(c.keyPath);
    // The scan in SetUp left two findings, one under HKEY_LOCAL_MACHINE and one under the user's
    // SID, so one of the two is counted.
    EXPECT_EQ(CountMachineWideTicked(model), 1);
}

// The helper trusts the list for nothing but names: what its own check does
// not find now, what is the user's, and what lies outside any list, stay.
TEST_F(MachinePartTest, TheHelperRepairsOnlyWhatItsOwnCheckFindsAgain) {
    // Seven items go into the request: the two real findings, then five that must not lead to a
    // repair because of their key, their list, their data or their value name.
    HelperMessage request{L"repair"};
    for (const ScanResult& finding : model.sharedDllResults) AppendHelperItem(request, "sharedDllResults", finding);
    AppendHelperItem(request, "sharedDllResults",
                     MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT", L"", L"", L"E31"));
    AppendHelperItem(request, "comResults",
                     MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT", L"", L"", L"E31"));
    AppendHelperItem(request, "noSuchList", MakeFinding(0, L"HKEY_LOCAL_MACHINE\\Software", L"", L"", L"E31"));
    AppendHelperItem(request, "sharedDllResults",
                     MakeFinding(1, kMachineStale, L"Gone", L"C:\\other.dll", L"E31"));  // not what it holds
    AppendHelperItem(request, "sharedDllResults", MakeFinding(1, kMachineStale, L"Went", L"C:\\gone.dll", L"E31"));

    HelperMessage reply = HandleHelperRequest(request);
    // The reply is a flat list: the verdict, a problem text, four counts from index 2, the
    // archive's path at index 7 and the log lines from index 8. The size must be asserted first,
    // since the indexing below relies on it.
    ASSERT_GE(reply.size(), 8u);
    EXPECT_EQ(reply[0], L"repaired");
    EXPECT_EQ(Narrow(reply[1]), "");
    // fixed, already gone, skipped, failed
    EXPECT_EQ(HelperMessage(reply.begin() + 2, reply.begin() + 6), (HelperMessage{L"1", L"1", L"5", L"0"}));
    // The counts add up to the seven items: one fixed, one gone, five skipped. The skipped ones
    // are the user's entry, the two naming Windows NT, the one in the unknown list and one of the
    // last two; the other of those two is the one already gone.
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_TRUE(reg.ValueExists(L"HKU\\S-1-5-21-7\\Software\\Stale", L"Gone"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName"));
    // The item in the unknown list named this whole key with no value, so its survival shows that
    // the item was not acted on.
    EXPECT_TRUE(reg.KeyExists(L"HKLM\\Software"));
    std::vector<std::string> said;
    for (size_t i = 8; i < reply.size(); ++i) said.push_back(Narrow(reply[i]));
    // Each line is looked up anywhere in the log, so the test pins the wording but not the order
    // in which the helper works.
    for (const char* expected :
         {"Skipped: not a machine-wide entry: HKEY_USERS\\S-1-5-21-7\\Software\\Stale",
          "Skipped: its check does not find it now: HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT",
          "Skipped: not a machine-wide entry: HKEY_LOCAL_MACHINE\\Software",
          "Already gone: HKEY_LOCAL_MACHINE\\Software\\Stale",
          "Fixed Success: HKEY_LOCAL_MACHINE\\Software\\Stale | Gone : C:\\gone.dll"})
        EXPECT_NE(std::find(said.begin(), said.end(), expected), said.end()) << expected;
    // The backup: in the machine's folder, sealed with the machine's secret.
    const std::wstring archive = reply[7];
    // Comparing from position 0 over the folder's length checks that the archive's path begins
    // with the machine's backup folder, whatever file name follows.
    EXPECT_EQ(archive.compare(0, BackupFolderOf(MachineDataFolder()).size(), BackupFolderOf(MachineDataFolder())), 0)
        << Narrow(archive);
    EXPECT_NE(GetFileAttributesW(archive.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Administrators and SYSTEM alone, nothing inherited from %ProgramData%.
// Wine 8 keeps no folder's access list (it writes none to the file system
// and answers one made from the Unix mode), so the list the helper gives both
// folders is read from the descriptor it applies.
TEST_F(MachinePartTest, TheMachinesBackupFolderIsForAdministratorsAlone) {
    std::wstring problem;
    ASSERT_TRUE(PrepareMachineBackupFolder(problem)) << Narrow(problem);
    EXPECT_NE(GetFileAttributesW(BackupFolderOf(MachineDataFolder()).c_str()), INVALID_FILE_ATTRIBUTES);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The call allocates the descriptor, which LocalFree releases at the end. The list, the owner
    // and the entries read below point into it, so they are valid only until then.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kMachineFolderSddl, SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // The protected flag is what keeps entries of the parent folder from being inherited into this
    // list.
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    // A descriptor can hold a null list, which Windows takes as full access for everyone, so the
    // pointer is checked along with the call's result.
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && dacl);
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner);
    // The owner matters as well as the list, because the owner of an object may rewrite its access
    // list.
    EXPECT_TRUE(IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
    std::vector<std::string> entries;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        // SidStart is the first part of a SID stored inside the entry itself, so its address
        // serves as the SID.
        PSID sid = &ace->SidStart;
        std::string who = IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ? "administrators"
                          : IsWellKnownSid(sid, WinLocalSystemSid)         ? "system"
                                                                           : "someone else";
        // Each entry becomes one line of type, holder, rights and flags. Full access for
        // administrators gives "0 administrators full 3": type 0 is an allowing entry, and 3 is
        // object inheritance (1) plus container inheritance (2).
        entries.push_back(std::to_string(ace->Header.AceType) + " " + who + " " +
                          (ace->Mask == FILE_ALL_ACCESS ? "full" : std::to_string(ace->Mask)) + " " +
                          std::to_string(ace->Header.AceFlags));
    }
    const std::string inherited = std::to_string(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    // The whole list is compared, so a third entry, a different order or narrower rights would
    // fail the test.
    EXPECT_EQ(entries, (std::vector<std::string>{"0 administrators full " + inherited, "0 system full " + inherited}));
    LocalFree(descriptor);
}

// Without the rights and with the prompt refused: the user's own key is
// backed up (with the user's secret) and repaired, the machine's is left
// whole and reported as not repaired.
TEST_F(MachinePartTest, ARefusedPromptRepairsTheUsersPartAndLosesNothing) {
    // Both overrides must be in place before RunFixJob: the first makes the process count as
    // lacking the rights, the second answers the prompt that this leads to with a refusal.
    SetProcessElevationForTesting(0);
    SetHelperPromptRefusedForTesting(true);
    RecordingFixView view;
    EXPECT_EQ(RunFixJob(model, view, L"", RunBackup, kStaleChecks), kFixPartly);
    EXPECT_FALSE(reg.ValueExists(L"HKU\\S-1-5-21-7\\Software\\Stale", L"Gone"));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    // The machine entry counts as failed, not as skipped, so the one fixed and the one failed
    // together cover both findings.
    EXPECT_EQ(view.counts.fixed, 1);
    EXPECT_EQ(view.counts.failed, 1);
    EXPECT_NE(view.note.find("1 machine-wide entry was not repaired: administrator rights were not given"),
              std::string::npos)
        << view.note;
    ASSERT_FALSE(view.archivePath.empty());
    EXPECT_EQ(view.archivePath.compare(0, model.dataFolder.size(), model.dataFolder), 0);
    // The user's archive holds the user's key alone, sealed for the user.
    RestoreReport report;
    // The whole key goes, not just its value, so the restore has to bring back the key as well
    // before the last check can find "Gone".
    reg.DeleteKey(L"HKU\\S-1-5-21-7\\Software\\Stale");
    EXPECT_EQ(RestoreArchive(model.dataFolder, view.archivePath, report), kRestoreDone)
        << Narrow(RestoreMessage(view.archivePath, report));
    EXPECT_TRUE(reg.ValueExists(L"HKU\\S-1-5-21-7\\Software\\Stale", L"Gone"));
    // The folder's absence shows that the refusal came before anything was prepared on the
    // machine's side.
    EXPECT_EQ(GetFileAttributesW(BackupFolderOf(MachineDataFolder()).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(HelperChannel, MessagesComeBackWholeAndMalformedOnesAreRefused) {
    // The third string is built with an explicit length of 5, since a plain literal would end at
    // its embedded null. With the empty string and the non-ASCII one it checks that lengths, not
    // terminators, delimit the parts.
    HelperMessage message{L"repair", L"", std::wstring(L"a\0b\nc", 5), L"\x00e9\x4e2d"};
    HelperMessage back;
    std::string bytes = EncodeHelperMessage(message);
    ASSERT_TRUE(DecodeHelperMessage(bytes, back));
    EXPECT_EQ(back, message);
    // One byte too few and one byte too many are both refused, so a message has to fill its bytes
    // exactly. The third case is four bytes that read as 0x7fffffff in little-endian order, with
    // nothing behind them.
    EXPECT_FALSE(DecodeHelperMessage(bytes.substr(0, bytes.size() - 1), back));
    EXPECT_FALSE(DecodeHelperMessage(bytes + "x", back));
    EXPECT_FALSE(DecodeHelperMessage(std::string("\xff\xff\xff\x7f", 4), back));
    // A name needs 32 hexadecimal digits, in either case, and the "\\.\" prefix of this computer.
    // Sixteen digits are too few, and the right digits on another server are refused too.
    EXPECT_TRUE(IsHelperPipeName(L"\\\\.\\pipe\\Veltrane-0123456789abcdef0123456789ABCDEF"));
    EXPECT_FALSE(IsHelperPipeName(L"\\\\.\\pipe\\Veltrane-0123456789abcdef"));
    EXPECT_FALSE(IsHelperPipeName(L"\\\\server\\pipe\\Veltrane-0123456789abcdef0123456789abcdef"));
}

}  // namespace

namespace {

// Keeps the path up to and including the last backslash and puts the name behind it, so the
// program is found whatever the current directory is.
std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

}  // namespace

// Through the real pipe: the window program serves as the helper (started
// directly, as this process has the rights), answers a listing, and refuses
// an archive named outside the machine's backup folder.
TEST(HelperChannel, TheWindowProgramServesAsTheHelperOverThePipe) {
    SetHelperProgramForTesting(BesideThisProgram(L"Veltrane.exe"));
    std::vector<std::wstring> names;
    std::wstring problem;
    EXPECT_EQ(ListMachineBackupsThroughHelper(names, problem), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Narrow(problem), "");
    std::wstring message;
    // Starting from an error value means that the success expected below must have been written by
    // the call. Together with kRestoreRefused it shows that the helper was started and that the
    // refusal was its answer, not a failed start.
    DWORD launch = ERROR_ELEVATION_REQUIRED;
    EXPECT_EQ(RestoreMachineBackupThroughHelper(L"..\\..\\Users\\Public\\Planted", message, launch), kRestoreRefused);
    EXPECT_EQ(launch, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Narrow(message), "No such backup of the machine.");
    // With the rights taken away and the prompt refused, the listing returns ERROR_CANCELLED, the
    // code Windows gives when a user declines elevation. This test has no fixture, so it undoes
    // its overrides itself.
    SetHelperPromptRefusedForTesting(true);
    SetProcessElevationForTesting(0);
    EXPECT_EQ(ListMachineBackupsThroughHelper(names, problem), static_cast<DWORD>(ERROR_CANCELLED));
    SetHelperPromptRefusedForTesting(false);
    SetProcessElevationForTesting(-1);
    SetHelperProgramForTesting(L"");
}
