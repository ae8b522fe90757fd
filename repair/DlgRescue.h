// Page 5, the rescue center: the backup archives, restored or removed. An
// archive found missing leaves the list.
#pragma once

#include "ui/FontStatic.h"
#include "ui/Page.h"
#include "ui/XButton.h"

class CDEFApp;

class CDlgRescue : public CPage {
public:
    explicit CDlgRescue(CDEFApp& app);

    void RestoreBackup();
    void RemoveBackup();

private:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnShow(bool shown) override;
    void FillList();
    // The backupFiles entry of the selected row, or -1.
    int SelectedArchive() const;
    // As SelectedArchive, but without a selection it tells the user what to do.
    int SelectedOrSay(const wchar_t* button);
    void SizeColumns();
    // The "no backups" text shows while the list is empty.
    void ShowEmptyText();
    // Drops the entry and its row.
    void ForgetArchive(int index, int row);

    CDEFApp& app;
    CFontStatic title;
    CXButton restoreButton, removeButton;
};
