#pragma once

#include "commonui/ButtonPlacement.h"
#include "commonui/IButtonHolder.h"
#include "console/ButtonInfo.h"
#include "console/DragButton.h"
#include "console/IDragParent.h"
#include "console/TouchPanel.h"

#include <map>
#include <memory>
#include <string>

class CTouchPanelChoices;

// The page whose buttons the operator arranges. The layout lists every
// button it may hold (its catalogue); which of them it shows, where and
// whether checked comes from the page's button order, the factory's or the
// operator's own. In edit mode the operator drags buttons from the edit
// palette onto the page, moves them, drops them off the page to remove them
// and widens or narrows them with the knobs; leaving edit mode saves the
// order.
//
// Two placement styles: insert mode, where the buttons form one list poured
// into the grid row by row and page by page, so a drop shifts the buttons
// after it; and in-place mode, where each button keeps the cell it was
// dropped on.
class CTouchPanelUser : public CTouchPanel, public IDragParent, public IButtonHolder {
public:
    // Posted to the page itself: wParam x, lParam y of the drop point on
    // the screen.
    static constexpr UINT kDropMessage = WM_APP + 999;

    CTouchPanelUser() = default;
    ~CTouchPanelUser() override;
    CTouchPanelUser(const CTouchPanelUser&) = delete;
    CTouchPanelUser& operator=(const CTouchPanelUser&) = delete;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void LayoutShown(int shown) override;
    // The buttons are all the page shows.
    void Draw(CDC* dc) override;
    bool GetEditMode(int group) const override;
    void SetEditMode(int group, bool on) override;
    void OnSetEditMode(int group, bool on) override;
    void UpdateWindowPosition() override;
    void KnobChangeEvent(int knob, int up) override;
    void KnobPushEvent(int knob) override;

    int OnDrop(DragButton* dragged) override;
    DragButton* BeginDrag(CTouchButton* source, ButtonItem* item) override;
    int OnDragMove() override;
    // Back to the last saved arrangement, and to the factory's.
    void ReloadUserOrder() override;
    void ReloadFactoryOrder() override;

    std::wstring GetHolderName() override;
    void ReloadButtons() override;

    // The cell under a screen point: in insert mode the column after a cell
    // when the point lies in its right third, so up to the column count.
    bool FindCell(int x, int y, int& row, int& column) const;

    bool IsInPlace() const { return m_inPlace; }
    int GetEditGroup() const { return m_editGroup; }
    CTouchPanelChoices* GetEditPanel() const { return m_editPanel.get(); }
    DragButton* GetDragButton() const { return m_dragButton.get(); }
    // Every button the layout allows, by name.
    const std::map<CString, std::unique_ptr<ButtonInfo>>& GetCatalogue() const { return m_catalogue; }

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void readCatalogue(CWnd* parent, const kvzXMLNode& buttons, const kvzXMLNode& editPanel);
    void LoadButtons(bool factory);
    void loadInPlace(const ButtonPlacementList& list);
    void loadInserted(const ButtonPlacementList& list);
    void SaveButtons();
    void EnableEditing(bool on);
    void SignalEditState();
    void LeaveEditing();
    // Shown without activation when the description says visible.
    void showIfVisible();

    // A new item of a catalogue entry, null for a name the catalogue lacks.
    std::unique_ptr<ButtonItem> itemOf(const std::wstring& name) const;
    static std::unique_ptr<ButtonItem> itemOf(const ButtonInfo& info);
    // An invisible empty cell.
    std::unique_ptr<ButtonItem> placeholder() const;
    static bool isPlaceholder(const ButtonItem& item);
    static void dropTrailingPlaceholders(ButtonItemList& items);
    int columns() const;
    // While the page index lies past the last page, back one page; whether
    // it moved.
    bool clampPage();

    // Edit-mode gestures.
    void pickUp(CTouchButton& button);
    void drop(int x, int y);
    void dropInPlace(std::unique_ptr<ButtonItem> item, int row, int column, double span);
    void dropInserted(std::unique_ptr<ButtonItem> item, int row, int column);
    void uncheckRadiosInLine(int row, int column);
    void resizeSpan(int knob, int up);
    void endDrag();

    std::map<CString, std::unique_ptr<ButtonInfo>> m_catalogue;
    CConsole::TouchPanelPtr<DragButton> m_dragButton;
    CConsole::TouchPanelPtr<CTouchPanelChoices> m_editPanel;
    bool m_inPlace = false;
    int m_editGroup = -1;
};
