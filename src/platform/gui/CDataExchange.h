#pragma once

#include "platform/CString.h"

#include <string>

class CWnd;
class CDialog;

// One exchange between a dialog's members and its controls: towards the
// members when saving, towards the controls otherwise.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    // Tells the operator why a control's text cannot be taken; the exchange
    // then counts as failed (UpdateData answers false).
    void Fail(const std::wstring& message);

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_failed = false;
};

// The text of control id and value; nothing when the dialog has no such control.
void DDX_Text(CDataExchange* exchange, int id, CString& value);
// The number in control id's text; saving a text that is not a whole
// number of int's range fails the exchange and leaves value as it was.
void DDX_Text(CDataExchange* exchange, int id, int& value);
// The check state (BST_CHECKED or BST_UNCHECKED) of check box or radio button id.
void DDX_Check(CDataExchange* exchange, int id, int& value);
// The selected item's index of combo box id (-1 for none; -1 selects none).
void DDX_CBIndex(CDataExchange* exchange, int id, int& value);
// The place of the checked button in the radio group that starts at
// control id (-1 when none is checked; -1 checks none).
void DDX_Radio(CDataExchange* exchange, int id, int& value);
// When saving, a value outside [minimum, maximum] fails the exchange with
// the reason shown.
void DDV_MinMaxInt(CDataExchange* exchange, int value, int minimum, int maximum);
// Makes control the window of control id, keeping its place, style and text;
// a control that already has a window stays as it is.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
