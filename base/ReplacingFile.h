// A file written under a temporary name in its target's folder and moved over
// the target only once it is complete, so that a write that fails part-way
// never harms a file that was there before.
#pragma once

#include <windows.h>

#include <string>

#include "base/OwnedHandle.h"

class ReplacingFile {
public:
    ReplacingFile() {}
    ~ReplacingFile() { Abandon(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates a new temporary file beside the target (never an existing one);
    // false when none could be created.
    bool Create(const std::wstring& target);
    HANDLE Handle() const { return file.Get(); }
    const std::wstring& TemporaryPath() const { return temporary; }
    // Closes the file and moves it over the target; false, with the temporary
    // file removed and the target as it was, when closing or moving failed.
    bool Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Abandon();

private:
    std::wstring target, temporary;
    OwnedHandle file;
};
