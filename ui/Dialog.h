// A dialog built from a template: one dialog procedure stores the object at
// WM_INITDIALOG and dispatches to virtual handlers; WM_DRAWITEM and
// WM_CTLCOLORSTATIC go back to the control objects (CControl) first.
//
//   class CAbout : public CDialog { ... };  CAbout dlg(110);  dlg.DoModal(nullptr);
#pragma once

#include "ui/Window.h"

// Gets every message of a modal loop before it is dispatched; true swallows it.
class IMessageHook {
public:
    virtual ~IMessageHook() {}
    virtual bool PreTranslateMessage(MSG& msg) = 0;
};

class CDialog : public CWindow {
public:
    explicit CDialog(int templateId) : templateId(templateId) {}
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog with a message loop of our own, so that the filter sees
    // every message; returns the code given to End (or IDCANCEL on WM_QUIT).
    INT_PTR DoModal(HWND parent, IMessageHook* filter = nullptr);
    // A modeless dialog, for example a page that is a child of its parent.
    bool Create(HWND parent);
    void End(INT_PTR code);
    void Destroy();
    int TemplateId() const { return templateId; }

    static HINSTANCE ResourceInstance();
    static void SetResourceInstance(HINSTANCE instance);

protected:
    virtual bool OnInit() { return true; }
    virtual bool OnCommand(int id, int code, HWND control);
    virtual void OnOK() { End(IDOK); }
    virtual void OnCancel() { End(IDCANCEL); }
    virtual bool OnNotify(NMHDR&) { return false; }
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnShow(bool) {}
    virtual void OnDestroy() {}
    // Everything without a handler of its own; set handled to answer.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    // When set, the dialog and its static controls are painted with it
    // (black text, transparent background).
    HBRUSH backgroundBrush = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    int templateId;
    bool modal = false;
    bool ended = false;
    INT_PTR endCode = IDCANCEL;
};
