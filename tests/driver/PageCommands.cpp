/*
 * Reads and operates the program's pages, lists, message boxes and dialogs from another process.
 * RunPageCommand picks the command and hands the longer ones to helpers, which find their windows
 * afresh, starting from the main window that FindMainWindow recognises by a window property. List
 * view and header structures pass through RemoteBuffer, because those messages carry pointers that
 * must be valid in the program's process. Waiting is done by polling in Wait. What is found gets
 * printed, and the result becomes the exit code, with -1 for a command that belongs elsewhere.
 */
#include "PageCommands.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The id of a message box's text. It serves both to tell such a box from other dialogs and to read
// what it says.
const int kMessageTextId = 0xFFFF;

// The main window, its pages, message boxes and file dialogs all share this system class, so a
// match narrows the search but does not yet say which of them it is.
bool IsDialogClass(HWND window) {
    wchar_t cls[64] = L"";
    GetClassNameW(window, cls, 64);
    return lstrcmpW(cls, L"#32770") == 0;
}

// Reads the caption, up to 2047 characters. That serves pages, buttons and statics; the content of
// an edit control has to be asked for with WM_GETTEXT, as edit-text does.
std::wstring Text(HWND window) {
    wchar_t text[2048] = L"";
    GetWindowTextW(window, text, 2048);
    return text;
}

// What FindTopLevel looks for and what it found. A process of 0 accepts every process, wantBox
// chooses between a message box and the main window, and found stays null unless a window matches.
struct Search {
    DWORD process;
    HWND found;
    bool wantBox;
};

// EnumWindows goes from the top of the Z order down, and FALSE ends it, so the topmost match is
// the one reported.
BOOL CALLBACK FindTopLevel(HWND window, LPARAM lParam) {
    Search& search = *reinterpret_cast<Search*>(lParam);
    if (!IsDialogClass(window) || !IsWindowVisible(window)) return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The search for the main window runs with 0, since its process is not known until it is
    // found.
    if (search.process && process != search.process) return TRUE;
    bool isMain = GetPropW(window, L"Veltrane") != nullptr;
    // The property is tested first, so that the main window cannot pass for a box even if it holds
    // a control with this id.
    bool isBox = !isMain && GetDlgItem(window, kMessageTextId) != nullptr;
    if ((search.wantBox && isBox) || (!search.wantBox && isMain)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The process is taken from the main window, so boxes of other programs are ignored. It follows
// that no box is found while there is no visible main window.
HWND MessageBoxWindow() {
    HWND main = FindMainWindow();
    if (!main) return nullptr;
    Search search = {0, nullptr, true};
    GetWindowThreadProcessId(main, &search.process);
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Does the main window lookup itself and gives null when that fails, so a caller has one result to
// test.
HWND VisiblePage() {
    HWND main = FindMainWindow();
    for (HWND child = main ? GetWindow(main, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsDialogClass(child) && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

// Finds a hidden page as well, which lets the text command read a page that is not in front.
HWND PageNamed(const std::wstring& name) {
    HWND main = FindMainWindow();
    for (HWND child = main ? GetWindow(main, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsDialogClass(child) && Text(child) == name) return child;
    }
    return nullptr;
}

// Looks on the given page, or else the visible one, and then among the main window's own controls.
// When an id exists in both places the page wins, the reverse of Click in GuiDriver.cpp.
HWND Control(int id, HWND page = nullptr) {
    HWND main = FindMainWindow();
    if (!main) return nullptr;
    if (!page) page = VisiblePage();
    HWND control = page ? GetDlgItem(page, id) : nullptr;
    return control ? control : GetDlgItem(main, id);
}

// Takes a callable of any type, so a lambda can keep the window it found for the caller. The
// condition is tested before the clock, so it runs at least once even with a timeout of 0.
template <typename Condition>
bool Wait(DWORD timeoutMs, Condition condition) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// Writes UTF-8 whatever the console's code page, so that a script reads the same bytes everywhere,
// and flushes so that each line arrives at once.
void Print(const std::wstring& text) {
    std::string out;
    // With a length of -1 the count includes the closing zero: one accented letter gives n = 3 for
    // a string of 2 bytes. The second call writes all n, its zero landing on the string's own
    // terminator.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    out.resize(n > 0 ? n - 1 : 0);
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
}

// Memory in the program's process for the list view's structures.
class RemoteBuffer {
public:
    // When the process cannot be opened or the memory not allocated, address stays null and Write
    // and Read return false, which is how callers learn of it.
    RemoteBuffer(HWND window, SIZE_T size) : size(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process) address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        // MEM_RELEASE requires a size of 0 and frees the whole block. It needs the process handle,
        // so that is closed afterwards.
        if (address) VirtualFreeEx(process, address, 0, MEM_RELEASE);
        if (process) CloseHandle(process);
    }
    bool Write(const void* data, SIZE_T n, SIZE_T offset = 0) {
        return address && WriteProcessMemory(process, static_cast<char*>(address) + offset, data, n, nullptr);
    }
    bool Read(void* data, SIZE_T n, SIZE_T offset = 0) {
        return address && ReadProcessMemory(process, static_cast<char*>(address) + offset, data, n, nullptr);
    }
    // The pointer means something in the program's process alone: pass it in a message, but do not
    // read or write through it here. The offset is not checked against the size.
    char* At(SIZE_T offset) { return static_cast<char*>(address) + offset; }

private:
    HANDLE process = nullptr;
    void* address = nullptr;
    SIZE_T size;
};

// Puts the item structure at the start of one remote block and the text buffer 256 bytes in,
// beyond the structure's end. The list view reads the structure in this program's layout, so both
// processes need the same pointer size.
std::wstring ListItemText(HWND list, int row, int column) {
    const SIZE_T textOffset = 256, textChars = 512;
    RemoteBuffer buffer(list, textOffset + textChars * sizeof(wchar_t));
    LVITEMW item = {};
    item.iSubItem = column;
    // The list view writes through this pointer, so it must be an address in its own process.
    item.pszText = reinterpret_cast<LPWSTR>(buffer.At(textOffset));
    item.cchTextMax = textChars;
    if (!buffer.Write(&item, sizeof(item))) return L"";
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buffer.At(0)));
    wchar_t text[512] = L"";
    // One character less than the array is read, so the last element keeps its zero and ends the
    // text, which can have up to 511 characters.
    buffer.Read(text, sizeof(text) - sizeof(wchar_t), textOffset);
    return text;
}

int PrintRows() {
    // The list has a fixed id, so the page that holds it must be the visible one; otherwise the
    // command exits with 1.
    HWND list = Control(1013);
    if (!list) return 1;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) Print(ListItemText(list, row, 0) + L"\t" + ListItemText(list, row, 1));
    return 0;
}

// The width in pixels in the list's own font, without the padding a cell adds; -1 when the text
// could not be copied over. The length includes the closing zero.
int StringWidth(HWND list, const std::wstring& text) {
    RemoteBuffer buffer(list, (text.size() + 1) * sizeof(wchar_t));
    if (!buffer.Write(text.c_str(), (text.size() + 1) * sizeof(wchar_t))) return -1;
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(buffer.At(0))));
}

// Whether the list shows a horizontal scroll bar, and how many cells and
// headers are narrower than their text.
int PrintListFit(int id) {
    HWND list = Control(id);
    if (!list) return 1;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A list without a header counts as having no columns, so nothing is measured and just the
    // scroll bar is reported.
    int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    const wchar_t* headers[2] = {L"Name", L"Date and Time"};
    int cut = 0;
    // The rescue list's two columns with their titles; another list's every column.
    const int checked = id == 1013 ? 2 : columns;
    for (int c = 0; c < columns && c < checked; ++c) {
        int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
        // The list view pads a cell's text by about 6 pixels on each side.
        if (id == 1013 && StringWidth(list, headers[c]) + 12 > width) ++cut;
        for (int row = 0; row < rows; ++row) {
            // In a column 100 pixels wide a text of 88 fits, as 88 + 12 = 100, and one of 89
            // counts as cut.
            if (StringWidth(list, ListItemText(list, row, c)) + 12 > width) ++cut;
        }
    }
    // The system sets and clears this style as the scroll bar comes and goes, so it tells what
    // shows now.
    bool hscroll = (GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL) != 0;
    std::printf("hscroll=%d cut=%d\n", hscroll ? 1 : 0, cut);
    return 0;
}

// Adds the row to the selection and gives it the focus. In a list that allows several selected
// rows the others stay selected; SelectOnly clears them first.
int SelectRow(int row) {
    HWND list = Control(1013);
    if (!list) return 1;
    RemoteBuffer buffer(list, sizeof(LVITEMW));
    LVITEMW item = {};
    // The mask names the bits that may change. Without it the state below would have no effect.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (!buffer.Write(&item, sizeof(item))) return 1;
    return SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(buffer.At(0))) ? 0 : 1;
}

// Without a header the answer is 1, so that PrintCheckRows still prints the first column.
int ColumnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

bool RowChecked(HWND list, int row) {
    // The state image's index sits in bits 12 to 15: 0x2000 gives 2, a ticked box, 0x1000 gives 1,
    // an empty one, and 0 means that the row has no box.
    return ((SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Every row as "<box 1/0><TAB>column 0<TAB>column 1...".
int PrintCheckRows(int id) {
    HWND list = Control(id);
    if (!list) return 1;
    int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), columns = ColumnCount(list);
    for (int row = 0; row < count; ++row) {
        std::wstring line = RowChecked(list, row) ? L"1" : L"0";
        for (int c = 0; c < columns; ++c) line += L"\t" + ListItemText(list, row, c);
        Print(line);
    }
    return 0;
}

// Changes the bits in mask to those in state and leaves the rest alone. A row of -1 applies it to
// every row, which SelectOnly uses to clear the list.
bool SetRowState(HWND list, int row, UINT state, UINT mask) {
    RemoteBuffer buffer(list, sizeof(LVITEMW));
    LVITEMW item = {};
    item.stateMask = mask;
    item.state = state;
    return buffer.Write(&item, sizeof(item)) &&
           SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(buffer.At(0)));
}

// Rests the mouse on a cell of list view ID, then waits for a tip of the
// program's to show and prints its text ("" when none shows in time).
BOOL CALLBACK FindShownTip(HWND window, LPARAM lParam) {
    HWND& found = *reinterpret_cast<HWND*>(lParam);
    wchar_t name[64] = L"";
    DWORD process = 0, mainProcess = 0;
    GetWindowThreadProcessId(window, &process);
    GetWindowThreadProcessId(FindMainWindow(), &mainProcess);
    GetClassNameW(window, name, 64);
    // The process test keeps out tips of other programs, and the visibility test those that exist
    // but do not show.
    if (process != mainProcess || lstrcmpiW(name, TOOLTIPS_CLASSW) != 0 || !IsWindowVisible(window)) return TRUE;
    found = window;
    return FALSE;
}

int HoverCell(int id, int row, int column, DWORD timeoutMs) {
    HWND list = Control(id);
    if (!list) return 1;
    // The rectangle is given relative to the list's client area, so a row scrolled out of view
    // would put the cursor outside the list.
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT rect = {};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: top holds the column and left
    // the part wanted. Both are overwritten by the answer.
    rect.top = column;
    rect.left = LVIR_BOUNDS;
    if (!buffer.Write(&rect, sizeof(rect)) ||
        !SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(buffer.At(0))) ||
        !buffer.Read(&rect, sizeof(rect)))
        return 1;
    // Column 0's bounds are the whole row's: aim at its text after the box.
    POINT at = {column == 0 ? rect.left + 60 : (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(list, &at);
    // The cursor goes 3 pixels to the side first, so that there is a real movement even when it
    // already rested on the target.
    SetCursorPos(at.x - 3, at.y);
    Sleep(100);
    SetCursorPos(at.x, at.y);
    HWND tip = nullptr;
    Wait(timeoutMs, [&] {
        // Reset in each round, because the enumeration leaves the variable alone when it finds
        // nothing.
        tip = nullptr;
        EnumWindows(FindShownTip, reinterpret_cast<LPARAM>(&tip));
        return tip != nullptr;
    });
    wchar_t text[4096] = L"";
    DWORD_PTR got = 0;
    // The system carries WM_GETTEXT between processes itself, so a local buffer will do here,
    // unlike for the list view messages.
    if (tip) SendMessageTimeoutW(tip, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
    Print(text);
    return 0;
}

// A double click on the row's text in the first column, as the mouse gives it.
int DoubleClickRow(int id, int row) {
    HWND list = Control(id);
    if (!list) return 1;
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT rect = {};
    // The label is the text alone, so the middle of this rectangle lies clear of the check box.
    rect.left = LVIR_LABEL;
    if (!buffer.Write(&rect, sizeof(rect)) ||
        !SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(buffer.At(0))) ||
        !buffer.Read(&rect, sizeof(rect)))
        return 1;
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    // Posted in client coordinates, without moving the cursor. The command returns before the list
    // has handled the click, so a window opened by it cannot hold up the driver.
    return PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at) && PostMessageW(list, WM_LBUTTONUP, 0, at) ? 0 : 1;
}

// Highlights exactly the given rows; the first one gets the focus.
int SelectOnly(int id, int argc, wchar_t** argv, int first) {
    HWND list = Control(id);
    // Clearing comes first; with no rows given it is all that happens, and the command succeeds
    // with nothing selected.
    if (!list || !SetRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED)) return 1;
    for (int i = first; i < argc; ++i) {
        // The state also serves as the mask, so the later rows do not touch the focus. For rows 2
        // 5 7, row 2 is selected and focused, while 5 and 7 are just selected.
        UINT state = LVIS_SELECTED | (i == first ? LVIS_FOCUSED : 0);
        if (!SetRowState(list, _wtoi(argv[i]), state, state)) return 1;
    }
    return 0;
}

// Measures row 0 to turn rows into the pixels that LVM_SCROLL expects. An empty list gives 0, so
// scrolling it moves nothing.
int RowHeight(HWND list) {
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    if (!buffer.Write(&r, sizeof(r)) || !SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(buffer.At(0))))
        return 0;
    buffer.Read(&r, sizeof(r));
    return r.bottom - r.top;
}

// Clicks row's check box as the mouse would, when it is not already as wanted.
int ClickCheck(int id, int row, bool wanted) {
    HWND list = Control(id);
    if (!list) return 1;
    // A click toggles the box, so clicking one that is already right would undo it.
    if (RowChecked(list, row) == wanted) return 0;
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    if (!buffer.Write(&r, sizeof(r)) ||
        !SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(buffer.At(0))))
        return 1;
    buffer.Read(&r, sizeof(r));
    // The box is the row's state image, at its left end.
    LPARAM at = MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
    // Press and release are both posted, because a list view handling a press may wait for the
    // release; a press that was sent could hold up the driver before it got to the release.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    // The clicks are handled later on the program's thread, so the box itself is watched and
    // decides the exit code.
    return Wait(3000, [&] { return RowChecked(list, row) == wanted; }) ? 0 : 1;
}

// A real left click (SendInput, the program in the foreground) on row's cell
// in column, a few pixels inside its left edge, or, for column -1, on the
// row's check box at the row's left end;
// held ("ctrl", "shift" or "") is pressed meanwhile. Twice for a double click.
int MouseCell(int id, int row, int column, const std::wstring& held, bool twice) {
    HWND list = Control(id);
    HWND main = FindMainWindow();
    if (!list || !main) return 1;
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
    RemoteBuffer buffer(list, sizeof(RECT));
    RECT r = {};
    // For a column, top passes its index to LVM_GETSUBITEMRECT. For the check box the whole row is
    // asked for with LVM_GETITEMRECT, which needs just the part in left.
    r.top = column < 0 ? 0 : column;
    r.left = LVIR_BOUNDS;
    if (!buffer.Write(&r, sizeof(r)) ||
        !SendMessageW(list, column < 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT, row,
                      reinterpret_cast<LPARAM>(buffer.At(0))) ||
        !buffer.Read(&r, sizeof(r)))
        return 1;
    // The box is the state image at the row's left end, as a user sees it.
    POINT at = {r.left + (column < 0 ? 9 : 6), (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    DWORD thread = GetWindowThreadProcessId(main, nullptr);
    // Windows limits which process may bring a window to the front. Sharing the input state with
    // the window's thread lets the call through; it is undone right after, before any input is
    // made.
    AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
    SetForegroundWindow(main);
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    Sleep(100);
    SetCursorPos(at.x, at.y);
    Sleep(100);
    // Everything is collected and passed in one call, so no other input slips in between and two
    // clicks come close enough to count as a double click. With ctrl held, a double click makes 6
    // entries: key down, two presses with their releases, key up.
    std::vector<INPUT> inputs;
    auto add = [&](bool keyboard, DWORD flags, WORD vk) {
        INPUT in = {};
        if (keyboard) {
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = vk;
            in.ki.dwFlags = flags;
        } else {
            in.type = INPUT_MOUSE;
            in.mi.dwFlags = flags;
        }
        inputs.push_back(in);
    };
    const WORD key = held == L"ctrl" ? VK_CONTROL : held == L"shift" ? VK_SHIFT : 0;
    if (key) add(true, 0, key);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        add(false, MOUSEEVENTF_LEFTDOWN, 0);
        add(false, MOUSEEVENTF_LEFTUP, 0);
    }
    // Without this release the key would stay down for the whole desktop after the driver has
    // ended.
    if (key) add(true, KEYEVENTF_KEYUP, key);
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // SendInput merely queues the input; the pause lets the program act on it before the next
    // command looks.
    Sleep(400);
    return sent == inputs.size() ? 0 : 1;
}

// Clicks a column header as the mouse would.
int ClickHeader(int id, int column) {
    HWND list = Control(id);
    HWND header = list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header) return 1;
    // The header is a window of its own inside the list, so the rectangle and the clicks are in
    // its coordinates. The message just fills the rectangle, so nothing is written to the buffer
    // beforehand.
    RemoteBuffer buffer(header, sizeof(RECT));
    RECT r = {};
    if (!SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(buffer.At(0)))) return 1;
    buffer.Read(&r, sizeof(r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(header, WM_LBUTTONUP, 0, at);
    // The clicks are posted, so this leaves the list time to react before a script reads its rows.
    Sleep(300);
    return 0;
}

// Real key presses into the control, so that the program sees the key state.
// A key's press and release, inside a press and release of held (0: none).
std::vector<INPUT> KeyStrokes(WORD key, WORD held) {
    std::vector<INPUT> inputs;
    auto press = [&](WORD vk, bool up) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    if (held) press(held, false);
    press(key, false);
    press(key, true);
    if (held) press(held, true);
    return inputs;
}

// Puts the focus on the control and sends it a real key, with Ctrl held if asked, so that the
// program's own key handling runs.
int TypeKeys(int id, bool control, WORD key) {
    HWND main = FindMainWindow();
    HWND target = Control(id);
    if (!main || !target) return 1;
    DWORD thread = GetWindowThreadProcessId(main, nullptr);
    // SetFocus works on windows of the calling thread's input queue, so the two threads stay
    // attached while the focus is set and the keys are delivered.
    AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
    SetForegroundWindow(main);
    SetFocus(target);
    std::vector<INPUT> inputs = KeyStrokes(key, control ? VK_CONTROL : 0);
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Sleep(500);
    // Detached after the pause, once the program has had time to take the keys.
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
    return sent == inputs.size() ? 0 : 1;
}

// A common file dialog of the program (a dialog that is neither the main
// window nor a message box): its OK takes the name it offers.
BOOL CALLBACK FindFileDialog(HWND window, LPARAM lParam) {
    HWND& found = *reinterpret_cast<HWND*>(lParam);
    DWORD process = 0, mainProcess = 0;
    GetWindowThreadProcessId(window, &process);
    GetWindowThreadProcessId(FindMainWindow(), &mainProcess);
    if (!IsDialogClass(window) || !IsWindowVisible(window) || process != mainProcess) return TRUE;
    // What remains after the main window and message boxes are ruled out is taken to be a file
    // dialog.
    if (GetPropW(window, L"Veltrane") || GetDlgItem(window, kMessageTextId)) return TRUE;
    found = window;
    return FALSE;
}

int FileDialogOk(DWORD timeoutMs) {
    HWND dialog = nullptr;
    if (!Wait(timeoutMs, [&] {
            dialog = nullptr;
            EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&dialog));
            return dialog != nullptr;
        }))
        return 1;
    // The title is printed before OK is pressed, as it cannot be read once the dialog has gone.
    Print(Text(dialog));
    // Posted, since OK may bring up a further question, and a sent message would wait for its
    // answer.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // A dialog that stays up gives exit code 1. The timeout applies to each of the two waits, so
    // the command can take twice as long.
    return Wait(timeoutMs, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }) ? 0 : 1;
}

// Waits for a message box and prints its text. With button 0 it stops there and leaves the box
// open, which is how the box command reads one; otherwise it presses the button with that id and
// waits for the box to close.
int Answer(int button, DWORD timeoutMs) {
    HWND box = nullptr;
    if (!Wait(timeoutMs, [&] { return (box = MessageBoxWindow()) != nullptr; })) {
        std::printf("no message box\n");
        return 1;
    }
    // Read before the answer is posted, because the text goes away with the box.
    Print(Text(GetDlgItem(box, kMessageTextId)));
    if (button) PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    if (button && !Wait(timeoutMs, [&] { return !IsWindow(box) || !IsWindowVisible(box); })) return 1;
    return 0;
}

// GetFocus sees just the caller's own thread, so the window thread's state is queried instead. The
// result is null when no control there has the focus.
HWND FocusedControl(DWORD* threadOut = nullptr) {
    HWND main = FindMainWindow();
    if (!main) return nullptr;
    DWORD thread = GetWindowThreadProcessId(main, nullptr);
    if (threadOut) *threadOut = thread;
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the structure states its size.
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

// Samples the visible page's name until page END shows, and prints one line for each stretch:
// name, number of samples, milliseconds. A page seen 12 times over 130 ms ends its line in 12 130.
// A page that shows again later gets a line of its own.
int SamplePages(const std::wstring& end, DWORD timeoutMs) {
    std::wstring last;
    int count = 0;
    DWORD start = GetTickCount(), runStart = start;
    auto flush = [&] {
        // The count is 0 before the first page is seen, so that first change prints nothing.
        if (count) std::printf("%ls %d %lu\n", last.c_str(), count, GetTickCount() - runStart);
    };
    for (;;) {
        HWND page = VisiblePage();
        std::wstring name = page ? Text(page) : L"none";
        if (name != last) {
            flush();
            last = name;
            count = 0;
            runStart = GetTickCount();
        }
        // Counted before the test for the end, so the last page is reported with at least one
        // sample.
        ++count;
        if (name == end) break;
        if (GetTickCount() - start > timeoutMs) {
            flush();
            std::printf("timeout\n");
            return 1;
        }
        Sleep(10);
    }
    flush();
    std::fflush(stdout);
    return 0;
}

// Answers the message box, then reads the control of the visible page every
// 10 ms until page END shows (or, with END "box", the next message box),
// printing each text it shows once ("text: ...") and the longest time the
// window thread took to answer one of these reads ("longest N"): a window
// that works on its own thread answers at once. The first read is told
// apart ("settle N"): under Wine a window answers nothing for about two
// seconds after a message box closed, whatever it does.
int AnswerAndWatch(int button, int id, const std::wstring& end, DWORD timeoutMs) {
    // Answer returns after the box has closed, so with END "box" a box found in the loop is the
    // next one and not the one just answered.
    if (Answer(button, timeoutMs) != 0) return 1;
    HWND main = FindMainWindow();
    std::wstring last;
    DWORD start = GetTickCount(), longest = 0, settle = 0;
    bool first = true;
    // Keeps the first reading apart, so that the wait after the box closed does not hide how the
    // window answers later.
    auto Note = [&](DWORD took) {
        if (first)
            settle = took;
        else if (took > longest)
            longest = took;
        first = false;
    };
    for (;;) {
        bool ended = end == L"box" ? MessageBoxWindow() != nullptr : [&] {
            HWND page = VisiblePage();
            return page && Text(page) == end;
        }();
        if (ended) break;
        if (GetTickCount() - start > timeoutMs) {
            std::printf("timeout\n");
            return 1;
        }
        HWND page = VisiblePage();
        HWND control = page ? GetDlgItem(page, id) : nullptr;
        if (control) {
            wchar_t text[512] = L"";
            DWORD_PTR got = 0;
            DWORD asked = GetTickCount();
            // The control's own thread has to serve WM_GETTEXT, so the time for the round trip
            // shows how long that thread was busy. A read that runs into the limit is still
            // counted below.
            if (SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 20000,
                                    &got)) {
                // An empty text is neither printed nor remembered: the same text before and after
                // a blank moment is printed once.
                if (text != last && text[0]) Print(std::wstring(L"text: ") + text);
                if (text[0]) last = text;
            }
            Note(GetTickCount() - asked);
        } else if (main) {
            DWORD_PTR got = 0;
            DWORD asked = GetTickCount();
            // Without the control, WM_NULL takes the place of the read: it does nothing, but the
            // window thread still has to serve it, so the time means the same.
            SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &got);
            Note(GetTickCount() - asked);
        }
        Sleep(10);
    }
    std::printf("settle %lu\nlongest %lu\n", static_cast<unsigned long>(settle), static_cast<unsigned long>(longest));
    std::fflush(stdout);
    return 0;
}

}  // namespace

// Takes the topmost visible dialog that carries the program's property, in any process. Null when
// the program is not running or its main window is hidden.
HWND FindMainWindow() {
    Search search = {0, nullptr, false};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Tells the parent of the click as the button itself would, without using the mouse. With post it
// returns before the handler runs, as is needed when that opens a modal box; without, it returns
// after the handler has finished. True means that the click was delivered, not that it had an
// effect.
bool PressButton(HWND button, bool post) {
    // A disabled button is refused, as a user could not press it either.
    if (!button || !IsWindowEnabled(button)) return false;
    LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) {
        // An automatic check box changes its tick when it is really clicked, not on the
        // notification below. The tick is set first, so that the handler reads the new state.
        bool ticked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendMessageW(button, BM_SETCHECK, ticked ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON) {
        // Their tick rules (three states, a group) stay with the button.
        return post ? PostMessageW(button, BM_CLICK, 0, 0) != FALSE : (SendMessageW(button, BM_CLICK, 0, 0), true);
    }
    WPARAM command = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
    HWND parent = GetParent(button);
    if (post) return PostMessageW(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(button)) != FALSE;
    SendMessageW(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(button));
    return true;
}

// Registry Editor's main window, once it shows.
int EditorWindow(DWORD timeoutMs, bool close) {
    HWND editor = nullptr;
    bool shown = Wait(timeoutMs, [&] {
        editor = FindWindowW(L"RegEdit_RegEdit", nullptr);
        return editor && IsWindowVisible(editor);
    });
    // The title is printed while the window still exists; closing comes after.
    Print(shown ? Text(editor) : L"<no editor>");
    if (shown && close) {
        PostMessageW(editor, WM_CLOSE, 0, 0);
        // The wait lets the next command start without the old window, but the exit code tells
        // just whether the editor was seen.
        Wait(10000, [&] { return !IsWindow(editor); });
    }
    return shown ? 0 : 1;
}

// Tests the command names in turn. Missing arguments are read as empty text, which makes an id 0,
// while timeouts have defaults of their own.
int RunPageCommand(const std::wstring& command, int argc, wchar_t** argv) {
    auto arg = [&](int i) { return i < argc ? std::wstring(argv[i]) : std::wstring(); };
    // The fallback stands in for a missing argument; one that is no number gives 0.
    auto number = [&](int i, DWORD fallback) { return i < argc ? wcstoul(argv[i], nullptr, 10) : fallback; };
    if (command == L"post-click" || command == L"post-nav") {
        int id = _wtoi(arg(2).c_str());
        HWND main = FindMainWindow();
        // post-nav takes the main window's own button, even when the visible page has a control
        // with the same id.
        HWND control = command == L"post-nav" && main ? GetDlgItem(main, id) : Control(id);
        return PressButton(control, true) ? 0 : 1;
    }
    if (command == L"text") {
        // A page name reaches a hidden page too. When no page has that name the result is null,
        // and Control then looks on the visible page.
        HWND page = argc > 3 ? PageNamed(arg(3)) : nullptr;
        HWND control = Control(_wtoi(arg(2).c_str()), page);
        if (!control) return 1;
        Print(Text(control));
        return 0;
    }
    if (command == L"edit-text") {
        // An edit control keeps its text itself: GetWindowText from another
        // process does not see it, WM_GETTEXT does.
        HWND control = Control(_wtoi(arg(2).c_str()));
        if (!control) return 1;
        wchar_t text[4096] = L"";
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(control, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000,
                                 &got))
            return 1;
        Print(text);
        return 0;
    }
    if (command == L"wait-text") {
        int id = _wtoi(arg(2).c_str());
        std::wstring want = arg(3);
        // The control is looked up again in each round, because the page may change during the
        // wait.
        bool ok = Wait(number(4, 10000), [&] {
            HWND control = Control(id);
            return control && Text(control) == want;
        });
        HWND control = Control(id);
        // Printed on a timeout as well, so that the script's output shows what was there instead.
        Print(control ? Text(control) : L"(no control)");
        return ok ? 0 : 1;
    }
    if (command == L"wait-page") {
        std::wstring want = arg(2);
        bool ok = Wait(number(3, 10000), [&] {
            HWND page = VisiblePage();
            return page && Text(page) == want;
        });
        HWND page = VisiblePage();
        Print(page ? Text(page) : L"none");
        return ok ? 0 : 1;
    }
    if (command == L"checked") {
        HWND control = Control(_wtoi(arg(2).c_str()));
        if (!control) return 1;
        std::printf("%d\n", SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
        return 0;
    }
    if (command == L"box") return Answer(0, number(2, 10000));
    if (command == L"file-dialog-ok") return FileDialogOk(number(2, 10000));
    if (command == L"answer") return Answer(_wtoi(arg(2).c_str()), number(3, 10000));
    if (command == L"no-box") {
        // Success here means that nothing came, so a good run takes the whole time, 2 seconds by
        // default, and a box ends it early with exit code 1.
        bool appeared = Wait(number(2, 2000), [] { return MessageBoxWindow() != nullptr; });
        if (appeared) Print(L"box: " + Text(GetDlgItem(MessageBoxWindow(), kMessageTextId)));
        return appeared ? 1 : 0;
    }
    if (command == L"visible" || command == L"enabled") {
        HWND control = Control(_wtoi(arg(2).c_str()));
        if (!control) return 1;
        bool yes = command == L"visible" ? IsWindowVisible(control) : IsWindowEnabled(control);
        std::printf("%d\n", yes ? 1 : 0);
        return 0;
    }
    if (command == L"pushed") {
        HWND main = FindMainWindow();
        HWND control = main ? GetDlgItem(main, _wtoi(arg(2).c_str())) : nullptr;
        if (!control) return 1;
        std::printf("%d\n", (SendMessageW(control, BM_GETSTATE, 0, 0) & BST_PUSHED) ? 1 : 0);
        return 0;
    }
    if (command == L"name") {
        HWND main = FindMainWindow();
        int id = _wtoi(arg(2).c_str());
        // Control prefers the page, so "main" is needed to reach a button of the main window whose
        // id the page uses too.
        HWND control = arg(3) == L"main" && main ? GetDlgItem(main, id) : Control(id);
        if (!control) return 1;
        Print(Text(control));
        return 0;
    }
    if (command == L"focus") {
        HWND focus = FocusedControl();
        if (!focus) return 1;
        std::printf("%d ", GetDlgCtrlID(focus));
        Print(Text(focus));
        return 0;
    }
    if (command == L"key") {
        // Real keyboard input to the program, which must be in the foreground.
        HWND main = FindMainWindow();
        if (!main) return 1;
        // SendInput goes to whatever has the focus in the foreground window, so the main window is
        // brought there first.
        SetForegroundWindow(main);
        Sleep(100);
        // Base 0 accepts both forms of a key code: 0x0D and 13 are the same key.
        WORD key = static_cast<WORD>(wcstoul(arg(2).c_str(), nullptr, 0));
        // An optional key held meanwhile: alt, ctrl, shift or win.
        WORD held = arg(3) == L"alt"     ? VK_MENU
                    : arg(3) == L"ctrl"  ? VK_CONTROL
                    : arg(3) == L"shift" ? VK_SHIFT
                    : arg(3) == L"win"   ? VK_LWIN
                                         : 0;
        std::vector<INPUT> inputs = KeyStrokes(key, held);
        return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size() ? 0 : 1;
    }
    if (command == L"box-default") {
        HWND box = nullptr;
        if (!Wait(number(2, 10000), [&] { return (box = MessageBoxWindow()) != nullptr; })) return 1;
        // The default button carries the default push-button style.
        HWND button = nullptr;
        for (HWND child = GetWindow(box, GW_CHILD); child && !button; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t cls[32] = L"";
            GetClassNameW(child, cls, 32);
            if (lstrcmpiW(cls, L"Button") == 0 &&
                (GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                button = child;
        }
        Print(button ? Text(button) : L"(none)");
        return 0;
    }
    if (command == L"box-owner") {
        HWND box = nullptr;
        if (!Wait(number(2, 10000), [&] { return (box = MessageBoxWindow()) != nullptr; })) return 1;
        HWND owner = GetWindow(box, GW_OWNER);
        HWND main = FindMainWindow();
        // A modal box disables its owner, so owner=main enabled=0 is what a box properly tied to
        // the main window gives. Without an owner enabled is 0 as well.
        std::printf("owner=%s enabled=%d\n",
                    !owner          ? "none"
                    : owner == main ? "main"
                                    : "other",
                    owner && IsWindowEnabled(owner) ? 1 : 0);
        return 0;
    }
    if (command == L"page-rect") {
        HWND page = VisiblePage();
        RECT area = {};
        if (!page || !GetWindowRect(page, &area)) return 1;
        // Left, top, width and height in screen coordinates, unlike the rect command, which puts
        // the size first.
        std::printf("%ld %ld %ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top);
        return 0;
    }
    if (command == L"screen-rect") {
        HWND control = Control(_wtoi(arg(2).c_str()));
        RECT area = {};
        if (!control || !GetWindowRect(control, &area)) return 1;
        std::printf("%ld %ld %ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top);
        return 0;
    }
    if (command == L"rows-per-page" || command == L"column-width") {
        HWND list = Control(_wtoi(arg(2).c_str()));
        if (!list) return 1;
        LRESULT value = command == L"rows-per-page" ? SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)
                                                    : SendMessageW(list, LVM_GETCOLUMNWIDTH, _wtoi(arg(3).c_str()), 0);
        std::printf("%ld\n", static_cast<long>(value));
        return 0;
    }
    if (command == L"sample-pages") return SamplePages(arg(2), number(3, 120000));
    if (command == L"answer-watch")
        return AnswerAndWatch(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()), arg(4), number(5, 600000));
    if (command == L"rows") return PrintRows();
    if (command == L"list-fit") return PrintListFit(argc > 2 ? _wtoi(arg(2).c_str()) : 1013);
    if (command == L"select-row") return SelectRow(_wtoi(arg(2).c_str()));
    if (command == L"check-rows") return PrintCheckRows(_wtoi(arg(2).c_str()));
    // Only "1" asks for a tick; any other value, or none, asks for the box to be cleared.
    if (command == L"set-check") return ClickCheck(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()), arg(4) == L"1");
    if (command == L"hover-cell")
        return HoverCell(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()), _wtoi(arg(4).c_str()), number(5, 5000));
    if (command == L"editor") return EditorWindow(number(2, 30000), false);
    if (command == L"close-editor") return EditorWindow(number(2, 10000), true);
    if (command == L"double-click-row") return DoubleClickRow(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()));
    if (command == L"select-rows") return SelectOnly(_wtoi(arg(2).c_str()), argc, argv, 3);
    if (command == L"selected-rows") {
        HWND list = Control(_wtoi(arg(2).c_str()));
        if (!list) return 1;
        std::wstring line;
        // LVM_GETNEXTITEM searches after the row it is given, so -1 starts at the top, and it
        // answers -1 when no more are selected. Rows 2 and 5 come out as "2 5".
        for (int row = -1; (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
            line += (line.empty() ? L"" : L" ") + std::to_wstring(row);
        Print(line);
        return 0;
    }
    if (command == L"row-count") {
        HWND list = Control(_wtoi(arg(2).c_str()));
        if (!list) return 1;
        std::printf("%d\n", static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)));
        return 0;
    }
    if (command == L"top-row") {
        HWND list = Control(_wtoi(arg(2).c_str()));
        if (!list) return 1;
        std::printf("%d\n", static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)));
        return 0;
    }
    if (command == L"scroll-rows") {
        HWND list = Control(_wtoi(arg(2).c_str()));
        // LVM_SCROLL counts in pixels in a report list: 3 rows of 17 pixels make 51. A negative
        // number of rows scrolls up.
        return list && SendMessageW(list, LVM_SCROLL, 0, _wtoi(arg(3).c_str()) * RowHeight(list)) ? 0 : 1;
    }
    if (command == L"mouse-cell" || command == L"mouse-double-cell")
        return MouseCell(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()), _wtoi(arg(4).c_str()), arg(5),
                         command == L"mouse-double-cell");
    if (command == L"edit-fit") {
        // How many lines the edit control's text takes, and how many it shows
        // at once: a page down from the top moves the first visible line by a
        // page, or not at all when everything shows.
        HWND edit = Control(_wtoi(arg(2).c_str()));
        if (!edit) return 1;
        const int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
        // Starting from the top makes the first visible line after the page down equal to the
        // distance moved.
        SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
        SendMessageW(edit, EM_SCROLL, SB_PAGEDOWN, 0);
        const int first = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
        std::printf("lines=%d shown=%d\n", lines, first > 0 ? first : lines);
        return 0;
    }
    if (command == L"click-header") return ClickHeader(_wtoi(arg(2).c_str()), _wtoi(arg(3).c_str()));
    if (command == L"type-keys") {
        const struct {
            const wchar_t* name;
            bool control;
            WORD key;
        } keys[] = {{L"space", false, VK_SPACE},
                    {L"ctrl+a", true, 'A'},
                    {L"delete", false, VK_DELETE},
                    {L"enter", false, VK_RETURN},
                    {L"escape", false, VK_ESCAPE}};
        for (const auto& key : keys)
            if (arg(3) == key.name) return TypeKeys(_wtoi(arg(2).c_str()), key.control, key.key);
        // An unknown key name gives 2, which sets it apart from the 1 of keys that could not be
        // sent.
        return 2;
    }
    if (command == L"time-page") {
        // How long the main window takes to switch to the page (filled and shown).
        HWND main = FindMainWindow();
        if (!main) return 1;
        LARGE_INTEGER start, end, frequency;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        LRESULT shown = SendMessageW(main, WM_APP + 1, _wtoi(arg(2).c_str()), 0);
        HWND page = VisiblePage();
        // Painting normally waits until the window has nothing else to do; this forces it now, so
        // that it falls within the measured time.
        if (page) RedrawWindow(page, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Answered once the window thread is serving messages again, so work still going on there
        // is counted too.
        SendMessageW(main, WM_NULL, 0, 0);
        QueryPerformanceCounter(&end);
        // Counter ticks turned into milliseconds: 25000 ticks at 10000000 a second are 2.5 ms.
        std::printf("%.1f\n", (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
        return shown ? 0 : 1;
    }
    // Tells wmain to offer the command to the next module.
    return -1;
}
