/*
 * Swaps entries in the running program's import table so that its calls to a set of kernel32 file
 * functions pass through length checks first. The constructor resets the shared record and
 * installs the replacements, and the destructor puts the real addresses back. Each replacement
 * asks a checker whether the path may pass, then either calls the real function or returns that
 * function's own failure value. The checkers add to one counter and one list of refused paths,
 * both kept at file level, so the results can still be read after the object is gone.
 */
#include "ClassicPathLimit.h"

#include <windows.h>

#include <cstring>

namespace {

std::vector<std::wstring> refused;
unsigned long checked = 0;

// The prefix is four characters once the escapes are read: two backslashes, a question mark and a
// backslash.
bool LongForm(const wchar_t* path) { return path && wcsncmp(path, L"\\\\?\\", 4) == 0; }

// False, with the error Windows gives, for a path the classic limit refuses.
bool Allowed(const wchar_t* path, size_t limit = MAX_PATH) {
    // Counts paths, not calls: a move or copy whose first path passes adds two.
    ++checked;
    // The limit leaves room for the terminating null: with MAX_PATH at 260, a path of 259
    // characters passes and one of 260 is refused. A null path passes too, so that the real
    // function answers for it.
    if (!path || LongForm(path) || wcslen(path) < limit) return true;
    refused.push_back(path);
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
}

// Unlike Allowed, this refuses null and the long form as well, and a null is recorded as an empty
// string.
bool ProfileAllowed(const wchar_t* path) {
    ++checked;
    if (path && !LongForm(path) && wcslen(path) < MAX_PATH) return true;
    refused.push_back(path ? path : L"");
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
}

// Looks the function up in kernel32's export table. A plain call by name from a replacement would
// go through the redirected import slot and come straight back to the replacement without end.
template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), name)));
}
// One name gives both the pointer type and the lookup text, so REAL(DeleteFileW) becomes
// Real<decltype(&DeleteFileW)>("DeleteFileW").
#define REAL(name) Real<decltype(&name)>(#name)

HANDLE WINAPI LimitedCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE model) {
    if (!Allowed(path)) return INVALID_HANDLE_VALUE;
    return REAL(CreateFileW)(path, access, share, security, disposition, flags, model);
}
DWORD WINAPI LimitedGetFileAttributes(LPCWSTR path) {
    return Allowed(path) ? REAL(GetFileAttributesW)(path) : INVALID_FILE_ATTRIBUTES;
}
BOOL WINAPI LimitedGetFileAttributesEx(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
    return Allowed(path) && REAL(GetFileAttributesExW)(path, level, data);
}
BOOL WINAPI LimitedSetFileAttributes(LPCWSTR path, DWORD attributes) {
    return Allowed(path) && REAL(SetFileAttributesW)(path, attributes);
}
// CreateDirectoryW keeps room for an 8.3 file name below the folder.
BOOL WINAPI LimitedCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
    // 260 - 12 = 248, so a folder path of 247 characters is the longest that passes.
    return Allowed(path, MAX_PATH - 12) && REAL(CreateDirectoryW)(path, security);
}
BOOL WINAPI LimitedRemoveDirectory(LPCWSTR path) { return Allowed(path) && REAL(RemoveDirectoryW)(path); }
BOOL WINAPI LimitedDeleteFile(LPCWSTR path) { return Allowed(path) && REAL(DeleteFileW)(path); }
BOOL WINAPI LimitedMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
    // A null target, which MoveFileExW takes for a delete at restart, gets through because Allowed
    // lets null pass.
    return Allowed(from) && Allowed(to) && REAL(MoveFileExW)(from, to, flags);
}
BOOL WINAPI LimitedCopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfThere) {
    return Allowed(from) && Allowed(to) && REAL(CopyFileW)(from, to, failIfThere);
}
HANDLE WINAPI LimitedFindFirstFile(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
    // The wildcard counts towards the length: a folder of 258 characters followed by \* makes 260
    // and is refused.
    return Allowed(pattern) ? REAL(FindFirstFileW)(pattern, found) : INVALID_HANDLE_VALUE;
}
BOOL WINAPI LimitedGetDiskFreeSpaceEx(LPCWSTR path, PULARGE_INTEGER free, PULARGE_INTEGER total,
                                      PULARGE_INTEGER totalFree) {
    return Allowed(path) && REAL(GetDiskFreeSpaceExW)(path, free, total, totalFree);
}
DWORD WINAPI LimitedGetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                            LPCWSTR file) {
    if (ProfileAllowed(file)) return REAL(GetPrivateProfileStringW)(section, key, fallback, out, size, file);
    // A refused read looks like a missing entry: the caller gets its fallback, cut to fit. With
    // size 4 and the fallback "abcde", out holds "abc" and the result is 3.
    if (out && size) lstrcpynW(out, fallback ? fallback : L"", static_cast<int>(size));
    return out && size ? lstrlenW(out) : 0;
}
UINT WINAPI LimitedGetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT fallback, LPCWSTR file) {
    return ProfileAllowed(file) ? REAL(GetPrivateProfileIntW)(section, key, fallback, file) : fallback;
}
BOOL WINAPI LimitedWritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file) {
    return ProfileAllowed(file) && REAL(WritePrivateProfileStringW)(section, key, text, file);
}

struct Redirection {
    const char* name;
    void* replacement;
};

// The casts to void* drop the types, so the compiler cannot check a replacement against the
// function it stands for. Parameters, return type and WINAPI must match by hand. Names are
// compared with case, and a function without a row here keeps its real address.
const Redirection kRedirections[] = {
    {"CreateFileW", reinterpret_cast<void*>(LimitedCreateFile)},
    {"GetFileAttributesW", reinterpret_cast<void*>(LimitedGetFileAttributes)},
    {"GetFileAttributesExW", reinterpret_cast<void*>(LimitedGetFileAttributesEx)},
    {"SetFileAttributesW", reinterpret_cast<void*>(LimitedSetFileAttributes)},
    {"CreateDirectoryW", reinterpret_cast<void*>(LimitedCreateDirectory)},
    {"RemoveDirectoryW", reinterpret_cast<void*>(LimitedRemoveDirectory)},
    {"DeleteFileW", reinterpret_cast<void*>(LimitedDeleteFile)},
    {"MoveFileExW", reinterpret_cast<void*>(LimitedMoveFileEx)},
    {"CopyFileW", reinterpret_cast<void*>(LimitedCopyFile)},
    {"FindFirstFileW", reinterpret_cast<void*>(LimitedFindFirstFile)},
    {"GetDiskFreeSpaceExW", reinterpret_cast<void*>(LimitedGetDiskFreeSpaceEx)},
    {"GetPrivateProfileStringW", reinterpret_cast<void*>(LimitedGetPrivateProfileString)},
    {"GetPrivateProfileIntW", reinterpret_cast<void*>(LimitedGetPrivateProfileInt)},
    {"WritePrivateProfileStringW", reinterpret_cast<void*>(LimitedWritePrivateProfileString)},
};

// Points this program's import slots of kernel32 functions at the limited
// versions (install) or back at the real ones.
void Redirect(bool install) {
    // The null module name means the program's own executable, so import tables of loaded DLLs
    // stay as they are.
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    // Offsets in the image are relative to base, and a descriptor with a zero Name ends the list.
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (_stricmp(reinterpret_cast<char*>(base + dll->Name), "kernel32.dll") != 0 || !dll->OriginalFirstThunk)
            continue;
        // The two arrays run in parallel. The loader overwrites the slots with addresses, so the
        // function names can be read only from OriginalFirstThunk, and a descriptor without it is
        // passed over.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            for (const Redirection& r : kRedirections) {
                if (std::strcmp(name, r.name) != 0) continue;
                DWORD old;
                // Import slots may lie in read-only memory, so the one slot is opened for writing
                // and then given back its former protection.
                VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
                slots->u1.Function = install ? reinterpret_cast<ULONG_PTR>(r.replacement)
                                             : reinterpret_cast<ULONG_PTR>(GetProcAddress(kernel, r.name));
                VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
            }
        }
    }
}

}  // namespace

ClassicPathLimit::ClassicPathLimit() {
    // Cleared before the slots change, so the record holds only what this object's redirection
    // meets.
    refused.clear();
    checked = 0;
    Redirect(true);
}

// Restores the real addresses whatever was there before, so a second object ending early would
// also lift the limit of one still alive.
ClassicPathLimit::~ClassicPathLimit() { Redirect(false); }

// The reference is to the shared list, which the next ClassicPathLimit empties; copy it to keep it
// longer.
const std::vector<std::wstring>& ClassicPathLimit::Refused() { return refused; }

unsigned long ClassicPathLimit::Checked() { return checked; }
