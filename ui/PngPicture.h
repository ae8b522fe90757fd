// Pictures kept in the program's resources as PNG (resource type "PNG"),
// decoded through the Windows Imaging Component into a bitmap compatible
// with the screen, as LoadBitmap gives one. The decoder is released as soon
// as the picture is made; only the bitmap stays.
//
//   SIZE size = PngPictureSize(instance, 180);  HBITMAP skin = LoadPngPicture(instance, 180);
#pragma once

#include <windows.h>

extern const wchar_t kPngResourceType[];

// The picture's size from its header, without decoding it; {0, 0} when the
// resource is missing or is no PNG.
SIZE PngPictureSize(HINSTANCE instance, int id);
// The decoded picture (the caller deletes it), or null.
HBITMAP LoadPngPicture(HINSTANCE instance, int id);
// The same from PNG bytes in memory.
HBITMAP DecodePng(const void* data, DWORD size);
