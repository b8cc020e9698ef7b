#pragma once

#include "console/ChangeNoticeEdits.h"
#include "widgets/CCustomPropertyPage.h"

class CButtonStyleEditor;
class tButtonStyle;

// What the four fill pages of the style editor share: the editor they find
// when their window is made, and the round of taking the controls' values,
// writing one into the working style and redrawing the preview.
class CButtonEditPage : public CCustomPropertyPage {
public:
    explicit CButtonEditPage(UINT templateId) : CCustomPropertyPage(templateId) {}

    // Null for a page made outside the editor.
    CButtonStyleEditor* GetEditor() const { return m_editor; }
    // The controls show the members; their change notices meanwhile are
    // not the operator's.
    void ShowValues();
    // The members from the style.
    virtual void ReadStyle(const tButtonStyle& style) = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The control's change into the style; false for a control that is not
    // the page's.
    virtual bool WriteValue(UINT id, tButtonStyle& style) = 0;
    virtual bool IsValueControl(UINT id) const = 0;
    void RedrawPreview();

    CButtonStyleEditor* m_editor = nullptr;
    bool m_showing = false;
    ChangeNoticeEdits m_edits;
};
