#pragma once

#include "widgets/CQrmEdit.h"
#include "widgets/CQrmEditDateBehavior.h"

// The date field of the patient dialogs: a masked edit with the date rules
// bound to itself. While it is empty and unfocused it can show a grey
// template ("mm/dd/yyyy" in the order and separator in use); losing the
// focus runs the checks its flags ask for. A text set from outside that is
// not a whole date in range never stays in the field.
class CQrmDateEdit : public CQrmEdit, public CQrmEdit::DateBehavior {
public:
    CQrmDateEdit();
    ~CQrmDateEdit() override;

    // The template, in grey.
    void ShowTemplate();

    LRESULT OnPaste(WPARAM wParam, LPARAM lParam) override;

protected:
    void Redraw() override;
    CString GetValidText() const override;

    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnSetFocus(CWnd* oldWindow) override;
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam) override;

private:
    bool focused() const;
    bool showsTemplateWhenEmpty() const { return (GetFlags() & ShowTemplateWhenEmpty) != 0; }
};
