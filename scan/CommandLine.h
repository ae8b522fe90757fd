// A command line from the registry read as Windows reads it when it starts
// the program (CreateProcess without an application name), in one place for
// every check that runs into one (services, uninstall entries, open
// commands, COM local servers, App Paths):
// - %VARS% are expanded first, as for REG_EXPAND_SZ data;
// - a quoted program ends at its closing quote, whatever follows and
//   whatever the quotes hold (" - " or " /" inside them too);
// - a lone leading quote runs to the end of the line, and what follows it is
//   read as an unquoted line;
// - an unquoted program is the first stretch up to white space that names
//   an existing program file, shortest first as CreateProcess tries them
//   (".exe" is added to a name without an extension);
// - a host that loads a library named in its arguments (rundll32 lib,Entry;
//   regsvr32 [/switches] lib): the library is the file that matters too.
// A program text that still holds a %reference% after expansion cannot be
// tested and counts as found.
#pragma once

#include <functional>
#include <string>

// Tells whether a candidate text (unquoted, expanded, as the line has it)
// names an existing program file.
using ProgramTest = std::function<bool(const std::wstring& candidate)>;

struct CommandFiles {
    std::wstring program;  // the program found, else the line's first token (unquoted)
    bool programFound = false;
    std::wstring library;  // the library a host program loads; empty for others
    bool libraryFound = true;

    bool Found() const { return programFound && libraryFound; }
};

// The default test: a text with a folder names the file there; a bare name
// is looked for in the system folder, the Windows folder and along the search
// path; ".exe" is added when it has no extension. Folders are no programs.
bool ProgramFileExists(const std::wstring& candidate);
// A library as LoadLibrary finds it: the same, with ".dll" added.
bool LibraryFileExists(const std::wstring& candidate);

CommandFiles ReadCommandLine(const std::wstring& commandLine, const ProgramTest& programExists = ProgramFileExists);
