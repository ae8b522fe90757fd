/*
 * Builds a deep line of registry keys one handle at a time and removes it again, and runs a
 * function on a thread with a chosen stack size. The count of levels made links constructor and
 * destructor, so a chain that stopped halfway is still taken down.
 */
#include "KeyChain.h"

#include <process.h>

KeyChain::KeyChain(HKEY root, const std::wstring& base, int depth, const std::wstring& name,
                   const wchar_t* deepestDefault)
    : root(root), name(name), path(base) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, base.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (; created < depth; ++created) {
        HKEY child = nullptr;
        LONG status = RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
        // Closed on success and failure alike, so only the newest level stays open.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) return;
        key = child;
        path += L'\\';
        path += name;
    }
    // The size includes the terminating null, as REG_SZ data should.
    if (deepestDefault)
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(deepestDefault),
                       static_cast<DWORD>((wcslen(deepestDefault) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    complete = true;
}

KeyChain::~KeyChain() {
    // Open every level once, then delete from the bottom up.
    std::vector<HKEY> keys;
    HKEY key = nullptr;
    // Cuts the added levels off to get base back: "Software\T\k\k\k" has 16 characters, and 16 - 3
    // * 2 leaves the 10 of "Software\T".
    if (RegOpenKeyExW(root, path.substr(0, path.size() - created * (name.size() + 1)).c_str(), 0, KEY_ALL_ACCESS,
                      &key) != ERROR_SUCCESS)
        return;
    keys.push_back(key);
    for (int level = 0; level < created; ++level) {
        HKEY child = nullptr;
        if (RegOpenKeyExW(keys.back(), name.c_str(), 0, KEY_ALL_ACCESS, &child) != ERROR_SUCCESS) break;
        keys.push_back(child);
    }
    // RegDeleteKeyW refuses a key that has subkeys, hence the order. The base key, at index 0, is
    // closed but not deleted.
    for (size_t i = keys.size(); i-- > 0;) {
        RegCloseKey(keys[i]);
        if (i > 0) RegDeleteKeyW(keys[i - 1], name.c_str());
    }
}

namespace {
// A thread that dies of a stack overflow can end with any code, 0 included.
const unsigned kReturnedNormally = 0x600D;

unsigned __stdcall CallFunction(void* function) {
    reinterpret_cast<void (*)()>(function)();
    return kReturnedNormally;
}
}  // namespace

bool RunOnThreadWithStack(void (*function)(), unsigned stackBytes) {
    // Without the reservation flag, stackBytes would set only the memory committed at the start.
    HANDLE thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, stackBytes, CallFunction, reinterpret_cast<void*>(function),
                                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code == kReturnedNormally;
}
