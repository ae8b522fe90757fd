// veltrane-cli export KEY FILE: one full key path into a complete export file,
// written the way the backup writes it. The export goes to a temporary file
// beside FILE and replaces FILE only once it was written whole.
#include "base/ReplacingFile.h"
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "registry/NtRegistry.h"

namespace {

int RunExport(const CliArgs& args) {
    if (args.size() != 2) return -1;
    ReplacingFile file;
    if (!file.Create(args[1])) {
        ErrLine(L"cannot create " + args[1]);
        return 1;
    }
    CNtRegistry registry;
    registry.StartExportFile(file.Handle());
    bool opened = registry.ExportKey(args[0]);
    registry.FlushExport();
    if (!opened) {
        ErrLine(L"cannot open key " + args[0]);
        return 1;  // the file is abandoned: FILE stays as it was
    }
    if (registry.ExportWriteFailed() || !file.Commit()) {
        ErrLine(L"writing " + args[1] + L" failed");
        return 1;
    }
    if (registry.ExportOmissions()) {
        ErrLine(L"some keys or values could not be written");
        return 3;
    }
    return 0;
}

CliCommandRegistrar registrar({L"export", L"export KEY FILE", L"Write a key and everything below it to a .reg file",
                               L"Writes KEY (a full key path) and everything below it to FILE as a\n"
                               L"\"Windows Registry Editor Version 5.00\" file, as the backup writes it.\n"
                               L"FILE is replaced only when the export was written whole. Exit 3 when a\n"
                               L"key or value had a name that an export file cannot hold.\n"
                               L"\n"
                               L"Example:\n"
                               L"  veltrane-cli export \"HKEY_CURRENT_USER\\Software\\Old Program\" saved.reg",
                               RunExport});

}  // namespace
