#pragma once

#include "widgets/CAdvComboBox.h"

// The drop list of one list cell while a choice is made: an advanced combo
// box (made by the list as a pop-up of class "SuperComboBox") that tells its
// owner list WM_XCOMBOLIST_VK_ESCAPE on Escape and WM_XCOMBOLIST_COMPLETE
// when a choice is made or the focus goes elsewhere.
class CXCombo : public CAdvComboBox {
public:
    explicit CXCombo(CWnd* owner);

    CWnd* GetOwner() const { return m_pOwner; }
    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    void OnSelectionCancel() override;
    void OnSelectionComplete() override;

protected:
    void OnKillFocus(CWnd* newWindow) override;

private:
    void notifyOwner(UINT message);

    CWnd* m_pOwner;
};
