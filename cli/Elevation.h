// Whether the console program runs with administrator rights. It is started
// as invoked, by scripts in both modes, and says so when it has no rights.
#pragma once

bool RunningElevated();
// Writes the warning to standard error when not elevated; returns RunningElevated().
bool WarnUnlessElevated();
