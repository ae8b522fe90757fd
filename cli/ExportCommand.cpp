// veltrane-cli export KEY FILE: one full key path into a complete export file,
// written the way the backup writes it.
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "registry/NtRegistry.h"

namespace {

int RunExport(const CliArgs& args) {
    if (args.size() != 2) return -1;
    HANDLE file =
        CreateFileW(args[1].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ErrLine(L"cannot create " + args[1]);
        return 1;
    }
    CNtRegistry registry;
    registry.StartExportFile(file);
    bool opened = registry.ExportKey(args[0]);
    registry.FlushExport();
    CloseHandle(file);
    if (!opened) {
        ErrLine(L"cannot open key " + args[0]);
        return 1;
    }
    if (registry.ExportWriteFailed()) {
        ErrLine(L"writing " + args[1] + L" failed");
        return 1;
    }
    if (registry.ExportOmissions()) {
        ErrLine(L"some keys or values could not be written");
        return 3;
    }
    return 0;
}

CliCommandRegistrar registrar({L"export", L"export KEY FILE", RunExport});

}  // namespace
