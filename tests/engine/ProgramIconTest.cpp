// The icon the window program carries: one picture for every size Windows
// asks for, from the title bar's 16 pixels to Explorer's 256.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

namespace {

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<LPWSTR*>(found) = IS_INTRESOURCE(name) ? name : nullptr;
    return FALSE;
}

TEST(ProgramIcon, EverySizeFromSixteenToTwoHundredFiftySix) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path = path.substr(0, path.rfind(L'\\') + 1) + L"Veltrane.exe";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    LPWSTR name = nullptr;
    EnumResourceNamesW(module, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&name));
    HRSRC group = name ? FindResourceW(module, name, RT_GROUP_ICON) : nullptr;
    ASSERT_NE(group, nullptr);
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    DWORD size = SizeofResource(module, group);
    ASSERT_GE(size, sizeof(IconGroupHeader));
    const IconGroupHeader* header = reinterpret_cast<const IconGroupHeader*>(data);
    ASSERT_GE(size, sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry));
    const IconGroupEntry* entries = reinterpret_cast<const IconGroupEntry*>(data + sizeof(IconGroupHeader));
    std::set<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        // A width of 0 stands for 256.
        int width = entries[i].width ? entries[i].width : 256;
        EXPECT_EQ(entries[i].width, entries[i].height);
        sizes.insert(width);
        // Each picture is there, as large as the group says.
        HRSRC picture = FindResourceW(module, MAKEINTRESOURCEW(entries[i].id), RT_ICON);
        ASSERT_NE(picture, nullptr) << width;
        EXPECT_EQ(SizeofResource(module, picture), entries[i].bytes) << width;
        // A PNG frame has 8 bits per channel (byte 24, in its header):
        // LoadImage refuses a 16-bit one.
        const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, picture)));
        if (entries[i].bytes > 25 && bytes[0] == 0x89 && bytes[1] == 'P') EXPECT_EQ(8, bytes[24]) << width;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
    // Windows loads each size as Explorer and the title bar ask for it.
    for (int width : sizes) {
        HICON icon = static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, width, width, 0));
        EXPECT_NE(icon, nullptr) << width;
        ICONINFO info = {};
        if (icon && GetIconInfo(icon, &info)) {
            BITMAP bitmap = {};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
            EXPECT_EQ(width, bitmap.bmWidth);
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
        if (icon) DestroyIcon(icon);
    }
    FreeLibrary(module);
}

}  // namespace
