// A child dialog shown inside the main window's page area: white background,
// Enter does nothing and Esc goes to the parent's Cancel action.
#pragma once

#include "ui/Dialog.h"

class CPage : public CDialog {
public:
    explicit CPage(int templateId);
    ~CPage() override;

protected:
    void OnOK() override {}
    void OnCancel() override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
};
