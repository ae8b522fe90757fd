// Walking the blocks of a GIF file and cutting each frame out as a GIF of
// its own, which the system's picture loader can read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;  // within the whole image
    int delay = 0;                                 // hundredths of a second
    int disposal = 0;                              // 0, 1 none; 2 background; 3 previous
    std::vector<uint8_t> gif;                      // the frame alone, as a GIF file
};

struct GifImage {
    int width = 0, height = 0;  // the logical screen
    bool hasBackground = false;
    COLORREF background = RGB(255, 255, 255);  // colour of the background index
    std::vector<GifFrame> frames;
};

// The data begins with "GIF87a" or "GIF89a".
bool IsGifData(const uint8_t* data, size_t size);
// False when the data is not a GIF or a block runs past its end.
bool ParseGif(const uint8_t* data, size_t size, GifImage& image);
// How long a frame stays: delays under five hundredths play at 100 ms.
int FrameWaitMs(int delay);
