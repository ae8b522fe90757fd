// A high-contrast theme: while the user has one on, texts are drawn in the
// system's colours over the system's background instead of the designed ones,
// and pictured buttons as plain buttons in the system's button colours, so
// that every text keeps the contrast the user chose.
//
//   SetTextColor(dc, CHighContrast::Text(kTitleColor));
#pragma once

#include <windows.h>

class CHighContrast {
public:
    // SPI_GETHIGHCONTRAST's HCF_HIGHCONTRASTON, asked each time (the user may
    // switch while the program runs), unless a test chose.
    static bool On();
    // The designed colour, or the system's window text and window colours.
    static COLORREF Text(COLORREF designed);
    static COLORREF Background(COLORREF designed);
    // 1 or 0 answers On so from now on; -1 asks the system again.
    static void SetForTest(int on);
};
