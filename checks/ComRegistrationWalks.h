// The three walks of the COM registration check over HKEY_CLASSES_ROOT:
// class keys, type libraries and interfaces.
#pragma once

#include <string>

#include "checks/ClassNameLists.h"
#include "checks/FindingReporter.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"

// One view's walks. In the 32-bit view every key lies below
// HKEY_CLASSES_ROOT\Wow6432Node, and a reference counts as registered when
// either view registers it: identifiers, libraries and proxy classes that
// 32-bit programs use are often registered once, in the shared keys.
struct ComScanContext {
    explicit ComScanContext(const RegistryView& view);
    // The path of a key below the view's classes root.
    std::wstring Key(const std::wstring& path) const { return view.ClassesKey(path); }

    const RegistryView view;
    CNtRegistry reg;  // every key is selected below HKEY_CLASSES_ROOT
    FindingReporter reporter;
    NameList typeLibraries;  // the libraries registered when the check started
    // False when TypeLib could not be read: a class's library reference is
    // then not judged, since every one would look unregistered.
    bool typeLibrariesKnown = false;
};

// Adds the subkey names of a key below HKEY_CLASSES_ROOT in every view that
// the walks of this view consult: the native key (a start key, which must be
// read whole), and in the 32-bit view its Wow6432Node twin where that exists.
// False when the native key could not be read whole.
bool ReadRegisteredNames(ComScanContext& com, const std::wstring& path, NameList& names);
// The key exists, can be selected, and holds no values at all.
bool IsKeyWithoutValues(CNtRegistry& reg, const std::wstring& path);
std::wstring ClassesRootItem(const std::wstring& path);

// Each returns false when the walk ended on a stop request.
bool WalkComClasses(ComScanContext& com);
void WalkTypeLibraries(ComScanContext& com);
bool WalkInterfaces(ComScanContext& com);
