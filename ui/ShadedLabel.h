// A plain label (wrapping as a static does) on a background colour of its
// own, for a text laid over a picture's area of that colour.
//
//   CShadedLabel line;  line.Attach(page, IDC_HOME_SCHEDULE);  line.SetColors(ink, mist);
#pragma once

#include "ui/Control.h"

class CShadedLabel : public CControl {
public:
    ~CShadedLabel() override;
    void SetColors(COLORREF text, COLORREF background);
    HBRUSH OnCtlColor(HDC dc) override;

private:
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    HBRUSH brush = nullptr;
};
