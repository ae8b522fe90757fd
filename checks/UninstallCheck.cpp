// Uninstall entries with a missing installation source, icon or uninstall
// program, and removable entries that have no uninstall command at all.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/RegistryViews.h"
#include "registry/NtRegistry.h"
#include "scan/CommandLine.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

// Only the starting form: CheckUninstallEntries has each registry view turn it into the path to
// open.
const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// An uninstall command whose program (and hosted library, for rundll32 and
// the like) is found; installer-managed entries (msiexec) are not tested.
bool UninstallCommandFound(const std::wstring& command) {
    const CommandFiles files = ReadCommandLine(command);
    // Answered before Found is asked, so a missing msiexec program gives no finding either. The
    // name is lowercased first, so "MsiExec" is recognised too.
    if (LowerCase(FileTitlePart(files.program)) == L"msiexec") return true;
    return files.Found();
}

// Judges one entry. It expects reg to have the entry's key selected already and values to hold
// that key's value names; all three members are references, so the caller's objects must outlive
// it.
class EntryCheck {
public:
    EntryCheck(CNtRegistry& reg, const std::wstring& entryPath, const StringList& values)
        : reg(reg), entryPath(entryPath), values(values) {}

    void Run() {
        // Only the number 1 marks an entry as not removable; a missing value or any other number
        // leaves it removable.
        const bool notRemovable = HasValueNamed(values, L"NoRemove") && reg.ReadDword(L"NoRemove", 0) == 1;
        CheckInstallSource();
        CheckDisplayIcon();
        const bool hasCommand = HasValueNamed(values, L"UninstallString");
        if (hasCommand) CheckUninstallString();
        // Goes by the value's name, not its text: an UninstallString that is present but cannot be
        // read gives neither this finding nor the one for a missing program.
        if (!hasCommand && !notRemovable) Report(0, L"", L"", L"REGISTRY_ERROR_32");
    }

private:
    void CheckInstallSource() {
        if (!HasValueNamed(values, L"InstallSource")) return;
        const std::optional<std::wstring> text = reg.ReadText(L"InstallSource");
        if (!text) return;
        const NamedFile source = FileNamedBy(*text);
        // Text that names no file is passed over, since there is nothing to look for. The cleaned,
        // lowercased form serves only the file test; the finding carries the value's text as read.
        if (!source.NamesFile() || FileExists(TrimSpaces(UnquoteSpaces(LowerCase(source.text))))) return;
        Report(1, L"InstallSource", *text, L"REGISTRY_ERROR_10");
    }

    void CheckDisplayIcon() {
        if (!HasValueNamed(values, L"DisplayIcon")) return;
        const std::optional<std::wstring> text = reg.ReadText(L"DisplayIcon");
        if (!text) return;
        const NamedFile icon = IconFileNamedBy(*text);
        if (!icon.NamesFile() || FileExists(icon.text)) return;
        Report(1, L"DisplayIcon", *text, L"REGISTRY_ERROR_3");
    }

    void CheckUninstallString() {
        const std::optional<std::wstring> text = reg.ReadText(L"UninstallString");
        if (!text || UninstallCommandFound(*text)) return;
        // Kind 0, as for an entry with no command, while the source and icon findings use 1; the
        // command line's report prints a value name only for kind 1.
        Report(0, L"UninstallString", *text, L"REGISTRY_ERROR_33");
    }

    void Report(int kind, const std::wstring& valueName, const std::wstring& valueData, const wchar_t* code) {
        ReportFinding(App().uninstallResults, kGroupOther,
                      {kind, HKEY_LOCAL_MACHINE, entryPath, valueName, valueData, code, 1});
    }

    CNtRegistry& reg;
    const std::wstring& entryPath;
    const StringList& values;
};

}  // namespace

void CheckUninstallEntries() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    for (const RegistryView& view : MachineViews()) {
        // Lives for the whole turn of the loop, because the file tests of EntryCheck run within
        // it.
        const PathViewScope paths(view.paths);
        const std::wstring uninstallKey = view.SoftwareKey(kUninstallKey);
        StringList entries;
        // If the view's key cannot be selected, entries stays empty and the loop goes on to the
        // next view. The names are all collected before the first entry is looked at, because
        // SelectKey below moves reg off this key.
        if (SelectStartKey(reg, HKEY_LOCAL_MACHINE, uninstallKey)) reg.EnumSubKeys(entries);
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            // Leaves the whole check, the remaining views included; findings already reported
            // stay.
            if (ScanStopRequested()) return;
            const std::wstring entryPath = uninstallKey + L'\\' + entries[i];
            ShowCurrentItem(FullKeyPath(HKEY_LOCAL_MACHINE, entryPath));
            if (!SelectKey(reg, HKEY_LOCAL_MACHINE, entryPath)) continue;
            StringList values;
            reg.EnumValueNames(values);
            EntryCheck(reg, entryPath, values).Run();
        }
    }
}
