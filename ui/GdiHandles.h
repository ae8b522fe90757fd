// Owning wrappers for what GDI and USER hand out: a GDI object (font, brush,
// bitmap, pen, region), an icon, a memory DC, a window's DC, and an object
// selected into a DC. Move-only; each releases its handle in the destructor.
//
//   GdiObject<HFONT> font(CreateFontIndirectW(&logFont));
//   MemoryDC memory(screen);  GdiObject<HBITMAP> surface(CreateCompatibleBitmap(screen, w, h));
//   { SelectedObject chosen(memory, surface.Get());  ...draw...  }   // the old object is back
#pragma once

#include <windows.h>

#include <utility>

template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle owned) : handle(owned) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : handle(other.Release()) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle Get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }
    // Deletes the object held and holds the new one.
    void Reset(Handle owned = nullptr) {
        if (handle && handle != owned) DeleteObject(handle);
        handle = owned;
    }
    Handle Release() { return std::exchange(handle, nullptr); }

private:
    Handle handle = nullptr;
};

class OwnedIcon {
public:
    OwnedIcon() = default;
    explicit OwnedIcon(HICON owned) : icon(owned) {}
    ~OwnedIcon() { Reset(); }
    OwnedIcon(OwnedIcon&& other) noexcept : icon(std::exchange(other.icon, nullptr)) {}
    OwnedIcon& operator=(OwnedIcon&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.icon, nullptr));
        return *this;
    }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;

    HICON Get() const { return icon; }
    void Reset(HICON owned = nullptr) {
        if (icon && icon != owned) DestroyIcon(icon);
        icon = owned;
    }

private:
    HICON icon = nullptr;
};

// A memory DC compatible with another (CreateCompatibleDC), deleted at the end.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith) : dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() {
        if (dc) DeleteDC(dc);
    }
    MemoryDC(MemoryDC&& other) noexcept : dc(std::exchange(other.dc, nullptr)) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    MemoryDC& operator=(MemoryDC&&) = delete;

    HDC Get() const { return dc; }
    operator HDC() const { return dc; }

private:
    HDC dc;
};

// A window's DC (GetDC; the screen's for a null window), released at the end.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window(window), dc(GetDC(window)) {}
    ~WindowDC() {
        if (dc) ReleaseDC(window, dc);
    }
    WindowDC(WindowDC&& other) noexcept : window(other.window), dc(std::exchange(other.dc, nullptr)) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    WindowDC& operator=(WindowDC&&) = delete;

    HDC Get() const { return dc; }
    operator HDC() const { return dc; }

private:
    HWND window;
    HDC dc;
};

// An object selected into a DC; the one it replaced is selected back at the end.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc(dc), previous(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (previous) SelectObject(dc, previous);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc;
    HGDIOBJ previous;
};
