// The task XML that the Task Scheduler 2.0 registers: one pure function, so
// that the text Windows reads can be tested as text (Wine keeps no triggers,
// actions or principal of a registered task).
//
//   TaskXmlInput input;  input.trigger = TaskXmlInput::kWeekly;  input.start = today at 19:15;
//   input.userId = L"PC\\ann";  input.command = exe;  input.arguments = L"/scan";
//   ITaskFolder::RegisterTask(name, MakeTaskXml(input), TASK_CREATE_OR_UPDATE, ...)
#pragma once

#include <windows.h>

#include <string>

struct TaskXmlInput {
    enum Trigger { kWeekly, kLogon };
    Trigger trigger = kWeekly;
    // Weekly: the first run's date and time; it repeats on that weekday.
    SYSTEMTIME start = {};
    // The account whose interactive logon runs the task (and, for kLogon,
    // whose logon starts it), as DOMAIN\name.
    std::wstring userId;
    std::wstring command, arguments, workingDirectory, description;
};

// Text with &, <, > and both quotes written as XML entities.
std::wstring XmlEscaped(const std::wstring& text);
// The whole task: run level LeastPrivilege under the user's interactive
// token, whatever the account (the program asks for administrator rights
// itself, for the machine's part, with a prompt); no time limit (the window
// may stay open for days).
std::wstring MakeTaskXml(const TaskXmlInput& input);
