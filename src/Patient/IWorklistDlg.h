#pragma once

#include "widgets/CCustomDialog.h"

// The search panel of a worklist source, a child dialog that the worklist
// dialog places on its placeholder. Inside the host, Enter moves to the next
// control like Tab and never ends a dialog; Escape is the host's.
class IWorklistDlg : public CCustomDialog {
public:
    IWorklistDlg(UINT templateId, CWnd* parent);

    // Creates the panel as a modeless child of the parent from its own
    // template; 0 when it could not be made.
    virtual int Create(CWnd* parent);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // Enter reaches a dialog as its OK: here it moves the focus on.
    void OnOK() override;
    void OnCancel() override;
};
