// A child dialog shown inside the main window's page area: white background,
// Enter does nothing and Esc goes to the parent's Cancel action. The page
// names the button Enter presses when no button has the focus (its safe
// choice), or none.
#pragma once

#include <vector>

#include "ui/AnchorLayout.h"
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
    // Anchors the page's controls (as they are now, its designed layout):
    // from then on they follow the page's size.
    void SetAnchors(const std::vector<CAnchorLayout::Rule>& rules, UINT others = kAnchorTopLeft);
    // Places the anchored controls for the page's size now (after a change
    // of scale, which does not always change the page's size).
    void LayOutAgain();

protected:
    int defaultButton = 0;
    void OnOK() override {}
    void OnCancel() override;
    // After the controls have followed a new size of the page.
    virtual void OnLayout() {}
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    CAnchorLayout layout;
    COLORREF brushColor = RGB(255, 255, 255);
};
