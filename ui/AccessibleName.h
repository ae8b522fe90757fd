// Names a control for screen readers where its window text cannot: a picture
// whose words are drawn, a list view or an edit box (whose text is its
// content) named as its label says, a figure read with its caption ("User
// Related Errors: 827"). The control answers WM_GETOBJECT with the system's
// own accessible object for it (role, state, children, value stay the
// system's), but with this name. oleacc is loaded on the first question.
//
//   NameControl(list, L"Findings");  NameControlByCaption(count, caption);
#pragma once

#include <windows.h>

#include <string>

void NameControl(HWND control, const std::wstring& name);
// The caption's text, a colon, then the control's own text, read each time it is asked.
void NameControlByCaption(HWND control, HWND caption);
