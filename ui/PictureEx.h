// A static control showing a picture from the resources; an animated GIF
// plays on a thread of its own until Stop.
//
//   CPictureEx spinner;  spinner.Attach(page, 476);
//   if (spinner.LoadPicture(470, L"GIF")) spinner.Draw();  ...  spinner.Stop();  spinner.UnLoad();
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ui/Control.h"
#include "ui/GifPlayer.h"

class CPictureEx : public CControl {
public:
    ~CPictureEx() override;

    bool Load(const wchar_t* name, const wchar_t* type);
    // The picture id (its 100 % id) at the window's scale; loaded again,
    // and played again if it played, when the scale changes.
    bool LoadPicture(int id, const wchar_t* type);
    bool LoadFromMemory(const void* data, size_t size);
    // A still picture is drawn once; an animation starts its thread.
    bool Draw();
    // Ends the animation and joins its thread (which never waits for a window).
    void Stop();
    void UnLoad();

    bool IsAnimated() const { return player != nullptr; }
    bool IsPlaying() const;
    SIZE PictureSize() const { return size; }

private:
    // What one run of the animation thread owns together with the control.
    struct Run {
        std::shared_ptr<CGifPlayer> player;
        HWND window = nullptr;
        std::atomic<bool> stop{false};
        HANDLE stopEvent = nullptr;
        ~Run() {
            if (stopEvent) CloseHandle(stopEvent);
        }
    };
    static unsigned __stdcall AnimationThread(void* run);
    static void Animate(Run& run);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint();

    int pictureId = 0;
    const wchar_t* pictureType = nullptr;
    IPicture* still = nullptr;
    std::shared_ptr<CGifPlayer> player;
    SIZE size = {0, 0};
    HANDLE thread = nullptr;
    std::shared_ptr<Run> run;
};
