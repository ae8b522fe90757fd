// Window shapes cut out of bitmaps by a key colour.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The pixels of a bitmap, top row first, as 0x00RRGGBB.
std::vector<uint32_t> BitmapPixels(HBITMAP bitmap, SIZE& size);
// Every pixel that differs from the key colour (rows merged into runs).
HRGN RegionWithoutKey(const std::vector<uint32_t>& pixels, SIZE size, COLORREF key);
HRGN RegionFromBitmap(HBITMAP bitmap, COLORREF key);
// The whole area minus the key-coloured pixels within the corner squares
// of the given side: rounded corners cut from a painted skin.
HRGN RegionWithoutKeyedCorners(const std::vector<uint32_t>& pixels, SIZE size, COLORREF key, int corner);
