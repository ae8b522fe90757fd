/*
 * Routes a command line to a registered command and holds what the commands share: the data
 * folder, the progress display, the whole scan and its report. CliCommandRegistrar objects fill
 * one table at start-up; RunCli looks the first argument up there and passes the rest on.
 * RunWholeScan and PrintReport meet only in the model that App() returns, so the report has to
 * follow a finished scan.
 */
#include "cli/CliCommands.h"

#include <windows.h>

#include <cstring>

#include "checks/FindingReasons.h"
#include "cli/CliHelp.h"
#include "cli/ConsoleOutput.h"
#include "repair/DataFolders.h"
#include "repair/InterruptedLeftovers.h"
#include "repair/OlderDataMove.h"
#include "scan/IgnoreList.h"
#include "scan/PathUtil.h"
#include "scan/ScanDriver.h"
#include "scan/ScanResult.h"

namespace {

// A static inside a function is made at first use, so registrars in other source files can add to
// it during start-up, whichever file is initialised first.
std::vector<CliCommand>& Commands() {
    static std::vector<CliCommand> commands;
    return commands;
}

std::wstring ToWide(const char* text) { return std::wstring(text, text + strlen(text)); }

}  // namespace

CliCommandRegistrar::CliCommandRegistrar(const CliCommand& command) { Commands().push_back(command); }

// The table's own order follows the start-up order of the source files, which C++ does not fix
// between them, hence the fixed order here. A name in kOrder that nobody registered is simply
// passed over.
std::vector<CliCommand> CliCommandsInOrder() {
    // Scanning and repairing first, then reviewing, backups and restore, and
    // the registry files; a command missing here comes last.
    static const wchar_t* const kOrder[] = {L"scan",    L"fix",     L"ignore", L"backup",
                                            L"backups", L"restore", L"export", L"import"};
    std::vector<CliCommand> ordered, rest;
    for (const wchar_t* name : kOrder)
        for (const CliCommand& c : Commands())
            if (lstrcmpW(c.name, name) == 0) ordered.push_back(c);
    for (const CliCommand& c : Commands()) {
        bool listed = false;
        for (const wchar_t* name : kOrder) listed = listed || lstrcmpW(c.name, name) == 0;
        if (!listed) rest.push_back(c);
    }
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    return ordered;
}

namespace {

bool IsHelpOption(const std::wstring& arg) { return arg == L"--help" || arg == L"-h" || arg == L"/?"; }

// The pointer leads into the table's vector, so it holds only while no further command is
// registered.
const CliCommand* FindCommand(const std::wstring& name) {
    for (const CliCommand& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

// "help [COMMAND]", "--help [COMMAND]" and the like.
int RunHelp(const CliArgs& rest) {
    if (rest.empty()) {
        PrintHelp();
        return 0;
    }
    const CliCommand* command = rest.size() == 1 ? FindCommand(rest[0]) : nullptr;
    if (!command) {
        PrintUnknown(rest.size() == 1 ? L"unknown command \"" + rest[0] + L"\"" : L"help takes one command");
        return 2;
    }
    PrintCommandHelp(*command);
    return 0;
}

}  // namespace

int RunCli(const CliArgs& args) {
    if (args.empty()) {
        PrintHelp();
        return 0;
    }
    const std::wstring& first = args[0];
    CliArgs rest(args.begin() + 1, args.end());
    if (first == L"help" || IsHelpOption(first)) return RunHelp(rest);
    // With anything after it, "--version" falls through to the lookup and is refused as an unknown
    // option.
    if (first == L"--version" && rest.empty()) {
        PrintVersion();
        return 0;
    }
    const CliCommand* command = FindCommand(first);
    if (!command) {
        bool option = !first.empty() && (first[0] == L'-' || first[0] == L'/');
        PrintUnknown((option ? L"unknown option \"" : L"unknown command \"") + first + L"\"");
        return 2;
    }
    // Looked for before the command runs, so "fix --help" prints help and starts no repair. A
    // command therefore never sees these words among its arguments.
    for (const std::wstring& arg : rest) {
        if (IsHelpOption(arg)) {
            PrintCommandHelp(*command);
            return 0;
        }
    }
    int result = command->run(rest);
    if (result >= 0) return result;
    PrintCommandMisuse(*command, rest);
    return 2;
}

static std::wstring CliProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD n;
    // A result as large as the buffer means the path was cut off, so the buffer doubles (260, then
    // 520) and the call is repeated. On failure n is 0, the loop ends and the folder comes out
    // empty, as npos + 1 wraps to 0.
    while ((n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size())
        path.resize(path.size() * 2);
    std::wstring program(path.data(), n);
    return program.substr(0, program.rfind(L'\\') + 1);
}

std::wstring CliDataFolder() {
    static bool ready = false;
    static std::wstring folder;
    if (ready) return folder;
    // Set before the work, so a failure is remembered too: its message appears once, and later
    // calls return the empty folder at once.
    ready = true;
    folder = MadeUserDataFolder();
    if (folder.empty()) {
        ErrLine(L"Veltrane's data folder (%LOCALAPPDATA%\\Veltrane) could not be made. Nothing was changed.");
        return folder;
    }
    // The first start after an older version: its data beside the program moves here.
    const std::wstring program = CliProgramFolder();
    std::wstring moved = OlderDataMoveText(program, folder, MoveOlderData(program, folder));
    if (!moved.empty()) ErrLine(moved);
    return folder;
}

void RemoveLeftoversOf(const std::wstring& dataFolder) {
    std::wstring text = LeftoverCleanupText(dataFolder, RemoveInterruptedLeftovers(dataFolder));
    if (!text.empty()) ErrLine(text);
}

ConsoleScanView::ConsoleScanView(bool quiet) : quiet(quiet) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so console is set only for a real console window.
    // The other methods go by it: one line rewritten in place there, separate lines otherwise.
    if (!quiet && error && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) console = error;
}

void ConsoleScanView::ItemExamined(const std::wstring& text) {
    if (quiet || text.empty()) return;
    if (console) {
        // Counted even when UpdateLine skips the drawing, so the next line drawn shows the full
        // number.
        ++items;
        UpdateLine(false);
        return;
    }
    unsigned long now = GetTickCount();
    if (now - lastReport < 500) return;
    lastReport = now;
    ErrLine(L"scanning: " + text);
}

bool ConsoleScanView::GroupStarted(int group) {
    if (!quiet && !console) ErrLine(std::wstring(L"== ") + ScanGroupName(group));
    return false;
}

void ConsoleScanView::CheckStarted(const CheckInfo& check) {
    checkName = check.name;
    // Forced past the time limit, so that even a check too short for a timed redraw shows its
    // name.
    if (console) UpdateLine(true);
}

void ConsoleScanView::CheckEnded() {
    if (console) UpdateLine(true);
}

// The report that follows starts on a clean line.
void ConsoleScanView::Ended(int, bool) { EndLine(); }

void ConsoleScanView::UpdateLine(bool now) {
    unsigned long tick = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 4294967200 to 100 gives
    // 196, and the line is drawn.
    if (!now && tick - lastReport < 100) return;
    lastReport = tick;
    wchar_t text[160];
    // The model's counts stand one above the number of findings, so 1 is taken off here and in
    // PrintReport.
    wsprintfW(text, L"%s: %lu items examined, %d found", checkName, items, App().totalCount - 1);
    std::wstring line = text;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(console, &info) && info.dwSize.X > 1 &&
        line.size() >= static_cast<size_t>(info.dwSize.X))
        line.resize(info.dwSize.X - 1);
    size_t length = line.size();
    // Spaces cover what is left of a longer line before: after 60 characters, a text of 52 gets 8.
    // Only the 52 are remembered, as the rest is blank by then.
    if (length < lineLength) line.append(lineLength - length, L' ');
    lineLength = length;
    line.insert(0, 1, L'\r');
    DWORD written = 0;
    WriteConsoleW(console, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void ConsoleScanView::EndLine() {
    if (!console || lineLength == 0) return;
    std::wstring blank = L"\r" + std::wstring(lineLength, L' ') + L"\r";
    DWORD written = 0;
    WriteConsoleW(console, blank.c_str(), static_cast<DWORD>(blank.size()), &written, nullptr);
    lineLength = 0;
}

void RunWholeScan(IScanEvents& view) {
    App().dataFolder = CliDataFolder();
    // Without a data folder the scan still runs, only with no ignore list loaded from it.
    if (!App().dataFolder.empty()) LoadIgnoreList(App().dataFolder);
    ScanDriver driver(view);
    driver.canStart = 1;
    driver.running = 1;
    driver.StartScan();
    // The driver is a local object and the callers read the model next, so the scan thread must
    // have ended before this returns.
    driver.WaitForScanThread();
}

void PrintReport() {
    ScanModel& model = App();
    for (int g = 0; g < 3; ++g) {
        wchar_t line[128];
        // Groups are numbered from 1 but groupCounts from 0: g = 0 prints group 1 with
        // groupCounts[0].
        wsprintfW(line, L"%s: %d", ScanGroupName(g + 1), model.groupCounts[g] - 1);
        OutLine(line);
        for (const ResultListInfo& info : AllResultLists()) {
            if (info.group != g + 1) continue;
            for (const ScanResult& f : model.*info.list) {
                std::wstring text = L"  " + f.errorCode + L"  " + FindingReason(f) + L":  " + f.keyPath;
                if (f.kind == 1)
                    text += L"  [" + (f.valueName.empty() ? std::wstring(L"(default)") : f.valueName) + L"]";
                if (!f.valueData.empty()) text += L"  -> " + f.valueData;
                OutLine(text);
            }
        }
    }
    wchar_t total[64];
    wsprintfW(total, L"Total: %d", model.totalCount - 1);
    OutLine(total);
}

void PrintSkippedCount() {
    const size_t count = App().skippedKeys.size();
    if (count == 0) return;
    wchar_t line[96];
    wsprintfW(line, L"Keys not checked (access denied): %u", static_cast<unsigned>(count));
    OutLine(line);
}

std::vector<std::wstring> SplitListNames(const std::wstring& text) {
    std::vector<std::wstring> names;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(L',', start);
        // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
        // name, which leaves it to CheckListNames to refuse them.
        names.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos) return names;
        start = comma + 1;
    }
}

bool CheckListNames(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        bool known = false;
        // The comparison is exact, case included. The first unknown name ends the check with a
        // message that lists the valid ones.
        for (const ResultListInfo& info : AllResultLists()) known = known || name == ToWide(info.name);
        if (known) continue;
        std::wstring all;
        for (const ResultListInfo& info : AllResultLists()) all += (all.empty() ? L"" : L", ") + ToWide(info.name);
        ErrLine(L"error: '" + name + L"' is not a result list; the lists are " + all + L".");
        return false;
    }
    return true;
}
