// The walk of the checks that judge a key's values one by one (driver
// aliases, fonts, help files, App Paths' programs, shared libraries).
#pragma once

#include <functional>

#include "registry/NtRegistry.h"

// Hands each value of the selected key to each, read once with its type and
// data, giving the scan a stop point before every value and a yield after
// it. False when a stop was requested.
bool WalkValues(CNtRegistry& reg, const std::function<void(const ValueView&)>& each);
