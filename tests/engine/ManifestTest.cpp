// The manifests that the built programs carry: the window program asks for
// administrator rights, the console program runs as invoked, and both declare
// the systems from Windows 7 to 11 and long paths; the window program draws
// itself per monitor (per-monitor v2 where there is one, else per monitor).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::string ManifestOf(const wchar_t* program) {
    wchar_t self[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path = path.substr(0, path.rfind(L'\\') + 1) + program;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "cannot load " + std::string(path.begin(), path.end());
    std::string text;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (resource) {
        HGLOBAL loaded = LoadResource(module, resource);
        const char* data = static_cast<const char*>(LockResource(loaded));
        if (data) text.assign(data, SizeofResource(module, resource));
    }
    FreeLibrary(module);
    return text;
}

void ExpectSupportedSystems(const std::string& manifest) {
    const char* const systems[] = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const char* id : systems)
        EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << id;
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                            "</longPathAware>"),
              std::string::npos);
}

TEST(Manifest, WindowProgramRunsAsTheUserWhoStartedIt) {
    const std::string manifest = ManifestOf(L"Veltrane.exe");
    // The user's own profile is the one scanned and repaired; no prompt at the start.
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    EXPECT_EQ(manifest.find("highestAvailable"), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    ExpectSupportedSystems(manifest);
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
                            "</dpiAware>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2,PerMonitor</dpiAwareness>"),
              std::string::npos);
}

TEST(Manifest, ConsoleProgramRunsAsInvoked) {
    const std::string manifest = ManifestOf(L"veltrane-cli.exe");
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
        << manifest;
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    // Text in a console window is the console host's to scale.
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
    ExpectSupportedSystems(manifest);
}

}  // namespace
