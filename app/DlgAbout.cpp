/*
 * Fills the About box when it opens and adds its entry to a window's system menu. The notices come
 * from an embedded resource, turned from UTF-8 into the wide text the edit box takes.
 */
#include "app/DlgAbout.h"

#include <string>

#include "Version.h"
#include "res/resource.h"
#include "ui/AccessibleName.h"

namespace {
// The notices resource, plain text in UTF-8.
std::wstring NoticesText() {
    HINSTANCE instance = CDialog::ResourceInstance();
    HRSRC found =
        FindResourceW(instance, MAKEINTRESOURCEW(IDR_THIRD_PARTY_NOTICES), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    // Resource data carries no terminator, so its size bounds the conversion. A missing resource
    // leaves size and length at 0 and the text empty.
    int size = bytes ? static_cast<int>(SizeofResource(instance, found)) : 0;
    int length = size > 0 ? MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0) : 0;
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, bytes, size, &text[0], length);
    return text;
}
}  // namespace

CDlgAbout::CDlgAbout() : CDialog(IDD_ABOUT) {}

void CDlgAbout::AddToSystemMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The command's low four bits are zero, as WM_SYSCOMMAND keeps those bits for the system.
    AppendMenuW(menu, MF_STRING, kSystemMenuCommand, L"&About Veltrane...");
}

bool CDlgAbout::OnInit() {
    SetItemText(IDC_ABOUT_VERSION, L"Version " VELTRANE_VERSION_WSTRING);
    HWND notices = Item(IDC_ABOUT_NOTICES);
    SetWindowTextW(notices, NoticesText().c_str());
    // An edit box's text is its content: the label names it.
    NameControl(notices, L"Third-party notices");
    SetFocus(Item(IDOK));
    return false;  // the focus is placed
}
