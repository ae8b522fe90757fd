// The window's scale: which picture scale a DPI takes, pixel constants, the
// DPI a window reports (as last told), and every picture the program carries
// at every scale, each the 100 % picture's size times the scale.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "res/resource.h"
#include "ui/Dialog.h"
#include "ui/DpiScale.h"
#include "ui/PngPicture.h"

namespace {

// The scale is rounded up to the next of 100, 125, 150 and 200 percent, so a picture is not
// enlarged until 200 is exceeded. 97 DPI is just over 101 percent and takes 125; 168 DPI is 175
// percent and takes 200; 288 DPI would need 300 but stays at 200.
TEST(DpiScale, PicksTheNearestPictureScaleAtOrAbove) {
    const struct {
        int dpi, scale;
    } cases[] = {{72, 100},  {96, 100},  {97, 125},  {120, 125}, {121, 150},
                 {144, 150}, {145, 200}, {168, 200}, {192, 200}, {288, 200}};
    for (const auto& c : cases) {
        CDpiScale scale(c.dpi);
        EXPECT_EQ(scale.PictureScale(), c.scale) << c.dpi;
    }
    EXPECT_EQ(CDpiScale(96).PictureId(IDB_SKIN), IDB_SKIN);
    // The id moves by one PICTURE_SCALE_STEP for each scale above 100: one for 125, two for 150,
    // three for 200.
    EXPECT_EQ(CDpiScale(120).PictureId(IDB_SKIN), IDB_SKIN + PICTURE_SCALE_STEP);
    EXPECT_EQ(CDpiScale(144).PictureId(IDR_SCAN_GIF), IDR_SCAN_GIF + 2 * PICTURE_SCALE_STEP);
    EXPECT_EQ(CDpiScale(192).PictureId(IDB_CLOSE), IDB_CLOSE + 3 * PICTURE_SCALE_STEP);
    // Font heights keep their sign (negative: the character height).
    EXPECT_EQ(CDpiScale(144).Pixels(13), 20);
    // 12 * 120 / 96 is exactly 15, while 13 * 144 / 96 above is 19.5 and goes up to 20.
    EXPECT_EQ(CDpiScale(120).Pixels(-12), -15);
    // A DPI of zero falls back to 96.
    EXPECT_EQ(CDpiScale(0).Dpi(), 96);
}

TEST(DpiScale, AWindowReportsTheDpiItWasLastToldAndItsControlsFollow) {
    HWND top = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child);
    // Read before anything is remembered, so the test can compare against the machine's own DPI,
    // whatever it is.
    const int system = CDpiScale::ForWindow(top).Dpi();
    EXPECT_GE(system, 96);
    CDpiScale::Remember(top, 192);
    // Only the top window was told a DPI; the child has to find it through its parent.
    EXPECT_EQ(CDpiScale::ForWindow(child).Dpi(), 192);
    EXPECT_EQ(CDpiScale::ForWindow(top).Dpi(), 192);
    CDpiScale::Forget(top);
    // Once forgotten, the remembered 192 must no longer reach the child, which is back at the
    // first reading.
    EXPECT_EQ(CDpiScale::ForWindow(child).Dpi(), system);
    DestroyWindow(top);
}

TEST(DpiScale, ColumnsWidenAndNarrowWithTheDpi) {
    InitCommonControls();
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(list);
    const int widths[2] = {100, 215};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column = {};
        column.mask = LVCF_WIDTH;
        column.cx = widths[c];
        ListView_InsertColumn(list, c, &column);
    }
    CDpiScale::ScaleColumns(list, 96, 144);
    EXPECT_EQ(ListView_GetColumnWidth(list, 0), 150);
    EXPECT_EQ(ListView_GetColumnWidth(list, 1), 323);  // 322.5, rounded
    // Scaling back divides by the same 1.5, so 150 returns to 100.
    CDpiScale::ScaleColumns(list, 144, 96);
    EXPECT_EQ(ListView_GetColumnWidth(list, 0), 100);
    DestroyWindow(list);
}

// The size of a GIF resource's logical screen, or (0, 0).
SIZE GifSize(HMODULE module, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"GIF");
    const unsigned char* data =
        found ? static_cast<const unsigned char*>(LockResource(LoadResource(module, found))) : nullptr;
    // The signature takes 6 bytes and the two sizes 4 more, so anything under 10 bytes cannot be
    // read.
    if (!data || SizeofResource(module, found) < 10) return SIZE{0, 0};
    // Width and height are stored low byte first: bytes 0x10 0x00 make 16.
    return SIZE{data[6] | (data[7] << 8), data[8] | (data[9] << 8)};
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    // A null bitmap gives (0, 0), so a failed load shows up in the size checks.
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

TEST(DpiScale, EveryPictureComesAtEveryScale) {
    wchar_t self[MAX_PATH];
    std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    // Keeps the folder with its backslash and swaps the file name, so the program has to lie
    // beside the test executable.
    path = path.substr(0, path.rfind(L'\\') + 1) + L"Veltrane.exe";
    // Mapped as data only: its resources can be read, but none of its code runs.
    HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(program) << "cannot load Veltrane.exe";
    // From here on pictures are looked up in the program instead of the test executable. This has
    // to be undone before the module is freed.
    CDialog::SetResourceInstance(program);
    const int bitmaps[] = {IDB_SPLASH,       IDB_SKIN,
                           IDB_CLOSE,        IDB_CLOSE_HOVER,
                           IDB_MINIMIZE,     IDB_MINIMIZE_HOVER,
                           IDB_UPDATE,       IDB_UPDATE_HOVER,
                           IDB_HELP,         IDB_HELP_HOVER,
                           IDB_NAV_HOME,     IDB_NAV_HOME_HOVER,
                           IDB_NAV_RESCUE,   IDB_NAV_RESCUE_HOVER,
                           IDB_NAV_SETTINGS, IDB_NAV_SETTINGS_HOVER,
                           IDB_SMALL_BUTTON, IDB_SMALL_BUTTON_HOVER,
                           IDB_HOME_SCAN,    IDB_HOME_SCAN_HOVER,
                           IDB_HOME_BANNER,  IDB_HOME_PANEL,
                           IDB_FIX_NOW,      IDB_FIX_NOW_HOVER};
    const int dpis[] = {120, 144, 192};
    for (int id : bitmaps) {
        HBITMAP base = CDpiScale(96).LoadPicture(id);
        SIZE size = BitmapSize(base);
        // Stops at a missing base picture, since a size of zero would make the comparisons below
        // meaningless.
        ASSERT_GT(size.cx, 0) << id;
        DeleteObject(base);
        for (int dpi : dpis) {
            CDpiScale scale(dpi);
            // Not the 100 % picture as a stand-in.
            ASSERT_TRUE(FindResourceW(program, MAKEINTRESOURCEW(scale.PictureId(id)), kPngResourceType))
                << id << " " << dpi;
            HBITMAP scaled = scale.LoadPicture(id);
            SIZE got = BitmapSize(scaled);
            DeleteObject(scaled);
            // The size read from the picture's header, before it is decoded, is the decoded one.
            SIZE header = scale.PictureSize(id);
            EXPECT_EQ(header.cx, got.cx) << id << " " << dpi;
            EXPECT_EQ(header.cy, got.cy) << id << " " << dpi;
            const int percent = scale.PictureScale();
            // One pixel of tolerance covers rounding: a side of 33 at 125 percent is 41.25.
            EXPECT_NEAR(got.cx, size.cx * percent / 100.0, 1.0) << id << " at " << percent;
            EXPECT_NEAR(got.cy, size.cy * percent / 100.0, 1.0) << id << " at " << percent;
        }
    }
    for (int id : {IDR_SCAN_GIF, IDR_DONE_GIF}) {
        SIZE size = GifSize(program, id);
        EXPECT_EQ(size.cx, 16) << id;
        for (int dpi : dpis) {
            CDpiScale scale(dpi);
            SIZE got = GifSize(program, scale.PictureId(id));
            // 16 gives whole numbers at these scales, 20, 24 and 32, so the match can be exact.
            EXPECT_EQ(got.cx, 16 * scale.PictureScale() / 100) << id << " at " << dpi;
            EXPECT_EQ(got.cy, got.cx);
        }
    }
    // Reset before FreeLibrary, so that no later lookup uses a module that is gone.
    CDialog::SetResourceInstance(nullptr);
    FreeLibrary(program);
}

}  // namespace
