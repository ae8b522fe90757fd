/*
 * Turns the frames cut from a GIF into picture objects and composes them on an off-screen surface.
 * Load has to succeed first, since it makes the pictures and both surfaces. An animation step is
 * then DrawFrame, CopyTo to show the result, and DisposeFrame with the same index before the next
 * frame is drawn. One lock guards the drawing, so a window can paint while another thread
 * animates.
 */
#include "ui/GifPlayer.h"

#include <cstring>

namespace {
const int kHimetricPerInch = 2540;

HBITMAP MakeSurface(HDC& dc, int width, int height, HGDIOBJ& old) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and a
    // bitmap compatible with that would lose its colours. Sizes below 1 become 1.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width > 0 ? width : 1, height > 0 ? height : 1);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    return bitmap;
}

void FreeSurface(HDC& dc, HBITMAP& bitmap, HGDIOBJ old) {
    if (!dc) return;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dc = nullptr;
    bitmap = nullptr;
}
}  // namespace

IPicture* LoadPictureFromMemory(const void* data, size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return nullptr;
    void* bytes = GlobalLock(memory);
    memcpy(bytes, data, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, whose last release frees it; only when no stream was
    // made is it freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture* picture = nullptr;
    HRESULT hr =
        OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    stream->Release();
    return SUCCEEDED(hr) ? picture : nullptr;
}

bool RenderPicture(IPicture* picture, HDC dc, int x, int y, int width, int height) {
    if (!picture) return false;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    // Without a usable size the picture gets its natural one: 1270 HIMETRIC at 96 DPI is 1270 * 96
    // / 2540 = 48 pixels.
    if (width <= 0 || height <= 0) {
        width = MulDiv(hmWidth, GetDeviceCaps(dc, LOGPIXELSX), kHimetricPerInch);
        height = MulDiv(hmHeight, GetDeviceCaps(dc, LOGPIXELSY), kHimetricPerInch);
    }
    // HIMETRIC heights run upwards, so the source starts at hmHeight and its extent is negative;
    // otherwise the picture would come out upside down.
    return SUCCEEDED(picture->Render(dc, x, y, width, height, 0, hmHeight, hmWidth, -hmHeight, nullptr));
}

CGifPlayer::~CGifPlayer() {
    for (FrameEntry& frame : frames) {
        if (frame.picture) frame.picture->Release();
    }
    FreeSurface(surface, surfaceBitmap, oldSurfaceBitmap);
    FreeSurface(saved, savedBitmap, oldSavedBitmap);
    DeleteCriticalSection(&lock);
}

bool CGifPlayer::Load(const GifImage& image) {
    size = SIZE{image.width, image.height};
    if (image.hasBackground) background = image.background;
    for (const GifFrame& info : image.frames) {
        FrameEntry frame;
        frame.info = info;
        frame.picture = LoadPictureFromMemory(info.gif.data(), info.gif.size());
        frames.push_back(frame);
        if (!frame.picture) return false;
    }
    surfaceBitmap = MakeSurface(surface, size.cx, size.cy, oldSurfaceBitmap);
    savedBitmap = MakeSurface(saved, size.cx, size.cy, oldSavedBitmap);
    // A new bitmap's content is undefined, so it is filled before the first frame.
    ClearSurface();
    return true;
}

void CGifPlayer::FillArea(const RECT& area) {
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(surface, &area, brush);
    DeleteObject(brush);
}

void CGifPlayer::ClearSurface() {
    EnterCriticalSection(&lock);
    FillArea(RECT{0, 0, size.cx, size.cy});
    LeaveCriticalSection(&lock);
}

bool CGifPlayer::DrawFrame(size_t index) {
    if (index >= frames.size()) return false;
    const FrameEntry& frame = frames[index];
    const GifFrame& f = frame.info;
    EnterCriticalSection(&lock);
    // Has to come before the drawing: afterwards the old pixels under the frame are gone and
    // DisposeFrame could not bring them back.
    if (f.disposal == 3) BitBlt(saved, f.left, f.top, f.width, f.height, surface, f.left, f.top, SRCCOPY);
    bool drawn = RenderPicture(frame.picture, surface, f.left, f.top, f.width, f.height);
    LeaveCriticalSection(&lock);
    return drawn;
}

void CGifPlayer::DisposeFrame(size_t index) {
    if (index >= frames.size()) return;
    const GifFrame& f = frames[index].info;
    EnterCriticalSection(&lock);
    if (f.disposal == 2) {
        FillArea(RECT{f.left, f.top, f.left + f.width, f.top + f.height});
    } else if (f.disposal == 3) {
        BitBlt(surface, f.left, f.top, f.width, f.height, saved, f.left, f.top, SRCCOPY);
    }
    LeaveCriticalSection(&lock);
}

void CGifPlayer::CopyTo(HDC dc) {
    EnterCriticalSection(&lock);
    BitBlt(dc, 0, 0, size.cx, size.cy, surface, 0, 0, SRCCOPY);
    LeaveCriticalSection(&lock);
}
