/*
 * Decides from a key's path alone whether it belongs to the keys kept by design, and from an
 * account's name whose hive it is. IsInStructuralSubtree brings the path into the form it has
 * below the account's main hive, then tries it against kSubtrees, either from the hive's root or
 * from the point below a class that BelowClass finds, and asks the default profile's list last;
 * IsKeptInHive adds the hive's root to that. The signed-in account is read from the process token
 * once and kept in two file-level variables, which IsSignedInUserHive uses through
 * SignedInAccount. Names are compared ordinally and without regard to case.
 */
#include "checks/StructuralUserKeys.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <vector>

#include "base/OwnedHandle.h"
#include "checks/DefaultProfileKeys.h"

namespace {

// An entry that gives only path and reason gets keyOnly false and the hive root as its anchor; the
// class entries write out false just to reach the anchor behind it. A pattern ending in "*" needs
// a name in that place, so "Installed Components" itself is not covered, while each component's
// key and what lies below it are.
const StructuralSubtree kSubtrees[] = {
    {L"Software\\Microsoft\\SystemCertificates",
     L"certificate stores: an empty Certificates, CRLs or CTLs folder is an empty store that crypto code opens"},
    {L"Software\\Policies",
     L"policy folders that Group Policy and applications create and read; empty means no policy"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies", L"Explorer's and the system's per-user policy folders"},
    {L"System\\CurrentControlSet\\Policies",
     L"the user's system policy folder: its protected access list lets the user only read it, and a key made again "
     L"would be writable"},
    {L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppContainer",
     L"packaged apps' container storage and SID mappings, made by Windows for each app"},
    {L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel",
     L"the package repository and packaged apps' system data, kept by the deployment service"},
    {L"Software\\Classes\\ActivatableClasses",
     L"packaged apps' activation registrations, kept by the deployment service"},
    {L"Software\\Microsoft\\Windows\\CurrentVersion\\BackgroundAccessApplications",
     L"per-app background-access settings: an app's key is its entry in the settings page"},
    {L"Software\\Microsoft\\Active Setup\\Installed Components\\*",
     L"per-user set-up markers: a component's key records that its set-up ran for this user; without it the set-up "
     L"runs again at the next logon"},
    {L"Software\\Wow6432Node\\Microsoft\\Active Setup\\Installed Components\\*",
     L"the 32-bit programs' per-user set-up markers, kept as the native ones are"},
    {L"AppEvents\\Schemes\\Apps\\*\\*",
     L"sound events: the Sounds control panel lists an event from its key, written only when the profile is made"},
    {L"Software\\AppDataLow",
     L"the user's low-integrity root, whose label lets protected-mode and sandboxed programs write below it", true},
    // COM and OLE registrations: below a class, an empty key's existence is the registration.
    {L"Control", L"marks the class as an ActiveX control: containers list it among the controls", false,
     SubtreeAnchor::kClass},
    {L"Programmable", L"marks the class as one that scripts and automation clients may create", false,
     SubtreeAnchor::kClass},
    {L"Insertable", L"puts the class in the Insert Object list of OLE programs (Bitmap Image, Paint.Picture)", false,
     SubtreeAnchor::kClass},
    {L"NotInsertable", L"keeps the class out of the Insert Object list", false, SubtreeAnchor::kClass},
    {L"DocObject", L"marks the class as a document object that a browser window or binder may host", false,
     SubtreeAnchor::kClass},
    {L"Printable", L"marks the document object as one that can print itself", false, SubtreeAnchor::kClass},
    {L"Implemented Categories\\*",
     L"a component category the class belongs to (safe for scripting, safe for initialising, insertable): the "
     L"category's key is the whole entry",
     false, SubtreeAnchor::kClass},
    {L"Required Categories\\*",
     L"a component category a container must support to host the class: the category's key is the whole entry", false,
     SubtreeAnchor::kClass},
};

const wchar_t kOwnSecurityReason[] =
    L"a key with an access entry or integrity label of its own, which its parent does not give: Windows and packaged "
    L"apps make such keys so that low-integrity or app-container code may write there; made again it would get only "
    L"its parent's rights, and a backup cannot carry security";

const wchar_t kNewProfileKeyReason[] =
    L"a key Windows gives every new profile (it is in the default profile): programs and Windows open it without "
    L"making it";

const wchar_t kClassesHiveSuffix[] = L"_Classes";
const wchar_t kClassesBelowHive[] = L"Software\\Classes\\";
const wchar_t kUserAccountPrefix[] = L"S-1-5-21-";

// The size test comes first because the compared text starts length characters before the end,
// which would lie before the string's start for a shorter text.
bool EndsWithText(const std::wstring& text, const wchar_t* suffix) {
    const size_t length = wcslen(suffix);
    return text.size() >= length && CompareStringOrdinal(text.c_str() + text.size() - length, static_cast<int>(length),
                                                         suffix, static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

bool SameText(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
}

// path equals pattern or lies below it (case-insensitive, whole names only; a
// "*" component of the pattern matches any one name). keyOnly: equal only.
bool Matches(const std::wstring& path, const wchar_t* pattern, bool keyOnly) {
    // Path and pattern are walked together, one name at a time. With the pattern
    // "Software\AppDataLow", the path "Software\AppDataLow" (19 characters) moves at to 9 and then
    // to 20, past the end, so even keyOnly accepts it. "Software\AppDataLow\X" has 21 characters,
    // so at 20 a name is still left and keyOnly refuses it.
    size_t at = 0;
    const wchar_t* part = pattern;
    while (*part) {
        const wchar_t* partEnd = wcschr(part, L'\\');
        const size_t partLength = partEnd ? static_cast<size_t>(partEnd - part) : wcslen(part);
        // The path ran out before the pattern did: a parent of a listed key does not match.
        if (at >= path.size()) return false;
        size_t nameEnd = path.find(L'\\', at);
        if (nameEnd == std::wstring::npos) nameEnd = path.size();
        const bool any = partLength == 1 && *part == L'*';
        // An empty name, as between two backslashes, fails even against "*".
        if (nameEnd == at || (!any && !SameText(path.c_str() + at, nameEnd - at, part, partLength))) return false;
        at = nameEnd + 1;
        part = partEnd ? partEnd + 1 : part + partLength;
    }
    return !keyOnly || at >= path.size();
}

// Tests for one whole name at position at. On success next is the start of the following name, or
// one past the path's size when the name was the last; on failure next is left as it was, so a
// caller may pass the same variable for both and ignore the result for an optional name.
bool StartsWithName(const std::wstring& path, size_t at, const wchar_t* name, size_t& next) {
    const size_t length = wcslen(name);
    if (path.size() < at + length || !SameText(path.c_str() + at, length, name, length)) return false;
    if (path.size() > at + length && path[at + length] != L'\\') return false;
    next = at + length + 1;
    return true;
}

// Where the part of path below a class begins: after "Software\Classes\" (or
// "Software\Wow6432Node\Classes\"), an optional "Wow6432Node\", and then
// "CLSID\<id>\" or "<ProgID>\". npos when path lies below no class.
size_t BelowClass(const std::wstring& path) {
    // For "Software\Classes\Paint.Picture\Insertable", at goes to 9, then 17; the class name ends
    // at 30 and the result is 31, where "Insertable" starts.
    size_t at = 0;
    if (!StartsWithName(path, 0, L"Software", at)) return std::wstring::npos;
    StartsWithName(path, at, L"Wow6432Node", at);
    if (!StartsWithName(path, at, L"Classes", at)) return std::wstring::npos;
    StartsWithName(path, at, L"Wow6432Node", at);
    size_t afterClsid = 0;
    const bool clsid = StartsWithName(path, at, L"CLSID", afterClsid);
    // Under CLSID the class's name is the identifier one level further down; otherwise the name at
    // this position is itself taken as the class.
    if (clsid) at = afterClsid;
    // The class's own name: a class identifier, or a ProgID.
    const size_t nameEnd = path.find(L'\\', at);
    // With no backslash after the class's name the path is the class's own key, which has no part
    // below the class to match.
    if (nameEnd == std::wstring::npos || nameEnd == at) return std::wstring::npos;
    return nameEnd + 1;
}

}  // namespace

const StructuralSubtree* StructuralSubtrees(size_t& count) {
    count = sizeof kSubtrees / sizeof kSubtrees[0];
    return kSubtrees;
}

const wchar_t* OwnSecurityReason() { return kOwnSecurityReason; }

const wchar_t* NewProfileKeyReason() { return kNewProfileKeyReason; }

bool IsInStructuralSubtree(const std::wstring& account, const std::wstring& pathInHive) {
    // In a "_Classes" hive, "CLSID\{id}\Control" becomes "Software\Classes\CLSID\{id}\Control", so
    // the one list serves both hives and BelowClass can leave "Control" to be matched.
    const std::wstring path = EndsWithText(account, kClassesHiveSuffix) ? kClassesBelowHive + pathInHive : pathInHive;
    const size_t classPart = BelowClass(path);
    for (const StructuralSubtree& subtree : kSubtrees) {
        if (subtree.anchor == SubtreeAnchor::kHiveRoot) {
            if (Matches(path, subtree.path, subtree.keyOnly)) return true;
        } else if (classPart != std::wstring::npos && Matches(path.substr(classPart), subtree.path, subtree.keyOnly)) {
            return true;
        }
    }
    // Asked with the rewritten path too, so keys of the "_Classes" hive are looked up by their
    // place below "Software\Classes".
    return IsDefaultProfileKey(path);
}

bool IsKeptInHive(const std::wstring& account, const std::wstring& pathInHive) {
    // An empty path matches no entry of kSubtrees, so the root needs a test of its own.
    return pathInHive.empty() || IsInStructuralSubtree(account, pathInHive);
}

bool IsUserAccountHive(const std::wstring& account) {
    const size_t length = wcslen(kUserAccountPrefix);
    // Only the start is compared, which lets the "_Classes" hive through as well; the prefix with
    // nothing after it is no account.
    return account.size() > length && SameText(account.c_str(), length, kUserAccountPrefix, length);
}

namespace {

std::wstring signedInAccount;
// Kept apart from the text because an empty account is also a result: a failed read is remembered
// and not tried again.
bool signedInAccountRead = false;

std::wstring TokenAccount() {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return L"";
    std::wstring account;
    DWORD size = 0;
    // The first call has no buffer and is expected to fail; it only yields the size needed. If
    // size stays 0, the second call is skipped and the account stays empty.
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    wchar_t* text = nullptr;
    if (size && GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        // The SID lies inside buffer, so it is converted while buffer lives. The text is allocated
        // by the system and has to go back through LocalFree once copied.
        account = text;
        LocalFree(text);
    }
    return account;
}

}  // namespace

std::wstring SignedInAccount() {
    if (!signedInAccountRead) {
        signedInAccount = TokenAccount();
        signedInAccountRead = true;
    }
    return signedInAccount;
}

bool IsSignedInUserHive(const std::wstring& account) {
    const std::wstring own = SignedInAccount();
    // Without a known account no hive counts as the user's own. The second test also refuses a
    // process running as a system account such as S-1-5-18, whose hive would otherwise equal own.
    if (own.empty() || !IsUserAccountHive(account)) return false;
    if (SameText(account.c_str(), account.size(), own.c_str(), own.size())) return true;
    const std::wstring classes = own + kClassesHiveSuffix;
    return SameText(account.c_str(), account.size(), classes.c_str(), classes.size());
}

void SetSignedInAccountForTests(const std::wstring& account) {
    signedInAccount = account;
    // A name given here counts as already read, so SignedInAccount returns it without asking the
    // token.
    signedInAccountRead = !account.empty();
}
