// The GIF block walk, the frames cut out of it, and how they are played.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "ui/GifFile.h"
#include "ui/GifPlayer.h"
#include "ui/PictureEx.h"

namespace {

// Palette of the test images: 0 red, 1 blue, 2 green, 3 white (background).
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// One frame for MakeGif: its place on the canvas, a palette index from 0 to 3, the delay in
// hundredths of a second and the GIF disposal code.
struct FrameSpec {
    int left, top, width, height, colorIndex, delay, disposal;
};

// Writes a GIF89a whose frames are each filled with one palette colour. The
// LZW stream stays at 3-bit codes by clearing the table every two pixels.
std::vector<uint8_t> MakeGif(int width, int height, const std::vector<FrameSpec>& frames) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores 16-bit numbers low byte first.
    auto word = [&gif](int v) {
        gif.push_back(v & 0xFF);
        gif.push_back((v >> 8) & 0xFF);
    };
    word(width);
    word(height);
    // The top bit announces the table and the low three bits give its size as 2 to the power of n
    // + 1, so 1 means 4 colours.
    gif.push_back(0x80 | 0x01);  // global table of 4 colours
    gif.push_back(3);            // background: white
    gif.push_back(0);
    const uint8_t palette[12] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
    gif.insert(gif.end(), palette, palette + 12);
    for (const FrameSpec& f : frames) {
        // The disposal code sits in bits 2 to 4 of the flags byte. Bit 0 stays clear, so no colour
        // is transparent.
        gif.insert(gif.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(f.disposal << 2)});
        word(f.delay);
        gif.insert(gif.end(), {0, 0});
        gif.push_back(0x2C);
        word(f.left);
        word(f.top);
        word(f.width);
        word(f.height);
        gif.push_back(0);
        gif.push_back(2);  // LZW minimum code size
        std::vector<uint8_t> bits;
        uint32_t buffer = 0;
        int used = 0;
        // Packs codes from the lowest bit up and moves out full bytes. Code 4 followed by code 1
        // leaves 4 + (1 << 3) = 12 in the buffer with 6 bits used.
        auto code = [&](int c) {
            buffer |= static_cast<uint32_t>(c) << used;
            used += 3;
            while (used >= 8) {
                bits.push_back(buffer & 0xFF);
                buffer >>= 8;
                used -= 8;
            }
        };
        for (int i = 0; i < f.width * f.height; ++i) {
            // With a minimum size of 2, code 4 clears the table, 5 ends the data and 6 is the
            // first free entry. Two pixels add at most that one entry, so the table stays well
            // short of 8, where codes would grow to 4 bits.
            if (i % 2 == 0) code(4);
            code(f.colorIndex);
        }
        code(5);
        // The last bits go out as a byte filled up with zeros.
        if (used > 0) bits.push_back(buffer & 0xFF);
        // A data block has a one-byte length, so the stream is cut into pieces of at most 255
        // bytes. The zero written after the loop ends the frame's data.
        for (size_t at = 0; at < bits.size(); at += 255) {
            size_t n = bits.size() - at < 255 ? bits.size() - at : 255;
            gif.push_back(static_cast<uint8_t>(n));
            gif.insert(gif.end(), bits.begin() + at, bits.begin() + at + n);
        }
        gif.push_back(0);
    }
    gif.push_back(0x3B);
    return gif;
}

class GifTest : public ::testing::Test {
protected:
    // The picture loader hands out COM objects, so COM is initialised for the test's thread and
    // released again in TearDown.
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(GifTest, WalkFindsEveryFrameWithOffsetDelayAndDisposal) {
    std::vector<uint8_t> data = MakeGif(8, 8, {{0, 0, 8, 8, 0, 0, 1}, {2, 3, 4, 2, 1, 3, 3}, {1, 1, 2, 2, 2, 50, 2}});
    GifImage image;
    ASSERT_TRUE(ParseGif(data.data(), data.size(), image));
    EXPECT_EQ(8, image.width);
    EXPECT_EQ(8, image.height);
    EXPECT_TRUE(image.hasBackground);
    EXPECT_EQ(kWhite, image.background);
    ASSERT_EQ(3u, image.frames.size());
    const GifFrame& second = image.frames[1];
    EXPECT_EQ(2, second.left);
    EXPECT_EQ(3, second.top);
    EXPECT_EQ(4, second.width);
    EXPECT_EQ(2, second.height);
    EXPECT_EQ(3, second.delay);
    EXPECT_EQ(3, second.disposal);
    EXPECT_EQ(50, image.frames[2].delay);
    EXPECT_EQ(2, image.frames[2].disposal);
    // Each frame is a GIF of its own that the picture loader accepts.
    for (const GifFrame& frame : image.frames) {
        GifImage alone;
        ASSERT_TRUE(ParseGif(frame.gif.data(), frame.gif.size(), alone));
        ASSERT_EQ(1u, alone.frames.size());
        EXPECT_EQ(frame.width, alone.width);
        // The single-frame GIF is only as large as its frame and starts at 0, so its place in the
        // animation is known only from GifFrame's left and top.
        EXPECT_EQ(0, alone.frames[0].left);
        IPicture* picture = LoadPictureFromMemory(frame.gif.data(), frame.gif.size());
        ASSERT_NE(nullptr, picture);
        picture->Release();
    }
}

TEST_F(GifTest, ShortDelaysPlayAtOneHundredMilliseconds) {
    // Delays are in hundredths of a second. From 5 up they are multiplied by 10, so 5 waits 50 ms;
    // anything shorter waits 100 ms.
    const struct { int delay, waitMs; } cases[] = {{0, 100}, {1, 100}, {4, 100}, {5, 50}, {8, 80}, {50, 500}};
    for (const auto& c : cases) EXPECT_EQ(c.waitMs, FrameWaitMs(c.delay)) << "delay " << c.delay;
}

TEST_F(GifTest, DataThatIsNoGifOrIsCutShortIsRefused) {
    std::vector<uint8_t> data = MakeGif(4, 4, {{0, 0, 4, 4, 0, 0, 0}, {0, 0, 4, 4, 1, 0, 0}});
    GifImage image;
    // The second frame has 10 bytes of LZW data. Cutting 8 bytes removes the trailer, the
    // end-of-data zero and six of those, so the block is shorter than its length byte says. The
    // intact first frame does not save the file.
    EXPECT_FALSE(ParseGif(data.data(), data.size() - 8, image));
    const uint8_t png[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_FALSE(ParseGif(png, sizeof(png), image));
    CPictureEx picture;
    EXPECT_FALSE(picture.LoadFromMemory(data.data(), data.size() - 8));
}

TEST_F(GifTest, OneFrameStaysStillAndStartsNoThread) {
    std::vector<uint8_t> data = MakeGif(4, 4, {{0, 0, 4, 4, 1, 10, 0}});
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(data.data(), data.size()));
    EXPECT_FALSE(picture.IsAnimated());
    // Draw succeeds for a still picture too, but must not leave it in the playing state.
    EXPECT_TRUE(picture.Draw());
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(4, picture.PictureSize().cx);
}

TEST_F(GifTest, AnimationPlaysOnItsThreadUntilStopped) {
    std::vector<uint8_t> data = MakeGif(4, 4, {{0, 0, 4, 4, 0, 0, 0}, {0, 0, 4, 4, 1, 0, 0}});
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromMemory(data.data(), data.size()));
    EXPECT_TRUE(picture.IsAnimated());
    ASSERT_TRUE(picture.Draw());
    EXPECT_TRUE(picture.IsPlaying());
    picture.Stop();
    // Checked without waiting, so Stop must have ended the playing state by the time it returns.
    EXPECT_FALSE(picture.IsPlaying());
    // Playing again after a stop starts a fresh run.
    ASSERT_TRUE(picture.Draw());
    EXPECT_TRUE(picture.IsPlaying());
    // Called while the animation runs: UnLoad has to end the playback itself as well as drop the
    // frames.
    picture.UnLoad();
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_FALSE(picture.IsAnimated());
}

TEST_F(GifTest, DisposalRestoresPreviousPictureOrBackground) {
    // Frame 0 paints everything red; frame 1 (disposal 3) and frame 2
    // (disposal 2) paint a blue square in the middle.
    std::vector<uint8_t> data = MakeGif(8, 8, {{0, 0, 8, 8, 0, 10, 1}, {2, 2, 4, 4, 1, 10, 3}, {2, 2, 4, 4, 1, 10, 2}});
    GifImage image;
    ASSERT_TRUE(ParseGif(data.data(), data.size(), image));
    CGifPlayer player;
    ASSERT_TRUE(player.Load(image));
    // The pixels are read straight from the player's drawing surface, with no window involved.
    HDC surface = player.Surface();
    EXPECT_EQ(kWhite, GetPixel(surface, 3, 3)) << "the surface starts with the background";

    ASSERT_TRUE(player.DrawFrame(0));
    // Disposal 1 leaves the frame in place, so the red stays for frame 1 to be drawn over.
    player.DisposeFrame(0);
    EXPECT_EQ(kRed, GetPixel(surface, 3, 3));
    ASSERT_TRUE(player.DrawFrame(1));
    EXPECT_EQ(kBlue, GetPixel(surface, 3, 3));
    player.DisposeFrame(1);
    EXPECT_EQ(kRed, GetPixel(surface, 3, 3)) << "disposal 3 brings back what was under the frame";
    // The blue square covers 2 to 5 in both directions, so (0, 0) lies outside it and must not
    // change.
    EXPECT_EQ(kRed, GetPixel(surface, 0, 0));

    ASSERT_TRUE(player.DrawFrame(2));
    EXPECT_EQ(kBlue, GetPixel(surface, 3, 3));
    player.DisposeFrame(2);
    EXPECT_EQ(kWhite, GetPixel(surface, 3, 3)) << "disposal 2 clears to the background colour";
    // Only the frame's own rectangle is cleared to white; the red around it stays.
    EXPECT_EQ(kRed, GetPixel(surface, 0, 0));
}

}  // namespace
