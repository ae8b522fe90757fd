// Opens Registry Editor at a key: regedit shows, when it starts, the key its
// own LastKey setting names (in HKCU's key
// Software\Microsoft\Windows\CurrentVersion\Applets\Regedit), so the link
// writes it and then starts it. An
// editor that is open already keeps its window and its key.
//
//   RegistryEditorLink link;  std::wstring problem;
//   if (!link.Open(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\X", problem)) ...
//
// The start is a seam: tests give a starter of their own. The program always
// starts the Windows folder's regedit.exe: it runs with administrator rights,
// so nothing from outside (such as an environment variable) may name another.
#pragma once

#include <string>

class RegistryEditorLink {
public:
    // Starts the command line (program and arguments); false with the reason.
    typedef bool (*Starter)(const std::wstring& commandLine, std::wstring& problem);

    explicit RegistryEditorLink(Starter starter = StartProgram) : starter(starter) {}

    // keyPath starts with a root key's full name ("HKEY_CURRENT_USER\...").
    bool Open(const std::wstring& keyPath, std::wstring& problem) const;

    // The LastKey text for a key: the editor's name for the tree's top
    // ("Computer", or the word the existing setting uses, since Windows
    // names it in the user's language), a backslash and the key path.
    static std::wstring LastKeyFor(const std::wstring& keyPath, const std::wstring& previousLastKey);
    // The command line started: regedit.exe in the Windows folder.
    static std::wstring EditorCommandLine();
    static bool StartProgram(const std::wstring& commandLine, std::wstring& problem);

private:
    Starter starter;
};
