// veltrane-cli ignore add KEYPATH [VALUE [DATA]] | ignore list | ignore remove N
// Maintains IgnoreList.dat in the user's data folder, as the review and settings
// pages do. Exit 1 for an entry the file cannot hold or a file that cannot be
// read or written, 2 for bad arguments.
#include <cwctype>

#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "scan/IgnoreListFile.h"

namespace {

int Fail(const std::wstring& problem) {
    ErrLine(L"error: " + problem);
    return 1;
}

int AddEntry(IgnoreListFile& file, const CliArgs& args) {
    if (args.size() < 2 || args.size() > 4) return -1;
    std::wstring entry, problem;
    if (!MakeIgnoreEntry(args[1], args.size() > 2 ? args[2] : L"", args.size() > 3 ? args[3] : L"", entry, problem))
        return Fail(L"cannot ignore this entry: " + problem);
    for (const std::wstring& existing : file.Entries()) {
        if (existing == entry) {
            OutLine(L"Already ignored: " + entry);
            return 0;
        }
    }
    file.Append(entry);
    if (!file.Save(problem)) return Fail(problem);
    OutLine(L"Ignored: " + entry);
    return 0;
}

int ListEntries(const IgnoreListFile& file) {
    const std::vector<std::wstring>& entries = file.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        IgnoreEntryParts parts = SplitIgnoreEntry(entries[i]);
        std::wstring line = std::to_wstring(i + 1) + L"\t";
        line += parts.wellFormed ? parts.keyPath + L"\t" + parts.valueName + L"\t" + parts.data
                                 : entries[i] + L"\t(never matches)\t";
        OutLine(line);
    }
    return 0;
}

int RemoveEntry(IgnoreListFile& file, const std::wstring& number) {
    if (number.empty() || number.size() > 9) return -1;
    for (wchar_t c : number)
        if (!iswdigit(c)) return -1;
    size_t n = std::stoul(number);
    if (n < 1 || n > file.Entries().size())
        return Fail(L"there is no entry " + number + L"; the ignore list has " +
                    std::to_wstring(file.Entries().size()) + L" (see 'ignore list').");
    std::wstring removed = file.Entries()[n - 1], problem;
    file.Remove(n - 1);
    if (!file.Save(problem)) return Fail(problem);
    OutLine(L"Removed: " + removed);
    return 0;
}

int RunIgnore(const CliArgs& args) {
    if (args.empty()) return -1;
    const std::wstring& action = args[0];
    if (action != L"add" && action != L"list" && action != L"remove") return -1;
    if (action == L"list" && args.size() != 1) return -1;
    if (action == L"remove" && args.size() != 2) return -1;
    const std::wstring folder = CliDataFolder();
    if (folder.empty()) return 1;
    IgnoreListFile file(folder);
    std::wstring problem;
    if (!file.Load(problem)) return Fail(problem);
    if (action == L"add") return AddEntry(file, args);
    if (action == L"list") return ListEntries(file);
    return RemoveEntry(file, args[1]);
}

CliCommandRegistrar registrar({L"ignore", L"ignore add KEYPATH [VALUE [DATA]] | ignore list | ignore remove N",
                               L"List, add or remove entries that scans leave out",
                               L"Keeps entries out of scans and repairs, in IgnoreList.dat beside the\n"
                               L"program, as the review and settings pages do.\n"
                               L"\n"
                               L"Actions:\n"
                               L"  add KEYPATH [VALUE [DATA]]  Ignore a key, or one of its values (with this\n"
                               L"                              data); KEYPATH starts with a full root key name\n"
                               L"  list                        Each entry: number, key, value and data\n"
                               L"  remove N                    Remove entry N of the list\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli ignore add \"HKEY_CURRENT_USER\\Software\\Old Program\" Path",
                               RunIgnore});

}  // namespace
