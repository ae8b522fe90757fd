// The page commands of gui_driver.exe: message boxes, control texts and
// states, and the rescue page's list, read and driven across processes.
#pragma once

#include <windows.h>

#include <string>

// The program's main window: the top-level dialog that carries the window
// property named after the program (message boxes share its caption).
HWND FindMainWindow();

// Presses a button as a click does: an automatic check box changes its tick,
// then the parent hears BN_CLICKED; a disabled button ignores it. Not through
// BM_CLICK, whose simulated mouse press Wine drops when the window's capture
// or activation changes meanwhile (as it can on a loaded machine). With post,
// nothing waits for the program to handle it.
bool PressButton(HWND button, bool post);

// Runs one of the commands below; -1 when the command is not one of them.
//   post-click ID        press a control of the visible page (else the main window) without waiting
//   post-nav ID          press a control of the main window itself without waiting
//   text ID [PAGE]       print a control's text on the visible page (or the page of that name)
//   wait-text ID TEXT MS wait until the control on the visible page reads TEXT
//   wait-page NAME MS    wait until that page is the visible one
//   checked ID           print 1 or 0 for a check box on the visible page
//   box MS               wait for a message box and print its text
//   answer ID MS         wait for a message box, print its text, press its button ID
//   no-box MS            succeed when no message box shows within MS
//   rows                 print the rows of the visible page's list view (name<TAB>date)
//   select-row N         select row N of that list view
//   list-fit [ID]        print "hscroll=0|1 cut=N": the list view's horizontal scroll bar, and how
//                        many of its headers and cells are narrower than their text (the
//                        rescue list's by default; for list view ID its cells only)
//   visible ID           print 1 or 0: is the control on the visible page (else the main window) shown
//   enabled ID           print 1 or 0: is that control enabled
//   pushed ID            print 1 or 0: does the main window's button report itself pressed (BM_GETSTATE)
//   name ID [main]       print the control's window text (the name a screen reader says); with
//                        "main" the main window's control of that id
//   focus                print the id and window text of the program's focused control
//   key VK [alt|ctrl|shift|win]  press and release a key (virtual-key code) with the program in the
//                        foreground, the other key held meanwhile
//   box-default MS       wait for a message box and print the text of its default button
//   box-owner MS         wait for a message box; print whether its owner is the main window, and enabled
//   page-rect            print the visible page's screen rectangle as "X Y WIDTH HEIGHT"
//   sample-pages END MS  sample the visible page every 10 ms until page END shows (or MS pass);
//                        print each run of one page as "NAME COUNT" and the run's milliseconds
//   check-rows ID        print every row of list view ID: box (1/0), then each column, tab-separated
//   set-check ID N 0|1   click row N's box unless it is already cleared (0) or ticked (1)
//   select-rows ID N...  highlight exactly rows N... (the first gets the focus)
//   edit-text ID         print the text of edit control ID (which GetWindowText cannot read)
//   file-dialog-ok [MS]  wait for the program's file dialog, print its title, press its OK
//   hover-cell ID N C [MS] rest the mouse on row N, column C of list view ID; print the
//                        text of the program's tip that shows within MS ("" for none)
//   double-click-row ID N  a double click on row N's text in list view ID
//   editor MS            wait for Registry Editor's window and print its title
//   close-editor MS      the same, then close the editor
//   selected-rows ID     print the highlighted rows' numbers
//   row-count ID         print the number of rows of list view ID
//   top-row ID           print the first visible row
//   scroll-rows ID N     scroll by N rows
//   mouse-cell ID N COL [ctrl|shift]  a real left click on row N's cell in column COL of list view ID
//                        (COL -1: the row's check box), the key held meanwhile
//   mouse-double-cell ID N COL  the same, a double click
//   edit-fit ID          print "lines=N shown=M": the lines of edit control ID's text, and how many it shows
//   click-header ID COL  click column COL's header
//   type-keys ID space|ctrl+a|delete|enter|escape  press the keys, as typed, into control ID
//   answer-watch BUTTON ID END MS  answer the message box with BUTTON, then print each text control ID
//                        of the visible page shows ("text: ...") until page END (or with "box" a message
//                        box) shows; "settle N": the milliseconds the window took to answer the first read,
//                        and "longest N": the most it took for any later one
//   time-page N          switch to page N and print the milliseconds until it is painted
//   screen-rect ID       print the screen rectangle of control ID of the visible page (else the main
//                        window) as "X Y WIDTH HEIGHT"
//   rows-per-page ID     print how many whole rows list view ID shows at once
//   column-width ID COL  print the width of list view ID's column COL
int RunPageCommand(const std::wstring& command, int argc, wchar_t** argv);
