// The console program's help: the list of commands, each command's own help,
// and what a command line that is not understood gets on standard error.
#pragma once

#include <string>

#include "cli/CliCommands.h"

// Everything on one page, on standard output.
void PrintHelp();
// One command's usage, what it does, its options and an example, on standard output.
void PrintCommandHelp(const CliCommand& command);
// "veltrane-cli 1.0.0" on standard output.
void PrintVersion();
// On standard error: what was not understood, then the usage.
void PrintUnknown(const std::wstring& problem);
// Names the first option the command does not know, if that is what is wrong.
void PrintCommandMisuse(const CliCommand& command, const CliArgs& args);
