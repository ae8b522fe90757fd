// The main window's pages by their index (CDEFDlg::ShowPage).
#pragma once

enum PageIndex {
    kHomePage = 0,
    kScanPageIndex,
    kResultsPageIndex,
    kFixingPage,
    kFixDonePage,
    kRescuePage,
    kSettingsPage,
    kReviewPage
};
