// Long keys cut in their middle so that the end that names the entry shows.
#include <gtest/gtest.h>

#include "ui/KeyPathFit.h"

namespace {

// Every character one pixel wide.
int Width(const std::wstring& text) { return static_cast<int>(text.size()); }

TEST(KeyPathFit, KeepsTheRootAndTheLastPartsThatFit) {
    const std::wstring key = L"HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Vendor\\Gone [value]";
    const struct {
        int room;
        const wchar_t* shown;
    } cases[] = {
        {1000, L"HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Vendor\\Gone [value]"},
        {44, L"HKEY_USERS\\...\\Software\\Vendor\\Gone [value]"},
        {40, L"HKEY_USERS\\...\\Vendor\\Gone [value]"},
        {30, L"HKEY_USERS\\...\\Gone [value]"},
        // Not even the root and the last part: the end of the last part.
        {12, L"...e [value]"},
        {2, L"..."},
    };
    for (const auto& c : cases) EXPECT_EQ(FitKeyPath(key, c.room, Width), c.shown) << c.room;
}

TEST(KeyPathFit, TextWithoutBackslashKeepsItsEnd) {
    EXPECT_EQ(FitKeyPath(L"C:wave7.drv", 8, Width), L"...7.drv");
    EXPECT_EQ(FitKeyPath(L"", 0, Width), L"");
}

}  // namespace
