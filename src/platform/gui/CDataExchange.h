#pragma once

#include "platform/CString.h"

class CWnd;
class CDialog;

// One exchange between a dialog's members and its controls: towards the
// members when saving, towards the controls otherwise.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// The text of control id and value; nothing when the dialog has no such control.
void DDX_Text(CDataExchange* exchange, int id, CString& value);
// Makes control the window of control id, keeping its place, style and text;
// a control that already has a window stays as it is.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
