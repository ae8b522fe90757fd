// A program folder past the classic path limit, with that limit in force as on
// Windows without the long-path policy (ClassicPathLimit; Wine has none): the
// lock, the backup, the repair, the restore and the export reach every file
// through its "\\?\" form, and the settings file, which the profile functions
// cannot reach past the limit, fails visibly.
#include <gtest/gtest.h>

#include <cstring>

#include "ClassicPathLimit.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "base/ReplacingFile.h"
#include "repair/BackupFolder.h"
#include "repair/FixJob.h"
#include "repair/RepairEngine.h"
#include "repair/RepairLock.h"
#include "repair/RestoreArchive.h"
#include "repair/ScanHistory.h"
#include "scan/PathUtil.h"
#include "scan/ScanResult.h"

namespace {

class FixLog : public IFixView {
public:
    void SetStatus(const std::wstring&) override {}
    void SetFixedCount(const std::wstring&) override {}
    void ShowPage(FixEndPage) override {}
    void ShowWarning(const std::wstring& text) override { warnings.push_back(text); }
    void EndFixingPage() override {}
    std::vector<std::wstring> warnings;
};

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(LongPathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteLongFile(const std::wstring& path, const char* text) {
    HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    CloseHandle(file);
}

std::string ReadLongFile(const std::wstring& path) {
    HANDLE file =
        CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char text[64];
    DWORD read = 0;
    ReadFile(file, text, sizeof(text), &read, nullptr);
    CloseHandle(file);
    return std::string(text, read);
}

class LongPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 300 characters with its trailing backslash; every folder made in its long form.
        program = folder.Path();
        while (program.size() < 255) program += std::wstring(40, L'd') + L"\\";
        program += std::wstring(299 - program.size(), L'e') + L"\\";
        for (size_t at = 3; (at = program.find(L'\\', at + 1)) != std::wstring::npos;)
            CreateDirectoryW(LongPathForm(program.substr(0, at)).c_str(), nullptr);
        model.dataFolder = program;
    }

    ScanModel model;
    ScanSession session{model};
    RegistrySandbox reg;
    TempFolder folder;
    std::wstring program;
};

TEST_F(LongPathTest, FixAndRestoreReachEveryFileAndTheSettingsFileFailsVisibly) {
    ASSERT_EQ(program.size(), 300u);
    reg.Load(
        LR"([HKLM\Software\Stale]
"Gone"="C:\\gone.dll")");
    model.sharedDllResults.push_back(
        MakeFinding(1, L"HKEY_LOCAL_MACHINE\\Software\\Stale", L"Gone", L"C:\\gone.dll", L"REGISTRY_ERROR_31"));
    std::wstring shortcut = program + L"deep.lnk";
    WriteLongFile(shortcut, "LINK");
    model.shortcutResults.push_back(MakeFinding(0, shortcut, L"", L"", L""));
    std::wstring ini = program + L"Veltrane.ini";

    ClassicPathLimit limit;
    ASSERT_FALSE(CreateDirectoryW((program + L"Plain").c_str(), nullptr)) << "the limit is not in force";
    ASSERT_EQ(ClassicPathLimit::Refused().size(), 1u);

    FixLog view;
    EXPECT_EQ(RunFixJob(model, view, ini, RunBackup, FindAsPlanted(model)), kFixDone);
    EXPECT_FALSE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_FALSE(Exists(shortcut)) << "the shortcut was not repaired";
    EXPECT_FALSE(Exists(program + kRepairLockName));
    EXPECT_EQ(view.warnings, std::vector<std::wstring>{SettingsNotSavedText(ini)});
    std::vector<std::wstring> archives;
    ASSERT_TRUE(FindBackupArchives(BackupFolderOf(program), archives));
    ASSERT_EQ(archives.size(), 1u);

    RestoreReport report;
    EXPECT_EQ(RestoreArchive(program, archives[0], report), kRestoreDone)
        << Narrow(RestoreMessage(archives[0], report));
    EXPECT_TRUE(reg.ValueExists(L"HKLM\\Software\\Stale", L"Gone"));
    EXPECT_TRUE(Exists(shortcut)) << "the shortcut was not put back";
    EXPECT_TRUE(RemoveBackupFile(archives[0]));

    // Only the plain path above met the limit: the settings file, past it, is
    // never handed to the profile functions (Wine's go on with an unset path).
    EXPECT_EQ(ClassicPathLimit::Refused().size(), 1u);
}

TEST_F(LongPathTest, LockAndExportFileWorkPastTheLimit) {
    ClassicPathLimit limit;
    {
        RepairLock lock(program);
        EXPECT_EQ(lock.GetState(), RepairLock::kHeld);
        EXPECT_TRUE(Exists(program + kRepairLockName));
    }
    EXPECT_FALSE(Exists(program + kRepairLockName));

    std::wstring target = program + L"Export.reg";
    WriteLongFile(target, "old");
    ReplacingFile file;
    ASSERT_TRUE(file.Create(target));
    DWORD written = 0;
    WriteFile(file.Handle(), "new", 3, &written, nullptr);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadLongFile(target), "new");
    EXPECT_TRUE(ClassicPathLimit::Refused().empty()) << Narrow(ClassicPathLimit::Refused().front());
    EXPECT_GT(ClassicPathLimit::Checked(), 0u);
}

}  // namespace
