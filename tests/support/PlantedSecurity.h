// Test support: gives a registry key security of its own, as Windows does to
// keys that low-integrity or packaged code may write. Under Wine the security
// lives only in the running server: keep it up while a test relies on it.
//
//   PlantSecurity(key, PlantedSecurity::kLowLabel);
#pragma once

#include <windows.h>

enum class PlantedSecurity {
    kLowLabel,         // an integrity label of its own: low, no write-up, inherited by new keys
    kAppPackageEntry,  // an access entry for all app packages (S-1-15-2-1): read and write
    kReadOnlyPolicy,   // a protected access list that lets users only read (a policy folder)
    kParentsEntries,   // the parent's own entries, written again: nothing of its own
};

// key: open with READ_CONTROL | WRITE_DAC | WRITE_OWNER. False when the
// security could not be set.
bool PlantSecurity(HKEY key, PlantedSecurity what);

// A descriptor written in the SDDL text form (null when it does not parse);
// free it with LocalFree.
PSECURITY_DESCRIPTOR DescriptorFromText(const wchar_t* sddl);
