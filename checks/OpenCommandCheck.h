// The command key of one shell verb (HKCR\<class>\shell\<verb>\command).
#pragma once

#include <string>

#include "checks/ClassCheckCommon.h"

// Reports a command key without a command, or whose program cannot be found.
// False when it recorded a finding (at most one); true otherwise, also when
// the key cannot be selected or the finding is ignored.
bool CheckOpenCommand(const std::wstring& commandKey, ClassVariant variant);

// The program part of a command line, cut down the way the check tests it
// (lower case, arguments, quotes and "%" references removed).
std::wstring CommandProgram(const std::wstring& commandLine);
// True when the program of the command line is found, or nothing is left to
// look for, or it is run through rundll32 or wmplayer.
bool CommandProgramFound(const std::wstring& commandLine);
