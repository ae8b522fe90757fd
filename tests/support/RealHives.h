// The real Windows 10 user's hives of the test data (tests/data/real-hives),
// imported into the sandboxed registry through the engine's own importer.
#pragma once

#include <string>

#include "TestSupport.h"

// Imports <name>.reg.gz, each key line that starts "[from" made to start
// "[to" (the hive read below another root). Returns what failed, or "".
std::string ImportRealHive(const char* name, const TempFolder& folder, const std::string& from = "",
                           const std::string& to = "");
