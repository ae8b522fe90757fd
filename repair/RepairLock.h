// Keeps two repairs from running at once on one data folder, whichever
// process runs them: the lock file "Repair.lock" in the folder, held open
// without sharing while the repair runs and deleted when it is closed (by the
// system too, if the process ends). A process that holds it may take it again.
#pragma once

#include <string>

const wchar_t kRepairLockName[] = L"Repair.lock";
const wchar_t kRepairBusyText[] = L"Another repair is running. Nothing was changed.";
const wchar_t kRepairLockFailedText[] = L"The repair lock file could not be created. Nothing was changed.";

class RepairLock {
public:
    enum State { kHeld, kBusy, kUnavailable };

    // dataFolder with its trailing backslash.
    explicit RepairLock(const std::wstring& dataFolder);
    ~RepairLock();
    RepairLock(const RepairLock&) = delete;
    RepairLock& operator=(const RepairLock&) = delete;

    State GetState() const { return state; }
    bool Held() const { return state == kHeld; }
    // kRepairBusyText or kRepairLockFailedText; empty while held.
    std::wstring RefusalText() const;

private:
    std::wstring path;
    State state = kUnavailable;
};
