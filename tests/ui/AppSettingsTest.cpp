// The vendor address built from the host setting, and the weekly trigger.
#include <gtest/gtest.h>

#include "app/ScheduledTask.h"
#include "app/VendorLink.h"

namespace {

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
    EXPECT_FALSE(IsPlainHostName(std::wstring(254, L'a')));

    EXPECT_EQ(L"https://help.example.net/help.html?from=Veltrane",
              VendorPageAddress(L"help.example.net", kHelpPagePath));
    EXPECT_EQ(std::wstring(L"https://") + kDefaultVendorHost + L"/download.html?from=Veltrane",
              VendorPageAddress(L"c:\\evil.exe", kDownloadPagePath));
}

TEST(ScheduledTask, WeeklyTriggerRunsOnTheStartWeekdayAtItsTime) {
    SYSTEMTIME start = {};
    start.wYear = 2026;
    start.wMonth = 12;
    start.wDay = 16;
    start.wDayOfWeek = 3;  // Wednesday
    start.wHour = 19;
    start.wMinute = 15;
    start.wSecond = 42;
    CScheduledTask task;
    task.SetStartDateTime(start);
    task.SetFrequency(CScheduledTask::kWeekly);
    TASK_TRIGGER trigger = task.MakeTrigger();
    EXPECT_EQ(48, trigger.cbTriggerSize);
    EXPECT_EQ(TASK_TIME_TRIGGER_WEEKLY, trigger.TriggerType);
    EXPECT_EQ(1, trigger.Type.Weekly.WeeksInterval);
    EXPECT_EQ(8, trigger.Type.Weekly.rgfDaysOfTheWeek);
    EXPECT_EQ(2026, trigger.wBeginYear);
    EXPECT_EQ(16, trigger.wBeginDay);
    EXPECT_EQ(19, trigger.wStartHour);
    EXPECT_EQ(15, trigger.wStartMinute);
    EXPECT_EQ(0u, trigger.rgFlags & TASK_TRIGGER_FLAG_HAS_END_DATE);

    start.wDayOfWeek = 0;  // Sunday is bit 1
    task.SetStartDateTime(start);
    EXPECT_EQ(1, task.MakeTrigger().Type.Weekly.rgfDaysOfTheWeek);

    task.SetFrequency(CScheduledTask::kMonthly);
    TASK_TRIGGER monthly = task.MakeTrigger();
    EXPECT_EQ(TASK_TIME_TRIGGER_MONTHLYDATE, monthly.TriggerType);
    EXPECT_EQ(1u << 15, monthly.Type.MonthlyDate.rgfDays);
    EXPECT_EQ(0xFFF, monthly.Type.MonthlyDate.rgfMonths);
}

TEST(ScheduledTask, IncompleteDescriptionIsNotSaved) {
    CScheduledTask task;
    task.SetProgram(L"C:\\Veltrane\\Veltrane.exe");
    EXPECT_EQ(E_FAIL, task.SaveTask(L"Veltrane Test", false)) << "no start date";
    SYSTEMTIME now;
    GetLocalTime(&now);
    task.SetStartDateTime(now);
    EXPECT_EQ(E_FAIL, task.SaveTask(L"", false));
    CScheduledTask noProgram;
    noProgram.SetStartDateTime(now);
    EXPECT_EQ(E_FAIL, noProgram.SaveTask(L"Veltrane Test", false));
}

}  // namespace
