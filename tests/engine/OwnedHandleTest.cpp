/*
 * Tests the owners of Windows handles and registry keys, the enumerator that walks a key's values
 * or subkeys, and the view that turns value data into text. The ownership tests keep the raw
 * handle beside its owner and ask Windows about it once the owner is gone. The enumerator test
 * changes the key between creating the enumerators and walking them, then deletes it under an open
 * handle.
 */
#include <gtest/gtest.h>

#include <utility>

#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "base/OwnedHandle.h"
#include "registry/KeyEnumerator.h"

namespace {

// GetHandleInformation fails for a closed handle; the flags themselves are not used. Windows may
// give the same number to a new handle, so ask before anything else is opened.
bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

TEST(OwnedHandle, ClosesOnceWhereverItWasMoved) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(event);
    {
        OwnedHandle first(event);
        OwnedHandle second(std::move(first));
        // The source has to be empty after the move. If it kept the handle, more than one
        // destructor would close the same event at the end of the block.
        EXPECT_FALSE(first);
        OwnedHandle third;
        third = std::move(second);
        EXPECT_EQ(third.Get(), event);
        EXPECT_TRUE(IsOpen(event));
    }
    EXPECT_FALSE(IsOpen(event));

    // A failed CreateFileW's INVALID_HANDLE_VALUE is held as nothing.
    OwnedHandle none(CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(none);
    // Closing an owner that holds nothing counts as success, so callers need no check of their
    // own.
    EXPECT_TRUE(none.Close());

    HANDLE kept = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OwnedHandle released(kept);
    // Release ends the ownership without closing, which is why the test closes the event itself.
    EXPECT_EQ(released.Release(), kept);
    EXPECT_TRUE(IsOpen(kept));
    CloseHandle(kept);
}

TEST(OwnedKey, ClosesOpenedKeysButNeverARoot) {
    RegistrySandbox reg;
    reg.SetString(L"HKCU\\Software\\Owned", L"v", L"1");
    HKEY raw = nullptr;
    {
        OwnedKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Owned", 0, KEY_READ, key.Receive()), ERROR_SUCCESS);
        // A plain copy that outlives the block, used afterwards to see that the key was closed.
        raw = key.Get();
        EXPECT_EQ(RegQueryValueExW(raw, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        OwnedKey root(HKEY_CURRENT_USER);
    }
    // This has to come before the next open, which could be given the same handle value and make
    // the closed key seem alive.
    EXPECT_EQ(RegQueryValueExW(raw, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    // The root held and let go above still answers.
    OwnedKey again;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Owned", 0, KEY_READ, again.Receive()), ERROR_SUCCESS);
}

// Names and data longer than the key said when the enumeration began (grown
// meanwhile) are read whole; an enumeration of a key that fails ends.
TEST(KeyEnumerator, GrowsItsBuffersForItemsThatGrewMeanwhile) {
    RegistrySandbox reg;
    const std::wstring key = L"HKCU\\Software\\Grow";
    reg.SetString(key, L"a", L"1");
    reg.CreateKey(key + L"\\s");
    OwnedKey open;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Grow", 0, KEY_ALL_ACCESS, open.Receive()), ERROR_SUCCESS);
    // Both enumerators share these buffers, so growth forced by one must not disturb the other.
    EnumBuffers buffers;
    KeyEnumerator values(open.Get(), KeyEnumerator::kValues, buffers);
    KeyEnumerator subKeys(open.Get(), KeyEnumerator::kSubKeys, buffers);
    // Made after both enumerators sized their buffers.
    const std::wstring longName(3000, L'n'), longText(40000, L't');
    // The buffers were sized for "a" and "1". The new text takes 80,000 bytes without its
    // terminator, and the name is 3,000 characters long.
    reg.SetString(key, longName, longText);
    reg.CreateKey(key + L"\\" + std::wstring(250, L'k'));

    std::vector<std::pair<std::wstring, std::wstring>> read;
    while (values.Next()) read.push_back({values.Value().Name(), *values.Value().Text()});
    EXPECT_FALSE(values.Failed());
    EXPECT_EQ(read, (std::vector<std::pair<std::wstring, std::wstring>>{{L"a", L"1"}, {longName, longText}}));
    std::vector<std::wstring> names;
    while (subKeys.Next()) names.emplace_back(subKeys.Name(), subKeys.NameLength());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_FALSE(subKeys.Failed());

    // The handle stays open while its key is deleted, so later calls on it fail with
    // ERROR_KEY_DELETED.
    reg.DeleteKey(key);
    KeyEnumerator gone(open.Get(), KeyEnumerator::kValues, buffers);
    EXPECT_FALSE(gone.Next());
    // Next gives false both at the end and on an error. Failed tells them apart: false after the
    // complete walks above, true here.
    EXPECT_TRUE(gone.Failed());
    EXPECT_EQ(gone.Status(), ERROR_KEY_DELETED);
}

TEST(ValueView, TextStopsAtTheFirstNulAndKeepsAnOddLastByte) {
    // Five bytes are two whole characters and half of a third. The last byte is read as if a zero
    // followed it, which gives "c".
    const BYTE odd[] = {'a', 0, 'b', 0, 'c'};
    const BYTE nul[] = {'a', 0, 0, 0, 'b', 0};
    ValueView value;
    value.type = REG_SZ;
    value.data = odd;
    value.size = sizeof odd;
    EXPECT_EQ(*value.Text(), L"abc");
    value.data = nul;
    value.size = sizeof nul;
    EXPECT_EQ(*value.Text(), L"a");
    value.type = REG_EXPAND_SZ;
    EXPECT_EQ(*value.Text(), L"a");
    value.type = REG_BINARY;
    // Data that is not text gives no result at all, which callers can tell from an empty string.
    EXPECT_FALSE(value.Text());
}

}  // namespace
