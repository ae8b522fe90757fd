/*
 * Shows a still picture or plays an animated GIF in a control. Loading ends in LoadFromMemory,
 * which drops the old picture and sets either still or player. Draw repaints a still, or starts a
 * thread that composes frames on the player's surface and copies them to the window, while
 * WM_PAINT copies the same surface. The thread works on a Run it shares with the control, and Stop
 * signals that Run and joins the thread before anything is released.
 */
#include "ui/PictureEx.h"

#include <objbase.h>
#include <process.h>

#include "ui/Dialog.h"
#include "ui/DpiScale.h"

CPictureEx::~CPictureEx() { UnLoad(); }

bool CPictureEx::Load(const wchar_t* name, const wchar_t* type) {
    HINSTANCE instance = CDialog::ResourceInstance();
    HRSRC found = FindResourceW(instance, name, type);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    DWORD bytes = SizeofResource(instance, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || !bytes) return false;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    return LoadFromMemory(copy.data(), copy.size());
}

bool CPictureEx::LoadPicture(int id, const wchar_t* type) {
    int scaled = CDpiScale::ForWindow(hwnd).PictureId(id);
    // The id for the window's scale is tried first, then the 100 % id. The members are set after
    // loading, because loading calls UnLoad, which clears pictureId.
    if (!Load(MAKEINTRESOURCEW(scaled), type) && !Load(MAKEINTRESOURCEW(id), type)) return false;
    pictureId = id;
    pictureType = type;
    return true;
}

bool CPictureEx::LoadFromMemory(const void* data, size_t bytes) {
    UnLoad();
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    GifImage image;
    if (IsGifData(begin, bytes)) {
        if (!ParseGif(begin, bytes, image) || image.frames.empty()) return false;
        size = SIZE{image.width, image.height};
    }
    // A GIF with a single frame is shown as a still, from the whole data, but keeps the logical
    // screen's size taken above.
    if (image.frames.size() >= 2) {
        auto loaded = std::make_shared<CGifPlayer>();
        if (!loaded->Load(image)) return false;
        player = loaded;
    } else {
        still = LoadPictureFromMemory(data, bytes);
        if (!still) return false;
        // No size came from a GIF header, so the picture's own is converted to pixels: 2540
        // HIMETRIC are one inch, which is 96 pixels at 96 DPI.
        if (size.cx == 0) {
            OLE_XSIZE_HIMETRIC w = 0;
            OLE_YSIZE_HIMETRIC h = 0;
            still->get_Width(&w);
            still->get_Height(&h);
            HDC screen = GetDC(nullptr);
            size = SIZE{MulDiv(w, GetDeviceCaps(screen, LOGPIXELSX), 2540),
                        MulDiv(h, GetDeviceCaps(screen, LOGPIXELSY), 2540)};
            ReleaseDC(nullptr, screen);
        }
    }
    if (hwnd) SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool CPictureEx::Draw() {
    if (still) {
        if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    if (!player) return false;
    if (IsPlaying()) return true;
    // Closes the handle of a thread that has already ended, so that it is not overwritten below.
    Stop();
    run = std::make_shared<Run>();
    run->player = player;
    run->window = hwnd;
    // Manual reset: once set, the event stays set, so a stop signalled between two waits still
    // ends the next one.
    run->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread keeps its own reference to the run until it ends.
    auto* threadRun = new std::shared_ptr<Run>(run);
    thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CPictureEx::AnimationThread, threadRun, 0, nullptr));
    if (!thread) {
        // No thread started, so nobody else will delete this reference.
        delete threadRun;
        run.reset();
        return false;
    }
    return true;
}

bool CPictureEx::IsPlaying() const { return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

void CPictureEx::Stop() {
    if (!thread) return;
    run->stop = true;
    // The event cuts a frame's delay short; without it the join would last until the delay had
    // passed.
    SetEvent(run->stopEvent);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
    run.reset();
}

void CPictureEx::UnLoad() {
    // The thread has to be gone before the player is let go and the still released.
    Stop();
    player.reset();
    if (still) still->Release();
    still = nullptr;
    size = SIZE{0, 0};
    pictureId = 0;
}

unsigned __stdcall CPictureEx::AnimationThread(void* param) {
    std::shared_ptr<Run>* held = static_cast<std::shared_ptr<Run>*>(param);
    // The frames are OLE pictures: rendering them is COM work on this thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Animate(**held);
    // Dropped while COM is still initialized here, since the last reference to a player also
    // releases its pictures.
    delete held;
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void CPictureEx::Animate(Run& run) {
    CGifPlayer& gif = *run.player;
    size_t current = 0;
    while (!run.stop) {
        if (gif.DrawFrame(current)) {
            HDC dc = GetDC(run.window);
            if (dc) {
                gif.CopyTo(dc);
                ReleaseDC(run.window, dc);
            }
        } else {
            InvalidateRect(run.window, nullptr, FALSE);
        }
        // The delay doubles as the wait for Stop, and the frame stays on the surface throughout
        // it, so that a WM_PAINT in the meantime shows it.
        if (WaitForSingleObject(run.stopEvent, FrameWaitMs(gif.Frame(current).delay)) == WAIT_OBJECT_0) break;
        if (run.stop) break;
        gif.DisposeFrame(current);
        // After the last frame the loop begins on a cleared surface: with 3 frames, current goes
        // 0, 1, 2 and back to 0.
        if (++current >= gif.FrameCount()) {
            current = 0;
            gif.ClearSurface();
        }
    }
}

void CPictureEx::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    if (player) {
        player->CopyTo(dc);
    } else if (still) {
        RECT area = ClientRect();
        // Stretched to the client area; if that is empty, RenderPicture uses the natural size.
        RenderPicture(still, dc, 0, 0, area.right, area.bottom);
    }
    EndPaint(hwnd, &paint);
}

LRESULT CPictureEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            if (!player && !still) {
                // Only the background: the window text names the state for
                // screen readers and is never drawn (a clipped "Do").
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                EndPaint(hwnd, &paint);
                return 0;
            }
            Paint();
            return 0;
        case WM_SETTEXT:
            // Kept without the static control's own repaint of the text.
            DefWindowProcW(hwnd, message, wParam, lParam);
            return TRUE;
        case WM_ERASEBKGND:
            // Claims the erasing as done, because the picture is painted over the old one and a
            // background in between would flicker.
            if (player || still) return 1;
            break;
        case WM_APP_SCALE_CHANGED:
            if (pictureId) {
                // Asked before LoadPicture, which unloads the picture and stops the thread, so
                // that an animation that was stopped stays stopped at the new scale.
                bool drawn = still || IsPlaying();
                if (LoadPicture(pictureId, pictureType) && drawn) Draw();
            }
            return 0;
    }
    return Default(message, wParam, lParam);
}
