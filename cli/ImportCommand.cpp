// veltrane-cli import FILE: applies an export file to the registry.
#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "registry/NtRegistry.h"

namespace {

int RunImport(const CliArgs& args) {
    if (args.size() != 1) return -1;
    CNtRegistry registry;
    if (!registry.ImportFile(args[0])) {
        ErrLine(L"cannot open " + args[0]);
        return 1;
    }
    return 0;
}

CliCommandRegistrar registrar({L"import", L"import FILE", RunImport});

}  // namespace
