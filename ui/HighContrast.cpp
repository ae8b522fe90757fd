/*
 * Answers whether a high-contrast theme is on and picks the system's or the designed colour
 * accordingly.
 */
#include "ui/HighContrast.h"

namespace {
int chosenForTest = -1;
}

bool CHighContrast::On() {
    if (chosenForTest >= 0) return chosenForTest != 0;
    HIGHCONTRASTW contrast = {};
    // The system call fails unless the structure's size is filled in; On then answers false.
    contrast.cbSize = sizeof(contrast);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF CHighContrast::Text(COLORREF designed) { return On() ? GetSysColor(COLOR_WINDOWTEXT) : designed; }

COLORREF CHighContrast::Background(COLORREF designed) { return On() ? GetSysColor(COLOR_WINDOW) : designed; }

void CHighContrast::SetForTest(int on) { chosenForTest = on; }
