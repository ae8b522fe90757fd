/*
 * Reads PNG pictures from the program's resources or from memory and makes bitmaps of them.
 * PngPictureSize looks at the header alone, without decoding. LoadPngPicture finds the resource
 * and hands it to DecodePng, which has the Windows imaging library write the pixels into a buffer,
 * ends its use of COM, and then builds the bitmap from that buffer. Failures come back as a zero
 * size or a null bitmap.
 */
#include "ui/PngPicture.h"

#include <wincodec.h>

#include <vector>

const wchar_t kPngResourceType[] = L"PNG";

namespace {
const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, then the IHDR chunk's length and type, then width and height.
const DWORD kHeaderBytes = 24;

struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

ResourceBytes FindPng(HINSTANCE instance, int id) {
    ResourceBytes bytes;
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), kPngResourceType);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    if (!loaded) return bytes;
    bytes.data = static_cast<const BYTE*>(LockResource(loaded));
    // The size stays 0 when there is no data, so a check of the size also covers the pointer.
    bytes.size = bytes.data ? SizeofResource(instance, found) : 0;
    return bytes;
}

// PNG stores its numbers with the highest byte first: 00 00 01 2C is 1 * 256 + 44 = 300.
DWORD BigEndian(const BYTE* at) {
    return (static_cast<DWORD>(at[0]) << 24) | (static_cast<DWORD>(at[1]) << 16) | (static_cast<DWORD>(at[2]) << 8) |
           at[3];
}

template <class T>
void Release(T*& object) {
    // Takes null as well, so DecodePixels can release its objects the same way whichever step
    // failed.
    if (object) object->Release();
    object = nullptr;
}

// 32-bit BGR rows, top to bottom, of the first frame; empty on failure.
std::vector<BYTE> DecodePixels(IWICImagingFactory* factory, const BYTE* data, DWORD size, UINT& width, UINT& height) {
    std::vector<BYTE> pixels;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    // The steps run in order and stop at the first failure. The limit on the sides keeps the sizes
    // below in range: 16384 * 16384 * 4 is 1,073,741,824 bytes, which still fits a UINT.
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(data), size)) &&
              // The PNG decoder named, rather than every decoder asked in turn (a registry walk).
              SUCCEEDED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder)) &&
              SUCCEEDED(decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                              WICBitmapPaletteTypeCustom)) &&
              SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0 && width <= 16384 &&
              height <= 16384;
    if (ok) {
        pixels.resize(static_cast<size_t>(width) * height * 4);
        // A row is width * 4 bytes, which is already a multiple of four, so it needs no padding to
        // serve as a DIB row later.
        if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data())))
            pixels.clear();
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(stream);
    return pixels;
}
}  // namespace

SIZE PngPictureSize(HINSTANCE instance, int id) {
    ResourceBytes bytes = FindPng(instance, id);
    // The length is checked first, so that the comparisons and the reads up to byte 23 stay inside
    // the resource.
    if (bytes.size < kHeaderBytes || memcmp(bytes.data, kSignature, sizeof(kSignature)) != 0 ||
        memcmp(bytes.data + 12, "IHDR", 4) != 0)
        return SIZE{0, 0};
    return SIZE{static_cast<LONG>(BigEndian(bytes.data + 16)), static_cast<LONG>(BigEndian(bytes.data + 20))};
}

HBITMAP LoadPngPicture(HINSTANCE instance, int id) {
    ResourceBytes bytes = FindPng(instance, id);
    return bytes.data ? DecodePng(bytes.data, bytes.size) : nullptr;
}

// The caller owns the returned bitmap and frees it with DeleteObject.
HBITMAP DecodePng(const void* data, DWORD size) {
    if (!data || size < kHeaderBytes) return nullptr;
    // The imaging library stays loaded until the process ends: under Wine 8 the
    // program crashed in its last step when OleUninitialize unloaded it.
    static const HMODULE pinned = LoadLibraryW(L"windowscodecs.dll");
    (void)pinned;
    // The caller's thread may not have COM yet (a test, a worker); balanced below.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    std::vector<BYTE> pixels;
    UINT width = 0, height = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory)))) {
        pixels = DecodePixels(factory, static_cast<const BYTE*>(data), size, width, height);
        // The factory has to be released before CoUninitialize below, which may unload the library
        // behind it.
        Release(factory);
    }
    // Only a successful call is balanced, S_FALSE included. If the thread already runs COM in
    // another mode the call fails and adds no count, and an uninitialize here would take away the
    // caller's own.
    if (SUCCEEDED(com)) CoUninitialize();
    if (pixels.empty()) return nullptr;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as decoded
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    // Against the screen's context this gives a bitmap in the screen's format, with the pixels
    // copied in, so the buffer may go when the function returns.
    HBITMAP bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}
