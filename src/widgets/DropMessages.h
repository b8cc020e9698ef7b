#pragma once

#include "platform/Message.h"

// The messages among the advanced combo box, its drop-down window, the
// window's list and its scroll bar (all return 0 unless said otherwise).
// To the box: choose entry wParam of the list the drop-down window shows.
inline constexpr UINT WM_ACB_SELECT = WM_APP + 1;
// To the box: close the drop-down window.
inline constexpr UINT WM_ACB_CLOSEUP = WM_APP + 2;
// Among the drop-down window, its list and its scroll bar: the receiver
// takes the mouse capture, or releases it.
inline constexpr UINT WM_DROP_TAKECAPTURE = WM_APP + 3;
inline constexpr UINT WM_DROP_RELEASECAPTURE = WM_APP + 4;
// To the box: open the drop-down window, or close it when open (answers 1).
inline constexpr UINT WM_ACB_TOGGLE = WM_APP + 101;

// The box's own style bits (ModifyACBStyle).
inline constexpr unsigned ACBS_PLAINEDIT = 0x01;
inline constexpr unsigned ACBS_INSETEDIT = 0x02;
inline constexpr unsigned ACBS_ITEMMARGIN = 0x04;
inline constexpr unsigned ACBS_AUTOAPPEND = 0x08;
inline constexpr unsigned ACBS_AUTOSUGGEST = 0x10;

class CWnd;

// Answers WM_DROP_TAKECAPTURE (taken only when mayTake) and
// WM_DROP_RELEASECAPTURE for one of the drop-down window's parts; false for
// any other message.
bool answerDropCapture(CWnd& window, UINT message, bool mayTake = true);
