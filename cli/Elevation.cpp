#include "cli/Elevation.h"

#include <windows.h>

#include "base/OwnedHandle.h"
#include "cli/ConsoleOutput.h"

namespace {

// The token's elevation; where the system has none to tell (no user account
// control), membership in the Administrators group.
bool TokenIsElevated() {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool known = GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
    token.Reset();
    if (known) return elevation.TokenIsElevated != 0;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

}  // namespace

bool RunningElevated() {
#ifdef VELTRANE_TEST_HOOKS
    // Wine runs everything elevated: the script tests' build can be told otherwise.
    if (GetEnvironmentVariableW(L"VELTRANE_TEST_NOT_ELEVATED", nullptr, 0) > 0) return false;
#endif
    return TokenIsElevated();
}

bool WarnUnlessElevated() {
    if (RunningElevated()) return true;
    ErrLine(L"Not running as administrator: machine-wide entries cannot be checked or repaired.");
    return false;
}
