// The list a backup or a restore keeps of the files and folders it makes in
// the Backup folder, so that what a run cut off (the process killed, the
// machine switched off) leaves there can be told from anything else: each
// name is written to the journal as soon as the run has made the file or
// folder anew, before anything goes into it. The journal is removed when the
// run ends; one found later names exactly the leftovers of a run that did not.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/OwnedHandle.h"

class LeftoverJournal {
public:
    // backupFolder with its trailing backslash; nothing is written yet.
    explicit LeftoverJournal(const std::wstring& backupFolder) : folder(backupFolder) {}
    ~LeftoverJournal() { Close(); }
    LeftoverJournal(const LeftoverJournal&) = delete;
    LeftoverJournal& operator=(const LeftoverJournal&) = delete;

    // Records a file or folder directly in the Backup folder that the run has
    // just made; false when the journal cannot be written (the run then
    // removes what it made and stops).
    bool Names(const std::wstring& name, bool isFolder);
    // The run is over: the journal is removed.
    void Close();

private:
    std::wstring folder, path;
    OwnedHandle file;
};

struct JournalEntry {
    std::wstring name;
    bool isFolder = false;
};
// Journals in the Backup folder (full paths) and what one names; false when
// the file is not a journal.
std::vector<std::wstring> FindLeftoverJournals(const std::wstring& backupFolder);
bool ReadLeftoverJournal(const std::wstring& path, std::vector<JournalEntry>& entries);
