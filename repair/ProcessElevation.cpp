/*
 * Tells whether the process holds administrator rights and which user it runs as, both read from
 * its token. ProcessIsElevated answers with the value set for testing while that is 0 or more, and
 * otherwise asks the token afresh.
 */
#include "repair/ProcessElevation.h"

#include <windows.h>
// After windows.h.
#include <sddl.h>

#include <atomic>

#include "base/OwnedHandle.h"

namespace {

std::atomic<int> elevationForTesting{-1};

bool TokenIsElevated() {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool known = GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
    if (known) return elevation.TokenIsElevated != 0;
    // Reached when the system cannot report TokenElevation. CheckTokenMembership counts the group
    // only where it is enabled in the token, not where it is there just for denying.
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

bool ProcessIsElevated() {
    int forced = elevationForTesting;
    return forced >= 0 ? forced != 0 : TokenIsElevated();
}

void SetProcessElevationForTesting(int elevated) { elevationForTesting = elevated; }

std::wstring ProcessUserSid() {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return L"";
    // TOKEN_USER points to a SID stored behind it in the same buffer, so the room covers both, and
    // the SID is turned into text while the buffer still exists.
    BYTE buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    DWORD size = 0;
    std::wstring text;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    return text;
}
