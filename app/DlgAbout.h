// The About box: the program's name, version and licence, and the notices of
// the libraries built into it (res/ThirdPartyNotices.txt, embedded). Opened
// from the settings page and from the window's system menu; Enter or Esc
// closes it.
//
//   CDlgAbout about;  about.DoModal(owner);
#pragma once

#include "ui/Dialog.h"

class CDlgAbout : public CDialog {
public:
    CDlgAbout();

    // The command the window's system menu carries for it.
    static const UINT kSystemMenuCommand = 0x0010;
    static void AddToSystemMenu(HWND window);

private:
    bool OnInit() override;
};
