/*
 * Decides how each page's controls follow the page when its size changes. The page's template
 * picks a set of rules, one per control, and the finished set goes to the page together with one
 * anchor for the controls that have no rule.
 */
#include "app/PageAnchors.h"

#include <iterator>

#include "res/resource.h"

// Starts from the two heading rules and adds those of the template. A template without a case
// keeps just the heading rules, with its other controls at the top left.
void AnchorPage(CPage& page, int templateId) {
    const CAnchorLayout::Rule heading[] = {{IDC_PAGE_TITLE, kAnchorTopWide}, {IDC_PAGE_RULE, kAnchorTopWide}};
    std::vector<CAnchorLayout::Rule> rules(std::begin(heading), std::end(heading));
    UINT others = kAnchorTopLeft;
    switch (templateId) {
        case IDD_HOME:
            // The heading rules go too, so that everything on this page falls under the one centre
            // anchor and moves together.
            rules.clear();
            others = kAnchorCentre;
            break;
        case IDD_SCAN:
            rules.insert(rules.end(), {{IDC_STATUS_TEXT, kAnchorTopWide}, {IDC_PAGE_BUTTON, kAnchorBottomRight}});
            break;
        case IDD_SCAN_RESULT:
            rules.insert(rules.end(), {{IDC_REVIEW_BUTTON, kAnchorBottomLeft}, {IDC_PAGE_BUTTON, kAnchorBottomRight}});
            break;
        case IDD_REVIEW:
            // Only one control on a page takes kAnchorAll, here the list: it absorbs the change in
            // height, while the controls at the bottom keep their own. Two such controls, one
            // above the other, would grow into each other.
            rules.insert(rules.end(), {{IDC_REVIEW_LIST, kAnchorAll},
                                       {IDC_REVIEW_DETAILS, kAnchorBottomWide},
                                       {IDC_REVIEW_COUNT, kAnchorBottom},
                                       {IDC_REVIEW_SELECT_ALL, kAnchorBottomLeft},
                                       {IDC_REVIEW_SELECT_NONE, kAnchorBottomLeft},
                                       {IDC_REVIEW_OPEN_EDITOR, kAnchorBottomLeft},
                                       {IDC_REVIEW_SAVE_REPORT, kAnchorBottomRight},
                                       {IDC_REVIEW_IGNORE, kAnchorBottomLeft},
                                       {IDC_PAGE_BUTTON, kAnchorBottomRight}});
            break;
        case IDD_FIX:
            rules.insert(rules.end(), {{IDC_STATUS_TEXT, kAnchorTopWide},
                                       {IDC_FIX_PROGRESS_TEXT, kAnchorTopWide},
                                       {IDC_FIX_PROGRESS, kAnchorTopWide}});
            break;
        case IDD_FIX_RESULT:
            rules.insert(rules.end(), {{IDC_LAST_SCAN_TEXT, kAnchorTopWide},
                                       {IDC_STATUS_TEXT, kAnchorAll},
                                       {IDC_UNDO_REPAIR, kAnchorBottomRight},
                                       {IDC_SCAN_AGAIN, kAnchorBottomRight}});
            break;
        case IDD_RESCUE:
            rules.insert(rules.end(), {{IDC_BACKUP_LIST, kAnchorAll},
                                       {IDC_BACKUP_EMPTY, kAnchorCentre},
                                       {IDC_BACKUP_DETAILS, kAnchorBottomWide},
                                       {IDC_RESTORE_PROGRESS, kAnchorBottomWide},
                                       {IDC_PAGE_BUTTON, kAnchorBottomRight},
                                       {IDC_REMOVE_BUTTON, kAnchorBottomRight},
                                       {IDC_MACHINE_BACKUPS, kAnchorBottomLeft}});
            break;
        case IDD_SETTINGS:
            // The options stay at the top and the ignored items take the remaining height, so a
            // control added below the list needs a bottom anchor or the growing list would cover
            // it.
            rules.insert(rules.end(), {{IDC_RUN_AT_STARTUP, kAnchorTopWide},
                                       {IDC_AUTO_REPAIR, kAnchorTopWide},
                                       {IDC_WEEKLY_SCAN, kAnchorTopWide},
                                       {IDC_SETTINGS_TASK_STATUS, kAnchorTopWide},
                                       {IDC_IGNORED_LIST, kAnchorAll},
                                       {IDC_IGNORED_REMOVE, kAnchorBottomRight},
                                       {IDC_SETTINGS_ABOUT, kAnchorBottomLeft},
                                       {IDC_SETTINGS_VERSION, kAnchorBottomLeft}});
            break;
    }
    page.SetAnchors(rules, others);
}
