#include "AccessCommands.h"

// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PageCommands.h"

namespace {
const wchar_t kAboutCaption[] = L"About Veltrane";
const UINT kAboutCommand = 0x0010;

HWND AboutBox() { return FindWindowW(L"#32770", kAboutCaption); }

HWND VisiblePage(HWND main) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t type[64] = L"";
        GetClassNameW(child, type, 64);
        if (lstrcmpW(type, L"#32770") == 0 && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

std::wstring ClassOf(HWND window) {
    wchar_t type[64] = L"";
    GetClassNameW(window, type, 64);
    return type;
}

// The name of the control's client object, as a screen reader asks for it.
std::wstring AccessibleName(HWND control) {
    // oleacc is loaded as a screen reader loads it (its import library and
    // the uuid library both define IID_IAccessible).
    using ObjectFromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const auto objectFromWindow = reinterpret_cast<ObjectFromWindow>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
    IAccessible* object = nullptr;
    if (!objectFromWindow ||
        FAILED(objectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                reinterpret_cast<void**>(&object))) ||
        !object)
        return L"";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::wstring found;
    if (object->get_accName(self, &name) == S_OK && name) found = name;
    SysFreeString(name);
    object->Release();
    return found;
}

// A static that draws text and has none shows nothing; separators show no words.
bool ShowsNothing(HWND control) {
    if (ClassOf(control) != L"Static") return false;
    LONG_PTR kind = GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK;
    if (kind == SS_ETCHEDHORZ || kind == SS_ETCHEDVERT || kind == SS_ETCHEDFRAME) return true;
    if (kind == SS_BITMAP || kind == SS_ICON) return false;
    return GetWindowTextLengthW(control) == 0;
}

// The shown controls right below the window (pages are windows of their own).
void Collect(HWND parent, std::vector<HWND>& found) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && ClassOf(child) != L"#32770") found.push_back(child);
    }
}

int PrintNames(bool about) {
    std::vector<HWND> controls;
    if (about) {
        HWND box = AboutBox();
        if (!box) return 1;
        Collect(box, controls);
    } else {
        HWND main = FindMainWindow();
        HWND page = main ? VisiblePage(main) : nullptr;
        if (!page) return 1;
        Collect(main, controls);
        Collect(page, controls);
    }
    int unnamed = 0;
    for (HWND control : controls) {
        std::wstring name = AccessibleName(control);
        std::printf("%d\t%ls\t%ls\n", GetDlgCtrlID(control), ClassOf(control).c_str(), name.c_str());
        if (name.empty() && !ShowsNothing(control)) ++unnamed;
    }
    if (unnamed) std::printf("unnamed: %d\n", unnamed);
    return unnamed ? 1 : 0;
}

// The system menu of another process cannot be read under Wine: its command is chosen.
int ChooseAboutFromMenu() {
    HWND main = FindMainWindow();
    return main && PostMessageW(main, WM_SYSCOMMAND, kAboutCommand, 0) ? 0 : 1;
}
}  // namespace

int RunAccessCommand(const std::wstring& command, int argc, wchar_t** argv) {
    auto arg = [&](int i) { return i < argc ? std::wstring(argv[i]) : std::wstring(); };
    if (command == L"names") {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        int result = PrintNames(arg(2) == L"about");
        CoUninitialize();
        return result;
    }
    if (command == L"about-menu") return ChooseAboutFromMenu();
    if (command == L"about-shown") {
        DWORD start = GetTickCount(), timeout = wcstoul(arg(2).c_str(), nullptr, 10);
        while (!(AboutBox() && IsWindowVisible(AboutBox()))) {
            if (GetTickCount() - start > timeout) return 1;
            Sleep(50);
        }
        return 0;
    }
    if (command == L"about-key") {
        // Real keyboard input to the About box, brought to the foreground first.
        HWND box = AboutBox();
        if (!box) return 1;
        SetForegroundWindow(box);
        Sleep(100);
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = static_cast<WORD>(wcstoul(arg(2).c_str(), nullptr, 0));
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        return SendInput(2, keys, sizeof(INPUT)) == 2 ? 0 : 1;
    }
    if (command == L"about-text") {
        HWND box = AboutBox();
        HWND control = box ? GetDlgItem(box, _wtoi(arg(2).c_str())) : nullptr;
        if (!control) return 1;
        // An edit box's content is no caption: asked of the control itself.
        LRESULT length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(
            SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(&text[0]))));
        std::printf("%ls\n", text.c_str());
        return 0;
    }
    return -1;
}
