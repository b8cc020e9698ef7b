#pragma once

#include "platform/gui/CWnd.h"

// Edit control messages and notifications (WM_COMMAND to the parent with the
// control id in the low word and the code in the high word, lParam the
// edit's handle).
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;

// An edit control, one line or several (ES_MULTILINE). Every change of its
// text, typed or set, tells the parent EN_UPDATE and then EN_CHANGE; gaining
// and losing the focus tell it (as every "Edit" window does)
// EN_SETFOCUS and EN_KILLFOCUS. EM_GETSEL answers the start in the low word
// and the end in the high word; EM_SETSEL with a start of -1 removes the
// selection and an end of -1 selects to the end. EM_REPLACESEL puts the
// text of lParam (a wide string, null for none) in place of the selection;
// the replacement can always be undone (EM_UNDO, WM_UNDO). WM_CUT, WM_COPY
// and WM_PASTE go through the application's clipboard; WM_CUT and WM_CLEAR
// delete only a selection.
//
// Before it paints, the edit asks its parent how to colour itself
// (WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC while read-only or disabled, with
// a context holding the default colours); a brush in answer paints the
// background in its colour and the text in the context's text colour.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The colours an edit's drawing context starts with.
    static COLORREF DefaultTextColor();
    static COLORREF DefaultBkColor();

    // Read-only (ES_READONLY) or editable again.
    BOOL SetReadOnly(bool readOnly);
    void SetSel(int start, int end);
    // The selection's start and end; equal when nothing is selected.
    void GetSel(int& start, int& end) const;
    // Scrolls the caret into view.
    void ScrollCaret();
    // A one-line field shows that character for every character of its
    // text (0: the text itself); the text itself stays as typed.
    void SetPasswordChar(wchar_t character);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void PreSubclassWindow() override;

    // From then on typed keys and characters change the text only through
    // WM_KEYDOWN and WM_CHAR: what their handling passes to EditDefault.
    // Tab, Enter, Escape and keys an edit does not use keep their usual way.
    void TakeKeysAsMessages();
    // The edit's own processing of a message: WM_KEYDOWN moves the caret
    // (Left, Right, Home, End, with Shift extending the selection) or
    // deletes (Delete); WM_CHAR inserts a printable character, deletes back
    // (Backspace) or turns Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z into WM_COPY,
    // WM_PASTE, WM_CUT and WM_UNDO sent to the window; every other message
    // is handled as CEdit handles it.
    LRESULT EditDefault(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void notifyParent(UINT code);
    // Connects the text box's changes to EN_UPDATE and EN_CHANGE, once.
    void tellChanges();
    LRESULT editText(UINT message, LPARAM lParam);
    void watchColours();
};
