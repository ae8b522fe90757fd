// Records a check's findings in the form every list holds them, after the
// ignore list has had its say.
#pragma once

#include <windows.h>

#include <string>

#include "scan/ScanResult.h"

// The record every check hands to AddFinding, keyPath built from the root's name.
// A finding in a key that the program may read but not change (Windows
// protects it) gets kProtectedFindingCode instead, and is not ticked.
ScanResult BuildFinding(HKEY root, int kind, const std::wstring& subKey, const std::wstring& valueName,
                        const std::wstring& valueData, const wchar_t* errorCode, int checked = 1);

// The finding's key is volatile: the system made it for its running time and
// makes it again; deleted, no backup could bring it back. Such findings are
// not recorded.
bool InVolatileKey(HKEY root, const std::wstring& subKey);

class FindingReporter {
public:
    FindingReporter(ResultList& list, int group, HKEY root) : list(list), group(group), root(root) {}

    // Records the finding (checked 1, keyPath "<root name>\<subKey>") unless
    // the ignore list names root, subKey, valueName and valueData; true when
    // it was recorded.
    bool Report(int kind, const std::wstring& subKey, const std::wstring& valueName, const std::wstring& valueData,
                const wchar_t* errorCode) const;

private:
    ResultList& list;
    int group;
    HKEY root;
};
