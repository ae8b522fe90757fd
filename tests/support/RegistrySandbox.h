// Test support: maps the four root keys onto fresh scratch keys for the life
// of the object (RegOverridePredefKey) and lets a test describe the registry
// it needs. Everything is removed again on destruction.
//
//   RegistrySandbox reg;
//   reg.Load(LR"([HKLM\Software\Demo]
//   "Path"="C:\\gone.dll"
//   @=dword:00000001)");
//   reg.SetString(L"HKCR\\.txt", L"", L"txtfile");
//
// While a sandbox lives, HKU\S-1-5-21-7 (and S-1-5-21-7_Classes) is the
// signed-in user's profile; other S-1-5-21 hives are other people's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Lines of a small export-like text: [key] lines (roots may be written
    // HKLM, HKCR, HKCU, HKU or in full), values "name"= or @= with the data
    // "text", dword:XXXXXXXX, hex:.., hex(N):.., expand:"text" (REG_EXPAND_SZ)
    // or multi:"a","b" (REG_MULTI_SZ); "\\" and "\"" escape inside quotes.
    // A [-key] line deletes the key. Fails the current test on a bad line.
    void Load(const std::wstring& text);

    void CreateKey(const std::wstring& fullPath);
    void SetValue(const std::wstring& fullPath, const std::wstring& name, DWORD type, const void* data, DWORD size);
    void SetString(const std::wstring& fullPath, const std::wstring& name, const std::wstring& text,
                   DWORD type = REG_SZ);
    void SetDword(const std::wstring& fullPath, const std::wstring& name, DWORD number);
    void DeleteKey(const std::wstring& fullPath);

    bool KeyExists(const std::wstring& fullPath) const;
    bool ValueExists(const std::wstring& fullPath, const std::wstring& name) const;
    // Grants only read access on the key to everyone: it is read, not changed.
    void MakeReadOnly(const std::wstring& fullPath);
    // Grants everyone only the rights to read and change its security: the
    // key exists but cannot be opened to be read.
    void MakeUnreadable(const std::wstring& fullPath);

    static constexpr const wchar_t* kSignedInAccount = L"S-1-5-21-7";

    // Splits "HKLM\a\b" (or a full root name) into root and path.
    static bool SplitPath(const std::wstring& fullPath, HKEY& root, std::wstring& path);

private:
    void GrantEveryoneOnly(const std::wstring& fullPath, DWORD rights);

    std::wstring basePath;  // below the real HKEY_CURRENT_USER
    HKEY scratch[4] = {};
};
