// The command key of one shell verb (HKCR\<class>\shell\<verb>\command).
#pragma once

#include <string>

#include "checks/ClassCheckCommon.h"

// Reports a command key without a command, or whose program cannot be found.
// False when it recorded a finding (at most one); true otherwise, also when
// the key cannot be selected or the finding is ignored.
bool CheckOpenCommand(const std::wstring& commandKey, ClassVariant variant);

// True when the command line's program (and the library it hosts, for
// rundll32 and the like) is found, when nothing is left to look for, or when
// it runs Windows Media Player.
bool CommandProgramFound(const std::wstring& commandLine);
