/*
 * Sets up the fixing page, which needs only a styled title.
 */
#include "repair/DlgFix.h"

#include "app/PageStyle.h"
#include "res/resource.h"

CDlgFix::CDlgFix(CDEFApp& app) : CPage(IDD_FIX), app(app) {}

bool CDlgFix::OnInit() {
    StyleTitle(title, hwnd);
    return true;
}
