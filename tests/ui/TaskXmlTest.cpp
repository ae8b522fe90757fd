// The task XML of the weekly scan and the start at logon, read as text: Wine
// keeps no trigger, action or principal of a registered task, so what Windows
// would run is checked here.
#include <gtest/gtest.h>

#include "app/DEFApp.h"
#include "app/RunAtStartup.h"
#include "app/TaskXml.h"

namespace {

bool Has(const std::wstring& xml, const std::wstring& part) { return xml.find(part) != std::wstring::npos; }

// Every & starts one of the five entities: no text of the input breaks the XML.
bool EveryAmpersandIsAnEntity(const std::wstring& xml) {
    for (size_t at = xml.find(L'&'); at != std::wstring::npos; at = xml.find(L'&', at + 1)) {
        bool entity = false;
        for (const wchar_t* name : {L"&amp;", L"&lt;", L"&gt;", L"&quot;", L"&apos;"})
            entity = entity || xml.compare(at, lstrlenW(name), name) == 0;
        if (!entity) return false;
    }
    return true;
}

SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD dayOfWeek) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wDayOfWeek = dayOfWeek;
    t.wHour = 8;
    t.wMinute = 3;
    t.wSecond = 42;
    return t;
}

TEST(TaskXml, WeeklyScanRunsWithTheUsersOwnRightsOnTodaysWeekdayAt1915) {
    const struct {
        SYSTEMTIME today;
        const wchar_t* day;
        const wchar_t* boundary;
    } cases[] = {{Day(2026, 12, 13, 0), L"<Sunday />", L"2026-12-13T19:15:00"},
                 {Day(2026, 12, 16, 3), L"<Wednesday />", L"2026-12-16T19:15:00"},
                 {Day(2027, 1, 2, 6), L"<Saturday />", L"2027-01-02T19:15:00"}};
    for (const auto& c : cases) {
        const std::wstring xml =
            MakeTaskXml(WeeklyScanTaskInput(L"C:\\Program Files\\Veltrane\\Veltrane.exe", L"PC\\ann", c.today));
        SCOPED_TRACE(std::string(xml.begin(), xml.end()));
        EXPECT_TRUE(Has(xml, L"<CalendarTrigger>"));
        EXPECT_TRUE(Has(xml, std::wstring(L"<StartBoundary>") + c.boundary + L"</StartBoundary>"));
        EXPECT_TRUE(Has(xml, std::wstring(L"<DaysOfWeek>\n          ") + c.day + L"\n        </DaysOfWeek>"));
        EXPECT_TRUE(Has(xml, L"<WeeksInterval>1</WeeksInterval>"));
        EXPECT_FALSE(Has(xml, L"<LogonTrigger>"));
        EXPECT_TRUE(Has(xml,
                        L"<UserId>PC\\ann</UserId>\n      <LogonType>InteractiveToken</LogonType>\n"
                        L"      <RunLevel>LeastPrivilege</RunLevel>"));
        EXPECT_TRUE(Has(xml, L"<Command>&quot;C:\\Program Files\\Veltrane\\Veltrane.exe&quot;</Command>\n"
                             L"      <Arguments>/scan</Arguments>\n"
                             L"      <WorkingDirectory>C:\\Program Files\\Veltrane\\</WorkingDirectory>"));
        EXPECT_TRUE(Has(xml, L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"));
        EXPECT_TRUE(Has(xml, L"<Description>Run Veltrane at Scheduled Time.</Description>"));
        // Not started on battery, but unplugging never ends a window that may be repairing.
        EXPECT_TRUE(Has(xml, L"<DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>"));
        EXPECT_TRUE(Has(xml, L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"));
    }
}

TEST(TaskXml, LogonTaskStartsTheWindowForThisUserOnly) {
    const std::wstring xml = MakeTaskXml(StartupTaskInput(L"D:\\Tools\\Veltrane.exe", L"PC\\ann"));
    SCOPED_TRACE(std::string(xml.begin(), xml.end()));
    EXPECT_TRUE(Has(xml, L"<LogonTrigger>\n      <Enabled>true</Enabled>\n      <UserId>PC\\ann</UserId>\n"
                         L"    </LogonTrigger>"));
    EXPECT_FALSE(Has(xml, L"<CalendarTrigger>"));
    EXPECT_TRUE(Has(xml, L"<LogonType>InteractiveToken</LogonType>"));
    EXPECT_TRUE(Has(xml, L"<RunLevel>LeastPrivilege</RunLevel>"));
    EXPECT_TRUE(Has(xml, L"<Command>&quot;D:\\Tools\\Veltrane.exe&quot;</Command>"));
    EXPECT_FALSE(Has(xml, L"<Arguments>")) << "the window opens without a scan";
    // A laptop on battery still gets the program at logon.
    EXPECT_TRUE(Has(xml, L"<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"));
    EXPECT_TRUE(Has(xml, L"<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"));
}

TEST(TaskXml, PathsAndNamesAreEscaped) {
    const std::wstring exe = L"C:\\R&D <tools>\\\"new\" 'one'\\Veltrane.exe";
    for (const TaskXmlInput& input :
         {StartupTaskInput(exe, L"R&D\\o'neil"), WeeklyScanTaskInput(exe, L"R&D\\o'neil", Day(2026, 12, 16, 3))}) {
        const std::wstring xml = MakeTaskXml(input);
        SCOPED_TRACE(std::string(xml.begin(), xml.end()));
        EXPECT_TRUE(EveryAmpersandIsAnEntity(xml));
        EXPECT_TRUE(Has(xml, L"<Command>&quot;C:\\R&amp;D &lt;tools&gt;\\&quot;new&quot; &apos;one&apos;"
                             L"\\Veltrane.exe&quot;</Command>"));
        EXPECT_TRUE(Has(xml, L"<WorkingDirectory>C:\\R&amp;D &lt;tools&gt;\\&quot;new&quot; &apos;one&apos;\\"
                             L"</WorkingDirectory>"));
        EXPECT_TRUE(Has(xml, L"<UserId>R&amp;D\\o&apos;neil</UserId>"));
    }
    EXPECT_EQ(XmlEscaped(L"a&b<c>d\"e'f"), L"a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(XmlEscaped(L""), L"");
}

// Whatever folder the program is in (a portable copy in Downloads, which any
// program of the user can replace) and whoever ticks the box (an
// administrator too), no task starts anything with more than the user's own
// rights: each task holds one principal, at the least privilege.
TEST(TaskXml, NoTaskEverRunsElevated) {
    for (const wchar_t* exe :
         {L"C:\\Program Files\\Veltrane\\Veltrane.exe", L"C:\\Users\\ann\\Downloads\\Veltrane.exe"}) {
        for (const wchar_t* user : {L"PC\\Administrator", L"S-1-5-21-1-2-3-1001"}) {
            for (const TaskXmlInput& input :
                 {StartupTaskInput(exe, user), WeeklyScanTaskInput(exe, user, Day(2026, 12, 16, 3))}) {
                const std::wstring xml = MakeTaskXml(input);
                SCOPED_TRACE(std::string(xml.begin(), xml.end()));
                EXPECT_FALSE(Has(xml, L"HighestAvailable"));
                size_t first = xml.find(L"<RunLevel>");
                EXPECT_NE(first, std::wstring::npos);
                EXPECT_EQ(xml.find(L"<RunLevel>", first + 1), std::wstring::npos) << "one principal";
                EXPECT_EQ(xml.find(L"<Principal "), xml.rfind(L"<Principal "));
                EXPECT_TRUE(Has(xml, L"<RunLevel>LeastPrivilege</RunLevel>"));
                EXPECT_TRUE(
                    Has(xml, std::wstring(L"<UserId>") + user + L"</UserId>\n      <LogonType>InteractiveToken"));
            }
        }
    }
}

}  // namespace
