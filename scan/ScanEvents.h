// What the scan engine tells its front end, in the scan's own terms: the
// scan page maps these events to its controls, the console to its progress
// line, the tests record them.
//
//   scan thread:  Started, then per group GroupStarted, per check
//                 CheckStarted / ItemExamined / CountsChanged / CheckEnded,
//                 GroupEnded (and GroupFinished when it ran to its end),
//                 then GroupFigure for each group and Ended.
//   stop button:  ConfirmStop; on Yes GroupEnded for each group, then, once the
//                 scan thread has ended (its GroupFigure for each group
//                 without Ended), CheckEnded and StopConfirmed.
#pragma once

#include <string>

typedef void (*CheckFunction)();

// One check of the scan: what runs, its name in the console's progress and
// the benchmarks' lines, and its group (1 to 3; 0 when the driver's slot decides).
struct CheckInfo {
    CheckInfo(CheckFunction function = nullptr, const wchar_t* name = L"", int group = 0)
        : function(function), name(name), group(group) {}
    CheckFunction function;
    const wchar_t* name;
    int group;
};

// How much of a group the scan covered: all of it, part of it (a stop cut
// it), or nothing (a stopped scan never reached it).
enum GroupCoverage { kGroupScanned, kGroupPartial, kGroupNotScanned };

class IScanEvents {
public:
    virtual ~IScanEvents() {}
    // A scan begins: the total shows 0, the current item and the group counts nothing.
    virtual void Started() {}
    // The group (1 to 3) is reached: its indicator spins; false when it cannot be shown.
    virtual bool GroupStarted(int /*group*/) { return false; }
    virtual void CheckStarted(const CheckInfo& /*check*/) {}
    // What a check examines now.
    virtual void ItemExamined(const std::wstring& /*item*/) {}
    // A finding was added: the group's findings before it and all findings before it.
    virtual void CountsChanged(int /*group*/, int /*groupCount*/, int /*totalCount*/) {}
    // The scan moves on to the next check, stops or ends: what was reported so
    // far is shown now, so that the counts are exact at these moments.
    virtual void CheckEnded() {}
    // The group's indicator stops (its checks ended or the scan was stopped).
    virtual void GroupEnded(int /*group*/) {}
    // Every check of the group ran to its end.
    virtual void GroupFinished(int /*group*/) {}
    // The group's findings for the results page and how much of it was scanned.
    virtual void GroupFigure(int /*group*/, int /*findings*/, GroupCoverage /*coverage*/) {}
    // The scan thread ended by itself (not while the window closes, nor
    // stopped through StopScan): the results follow; with no finding,
    // announceNone asks for "no registry errors" first.
    virtual void Ended(int /*findings*/, bool /*announceNone*/) {}
    // "Stop scanning?"; true for Yes.
    virtual bool ConfirmStop() { return false; }
    // The user confirmed the stop and the scan has ended: its figures are
    // final (not while the window closes).
    virtual void StopConfirmed(int /*findings*/) {}
};
