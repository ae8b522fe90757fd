// The tasks as Wine's Task Scheduler keeps them: registered in the task
// folder \Veltrane, one pair per user, replaced, deleted, and an older
// version's Run value, Task Scheduler 1.0 task and root-folder tasks moved
// over once. (What the tasks run is tested as XML text in TaskXmlTest.)
// clang-format off
#include <gtest/gtest.h>
#include <windows.h>
#include <mstask.h>
#include <taskschd.h>
// clang-format on

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "app/DEFApp.h"
#include "app/RunAtStartup.h"
#include "app/ScheduledTask.h"

namespace {

const wchar_t kRun[] = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kOlderWeekly[] = L"Veltrane Schedule";
const wchar_t kExe[] = L"C:\\Program Files\\Veltrane\\Veltrane.exe";

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Where the Task Scheduler 2.0 keeps a task's file: in the root folder (an
// older version's) or in Veltrane's task folder.
std::wstring RootTaskFile(const std::wstring& name) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\Tasks\\" + name;
}
std::wstring TaskFile(const std::wstring& name) { return RootTaskFile(L"Veltrane\\" + name); }

// An older version's task in the root folder, as it registered it (with the highest rights).
void PlantOlderTask(const std::wstring& name) {
    ITaskService* service = nullptr;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                              reinterpret_cast<void**>(&service)));
    VARIANT none;
    VariantInit(&none);
    ITaskFolder* root = nullptr;
    HRESULT hr = service->Connect(none, none, none, none);
    BSTR slash = SysAllocString(L"\\");
    if (SUCCEEDED(hr)) hr = service->GetFolder(slash, &root);
    SysFreeString(slash);
    if (SUCCEEDED(hr)) {
        std::wstring xml = MakeTaskXml(StartupTaskInput(kExe, CScheduledTask::CurrentUserId()));
        size_t level = xml.find(L"LeastPrivilege");
        if (level != std::wstring::npos) xml.replace(level, 14, L"HighestAvailable");
        BSTR taskName = SysAllocString(name.c_str()), text = SysAllocString(xml.c_str());
        IRegisteredTask* task = nullptr;
        hr = root->RegisterTask(taskName, text, TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_INTERACTIVE_TOKEN, none,
                                &task);
        if (task) task->Release();
        SysFreeString(taskName);
        SysFreeString(text);
        root->Release();
    }
    service->Release();
    ASSERT_HRESULT_SUCCEEDED(hr);
    ASSERT_EQ(S_OK, CScheduledTask::OlderExists(name));
}

// A Task Scheduler 1.0 task as an older version saved it.
void PlantLegacyTask(const std::wstring& name) {
    ITaskScheduler* scheduler = nullptr;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_ITaskScheduler, reinterpret_cast<void**>(&scheduler)));
    ITask* task = nullptr;
    HRESULT hr = scheduler->NewWorkItem(name.c_str(), CLSID_CTask, IID_ITask, reinterpret_cast<IUnknown**>(&task));
    if (SUCCEEDED(hr)) {
        task->SetApplicationName(kExe);
        IPersistFile* file = nullptr;
        hr = task->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr)) {
            hr = file->Save(nullptr, FALSE);
            file->Release();
        }
        task->Release();
    }
    scheduler->Release();
    ASSERT_HRESULT_SUCCEEDED(hr);
    ASSERT_EQ(S_OK, CScheduledTask::LegacyExists(name));
}

// A sandbox of the user's root alone: COM finds the Task Scheduler's classes
// under HKEY_CLASSES_ROOT, so the machine's roots stay real.
class UserRootSandbox : public RegistrySandbox {
public:
    UserRootSandbox() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS}) RegOverridePredefKey(root, nullptr);
    }
};

// The tasks are the prefix's, shared by test processes that ctest runs side
// by side: one case at a time holds them (a named mutex of the Wine server).
class TaskPlumbing : public testing::Test {
protected:
    void SetUp() override {
        turn = CreateMutexW(nullptr, FALSE, L"VeltraneTaskPlumbingTests");
        ASSERT_NE(turn, nullptr);
        DWORD waited = WaitForSingleObject(turn, 120000);
        ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    void TearDown() override {
        CScheduledTask::SetUserForTesting(L"", L"");
        CScheduledTask::DeleteAll();
        CScheduledTask::DeleteOlder(kOlderWeekly);
        CScheduledTask::DeleteOlder(kOlderStartupTaskName);
        CScheduledTask::DeleteLegacy(kOlderWeekly);
        CoUninitialize();
        if (turn) {
            ReleaseMutex(turn);
            CloseHandle(turn);
        }
    }

private:
    HANDLE turn = nullptr;
};

TEST_F(TaskPlumbing, RegisterReplacesAndDeleteRemovesTheTaskFile) {
    const std::wstring xml = MakeTaskXml(StartupTaskInput(kExe, CScheduledTask::CurrentUserId()));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(L"Veltrane Test"));
    ASSERT_EQ(S_OK, CScheduledTask::Register(L"Veltrane Test", xml));
    EXPECT_EQ(S_OK, CScheduledTask::Exists(L"Veltrane Test"));
    EXPECT_TRUE(FileExists(TaskFile(L"Veltrane Test")));
    // The same name again replaces the task (TASK_CREATE_OR_UPDATE).
    TaskXmlInput other = StartupTaskInput(kExe, CScheduledTask::CurrentUserId());
    other.description = L"Replaced";
    ASSERT_EQ(S_OK, CScheduledTask::Register(L"Veltrane Test", MakeTaskXml(other)));
    std::wstring readBack;
    ASSERT_EQ(S_OK, CScheduledTask::ReadXml(L"Veltrane Test", readBack));
    EXPECT_NE(readBack.find(L"<Description>Replaced</Description>"), std::wstring::npos);

    EXPECT_EQ(S_OK, CScheduledTask::Delete(L"Veltrane Test"));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(L"Veltrane Test"));
    EXPECT_FALSE(FileExists(TaskFile(L"Veltrane Test")));
    EXPECT_EQ(S_OK, CScheduledTask::Delete(L"Veltrane Test")) << "a missing task counts as deleted";
    std::wstring none;
    EXPECT_HRESULT_FAILED(CScheduledTask::ReadXml(L"Veltrane Test", none));
    EXPECT_EQ(S_FALSE, CScheduledTask::LegacyExists(L"Veltrane Test"));
    EXPECT_EQ(S_OK, CScheduledTask::DeleteLegacy(L"Veltrane Test"));
}

TEST_F(TaskPlumbing, TheStartupBoxSwitchesTheLogonTask) {
    UserRootSandbox reg;
    bool registered = true;
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_FALSE(registered);
    ASSERT_TRUE(SetRunAtStartup(true, kExe));
    ASSERT_TRUE(SetRunAtStartup(true, kExe));
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_TRUE(registered);
    EXPECT_TRUE(FileExists(TaskFile(StartupTaskName())));
    EXPECT_FALSE(reg.ValueExists(kRun, L"Veltrane")) << "no Run value: Windows would not start it";
    ASSERT_TRUE(SetRunAtStartup(false, kExe));
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_FALSE(registered);
    EXPECT_FALSE(FileExists(TaskFile(StartupTaskName())));
}

TEST_F(TaskPlumbing, AnOlderRunValueBecomesTheLogonTaskOnce) {
    UserRootSandbox reg;
    reg.SetString(kRun, L"Veltrane", L"\"C:\\Old\\Veltrane.exe\"");
    reg.SetString(kRun, L"Other", L"\"C:\\Other\\other.exe\"");
    ASSERT_TRUE(MoveRunValueToTask(kExe));
    EXPECT_FALSE(reg.ValueExists(kRun, L"Veltrane"));
    EXPECT_TRUE(reg.ValueExists(kRun, L"Other")) << "other programs' values stay";
    EXPECT_EQ(S_OK, CScheduledTask::Exists(StartupTaskName()));

    // Once moved, a later start changes nothing: a logon task the user
    // switched off stays off.
    ASSERT_TRUE(SetRunAtStartup(false, kExe));
    ASSERT_TRUE(MoveRunValueToTask(kExe));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(StartupTaskName()));
}

TEST_F(TaskPlumbing, AnOlderWeeklyTaskGivesWayToTheNewOne) {
    TempFolder folder;
    CDEFApp app;
    app.exePath = kExe;
    app.taskName = WeeklyTaskName();
    app.iniPath = folder.Path(L"Veltrane.ini");
    // "Schedule Task" 0: the first start's registration is long done.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Options", L"Schedule Task", L"0", app.iniPath.c_str()));
    PlantLegacyTask(kOlderWeekly);
    app.RegisterSchedule();
    EXPECT_EQ(S_FALSE, CScheduledTask::LegacyExists(kOlderWeekly));
    EXPECT_EQ(S_OK, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_TRUE(app.WeeklyScanRegistered());

    // Switched off, it stays off at the next start.
    ASSERT_TRUE(app.SetWeeklyScan(false));
    app.RegisterSchedule();
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(WeeklyTaskName()));

    // The first start of a fresh installation registers it once, also when
    // it moves a 1.0 task over: a box cleared afterwards stays clear.
    for (bool withLegacyTask : {false, true}) {
        SCOPED_TRACE(withLegacyTask ? "with a 1.0 task" : "without a 1.0 task");
        ASSERT_TRUE(app.SetWeeklyScan(false));
        ASSERT_TRUE(WritePrivateProfileStringW(L"Options", L"Schedule Task", L"1", app.iniPath.c_str()));
        if (withLegacyTask) PlantLegacyTask(kOlderWeekly);
        app.RegisterSchedule();
        EXPECT_EQ(S_FALSE, CScheduledTask::LegacyExists(kOlderWeekly));
        EXPECT_EQ(S_OK, CScheduledTask::Exists(WeeklyTaskName()));
        EXPECT_EQ(0, app.scheduleTask);
        EXPECT_EQ(0u, GetPrivateProfileIntW(L"Options", L"Schedule Task", 1, app.iniPath.c_str()));
    }
}

TEST_F(TaskPlumbing, UnregisterRemovesBothTasksAndTheRunValue) {
    UserRootSandbox reg;
    CDEFApp app;
    app.exePath = kExe;
    app.taskName = WeeklyTaskName();
    ASSERT_TRUE(SetRunAtStartup(true, kExe));
    ASSERT_TRUE(app.SetWeeklyScan(true));
    PlantLegacyTask(kOlderWeekly);
    reg.SetString(kRun, L"Veltrane", L"\"C:\\Old\\Veltrane.exe\"");

    // Unregister initialises COM itself, as the installer starts it.
    EXPECT_TRUE(app.Unregister());
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(StartupTaskName()));
    EXPECT_EQ(S_FALSE, CScheduledTask::LegacyExists(kOlderWeekly));
    EXPECT_FALSE(reg.ValueExists(kRun, L"Veltrane"));
    EXPECT_TRUE(app.Unregister()) << "nothing left is no failure";
}

// A settings file beside a program that has not started yet.
struct FreshApp {
    TempFolder folder;
    CDEFApp app;
    FreshApp() {
        app.exePath = kExe;
        app.taskName = WeeklyTaskName();
        app.iniPath = folder.Path(L"Veltrane.ini");
    }
    // "Schedule Task" as the settings file has it, or -1 when it has none.
    int ScheduleTask() const {
        return static_cast<int>(GetPrivateProfileIntW(L"Options", L"Schedule Task", -1, app.iniPath.c_str()));
    }
};

TEST_F(TaskPlumbing, TheInstallersDefaultsDecideTheFirstStartOnly) {
    FreshApp fresh;
    CDEFApp& app = fresh.app;
    app.deployment.weeklyScan.installDefault = DeployedChoice::kOff;
    app.deployment.startAtLogon.installDefault = DeployedChoice::kOn;
    app.RegisterSchedule();
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(S_OK, CScheduledTask::Exists(StartupTaskName()));
    EXPECT_EQ(0, fresh.ScheduleTask());
    EXPECT_EQ(L"No weekly scan is scheduled: Settings turns it on.", app.WeeklyScanSummary());

    // The user's later choices stand at the next start.
    ASSERT_TRUE(app.SetStartupTask(false));
    ASSERT_TRUE(app.SetWeeklyScan(true));
    app.RegisterSchedule();
    EXPECT_EQ(S_OK, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(StartupTaskName()));
}

TEST_F(TaskPlumbing, APolicyIsAppliedAtEveryStart) {
    FreshApp fresh;
    CDEFApp& app = fresh.app;
    ASSERT_TRUE(WritePrivateProfileStringW(L"Options", L"Schedule Task", L"0", app.iniPath.c_str()));
    ASSERT_TRUE(app.SetStartupTask(true));
    app.deployment.weeklyScan.policy = DeployedChoice::kOn;
    app.deployment.startAtLogon.policy = DeployedChoice::kOff;
    app.deployment.startAtLogon.installDefault = DeployedChoice::kOn;
    app.RegisterSchedule();
    EXPECT_EQ(S_OK, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(StartupTaskName()));

    app.deployment.weeklyScan.policy = DeployedChoice::kOff;
    app.RegisterSchedule();
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(L"Your administrator has turned the weekly scan off.", app.WeeklyScanSummary());
}

TEST_F(TaskPlumbing, ARefusedRegistrationIsSaidAndLeftToTheNextStart) {
    FreshApp fresh;
    CDEFApp& app = fresh.app;
    // A file where the tasks folder is: the Task Scheduler cannot write a task.
    const std::wstring folder = RootTaskFile(L"");
    const std::wstring tasks = folder.substr(0, folder.size() - 1), away = tasks + L".away";
    ASSERT_TRUE(MoveFileW(tasks.c_str(), away.c_str()));
    HANDLE blocker = CreateFileW(tasks.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_NE(blocker, INVALID_HANDLE_VALUE);
    CloseHandle(blocker);
    app.RegisterSchedule();
    const std::wstring problem = app.weeklyScanProblem;
    DeleteFileW(tasks.c_str());
    ASSERT_TRUE(MoveFileW(away.c_str(), tasks.c_str()));

    EXPECT_EQ(0u, problem.find(L"The weekly scan could not be scheduled: ")) << problem;
    EXPECT_NE(std::wstring::npos, problem.find(L" (0x8")) << problem;
    EXPECT_EQ(problem, app.WeeklyScanSummary());
    EXPECT_EQ(-1, fresh.ScheduleTask()) << "nothing was registered: the next start tries again";
    ASSERT_TRUE(app.SaveOptions());
    EXPECT_EQ(-1, fresh.ScheduleTask()) << "the exit does not claim the first start's work done";

    app.RegisterSchedule();
    EXPECT_EQ(S_OK, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(L"", app.weeklyScanProblem);
    EXPECT_EQ(0, fresh.ScheduleTask());
    EXPECT_EQ(L"A scheduled weekly scan keeps you up to date.", app.WeeklyScanSummary());
}

// Each user's pair is named by the user's SID: a second user's ticks and
// unticks never touch the first user's tasks.
TEST_F(TaskPlumbing, TwoUsersTasksCoexistAndSwitchIndependently) {
    UserRootSandbox reg;
    const wchar_t kAnn[] = L"S-1-5-21-1111-2222-3333-1001", kBob[] = L"S-1-5-21-1111-2222-3333-1002";
    CDEFApp app;
    app.exePath = kExe;
    for (const wchar_t* sid : {kAnn, kBob}) {
        CScheduledTask::SetUserForTesting(sid, sid == kAnn ? L"PC\\ann" : L"PC\\bob");
        app.taskName = WeeklyTaskName();
        EXPECT_EQ(app.taskName, std::wstring(L"Weekly Scan ") + sid);
        EXPECT_EQ(StartupTaskName(), std::wstring(L"Start at Logon ") + sid);
        ASSERT_TRUE(app.SetWeeklyScan(true));
        ASSERT_TRUE(app.SetStartupTask(true));
    }
    for (const wchar_t* sid : {kAnn, kBob}) {
        EXPECT_TRUE(FileExists(TaskFile(std::wstring(L"Weekly Scan ") + sid))) << sid;
        EXPECT_TRUE(FileExists(TaskFile(std::wstring(L"Start at Logon ") + sid))) << sid;
    }
    // Bob unticks both and unregisters: Ann's pair stays.
    ASSERT_TRUE(app.SetStartupTask(false));
    ASSERT_TRUE(app.SetWeeklyScan(false));
    EXPECT_FALSE(FileExists(TaskFile(std::wstring(L"Start at Logon ") + kBob)));
    EXPECT_TRUE(app.Unregister());
    CScheduledTask::SetUserForTesting(kAnn, L"PC\\ann");
    app.taskName = WeeklyTaskName();
    EXPECT_TRUE(app.WeeklyScanRegistered());
    bool registered = false;
    ASSERT_TRUE(ReadRunAtStartup(registered));
    EXPECT_TRUE(registered);
    std::wstring xml;
    ASSERT_EQ(S_OK, CScheduledTask::ReadXml(StartupTaskName(), xml));

    // The uninstaller's /unregister-all takes every user's tasks and the folder.
    CScheduledTask::SetUserForTesting(kBob, L"PC\\bob");
    ASSERT_TRUE(app.SetStartupTask(true));
    EXPECT_TRUE(app.UnregisterAll());
    for (const wchar_t* sid : {kAnn, kBob}) {
        CScheduledTask::SetUserForTesting(sid, L"PC\\x");
        EXPECT_EQ(S_FALSE, CScheduledTask::Exists(WeeklyTaskName()));
        EXPECT_EQ(S_FALSE, CScheduledTask::Exists(StartupTaskName()));
    }
    EXPECT_FALSE(FileExists(TaskFile(L""))) << "the task folder stays";
    EXPECT_TRUE(app.UnregisterAll()) << "nothing left is no failure";
}

// The process token's user names the tasks: "S-1-..." with a principal of that account.
TEST_F(TaskPlumbing, TheTasksAreTheProcessTokensUsers) {
    const std::wstring sid = CScheduledTask::CurrentUserSid();
    EXPECT_EQ(0u, sid.find(L"S-1-5-")) << sid;
    EXPECT_EQ(WeeklyTaskName(), L"Weekly Scan " + sid);
    EXPECT_FALSE(CScheduledTask::CurrentUserId().empty());
}

// An older version registered "Veltrane Schedule" and "Veltrane Startup" in
// the root folder with the highest rights: the start puts this user's own
// tasks in their place and deletes them.
TEST_F(TaskPlumbing, AnOlderVersionsElevatedTasksGiveWay) {
    UserRootSandbox reg;
    TempFolder folder;
    CDEFApp app;
    app.exePath = kExe;
    app.taskName = WeeklyTaskName();
    app.iniPath = folder.Path(L"Veltrane.ini");
    ASSERT_TRUE(WritePrivateProfileStringW(L"Options", L"Schedule Task", L"0", app.iniPath.c_str()));
    PlantOlderTask(kOlderWeekly);
    PlantOlderTask(kOlderStartupTaskName);
    ASSERT_TRUE(MoveRunValueToTask(kExe));
    app.RegisterSchedule();
    EXPECT_EQ(S_FALSE, CScheduledTask::OlderExists(kOlderWeekly));
    EXPECT_EQ(S_FALSE, CScheduledTask::OlderExists(kOlderStartupTaskName));
    EXPECT_FALSE(FileExists(RootTaskFile(kOlderWeekly)));
    EXPECT_EQ(S_OK, CScheduledTask::Exists(WeeklyTaskName()));
    EXPECT_EQ(S_OK, CScheduledTask::Exists(StartupTaskName()));
    EXPECT_EQ(L"", app.weeklyScanProblem);

    // /unregister takes an older version's tasks too.
    PlantOlderTask(kOlderWeekly);
    EXPECT_TRUE(app.Unregister());
    EXPECT_EQ(S_FALSE, CScheduledTask::OlderExists(kOlderWeekly));
    EXPECT_EQ(S_FALSE, CScheduledTask::Exists(WeeklyTaskName()));
}

TEST(TaskFailureReason, SaysWhyInPlainWordsWithTheCode) {
    EXPECT_EQ(L"the Task Scheduler service is not running (0x80041315)",
              CScheduledTask::FailureReason(SCHED_E_SERVICE_NOT_RUNNING));
    EXPECT_EQ(L"the Task Scheduler refused access (0x80070005)", CScheduledTask::FailureReason(E_ACCESSDENIED));
    // Others in the system's words, without the full stop and line end.
    const std::wstring other = CScheduledTask::FailureReason(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(std::wstring::npos, other.find(L'\n')) << other;
    EXPECT_EQ(std::wstring::npos, other.find(L". (")) << other;
    EXPECT_NE(std::wstring::npos, other.find(L"(0x80070003)")) << other;
}

}  // namespace
