// Selecting a key below a check's start key, so that a key the scan may not
// read is named among the keys not checked rather than passed over.
#pragma once

#include <windows.h>

#include <string>

#include "registry/NtRegistry.h"

// Selects the key for reading. When that fails for a key that exists but
// refuses to be read, the key is recorded as skipped: what lies in it was not
// checked.
bool SelectKey(CNtRegistry& reg, HKEY root, const std::wstring& path);
