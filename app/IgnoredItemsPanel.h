// The settings page's "Ignored items": the entries of IgnoreList.dat as key,
// value and data, and "Remove" to take the highlighted ones out of the file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/XButton.h"

class CDEFApp;

class CIgnoredItemsPanel {
public:
    explicit CIgnoredItemsPanel(CDEFApp& app) : app(app) {}

    void Attach(HWND page);
    // Reads the file again and shows its entries in file order.
    void Refresh();
    // True when the command was the panel's.
    bool OnCommand(int id);

private:
    void RemoveHighlighted();

    CDEFApp& app;
    HWND page = nullptr;
    HWND list = nullptr;
    CXButton removeButton;
    std::vector<std::wstring> shown;  // the entries behind the rows
};
