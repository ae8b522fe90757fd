// The scan and results pages' three group lines: caption, text and count.
#pragma once

#include <windows.h>

#include "ui/FontStatic.h"

void StyleGroups(CFontStatic (&captions)[3], CFontStatic (&texts)[3], CFontStatic (&counts)[3], HWND page);
