// Installed fonts whose font file is gone.
#include "checks/CheckText.h"
#include "checks/Checks.h"
#include "checks/ValueWalk.h"
#include "registry/NtRegistry.h"
#include "scan/PathUtil.h"
#include "scan/RegistryText.h"
#include "scan/ScanDriver.h"

namespace {

const wchar_t kFontsKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Explorer writes the folder as the "Fonts" value; without it the folder is
// the one Windows always uses (what FOLDERID_Fonts names).
std::wstring FontsFolder(CNtRegistry& reg) {
    if (reg.SetKey(HKEY_CURRENT_USER, kShellFoldersKey, false)) {
        const std::optional<std::wstring> folder = reg.ReadText(L"Fonts");
        if (folder && !folder->empty()) return *folder;
    }
    return JoinPath(WindowsFolder(), L"fonts\\");
}

}  // namespace

void CheckFonts() {
    if (ScanStopRequested()) return;
    CNtRegistry reg;
    const std::wstring fontsFolder = FontsFolder(reg);
    // Fonts are the system's, whatever a program's bitness: Windows shares
    // this key between the registry views (Wine links the 32-bit one to it),
    // so walking both would report every stale font twice.
    const std::wstring fontsKey = kFontsKey;
    if (!SelectStartKey(reg, HKEY_LOCAL_MACHINE, fontsKey)) return;
    WalkValues(reg, [&](const ValueView& value) {
        if (value.nameLength == 0) return;
        const std::wstring font = value.Name();
        ShowCurrentItem(ValueItem(HKEY_LOCAL_MACHINE, fontsKey, font));
        if (value.type != REG_SZ) return;
        const std::wstring text = *value.Text();
        if (text.empty()) return;
        // Taken as written: a bare name lies in the fonts folder.
        const NamedFile named = FileNamedBy(text);
        const std::wstring& name = named.text;
        const std::wstring file = Contains(name, L":") ? name : JoinPath(fontsFolder, name);
        if (named.NamesFile() && !FileExists(file))
            ReportFinding(App().fontResults, kGroupShared,
                          {1, HKEY_LOCAL_MACHINE, fontsKey, font, text, L"REGISTRY_ERROR_24", 1});
    });
}
