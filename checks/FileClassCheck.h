// One file class or extension key under HKEY_CLASSES_ROOT and every key below it.
#pragma once

#include <string>

#include "checks/ClassCheckCommon.h"

// Examines the subkeys that Windows gives a meaning (shell, ShellNew,
// OpenWithList, OpenWithProgids, PersistentHandler, DefaultIcon, CLSID,
// CurVer) and descends into every other subkey, at any depth. The walk keeps
// its levels on the heap, so the depth of the tree does not bound it.
void CheckFileClass(const std::wstring& key, ClassVariant variant);

// True when an icon location (a file with an optional ",index") names a file
// that exists, an application, a file on the search path, or holds a "%"
// reference that cannot be resolved here.
bool IconLocationFound(const std::wstring& text);
