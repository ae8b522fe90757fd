/*
 * Builds a task definition by joining fixed XML with the caller's values, from registration info
 * through trigger, principal and settings to the action. Values pass through Element, which
 * escapes them, while the start time and weekday are formatted here. The trigger kind selects the
 * trigger block and the battery and catch-up settings.
 */
#include "app/TaskXml.h"

namespace {
// In the order of SYSTEMTIME's wDayOfWeek, where 0 is Sunday; the names become XML element names
// and must stay in English.
const wchar_t* const kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                    L"Thursday", L"Friday", L"Saturday"};

// Escapes the text but not the name, which must already be a valid element name.
std::wstring Element(const wchar_t* name, const std::wstring& text, const wchar_t* indent) {
    return std::wstring(indent) + L"<" + name + L">" + XmlEscaped(text) + L"</" + name + L">\n";
}

// 5 March 2024, 19:15 gives "2024-03-05T19:15:00": seconds are dropped, and without a zone the
// time is local.
std::wstring StartBoundary(const SYSTEMTIME& start) {
    wchar_t text[32];
    wsprintfW(text, L"%04u-%02u-%02uT%02u:%02u:00", start.wYear, start.wMonth, start.wDay, start.wHour,
              start.wMinute);
    return text;
}
}  // namespace

std::wstring XmlEscaped(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    // A single pass over the input, so the ampersands it writes are not escaped again: a<b gives
    // a&lt;b.
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\'': out += L"&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::wstring MakeTaskXml(const TaskXmlInput& input) {
    const bool weekly = input.trigger == TaskXmlInput::kWeekly;
    std::wstring xml =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
        L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
        L"  <RegistrationInfo>\n";
    xml += Element(L"Description", input.description, L"    ");
    xml += L"  </RegistrationInfo>\n  <Triggers>\n";
    if (weekly) {
        xml += L"    <CalendarTrigger>\n";
        xml += Element(L"StartBoundary", StartBoundary(input.start), L"      ");
        xml += L"      <Enabled>true</Enabled>\n      <ScheduleByWeek>\n        <DaysOfWeek>\n          <";
        // The weekday is taken from wDayOfWeek and not worked out from the date, so the caller
        // must fill in both consistently. The remainder keeps the index within the seven names.
        xml += kDayNames[input.start.wDayOfWeek % 7];
        xml += L" />\n        </DaysOfWeek>\n        <WeeksInterval>1</WeeksInterval>\n      </ScheduleByWeek>\n"
               L"    </CalendarTrigger>\n";
    } else {
        xml += L"    <LogonTrigger>\n      <Enabled>true</Enabled>\n";
        // Limits the trigger to this account; without a UserId, any user's logon would start the
        // task.
        xml += Element(L"UserId", input.userId, L"      ");
        xml += L"    </LogonTrigger>\n";
    }
    // The id "Author" must match the Context of the Actions element below, which ties the program
    // to this principal.
    xml += L"  </Triggers>\n  <Principals>\n    <Principal id=\"Author\">\n";
    xml += Element(L"UserId", input.userId, L"      ");
    xml +=
        L"      <LogonType>InteractiveToken</LogonType>\n"
        L"      <RunLevel>LeastPrivilege</RunLevel>\n"
        L"    </Principal>\n  </Principals>\n  <Settings>\n"
        L"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n";
    // The weekly scan does not start on battery, but once started it is
    // never ended by unplugging: the window it opened may be in a repair.
    // The start at logon must happen on a laptop too.
    xml += weekly ? L"    <DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>\n"
                  : L"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n";
    xml += L"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n";
    // A weekly run that was missed, say with the computer off, is made up for as soon as possible.
    if (weekly) xml += L"    <StartWhenAvailable>true</StartWhenAvailable>\n";
    xml += L"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
           L"    <Enabled>true</Enabled>\n  </Settings>\n  <Actions Context=\"Author\">\n    <Exec>\n";
    // Quoted as the Task Scheduler's own editor stores a path with spaces.
    xml += Element(L"Command", L"\"" + input.command + L"\"", L"      ");
    // Empty arguments and an empty working directory leave their elements out altogether.
    if (!input.arguments.empty()) xml += Element(L"Arguments", input.arguments, L"      ");
    if (!input.workingDirectory.empty()) xml += Element(L"WorkingDirectory", input.workingDirectory, L"      ");
    xml += L"    </Exec>\n  </Actions>\n</Task>\n";
    return xml;
}
