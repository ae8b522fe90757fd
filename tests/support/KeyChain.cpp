#include "KeyChain.h"

#include <process.h>

KeyChain::KeyChain(HKEY root, const std::wstring& base, int depth, const std::wstring& name)
    : root(root), name(name), path(base) {
    ends.push_back(path.size());
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, base.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    for (int level = 1; level <= depth; ++level) {
        HKEY child = nullptr;
        LONG status = RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS) return;
        key = child;
        path += L'\\';
        path += name;
        ends.push_back(path.size());
    }
    RegCloseKey(key);
    complete = true;
}

KeyChain::~KeyChain() {
    for (size_t level = ends.size() - 1; level > 0; --level) {
        HKEY parent = nullptr;
        if (RegOpenKeyExW(root, path.substr(0, ends[level - 1]).c_str(), 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS)
            continue;
        RegDeleteKeyW(parent, name.c_str());
        RegCloseKey(parent);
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
