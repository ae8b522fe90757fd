// Whether this process holds administrator rights. The window and the console
// run as the user who started them; only the machine-wide part of a repair
// or restore needs the rights, and goes to the elevated helper without them.
#pragma once

#include <string>

// The token's elevation; where the system has none to tell (no user account
// control), membership in the Administrators group.
bool ProcessIsElevated();
// Test seam (Wine runs every process elevated): 0 acts as a process without
// the rights, 1 as one with them, -1 asks the token again.
void SetProcessElevationForTesting(int elevated);

// The process user's SID as text ("S-1-5-21-..."); empty when unreadable.
std::wstring ProcessUserSid();
