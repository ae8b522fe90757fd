// The version resources the built programs carry: the project's one version
// number, as file and product version in numbers and in text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Version.h"

namespace {

// VersionOf sets read last, so a missing program, a file without version data or one without the
// fixed block comes back with read false and the other members at their defaults.
struct VersionResource {
    VS_FIXEDFILEINFO fixed = {};
    std::wstring fileVersion, productVersion, productName, description, copyright, company;
    bool read = false;
};

// Searches only the string table 040904B0. A name that is missing there gives empty text while
// read still becomes true, so it shows up as a failed comparison.
std::wstring StringOf(std::vector<BYTE>& block, const wchar_t* name) {
    wchar_t* text = nullptr;
    UINT length = 0;
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return L"";
    // The length counts the terminating null: "1.2.3" comes back as 6 and 5 characters are kept.
    // Without the test for 0 the unsigned subtraction would wrap to a huge length.
    return std::wstring(text, length > 0 ? length - 1 : 0);
}

VersionResource VersionOf(const wchar_t* program) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Keeps the test program's folder with its backslash, so the programs must be built next to
    // the test: C:\out\test.exe leads to C:\out\Veltrane.exe.
    path = path.substr(0, path.rfind(L'\\') + 1) + program;
    VersionResource result;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (size == 0) return result;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return result;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) || !fixed) return result;
    // A copy, because the pointer leads into block, which is gone once this function returns.
    result.fixed = *fixed;
    result.fileVersion = StringOf(block, L"FileVersion");
    result.productVersion = StringOf(block, L"ProductVersion");
    result.productName = StringOf(block, L"ProductName");
    result.description = StringOf(block, L"FileDescription");
    result.copyright = StringOf(block, L"LegalCopyright");
    result.company = StringOf(block, L"CompanyName");
    result.read = true;
    return result;
}

TEST(VersionResource, BothProgramsCarryTheProjectVersion) {
    // Two 16-bit numbers share each DWORD: version 2.5.3 gives high 0x00020005 and low 0x00030000,
    // so the fourth number must be 0.
    const DWORD high = (VELTRANE_VERSION_MAJOR << 16) | VELTRANE_VERSION_MINOR;
    const DWORD low = VELTRANE_VERSION_PATCH << 16;
    for (const wchar_t* program : {L"Veltrane.exe", L"veltrane-cli.exe"}) {
        SCOPED_TRACE(testing::Message() << "program " << std::string(program, program + lstrlenW(program)));
        VersionResource version = VersionOf(program);
        ASSERT_TRUE(version.read);
        EXPECT_EQ(version.fixed.dwSignature, 0xFEEF04BDu);
        EXPECT_EQ(version.fixed.dwFileVersionMS, high);
        EXPECT_EQ(version.fixed.dwFileVersionLS, low);
        EXPECT_EQ(version.fixed.dwProductVersionMS, high);
        EXPECT_EQ(version.fixed.dwProductVersionLS, low);
        EXPECT_EQ(version.fileVersion, VELTRANE_VERSION_WSTRING);
        EXPECT_EQ(version.productVersion, VELTRANE_VERSION_WSTRING);
        EXPECT_EQ(version.productName, L"Veltrane");
        EXPECT_NE(version.description.find(L"Veltrane"), std::wstring::npos);
        EXPECT_NE(version.copyright.find(L"Copyright (c) 2026 the Veltrane authors"), std::wstring::npos);
        // The publisher as the installer's entry and the signing certificate name it.
        EXPECT_EQ(version.company, L"The Veltrane Authors");
    }
}

}  // namespace
