// The one channel between the user's process and the elevated helper that
// repairs and restores the machine's keys. The caller makes a named pipe
// with a name no one can guess (128 random bits), open to the caller's user
// and the administrators alone, one instance, made before the helper starts;
// starts the helper (Veltrane.exe or veltrane-cli.exe itself with
// kHelperSwitch and the pipe's name), with "runas" when it has no
// administrator rights (one prompt), sends the request and reads the reply.
// The helper opens the pipe for identification only (the caller cannot act
// as the helper's account through it), reads one request, and takes nothing
// from the caller but what the request lists.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The switch that makes either program the helper: "--elevated-helper PIPE".
const wchar_t kHelperSwitch[] = L"--elevated-helper";

// A message: a list of texts, sent as a count and each text's length and
// UTF-16 units (32-bit counts, least significant byte first).
typedef std::vector<std::wstring> HelperMessage;
std::string EncodeHelperMessage(const HelperMessage& message);
// False on anything malformed (counts past the bytes, more than a limit).
bool DecodeHelperMessage(const std::string& bytes, HelperMessage& message);

// Starts the helper with the request and waits for its reply. ERROR_SUCCESS,
// ERROR_CANCELLED when the user refused the administrator's prompt, or the
// error that stopped it (the helper ended without replying: ERROR_BROKEN_PIPE).
DWORD RunElevatedHelper(const HelperMessage& request, HelperMessage& reply);

// The helper's side: connects to the pipe, reads the request, answers with
// handle(request), and returns the process's exit code (0: replied).
typedef HelperMessage (*HelperHandler)(const HelperMessage& request);
int ServeHelperPipe(const std::wstring& pipeName, HelperHandler handle);

// A pipe name the caller can have made: "\\.\pipe\Veltrane-" and 32 hex digits.
bool IsHelperPipeName(const std::wstring& name);

// Test seams: the program started as the helper (empty: this process's own
// file); a prompt the user refuses (no helper starts).
void SetHelperProgramForTesting(const std::wstring& program);
void SetHelperPromptRefusedForTesting(bool refused);
