// "Open in Registry Editor": the editor's LastKey setting is written before
// the editor starts, in the form the editor reads, and nothing is written or
// started for a finding that is no registry key.
#include <gtest/gtest.h>

#include "EnvironmentOverride.h"
#include "RegistrySandbox.h"
#include "TestSupport.h"
#include "registry/RegistryEditorLink.h"

namespace {

const wchar_t kRegedit[] = L"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

std::wstring LastKeyNow() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegedit + 5, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return L"<no key>";
    wchar_t text[1024] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
    LONG status = RegQueryValueExW(key, L"LastKey", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? text : L"<no value>";
}

// What each start saw: the command line and the setting at that moment.
struct Start {
    std::wstring commandLine, lastKey;
};
std::vector<Start> starts;
bool failStart = false;

bool RecordStart(const std::wstring& commandLine, std::wstring& problem) {
    starts.push_back({commandLine, LastKeyNow()});
    if (failStart) problem = L"cannot start";
    return !failStart;
}

}  // namespace

TEST(RegistryEditorLink, LastKeyKeepsTheEditorsOwnNameForTheTop) {
    const wchar_t key[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Caf\u00e9";
    const struct {
        const wchar_t* previous;
        const wchar_t* expected;
    } cases[] = {
        {L"", L"Computer\\"},
        {L"Computer\\HKEY_CURRENT_USER\\Software", L"Computer\\"},
        {L"Ordinateur\\HKEY_LOCAL_MACHINE", L"Ordinateur\\"},  // another language's word
        {L"My Computer\\hkey_users\\.DEFAULT", L"My Computer\\"},
        {L"Computer", L"Computer\\"},
        {L"My Computer", L"My Computer\\"},  // an editor closed at the top (Wine's word)
        {L"HKEY_CURRENT_USER", L"Computer\\"},
        {L"Anything\\NotARoot\\x", L"Computer\\"},
        {L"Rechner\\HKEY_LOCAL_MACHINEX", L"Computer\\"},
        {L"\\HKEY_USERS", L"Computer\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegistryEditorLink::LastKeyFor(key, c.previous), c.expected + std::wstring(key))
            << Narrow(c.previous);
}

TEST(RegistryEditorLink, WritesTheSettingThenStartsTheEditor) {
    RegistrySandbox reg;
    starts.clear();
    failStart = false;
    const RegistryEditorLink link(RecordStart);
    std::wstring problem;

    ASSERT_TRUE(link.Open(L"HKEY_CLASSES_ROOT\\CLSID\\{0}\\InprocServer32", problem)) << Narrow(problem);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].lastKey, L"Computer\\HKEY_CLASSES_ROOT\\CLSID\\{0}\\InprocServer32");
    EXPECT_NE(starts[0].commandLine.find(L"\\regedit.exe\""), std::wstring::npos) << Narrow(starts[0].commandLine);

    // The word of the user's language stays; whatever the environment says,
    // the Windows folder's editor is started (the program runs elevated).
    reg.SetString(kRegedit, L"LastKey", L"Ordinateur\\HKEY_CURRENT_USER");
    EnvironmentOverride planted(L"VELTRANE_REGISTRY_EDITOR", L"\"C:\\tools\\fake editor.exe\" --flag");
    ASSERT_TRUE(link.Open(L"HKEY_USERS\\S-1-5-21\\Software", problem)) << Narrow(problem);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].lastKey, L"Ordinateur\\HKEY_USERS\\S-1-5-21\\Software");
    EXPECT_EQ(starts[1].commandLine, starts[0].commandLine);

    // A start that fails says why; the setting is written all the same.
    failStart = true;
    EXPECT_FALSE(link.Open(L"HKEY_CURRENT_USER\\Software\\X", problem));
    EXPECT_EQ(problem, L"cannot start");
    EXPECT_EQ(LastKeyNow(), L"Ordinateur\\HKEY_CURRENT_USER\\Software\\X");
    failStart = false;

    // A shortcut file (or anything else that is no key): nothing written, nothing started.
    for (const wchar_t* notAKey :
         {L"C:\\Users\\a\\Desktop\\gone.lnk", L"HKLM\\SOFTWARE", L"HKEY_LOCAL_MACHINEX\\a", L""}) {
        problem.clear();
        EXPECT_FALSE(link.Open(notAKey, problem)) << Narrow(notAKey);
        EXPECT_NE(problem.find(L"not a registry key"), std::wstring::npos) << Narrow(problem);
    }
    EXPECT_EQ(starts.size(), 3u);
    EXPECT_EQ(LastKeyNow(), L"Ordinateur\\HKEY_CURRENT_USER\\Software\\X");
}

TEST(RegistryEditorLink, StartProgramSaysWhyAProgramDoesNotStart) {
    std::wstring problem;
    EXPECT_FALSE(RegistryEditorLink::StartProgram(L"\"C:\\no such folder\\regedit.exe\" -x", problem));
    EXPECT_NE(problem.find(L"C:\\no such folder\\regedit.exe"), std::wstring::npos) << Narrow(problem);
}
