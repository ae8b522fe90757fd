// Handles that close themselves: an open registry key, a kernel object (file,
// event, process, token, thread) and a file search, each owned by one object
// that may be moved but not copied and closes the handle when it goes.
#pragma once

#include <windows.h>

#include <utility>

template <class Traits>
class Owned {
public:
    typedef typename Traits::Type Type;

    Owned() = default;
    explicit Owned(Type handle) : handle(handle) {}
    ~Owned() { Reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : handle(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Type Get() const { return handle; }
    bool Valid() const { return Traits::Valid(handle); }
    explicit operator bool() const { return Valid(); }
    // Closes what is held and gives the place a call that opens writes to.
    Type* Receive() {
        Reset();
        return &handle;
    }
    // Hands the handle over without closing it.
    Type Release() { return std::exchange(handle, Traits::Empty()); }
    void Reset(Type other = Traits::Empty()) {
        if (Traits::Valid(handle)) Traits::Close(handle);
        handle = other;
    }
    // Closes now, telling whether the close succeeded (a file's last write
    // can fail there); true when nothing was held.
    bool Close() {
        bool closed = !Traits::Valid(handle) || Traits::Close(handle);
        handle = Traits::Empty();
        return closed;
    }

private:
    Type handle = Traits::Empty();
};

// A predefined root (HKEY_LOCAL_MACHINE and the others) may be held, as the
// answer to opening a root's empty path, but is never closed: it is the
// process's own, shared by everyone who names it.
struct KeyTraits {
    typedef HKEY Type;
    static HKEY Empty() { return nullptr; }
    static bool Valid(HKEY key) { return key != nullptr; }
    static bool Close(HKEY key) {
        const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
        if (value >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) &&
            value <= reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER_LOCAL_SETTINGS))
            return true;
        return RegCloseKey(key) == ERROR_SUCCESS;
    }
};

// Calls that fail give either nullptr or INVALID_HANDLE_VALUE: neither is held.
struct KernelTraits {
    typedef HANDLE Type;
    static HANDLE Empty() { return nullptr; }
    static bool Valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return CloseHandle(handle) != 0; }
};

struct FindTraits {
    typedef HANDLE Type;
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE handle) { return FindClose(handle) != 0; }
};

typedef Owned<KeyTraits> OwnedKey;
typedef Owned<KernelTraits> OwnedHandle;
typedef Owned<FindTraits> OwnedFind;
