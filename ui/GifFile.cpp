/*
 * Splits a GIF into frames and rebuilds each as a complete one-image GIF in memory. ParseGif walks
 * the blocks once through a ByteReader, remembers the latest graphic control extension, and joins
 * it with the shared header, the global colour table and the image's own bytes. The compressed
 * pixels are copied without being decoded.
 */
#include "ui/GifFile.h"

#include <cstring>

namespace {

const uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B, kGraphicControl = 0xF9;

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    // Subtracting avoids the wrap-around that pos + n could have with a large n. Byte, Word and
    // Skip check nothing themselves, so callers must ask Has first.
    bool Has(size_t n) const { return pos <= size && size - pos >= n; }
    uint8_t Byte() { return data[pos++]; }
    int Word() {
        // Low byte first: 0x40 0x01 reads as 320.
        int value = data[pos] | (data[pos + 1] << 8);
        pos += 2;
        return value;
    }
    size_t Pos() const { return pos; }
    void Skip(size_t n) { pos += n; }
    // Skips a chain of data sub-blocks up to and including its terminator.
    bool SkipSubBlocks() {
        // Each sub-block is a length byte followed by that many bytes, and a length of 0 ends the
        // chain. Data that stops before the 0 gives false.
        for (;;) {
            if (!Has(1)) return false;
            uint8_t length = Byte();
            if (length == 0) return true;
            if (!Has(length)) return false;
            Skip(length);
        }
    }
    const uint8_t* At(size_t offset) const { return data + offset; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t n) { out.insert(out.end(), bytes, bytes + n); }
void AppendWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

bool IsGifData(const uint8_t* data, size_t size) {
    return size >= 6 && memcmp(data, "GIF", 3) == 0 &&
           (memcmp(data + 3, "89a", 3) == 0 || memcmp(data + 3, "87a", 3) == 0);
}

// GIF delays count hundredths of a second: 5 waits 50 ms, while 0 to 4 wait 100 ms.
int FrameWaitMs(int delay) { return delay > 4 ? delay * 10 : 100; }

bool ParseGif(const uint8_t* data, size_t size, GifImage& image) {
    // After a false return the image may still hold the size and the frames read before the bad
    // spot.
    image = GifImage();
    if (!data || !IsGifData(data, size)) return false;
    ByteReader in(data, size);
    in.Skip(6);
    if (!in.Has(7)) return false;
    image.width = in.Word();
    image.height = in.Word();
    uint8_t screenFlags = in.Byte();
    uint8_t backgroundIndex = in.Byte();
    uint8_t aspect = in.Byte();
    // The low three bits n stand for 2^(n+1) colours of three bytes each: n = 7 gives 3 << 8 = 768
    // bytes.
    size_t globalTableSize = (screenFlags & 0x80) ? 3u << ((screenFlags & 7) + 1) : 0;
    if (!in.Has(globalTableSize)) return false;
    const uint8_t* globalTable = in.At(in.Pos());
    // The index counts only if its whole colour lies in the table. With 4 colours (12 bytes),
    // index 3 ends at byte 11 and fits; index 4 would end at 14.
    if (globalTableSize && backgroundIndex * 3u + 2 < globalTableSize) {
        const uint8_t* c = globalTable + backgroundIndex * 3;
        image.background = RGB(c[0], c[1], c[2]);
        image.hasBackground = true;
    }
    in.Skip(globalTableSize);

    bool haveControl = false;
    uint8_t control[8] = {};  // the last graphic control extension, whole
    for (;;) {
        if (!in.Has(1)) return false;
        uint8_t block = in.Byte();
        if (block == kTrailer) break;
        if (block == kExtension) {
            if (!in.Has(1)) return false;
            uint8_t label = in.Byte();
            // Keeps the size byte and the four data bytes that follow; the terminator is left for
            // SkipSubBlocks below.
            if (label == kGraphicControl && in.Has(5) && in.At(in.Pos())[0] == 4) {
                control[0] = kExtension;
                control[1] = kGraphicControl;
                memcpy(control + 2, in.At(in.Pos()), 5);
                control[7] = 0;
                haveControl = true;
                in.Skip(5);
            }
            if (!in.SkipSubBlocks()) return false;
            continue;
        }
        if (block != kImage) return false;
        if (!in.Has(9)) return false;
        size_t descriptorAt = in.Pos();
        GifFrame frame;
        frame.left = in.Word();
        frame.top = in.Word();
        frame.width = in.Word();
        frame.height = in.Word();
        uint8_t imageFlags = in.Byte();
        size_t localTableSize = (imageFlags & 0x80) ? 3u << ((imageFlags & 7) + 1) : 0;
        if (!in.Has(localTableSize + 1)) return false;
        in.Skip(localTableSize + 1);  // the table and the LZW code size
        if (!in.SkipSubBlocks()) return false;
        size_t dataEnd = in.Pos();
        if (haveControl) {
            // Disposal sits in bits 2 to 4 of the flags: 0x09 gives 2.
            frame.disposal = (control[3] >> 2) & 7;
            frame.delay = control[4] | (control[5] << 8);
        }

        std::vector<uint8_t>& gif = frame.gif;
        Append(gif, reinterpret_cast<const uint8_t*>("GIF89a"), 6);
        AppendWord(gif, frame.width);
        AppendWord(gif, frame.height);
        gif.push_back(screenFlags);
        gif.push_back(backgroundIndex);
        gif.push_back(aspect);
        Append(gif, globalTable, globalTableSize);
        if (haveControl) {
            Append(gif, control, 8);
        }
        gif.push_back(kImage);
        // The new screen is just as large as the frame, so the image goes to 0, 0; its place in
        // the full picture stays in left and top.
        AppendWord(gif, 0);
        AppendWord(gif, 0);
        // Starts after the old left and top, four bytes, and runs from the width through the local
        // table and pixel data to the terminator.
        Append(gif, in.At(descriptorAt + 4), dataEnd - (descriptorAt + 4));
        gif.push_back(kTrailer);
        image.frames.push_back(std::move(frame));
        // A control extension applies only to the next image.
        haveControl = false;
    }
    return true;
}
