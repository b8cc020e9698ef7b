/*
 * Builds the palette in Init and turns presses on it into calls to the owner. Init creates the
 * panel first, then spreads the items over pages, since the page count decides whether page
 * buttons are needed, and fills the current page last. OnCommand sends the two restore buttons to
 * the owner's reload calls, handles paging itself and starts a drag for a choice button.
 */
#include "console/TouchPanelChoices.h"

#include "commonui/utilsOrvena.h"
#include "console/IDragParent.h"
#include "console/TouchButton.h"
#include "foundation/kvzXMLNode.h"

namespace {

// These two styles apply when the editPanel element gives no pageButtonStyle or restoreStyle.
constexpr int kChoicesDefaultPageButtonStyle = 38;
constexpr int kChoicesDefaultRestoreStyle = 39;
// The strip above the grid that holds the two restore buttons.
constexpr int kChoicesRestoreStrip = 75;
constexpr int kChoicesIconLocation = 1;
constexpr unsigned long kChoicesIconColour = 0xFFFFFF;

} // namespace

CTouchPanelChoices::CTouchPanelChoices(IDragParent* owner) : m_owner(owner)
{
    // Set in the constructor so that it already holds when Init makes the first buttons.
    m_editFlag = true;
}

CTouchPanelChoices::~CTouchPanelChoices()
{
    m_btnUndo.reset();
    m_btnRevert.reset();
}

void CTouchPanelChoices::Init(const PanelInfo& ownerInfo, const kvzXMLNode& editPanel, CWnd* parent,
                              int defaultStyle, int defaultType, ButtonItemList& items)
{
    m_props.defaultButtonStyle = defaultStyle;
    m_props.defaultButtonType = defaultType;

    PanelInfo info = ownerInfo;
    info.visible = 0;
    info.topMost = 1;
    const kvzXMLNode rect = editPanel.getChildByName(L"Rect", false);
    // Without a Rect element the palette keeps the owner's rectangle. With one, missing attributes
    // take defaults: left = 100 and no width gives right = 220.
    if (rect.isValid()) {
        info.left = rect.getAttributeInt(L"left", 0);
        info.top = rect.getAttributeInt(L"top", 0);
        info.right = info.left + rect.getAttributeInt(L"width", 120);
        info.bottom = info.top + rect.getAttributeInt(L"height", 240);
    }
    // The description's close button comes along; pressing it does nothing.
    m_info.hideButtonStyle = ownerInfo.hideButtonStyle;
    CreatePanel(info, parent);

    const kvzXMLNode grid = editPanel.getChildByName(L"Grid", false);
    if (grid.isValid())
        m_props.grid.Load(grid);
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    PaginateItems(items, rows, columns);

    if (GetPageCount() < 2) {
        m_props.pageButtonsPosition = PanelSimpleProps::kNoPageButtons;
    } else {
        m_props.pageButtonsPosition = PanelSimpleProps::kPageButtonsTop;
        m_props.pageButtonsStyle = editPanel.getAttributeInt(L"pageButtonStyle", kChoicesDefaultPageButtonStyle);
    }
    // Both restore buttons end at y = 75, so the grid's offset keeps the choices below them.
    // SetRect takes the panel's width and height, not its position.
    m_props.grid.SetUpperOffset(kChoicesRestoreStrip);
    m_props.grid.SetRect(m_info.right - m_info.left, m_info.bottom - m_info.top);

    const int restoreStyle = editPanel.getAttributeInt(L"restoreStyle", kChoicesDefaultRestoreStyle);
    m_btnUndo = makeRestoreButton(CRect(5, 5, 75, 75), kUndoId, L"res/Undo.png", restoreStyle);
    m_btnRevert = makeRestoreButton(CRect(80, 5, 150, 75), kRevertId, L"res/Revert.png", restoreStyle);

    DeleteButtons();
    OnPageChange();
}

CTouchPanel::ButtonPtr CTouchPanelChoices::makeRestoreButton(const CRect& place, UINT id, const wchar_t* icon,
                                                             int style)
{
    ButtonPtr button(new CTouchButton);
    // Without a panel window the button gets its style and icon but no window of its own.
    // OnCommand then cannot match it, because a null sender is turned away first.
    if (GetSafeHwnd())
        button->Create(L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, place, this, id);
    button->SetStyle(style);
    button->SetType(CRoundButton2::Push);
    button->GetInfoP()->type = CRoundButton2::Push;
    button->SetVisible(1);
    button->SetIcon(utilsOrvena::GetProtocolFile(icon), static_cast<CRoundButton2::IconLocation>(kChoicesIconLocation),
                    kChoicesIconColour, false);
    return button;
}

// Returns 1 for paging and for a choice, and 0 for Undo, Revert and unknown senders, even though
// the restore buttons have done their work by then.
LRESULT CTouchPanelChoices::OnCommand(WPARAM, LPARAM lParam)
{
    const LRESULT handled = 1;
    const LRESULT byDefault = 0;
    const auto sender = reinterpret_cast<HWND>(lParam);
    if (!sender)
        return byDefault;
    if (m_btnUndo && sender == m_btnUndo->GetSafeHwnd()) {
        if (m_owner)
            m_owner->ReloadUserOrder();
        return byDefault;
    }
    if (m_btnRevert && sender == m_btnRevert->GetSafeHwnd()) {
        if (m_owner)
            m_owner->ReloadFactoryOrder();
        return byDefault;
    }
    if (m_nextButton && sender == m_nextButton->GetSafeHwnd()) {
        // The press counts as handled even on the last page: with three pages and index 2, 2 + 1 <
        // 3 fails and nothing moves.
        if (m_currentPage + 1 < GetPageCount()) {
            ++m_currentPage;
            OnPageChange();
        }
        return handled;
    }
    if (m_previousButton && sender == m_previousButton->GetSafeHwnd()) {
        if (m_currentPage > 0) {
            --m_currentPage;
            OnPageChange();
        }
        return handled;
    }
    CTouchButton* choice = buttonOf(sender);
    if (!choice)
        return byDefault;
    // The cell is looked up within m_currentPage, so that index must match the page whose buttons
    // are on screen.
    ButtonItem* item = FindItemAt(m_currentPage, choice->GetInfo().cell);
    if (m_owner)
        m_owner->BeginDrag(choice, item);
    return handled;
}
