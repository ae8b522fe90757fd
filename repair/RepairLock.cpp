/*
 * Claims one lock file per data folder: a map shared by the whole process counts the holders
 * inside it, and a file opened without sharing keeps other processes out. The constructor asks the
 * map first and opens the file only for a path not yet held; the destructor counts down and closes
 * the file with the last holder. Both work under one mutex.
 */
#include "repair/RepairLock.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <utility>

#include "base/OwnedHandle.h"
#include "scan/PathUtil.h"

namespace {

// The lock files this process holds, by upper-cased path, with their holders' count.
struct HeldLock {
    OwnedHandle file;
    int holders;
};

std::mutex& HeldMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::wstring, HeldLock>& HeldLocks() {
    static std::map<std::wstring, HeldLock> locks;
    return locks;
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full = FullPathOf(path);
    return full.empty() ? path : full;
}

std::wstring LockKey(const std::wstring& path) {
    std::wstring key = path;
    CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

}  // namespace

RepairLock::RepairLock(const std::wstring& dataFolder) : path(FullPath(dataFolder + kRepairLockName)) {
    std::lock_guard<std::mutex> guard(HeldMutex());
    // Must come before CreateFileW: the open shares with nobody, so a second open from this
    // process would fail too and look like another repair.
    auto held = HeldLocks().find(LockKey(path));
    if (held != HeldLocks().end()) {
        ++held->second.holders;
        state = kHeld;
        return;
    }
    OwnedHandle file(CreateFileW(FileApiPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file) {
        HeldLocks()[LockKey(path)] = HeldLock{std::move(file), 1};
        state = kHeld;
        return;
    }
    // Read at once, because GetFileAttributesW below may overwrite it.
    DWORD error = GetLastError();
    // Open elsewhere, or being deleted as its holder closes it.
    DWORD attributes = GetFileAttributesW(FileApiPath(path).c_str());
    bool there =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    // A refused access counts as busy only when a writable file stands there; a folder of that
    // name gives kUnavailable.
    state = error == ERROR_SHARING_VIOLATION || (error == ERROR_ACCESS_DENIED && there) ? kBusy : kUnavailable;
}

RepairLock::~RepairLock() {
    if (state != kHeld) return;
    std::lock_guard<std::mutex> guard(HeldMutex());
    auto held = HeldLocks().find(LockKey(path));
    if (held == HeldLocks().end() || --held->second.holders > 0) return;
    HeldLocks().erase(held);  // closing the file deletes it
}

std::wstring RepairLock::RefusalText() const {
    switch (state) {
        case kHeld:
            return std::wstring();
        case kBusy:
            return kRepairBusyText;
        default:
            return kRepairLockFailedText;
    }
}
