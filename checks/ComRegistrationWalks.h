// The three walks of the COM registration check over HKEY_CLASSES_ROOT:
// class keys, type libraries and interfaces.
#pragma once

#include <string>

#include "checks/ClassNameLists.h"
#include "checks/FindingReporter.h"
#include "registry/NtRegistry.h"

struct ComScanContext {
    ComScanContext();

    CNtRegistry reg;  // every key is selected below HKEY_CLASSES_ROOT
    FindingReporter reporter;
    NameList typeLibraries;  // the libraries registered when the check started
    // False when TypeLib could not be read: a class's library reference is
    // then not judged, since every one would look unregistered.
    bool typeLibrariesKnown = false;
};

// Enumerates the subkeys of the current key into the list; false when that
// failed, so the list cannot be trusted to be whole.
bool ReadSubKeyNames(CNtRegistry& reg, NameList& names);
// The key exists, can be selected, and holds no values at all.
bool IsKeyWithoutValues(CNtRegistry& reg, const std::wstring& path);
std::wstring ClassesRootItem(const std::wstring& path);

// Each returns false when the walk ended on a stop request.
bool WalkComClasses(ComScanContext& com);
void WalkTypeLibraries(ComScanContext& com);
bool WalkInterfaces(ComScanContext& com);
