#include "console/TouchPanelUser.h"

#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "commonui/ButtonOrder.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanelChoices.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

#include <string>

namespace {

constexpr int kUserPanelType = 30;
constexpr const wchar_t* kEditModeSender = L"Edit Mode";
constexpr ActionStateType kEditModeCheck = ActionStateType(1);

const TouchPanelRegistration g_userPanelRegistration(kUserPanelType, &MakeTouchPage<CTouchPanelUser>);

} // namespace

CTouchPanelUser::~CTouchPanelUser()
{
    if (m_dragButton && CTouchOverlay::GetDragee() == m_dragButton.get())
        CTouchOverlay::SetDragee(nullptr);
    m_dragButton.reset();
    m_editPanel.reset();
    ButtonOrder::Unregister(this);
}

void CTouchPanelUser::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const kvzXMLNode buttons = element.getChildByName(L"Buttons", false);
    if (buttons.isValid())
        readCatalogue(parent, buttons, element.getChildByName(L"EditPanel", false));
    LoadButtons(false);
}

void CTouchPanelUser::readCatalogue(CWnd* parent, const kvzXMLNode& buttons, const kvzXMLNode& editPanel)
{
    const CString iconFolder(kvzPath::getPath(kvzPath::BaseProtocol, L""));
    m_catalogue.clear();
    ButtonItemList paletteItems;
    for (kvzXMLNode child = buttons.getFirstChild(); child.isValid(); ++child) {
        auto info = std::make_unique<ButtonInfo>();
        info->Load(child, static_cast<CRoundButton2::ButtonType>(m_props.defaultButtonType),
                   m_props.defaultButtonStyle);
        if (!info->bitmap.IsEmpty())
            info->bitmap = iconFolder + info->bitmap;
        paletteItems.push_back(itemOf(*info));
        const CString name = info->name;
        m_catalogue.insert_or_assign(name, std::move(info));
    }
    DeleteButtons();
    if (!editPanel.isValid())
        return;
    m_inPlace = editPanel.getAttributeInt(L"inPlace", 0) != 0;
    m_editGroup = editPanel.getAttributeInt(L"editGroup", -1);
    m_editPanel.reset();
    m_editPanel.reset(new CTouchPanelChoices(this));
    m_editPanel->Init(m_info, editPanel, parent, m_props.defaultButtonStyle, m_props.defaultButtonType, paletteItems);
}

std::unique_ptr<ButtonItem> CTouchPanelUser::itemOf(const ButtonInfo& info)
{
    auto item = std::make_unique<ButtonItem>(info.type, info.style, info.caption, info.bitmap, info.name);
    item->cell.height = info.cell.height;
    item->cell.span = info.cell.span;
    return item;
}

std::unique_ptr<ButtonItem> CTouchPanelUser::itemOf(const std::wstring& name) const
{
    if (name.empty())
        return nullptr;
    const auto found = m_catalogue.find(CString(name));
    return found == m_catalogue.end() ? nullptr : itemOf(*found->second);
}

std::unique_ptr<ButtonItem> CTouchPanelUser::placeholder() const
{
    auto item = std::make_unique<ButtonItem>(m_props.defaultButtonType, m_props.defaultButtonStyle, CString(),
                                             CString(), ButtonAction());
    item->visible = false;
    return item;
}

bool CTouchPanelUser::isPlaceholder(const ButtonItem& item)
{
    return item.action.name.empty();
}

void CTouchPanelUser::dropTrailingPlaceholders(ButtonItemList& items)
{
    while (!items.empty() && (!items.back() || isPlaceholder(*items.back())))
        items.pop_back();
}

int CTouchPanelUser::columns() const
{
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    return columns;
}

bool CTouchPanelUser::clampPage()
{
    const int before = m_currentPage;
    while (m_currentPage > 0 && m_currentPage >= GetPageCount())
        --m_currentPage;
    return m_currentPage != before;
}

void CTouchPanelUser::LoadButtons(bool factory)
{
    DeleteItems();
    const ButtonPlacementList* order = factory ? ButtonOrder::GetFactoryList(this) : ButtonOrder::GetUserList(this);
    if (!order) {
        ButtonItemList items;
        for (const auto& [name, info] : m_catalogue) {
            auto item = itemOf(*info);
            item->cell.height = 1.0;
            items.push_back(std::move(item));
        }
        int rows = 0;
        int columns = 0;
        m_props.grid.GetGrid(rows, columns);
        PaginateItems(items, rows, columns);
    } else if (m_inPlace) {
        loadInPlace(*order);
    } else {
        loadInserted(*order);
    }
    clampPage();
    OnPageChange();
}

void CTouchPanelUser::loadInPlace(const ButtonPlacementList& order)
{
    for (const ButtonPlacement& placement : order) {
        std::unique_ptr<ButtonItem> item = itemOf(placement.name);
        if (!item)
            continue;
        item->cell = placement.grid;
        item->check = placement.check;
        item->page = 0;
        InsertItem(std::move(item));
    }
}

void CTouchPanelUser::loadInserted(const ButtonPlacementList& order)
{
    ButtonItemList items;
    for (const ButtonPlacement& placement : order) {
        std::unique_ptr<ButtonItem> item = itemOf(placement.name);
        if (item) {
            item->cell = m_catalogue.at(CString(placement.name))->cell;
        } else {
            item = placeholder();
            item->cell = placement.grid;
        }
        item->check = placement.check;
        items.push_back(std::move(item));
    }
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    PaginateItems(items, rows, columns);
}

void CTouchPanelUser::SaveButtons()
{
    ButtonItemList items;
    TakeAllItems(items);
    std::size_t count = items.size();
    if (m_props.pageButtonsPosition == PanelSimpleProps::kNoPageButtons) {
        count = 0;
        while (count < items.size() && items[count]->page == 0)
            ++count;
    }
    ButtonPlacementList order;
    for (std::size_t i = 0; i < count; ++i) {
        const ButtonItem& item = *items[i];
        ButtonPlacement placement;
        if (m_inPlace)
            placement.grid = item.cell;
        if (m_catalogue.count(CString(item.action.name)) != 0)
            placement.name = item.action.name;
        placement.check = item.check;
        order.push_back(placement);
    }
    ButtonOrder::SaveButtonList(this, order);
    for (auto& item : items)
        InsertItem(std::move(item));
}

void CTouchPanelUser::EnableEditing(bool on)
{
    m_editFlag = on;
    for (const auto& button : m_buttons)
        button->EnableEditMode(on);
    if (m_editPanel && m_editPanel->GetSafeHwnd()) {
        CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
        m_editPanel->Show(on ? 1 : 0, false, nullptr, true);
    }
}

void CTouchPanelUser::SignalEditState()
{
    ActionStateInfo key(kEditModeSender, kEditModeCheck);
    if (m_editGroup >= 0)
        key.method = std::to_wstring(m_editGroup);
    ActionState::Signal(key, m_editFlag ? 1 : 0);
}

void CTouchPanelUser::LeaveEditing()
{
    EnableEditing(false);
    SaveButtons();
    SignalEditState();
}

void CTouchPanelUser::showIfVisible()
{
    if (m_info.visible && GetSafeHwnd())
        ShowWindow(SW_SHOWNA);
}

bool CTouchPanelUser::GetEditMode(int group) const
{
    return (group < 0 || group == m_editGroup) && m_editFlag;
}

void CTouchPanelUser::SetEditMode(int group, bool on)
{
    if (on && (group < 0 || group == m_editGroup)) {
        if (m_info.visible) {
            showIfVisible();
            EnableEditing(true);
        }
        return;
    }
    if (m_editFlag)
        LeaveEditing();
}

void CTouchPanelUser::OnSetEditMode(int group, bool on)
{
    if (!on) {
        showIfVisible();
        return;
    }
    if (group >= 0 && group != m_editGroup && utilsOrvena::GetConsoleType() != eConsoleStelvo && GetSafeHwnd())
        ShowWindow(SW_HIDE);
}

void CTouchPanelUser::Show(int show, bool force, CBitmap* background, bool notify)
{
    if (!show && m_editFlag)
        LeaveEditing();
    CTouchPanel::Show(show, force, background, notify);
}

void CTouchPanelUser::LayoutShown(int shown)
{
    if (!shown && m_editFlag)
        LeaveEditing();
    showIfVisible();
    CTouchPanel::LayoutShown(shown);
}

void CTouchPanelUser::Draw(CDC*) {}

void CTouchPanelUser::UpdateWindowPosition()
{
    CTouchPanel::UpdateWindowPosition();
    if (m_editPanel)
        m_editPanel->UpdateWindowPosition();
}

void CTouchPanelUser::KnobPushEvent(int knob)
{
    if (!m_editFlag)
        CTouchPanel::KnobPushEvent(knob);
}

void CTouchPanelUser::KnobChangeEvent(int knob, int up)
{
    if (!m_editFlag) {
        CTouchPanel::KnobChangeEvent(knob, up);
        return;
    }
    resizeSpan(knob, up);
}

LRESULT CTouchPanelUser::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_editFlag)
        if (CTouchButton* button = buttonOf(reinterpret_cast<HWND>(lParam))) {
            pickUp(*button);
            return 1;
        }
    return CTouchPanel::OnCommand(wParam, lParam);
}

std::wstring CTouchPanelUser::GetHolderName()
{
    return m_info.name.str();
}

void CTouchPanelUser::ReloadButtons()
{
    if (GetSafeHwnd())
        LoadButtons(false);
}

void CTouchPanelUser::ReloadUserOrder()
{
    LoadButtons(false);
}

void CTouchPanelUser::ReloadFactoryOrder()
{
    LoadButtons(true);
}
