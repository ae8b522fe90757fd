/*
 * Gives a test a private registry. The constructor builds four scratch keys under the real
 * current-user hive and points the predefined roots at them, so registry calls of this process
 * land there until the destructor lifts the redirection. Methods that take a full path go through
 * SplitPath, which turns the written root into the predefined handle that the redirection acts on.
 * Load reads its text line by line and passes each result to CreateKey, DeleteKey or the Set
 * methods. Order matters at both ends: the scratch keys are made before the roots are redirected
 * and deleted after they are restored.
 */
#include "RegistrySandbox.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cwchar>

#include "checks/StructuralUserKeys.h"

namespace {

// Root, scratch name and scratch handle belong together by index, and the constructor relies on
// index 0 being the machine root. Reorder the two arrays only together.
const HKEY kRoots[4] = {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_USERS};
const wchar_t* const kScratchNames[4] = {L"HKLM", L"HKCR", L"HKCU", L"HKU"};
// With the process id it makes each sandbox's base path unique: the first sandbox in process 1234
// gets "1234-1", the next "1234-2".
LONG sandboxCounter = 0;

struct RootAlias {
    const wchar_t* name;
    HKEY root;
};
const RootAlias kAliases[] = {
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_USERS", HKEY_USERS},
    {L"HKU", HKEY_USERS},
};

// Needs pos on the opening quote and, on success, leaves it just past the closing one, so a caller
// can go on from there. For "a\"b"= it returns a"b with pos at 6, on the equals sign. A missing
// opening or closing quote leaves ok false.
std::wstring ParseQuoted(const std::wstring& line, size_t& pos, bool& ok) {
    std::wstring out;
    ok = false;
    if (pos >= line.size() || line[pos] != L'"') return out;
    for (++pos; pos < line.size(); ++pos) {
        wchar_t ch = line[pos];
        // A backslash makes the next character literal, whatever it is, so an escaped quote does
        // not end the string.
        if (ch == L'\\' && pos + 1 < line.size()) {
            out.push_back(line[++pos]);
        } else if (ch == L'"') {
            ++pos;
            ok = true;
            return out;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// Whatever is not a hex digit is skipped, so commas and spaces may separate the bytes: "0a,ff"
// gives 0A FF. Digits are paired in order of appearance, which means each byte has to be written
// with two.
std::vector<BYTE> ParseHexBytes(const std::wstring& text) {
    std::vector<BYTE> bytes;
    std::wstring digits;
    for (wchar_t ch : text) {
        if (iswxdigit(ch)) {
            digits.push_back(ch);
            if (digits.size() == 2) {
                bytes.push_back(static_cast<BYTE>(wcstoul(digits.c_str(), nullptr, 16)));
                digits.clear();
            }
        }
    }
    return bytes;
}

}  // namespace

// Matches the part before the first backslash as a whole and without regard to case. A bare root
// such as "HKLM" gives an empty path; an unknown root returns false and leaves both outputs
// untouched.
bool RegistrySandbox::SplitPath(const std::wstring& fullPath, HKEY& root, std::wstring& path) {
    size_t slash = fullPath.find(L'\\');
    std::wstring head = fullPath.substr(0, slash);
    for (const RootAlias& alias : kAliases) {
        if (_wcsicmp(head.c_str(), alias.name) == 0) {
            root = alias.root;
            path = slash == std::wstring::npos ? std::wstring() : fullPath.substr(slash + 1);
            return true;
        }
    }
    return false;
}

RegistrySandbox::RegistrySandbox() {
    wchar_t id[64];
    swprintf(id, 64, L"%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&sandboxCounter));
    basePath = std::wstring(L"Software\\VeltraneSandbox\\") + id;
    for (int i = 0; i < 4; ++i) {
        std::wstring path = basePath + L"\\" + kScratchNames[i];
        LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &scratch[i], nullptr);
        EXPECT_EQ(status, ERROR_SUCCESS) << "scratch key";
    }
    // The system's cryptographic providers are registered in the machine's
    // keys; CryptProtectData finds its provider there, so the scratch machine
    // keys carry a copy of that registration.
    const wchar_t kCryptography[] = L"Software\\Microsoft\\Cryptography";
    HKEY providers = nullptr, copy = nullptr;
    // This has to run before the overrides below: here HKEY_LOCAL_MACHINE still means the real
    // machine keys, while afterwards source and target would be the same scratch key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCryptography, 0, KEY_READ, &providers) == ERROR_SUCCESS) {
        if (RegCreateKeyExW(scratch[0], kCryptography, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &copy, nullptr) ==
            ERROR_SUCCESS) {
            RegCopyTreeW(providers, nullptr, copy);
            RegCloseKey(copy);
        }
        RegCloseKey(providers);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RegOverridePredefKey(kRoots[i], scratch[i]), ERROR_SUCCESS);
    SetSignedInAccountForTests(kSignedInAccount);
}

RegistrySandbox::~RegistrySandbox() {
    SetSignedInAccountForTests(L"");
    // A null key restores the real root. That must precede the deletion below, because basePath is
    // relative to the real HKEY_CURRENT_USER and would otherwise be looked up inside the scratch
    // key.
    for (int i = 0; i < 4; ++i) RegOverridePredefKey(kRoots[i], nullptr);
    for (int i = 0; i < 4; ++i)
        if (scratch[i]) RegCloseKey(scratch[i]);
    SHDeleteKeyW(HKEY_CURRENT_USER, basePath.c_str());
}

// Missing parent keys are created too, and a key that is already there is simply opened. A failed
// ASSERT marks the test as failed but leaves only this method; the caller runs on.
void RegistrySandbox::CreateKey(const std::wstring& fullPath) {
    HKEY root;
    std::wstring path;
    ASSERT_TRUE(SplitPath(fullPath, root, path)) << "bad key path";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Creates the key when it is missing, so no CreateKey call is needed first. An empty name
// addresses the key's default value, and size counts bytes.
void RegistrySandbox::SetValue(const std::wstring& fullPath, const std::wstring& name, DWORD type, const void* data,
                               DWORD size) {
    HKEY root;
    std::wstring path;
    ASSERT_TRUE(SplitPath(fullPath, root, path)) << "bad key path";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void RegistrySandbox::SetString(const std::wstring& fullPath, const std::wstring& name, const std::wstring& text,
                                DWORD type) {
    // The terminating null belongs to the stored data: "ab" is written as (2 + 1) * 2 = 6 bytes.
    SetValue(fullPath, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void RegistrySandbox::SetDword(const std::wstring& fullPath, const std::wstring& name, DWORD number) {
    SetValue(fullPath, name, REG_DWORD, &number, sizeof(number));
}

void RegistrySandbox::DeleteKey(const std::wstring& fullPath) {
    HKEY root;
    std::wstring path;
    // Takes the subkeys along. The result is not checked, so deleting a key that does not exist
    // does not fail the test.
    if (SplitPath(fullPath, root, path)) SHDeleteKeyW(root, path.c_str());
}

// A key counts as existing only if it can be opened for reading; one passed to MakeUnreadable is
// therefore reported as absent.
bool RegistrySandbox::KeyExists(const std::wstring& fullPath) const {
    HKEY root, key;
    std::wstring path;
    if (!SplitPath(fullPath, root, path)) return false;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool RegistrySandbox::ValueExists(const std::wstring& fullPath, const std::wstring& name) const {
    HKEY root, key;
    std::wstring path;
    if (!SplitPath(fullPath, root, path)) return false;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    LONG status = RegQueryValueExW(key, name.empty() ? nullptr : name.c_str(), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void RegistrySandbox::MakeReadOnly(const std::wstring& fullPath) { GrantEveryoneOnly(fullPath, KEY_READ); }

void RegistrySandbox::MakeUnreadable(const std::wstring& fullPath) {
    GrantEveryoneOnly(fullPath, READ_CONTROL | WRITE_DAC);
}

// The key must exist already, since it is opened and not created. Its previous access list is
// replaced, not extended.
void RegistrySandbox::GrantEveryoneOnly(const std::wstring& fullPath, DWORD rights) {
    HKEY root, key;
    std::wstring path;
    ASSERT_TRUE(SplitPath(fullPath, root, path));
    ASSERT_EQ(RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // A DACL that grants everyone these rights and nothing else.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = SET_ACCESS;
    // Subkeys do not inherit this entry; the restriction is meant for the one key.
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // With TRUSTEE_IS_SID this field carries the SID pointer itself, despite its string type.
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL acl = nullptr;
    SetEntriesInAclW(1, &access, nullptr, &acl);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
    // The security descriptor only points to the list, so the list must live until
    // RegSetKeySecurity has returned.
    LocalFree(acl);
    FreeSid(everyone);
    RegCloseKey(key);
}

void RegistrySandbox::Load(const std::wstring& text) {
    std::wstring currentKey;
    size_t start = 0;
    int lineNumber = 0;
    // The end itself is still a valid start, so a last line without a line break is read like the
    // others. For "a\nb" (size 3) the lines start at 0 and 2; then start becomes 4 and the loop
    // ends.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end == std::wstring::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        size_t lead = line.find_first_not_of(L" \t");
        if (lead == std::wstring::npos || line[lead] == L';') continue;
        line.erase(0, lead);
        if (line[0] == L'[') {
            ASSERT_EQ(line.back(), L']') << "line " << lineNumber;
            std::wstring key = line.substr(1, line.size() - 2);
            if (!key.empty() && key[0] == L'-') {
                DeleteKey(key.substr(1));
                // After a deletion there is no current key, so a value line that follows must
                // first be given a new [key] line.
                currentKey.clear();
            } else {
                currentKey = key;
                CreateKey(currentKey);
            }
            continue;
        }
        ASSERT_FALSE(currentKey.empty()) << "value before any key, line " << lineNumber;
        size_t pos = 0;
        std::wstring name;
        bool ok = true;
        if (line[0] == L'@') {
            pos = 1;
        } else {
            name = ParseQuoted(line, pos, ok);
            ASSERT_TRUE(ok) << "bad value name, line " << lineNumber;
        }
        ASSERT_TRUE(pos < line.size() && line[pos] == L'=') << "missing =, line " << lineNumber;
        std::wstring data = line.substr(pos + 1);
        if (!data.empty() && data[0] == L'"') {
            size_t p = 0;
            std::wstring s = ParseQuoted(data, p, ok);
            ASSERT_TRUE(ok) << "bad string, line " << lineNumber;
            SetString(currentKey, name, s);
        } else if (data.rfind(L"expand:", 0) == 0) {
            // The length of "expand:", which puts p on the opening quote; the 6 used for "multi:"
            // and "dword:" works the same way.
            size_t p = 7;
            std::wstring s = ParseQuoted(data, p, ok);
            ASSERT_TRUE(ok) << "bad string, line " << lineNumber;
            SetString(currentKey, name, s, REG_EXPAND_SZ);
        } else if (data.rfind(L"multi:", 0) == 0) {
            // Each string gets its own null and the list one more: multi:"a","b" becomes a, null,
            // b, null, null, which is 5 characters or 10 bytes.
            std::wstring all;
            size_t p = 6;
            while (p < data.size()) {
                all += ParseQuoted(data, p, ok);
                ASSERT_TRUE(ok) << "bad string, line " << lineNumber;
                all.push_back(L'\0');
                if (p < data.size() && data[p] == L',') ++p;
            }
            all.push_back(L'\0');
            SetValue(currentKey, name, REG_MULTI_SZ, all.data(), static_cast<DWORD>(all.size() * sizeof(wchar_t)));
        } else if (data.rfind(L"dword:", 0) == 0) {
            SetDword(currentKey, name, static_cast<DWORD>(wcstoul(data.c_str() + 6, nullptr, 16)));
        } else if (data.rfind(L"hex", 0) == 0) {
            DWORD type = REG_BINARY;
            size_t colon = data.find(L':');
            ASSERT_NE(colon, std::wstring::npos) << "line " << lineNumber;
            // The number in parentheses is the registry type in hexadecimal, so hex(b): means type
            // 11. Plain hex: stays REG_BINARY.
            if (data[3] == L'(') type = static_cast<DWORD>(wcstoul(data.c_str() + 4, nullptr, 16));
            std::vector<BYTE> bytes = ParseHexBytes(data.substr(colon + 1));
            SetValue(currentKey, name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
        } else {
            FAIL() << "unknown data form, line " << lineNumber;
        }
    }
}
