/*
 * Gets the 32-byte key for one scope, which is stored on disk as a blob encrypted by the Windows
 * data protection functions. Load drives the work: it derives the path from the scope, tries Read,
 * and turns to Make only when the caller allows it and nothing is found at that path. Read and
 * Make both fill the secret and problem members, so Bytes() is of use only after Load has returned
 * true. The scope decides the folder, the owner check, the protection flag and the access list.
 */
#include "repair/SealSecret.h"

#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <wincrypt.h>

#include "base/OwnedHandle.h"
#include "repair/DataFolders.h"
#include "scan/PathUtil.h"

namespace {

// Read accepts a decrypted key of exactly this length, so a new value here makes existing key
// files unusable.
const size_t kSecretBytes = 32;
const DWORD kLargestSecretFile = 64 << 10;
const wchar_t kSecretFile[] = L"SealKey.bin";
// Full access for Administrators and SYSTEM only, nothing inherited.
const wchar_t kAdministratorsOnly[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

std::wstring SecretFolder(SealScope scope) {
    std::wstring folder = scope == kSealUser ? UserDataFolder() : MachineDataFolder();
    // The last character goes unseen, so both folder functions must return a path that ends in a
    // backslash.
    if (!folder.empty()) folder.pop_back();  // the callers add "\\" + name
    return folder;
}

class SecurityAttributes {
public:
    explicit SecurityAttributes(const wchar_t* sddl) {
        attributes.nLength = sizeof attributes;
        attributes.bInheritHandle = FALSE;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
            descriptor = nullptr;
        attributes.lpSecurityDescriptor = descriptor;
    }
    ~SecurityAttributes() {
        if (descriptor) LocalFree(descriptor);
    }
    // Null means the conversion failed. Make has to test for it, because the create functions take
    // null as a request for default access.
    SECURITY_ATTRIBUTES* Get() { return descriptor ? &attributes : nullptr; }

private:
    SECURITY_ATTRIBUTES attributes = {};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
};

bool IsProcessUser(PSID sid) {
    OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    // TOKEN_USER holds only a pointer to the SID; the SID's own bytes land in the same buffer,
    // hence the extra room.
    BYTE buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    DWORD size = 0;
    return GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size) &&
           EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
}

// A machine secret counts only when the administrators (or SYSTEM) own it,
// or the user running this program, who made it: a file another user made,
// or put in place of ours, has that user as its owner. Wine gives every file
// its maker's user as the owner, whatever the access list asks.
bool OwnedByAdministrators(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool ok = owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                        IsWellKnownSid(owner, WinLocalSystemSid) || IsProcessUser(owner));
    // The owner SID points into this descriptor, so it is freed only after the comparisons.
    LocalFree(descriptor);
    return ok;
}

}  // namespace


std::wstring SealSecret::FilePath() const {
    std::wstring folder = SecretFolder(scope);
    return folder.empty() ? folder : folder + L"\\" + kSecretFile;
}

bool SealSecret::Load(bool make) {
    secret.clear();
    problem.clear();
    std::wstring path = FilePath();
    if (path.empty()) {
        problem = L"The folder for the backup seal's key could not be found.";
        return false;
    }
    if (Read(path)) return true;
    // A file that is there but cannot be used is left as it is, and the problem text from Read
    // stands.
    if (!make || GetFileAttributesW(FileApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    problem.clear();
    if (Make(path)) return true;
    // Made by another run meanwhile: that one is used.
    std::wstring whyNot = problem;
    // Read overwrites the problem text, so the reason from Make is kept aside and put back if this
    // attempt fails too.
    if (Read(path)) return true;
    problem = whyNot;
    return false;
}

bool SealSecret::Read(const std::wstring& path) {
    // READ_CONTROL is what lets GetSecurityInfo query the owner through this handle.
    OwnedHandle file(CreateFileW(FileApiPath(path).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        problem = L"The backup seal's key " + path + L" could not be read.";
        return false;
    }
    LARGE_INTEGER size = {};
    std::vector<BYTE> blob;
    bool ok = GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 && size.QuadPart <= kLargestSecretFile;
    // Any account on the machine can produce a blob with machine-wide protection, so successful
    // decryption does not show who made the file; the owner does. Asking through the open handle
    // ties the answer to the file that is read below.
    if (ok && scope == kSealMachine && !OwnedByAdministrators(file.Get())) {
        problem = L"The backup seal's key " + path + L" does not belong to the administrators; it is not used.";
        return false;
    }
    if (ok) {
        blob.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(file.Get(), blob.data(), static_cast<DWORD>(blob.size()), &got, nullptr) && got == blob.size();
    }
    file.Reset();
    DATA_BLOB in = {static_cast<DWORD>(blob.size()), blob.data()}, out = {};
    if (ok && CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        // A key of another length leaves secret empty and is reported below like a failed
        // decryption.
        if (out.cbData == kSecretBytes) secret.assign(out.pbData, out.pbData + out.cbData);
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
    }
    if (secret.empty()) problem = L"The backup seal's key " + path + L" could not be unprotected.";
    return !secret.empty();
}

bool SealSecret::Make(const std::wstring& path) {
    std::vector<BYTE> bytes(kSecretBytes);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        problem = L"No random key could be made for the backup seal.";
        return false;
    }
    DWORD flags = CRYPTPROTECT_UI_FORBIDDEN | (scope == kSealMachine ? CRYPTPROTECT_LOCAL_MACHINE : 0);
    DATA_BLOB in = {static_cast<DWORD>(bytes.size()), bytes.data()}, out = {};
    if (!CryptProtectData(&in, L"Veltrane backup seal", nullptr, nullptr, nullptr, flags, &out)) {
        problem = L"The backup seal's key could not be protected.";
        return false;
    }
    std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);

    SecurityAttributes adminsOnly(kAdministratorsOnly);
    SECURITY_ATTRIBUTES* security = scope == kSealMachine ? adminsOnly.Get() : nullptr;
    // Going on with null would create the file with default access instead of the restricted list.
    if (scope == kSealMachine && !security) {
        problem = L"The backup seal's key could not be given its access list.";
        return false;
    }
    std::wstring folder = path.substr(0, path.rfind(L'\\'));
    // The result is not tested: the folder may exist already, and if it is missing the file
    // creation below fails and reports it.
    CreateDirectoryW(FileApiPath(folder).c_str(), security);
    // CREATE_NEW fails if another run was first, so its key is not overwritten; the zero share
    // mode keeps others from opening a half-written file.
    OwnedHandle file(
        CreateFileW(FileApiPath(path).c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        problem = L"The backup seal's key " + path + L" could not be created.";
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file.Get(), blob.data(), static_cast<DWORD>(blob.size()), &written, nullptr) &&
              written == blob.size();
    // Close stands first so that it runs even after a failed write; DeleteFileW could not remove
    // the file while this unshared handle was open.
    ok = file.Close() && ok;
    if (!ok) {
        DeleteFileW(FileApiPath(path).c_str());
        problem = L"The backup seal's key " + path + L" could not be written.";
        return false;
    }
    // Set only once the file is complete, so the caller does not seal with a key that was not
    // stored.
    secret.assign(bytes.begin(), bytes.end());
    SecureZeroMemory(bytes.data(), bytes.size());
    return true;
}
