#pragma once

#include "console/TouchPanel.h"

class IDragParent;

// The palette a user page shows while it is edited: every button the page
// may hold, each ready to be dragged onto the page, with an Undo and a
// Revert button in the top strip. The page makes it from its layout
// element, hands it its catalogue's items and shows it exactly while
// editing.
class CTouchPanelChoices : public CTouchPanel {
public:
    static constexpr UINT kUndoId = 120;
    static constexpr UINT kRevertId = 121;

    // The owner is not owned; every button is made in edit mode, so each
    // choice is shown and pressable whatever its own flags.
    explicit CTouchPanelChoices(IDragParent* owner);
    ~CTouchPanelChoices() override;
    CTouchPanelChoices(const CTouchPanelChoices&) = delete;
    CTouchPanelChoices& operator=(const CTouchPanelChoices&) = delete;

    // Builds the palette once: the owner's description, hidden and on top,
    // in the editPanel's rectangle when it has one; the items go onto this
    // palette's pages and belong to it.
    void Init(const PanelInfo& ownerInfo, const kvzXMLNode& editPanel, CWnd* parent, int defaultStyle,
              int defaultType, ButtonItemList& items);

    CTouchButton* GetUndoButton() const { return m_btnUndo.get(); }
    CTouchButton* GetRevertButton() const { return m_btnRevert.get(); }
    int GetPageButtonsPosition() const { return m_props.pageButtonsPosition; }

protected:
    // Not the base's handling: neither the radio groups nor the close button
    // mean anything here.
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    ButtonPtr makeRestoreButton(const CRect& place, UINT id, const wchar_t* icon, int style);

    IDragParent* m_owner;
    ButtonPtr m_btnUndo;
    ButtonPtr m_btnRevert;
};
