// A line per event for the script tests, written only when the environment
// variable VELTRANE_TRACE names a file: the tests read what happened and in
// which order (a page made or shown after the main window was destroyed).
//
//   TraceEvent(L"page Scan shown");
#pragma once

#include <string>

// Appends "<thread id> <text>" and a line end to the trace file, if any.
void TraceEvent(const std::wstring& text);
