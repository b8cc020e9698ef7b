#pragma once

#include "widgets/CCustomDialog.h"

#include <string>

class CEntity;

// The page of fields of one kind of clinical application that the patient
// create dialog shows beside its form: a modeless child dialog made on its
// first show, loaded every time it is shown and saved when it is left.
// Inside the create dialog Enter moves on to the next field and never ends
// the dialog.
class IApplicationPage : public CCustomDialog {
public:
    // How long a page's warning balloon stays.
    static constexpr unsigned kWarningMilliseconds = 4000;

    IApplicationPage(UINT templateId, CWnd* parent);
    ~IApplicationPage() override;

    // Writes the page's fields into the records; true.
    virtual bool Save(CEntity& patient, CEntity& study) = 0;
    // Fills the page's fields from the records; true.
    virtual bool Load(CEntity& patient, CEntity& study) = 0;
    virtual int GetTemplateID() const = 0;

    // Makes the page's window as a child of the parent from its template;
    // false when it could not be made.
    bool CreatePage(CWnd* parent);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // Whether Enter in that window keeps its own meaning.
    virtual bool KeepsEnter(HWND) const { return false; }
    // The one balloon of a validation pass at the control's lower right
    // corner; an empty message hides the balloon.
    void ShowWarning(const std::wstring& message, const std::wstring& title, CWnd* at);
    // Enter reaches a dialog as its OK: on a page it moves on.
    void OnOK() override;
    void OnCancel() override {}
};
