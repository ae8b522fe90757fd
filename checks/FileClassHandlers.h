// The handlers of the subkeys that the file class walk gives a meaning.
// subKey is the handled key's path below HKEY_CLASSES_ROOT.
#pragma once

#include <string>

#include "checks/ClassCheckCommon.h"

enum class ClassValueKey { kPersistentHandler, kDefaultIcon, kClsid, kCurVer };

void CheckShellVerbs(const std::wstring& subKey, ClassVariant variant);
// classKey: the key under test that holds the ShellNew key.
void CheckShellNew(const std::wstring& subKey, const std::wstring& classKey, ClassVariant variant);
void CheckOpenWithList(const std::wstring& subKey, ClassVariant variant);
void CheckOpenWithProgids(const std::wstring& subKey, ClassVariant variant);
void CheckClassValueKey(ClassValueKey which, const std::wstring& subKey, ClassVariant variant);
