// The frames of an animated GIF as picture objects and the surface they are
// composed on. The animation thread and the window share one player through
// a shared_ptr, so a thread that outlives its stop still has what it draws.
#pragma once

#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <vector>

#include "ui/GifFile.h"

// Loads a picture file held in memory with the system's picture loader.
IPicture* LoadPictureFromMemory(const void* data, size_t size);
// Renders a picture into the rectangle of a device context.
bool RenderPicture(IPicture* picture, HDC dc, int x, int y, int width, int height);

class CGifPlayer {
public:
    CGifPlayer() { InitializeCriticalSection(&lock); }
    ~CGifPlayer();
    CGifPlayer(const CGifPlayer&) = delete;
    CGifPlayer& operator=(const CGifPlayer&) = delete;

    // Makes a picture of every frame; false when one cannot be loaded.
    bool Load(const GifImage& image);
    size_t FrameCount() const { return frames.size(); }
    const GifFrame& Frame(size_t index) const { return frames[index].info; }
    COLORREF Background() const { return background; }

    // One step of the animation on the surface; DrawFrame saves the area
    // first when the frame's disposal restores the previous picture.
    bool DrawFrame(size_t index);
    void DisposeFrame(size_t index);
    void ClearSurface();
    // Copies the surface to a window's device context.
    void CopyTo(HDC dc);
    HDC Surface() const { return surface; }

private:
    struct FrameEntry {
        GifFrame info;
        IPicture* picture = nullptr;
    };
    void FillArea(const RECT& area);

    std::vector<FrameEntry> frames;
    SIZE size = {0, 0};
    COLORREF background = RGB(255, 255, 255);
    HDC surface = nullptr;
    HBITMAP surfaceBitmap = nullptr;
    HGDIOBJ oldSurfaceBitmap = nullptr;
    HDC saved = nullptr;  // the area under a disposal-3 frame
    HBITMAP savedBitmap = nullptr;
    HGDIOBJ oldSavedBitmap = nullptr;
    CRITICAL_SECTION lock;
};
