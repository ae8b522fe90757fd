#include "cli/CliHelp.h"

#include <cwctype>

#include "Version.h"
#include "cli/ConsoleOutput.h"

namespace {

const wchar_t kProgram[] = L"veltrane-cli";

std::wstring Padded(const std::wstring& text, size_t width) {
    return text.size() < width ? text + std::wstring(width - text.size(), L' ') : text + L" ";
}

// The usage names the option as a word of its own ("--only", not "--on").
bool UsageNames(const wchar_t* usage, const std::wstring& option) {
    std::wstring text = usage;
    for (size_t at = text.find(option); at != std::wstring::npos; at = text.find(option, at + 1)) {
        size_t end = at + option.size();
        if (end == text.size() || !(iswalnum(text[end]) || text[end] == L'-')) return true;
    }
    return false;
}

std::wstring CommandNames() {
    std::wstring names;
    for (const CliCommand& c : CliCommandsInOrder()) names += (names.empty() ? L"" : L", ") + std::wstring(c.name);
    return names;
}

}  // namespace

void PrintHelp() {
    OutLine(L"veltrane-cli, Veltrane's console program: finds registry entries that point");
    OutLine(L"at things that no longer exist, backs them up and repairs them.");
    OutLine(L"");
    OutLine(L"usage: veltrane-cli COMMAND [ARGUMENTS]");
    OutLine(L"");
    OutLine(L"Commands:");
    for (const CliCommand& c : CliCommandsInOrder()) OutLine(L"  " + Padded(c.name, 9) + c.summary);
    OutLine(L"");
    OutLine(L"Options:");
    OutLine(L"  -h, --help, /?  This help; \"veltrane-cli help COMMAND\" or");
    OutLine(L"                  \"veltrane-cli COMMAND --help\" shows a command's usage,");
    OutLine(L"                  options and an example");
    OutLine(L"  --version       The version");
    OutLine(L"");
    OutLine(L"Exit codes:");
    OutLine(L"  0  Done");
    OutLine(L"  1  Failed or refused before changing anything (the message says why)");
    OutLine(L"  2  The command line was not understood");
    OutLine(L"  3  Not everything was done: some findings were not repaired, or some keys,");
    OutLine(L"     values or lines were not written or read (the message says which)");
}

void PrintCommandHelp(const CliCommand& command) {
    OutLine(std::wstring(L"usage: ") + kProgram + L" " + command.usage);
    OutLine(L"");
    OutLine(command.details);
}

void PrintVersion() { OutLine(std::wstring(kProgram) + L" " + VELTRANE_VERSION_WSTRING); }

void PrintUnknown(const std::wstring& problem) {
    ErrLine(std::wstring(kProgram) + L": " + problem);
    ErrLine(std::wstring(L"usage: ") + kProgram + L" COMMAND [ARGUMENTS]");
    ErrLine(L"commands: " + CommandNames());
    ErrLine(L"Run \"veltrane-cli --help\" for what each does.");
}

void PrintCommandMisuse(const CliCommand& command, const CliArgs& args) {
    std::wstring problem = L"the arguments do not fit its usage";
    for (const std::wstring& arg : args) {
        if (arg.size() > 1 && arg[0] == L'-' && !UsageNames(command.usage, arg)) {
            problem = L"unknown option \"" + arg + L"\"";
            break;
        }
    }
    ErrLine(std::wstring(kProgram) + L" " + command.name + L": " + problem);
    ErrLine(std::wstring(L"usage: ") + kProgram + L" " + command.usage);
    ErrLine(std::wstring(L"Run \"veltrane-cli help ") + command.name + L"\" for its options and an example.");
}
