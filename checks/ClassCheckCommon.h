// What the file class, open-command, shell extension and extension checks
// share: the two result lists they write to and the way they record findings.
#pragma once

#include <windows.h>

#include <string>

#include "scan/ScanResult.h"

// The class variant runs for class keys and records in classResults; the
// extension variant runs for ".ext" keys and records in fileExtResults.
enum class ClassVariant { kClass, kExtension };

ResultList& ClassVariantResults(ClassVariant variant);

// Records a group 1 finding below root; keyPath is built from the root's name.
void RecordFinding(ResultList& list, HKEY root, int kind, const std::wstring& subKey, const std::wstring& valueName,
                   const std::wstring& valueData, const wchar_t* errorCode);
// The same, unless the ignore list names (root, subKey, valueName, ignoreData).
// True when the finding was recorded.
bool RecordUnlessIgnored(ResultList& list, HKEY root, int kind, const std::wstring& subKey,
                         const std::wstring& valueName, const std::wstring& valueData, const std::wstring& ignoreData,
                         const wchar_t* errorCode);

bool IsStringType(LONG type);  // REG_SZ or REG_EXPAND_SZ
std::wstring LowerCase(std::wstring text);
