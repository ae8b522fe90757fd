// Where the process looks for the libraries it loads after its start (the
// delay-loaded bcrypt and crypt32, windowscodecs, oleacc): System32 only,
// never the program's folder or the current folder, where anyone who can
// write there could plant a library of that name. Called first thing in
// both programs.
#pragma once

// False when the system cannot limit it (Windows 7 without KB2533623).
bool LimitDllSearchToSystem32();
