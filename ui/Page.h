// A child dialog shown inside the main window's page area: white background,
// Enter does nothing and Esc goes to the parent's Cancel action. The page
// names the button Enter presses when no button has the focus (its safe
// choice), or none.
#pragma once

#include "ui/Dialog.h"

// True for a control that Enter presses when it has the focus: a push
// button, plain or owner-drawn; not a check box, radio button or group box.
bool EnterPresses(HWND control);

class CPage : public CDialog {
public:
    explicit CPage(int templateId);
    ~CPage() override;

    // The control id Enter presses, or 0.
    int DefaultButton() const { return defaultButton; }

protected:
    int defaultButton = 0;
    void OnOK() override {}
    void OnCancel() override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
};
