/*
 * Turns a list of button items into pages and the current page into button windows. Items are
 * plain data owned by m_pages, one map per page keyed by grid cell; m_buttons holds the windows,
 * which are reused from page to page. PaginateOnGrid runs the whole path: FillPage gives the items
 * their cells page by page, then OnPageChange copies the current page into windows and refreshes
 * the page buttons and the indicator. Changing items alone alters nothing on screen until
 * OnPageChange runs.
 */
#include "console/TouchPanel.h"

#include "console/DynamicGrid.h"

#include "commonui/LocalizedText.h"
#include "console/ConsoleLog.h"
#include "console/TouchButton.h"
#include "sysutil/sysutil.h"

namespace {

constexpr const wchar_t* kPageCountText = L"pagecount";
constexpr int kPageButtonHeight = 30;
// What a close button takes off the row of page buttons at the top.
constexpr int kCloseButtonRoom = 35;
constexpr UINT kPageTextCentred = 293;
constexpr UINT kPageTextLeft = 292;
constexpr COLORREF kPageTextColour = 0xEEEEEE;
constexpr int kPageTextSize = 11;
// A page indicator at the top fits beside the page buttons only above a grid
// that leaves it this much room.
constexpr int kPageTextMaxUpperOffset = 64;

} // namespace

ButtonItem* CTouchPanel::AddItem(int page, const GridInfo& cell, int type, int style, const CString& caption,
                                 const CString& bitmap, const CString& actionName)
{
    auto item = std::make_unique<ButtonItem>(type, style, caption, bitmap, actionName);
    item->cell = cell;
    item->page = page;
    return InsertItem(std::move(item));
}

ButtonItem* CTouchPanel::AddItem(int page, const GridInfo& cell, int type, int style, const CString& caption,
                                 const CString& bitmap, const ButtonAction& action)
{
    auto item = std::make_unique<ButtonItem>(type, style, caption, bitmap, action);
    item->cell = cell;
    item->page = page;
    return InsertItem(std::move(item));
}

// Missing pages are added empty: an item for page 3 in a panel with one page adds pages 1 to 3. An
// item already at an equal cell is destroyed and replaced, so pointers to it become invalid.
ButtonItem* CTouchPanel::InsertItem(std::unique_ptr<ButtonItem> item)
{
    if (!item || item->page < 0)
        return nullptr;
    while (static_cast<int>(m_pages.size()) <= item->page)
        m_pages.push_back(std::make_unique<ButtonItemPage>());
    ButtonItem* inserted = item.get();
    ButtonItemPage& page = *m_pages[static_cast<std::size_t>(item->page)];
    page.insert_or_assign(item->cell, std::move(item));
    return inserted;
}

void CTouchPanel::DeleteItems()
{
    m_pages.clear();
}

void CTouchPanel::DeleteButtons()
{
    m_buttons.clear();
}

void CTouchPanel::TakeAllItems(ButtonItemList& items)
{
    for (auto& page : m_pages)
        for (auto& entry : *page)
            items.push_back(std::move(entry.second));
    m_pages.clear();
}

ButtonItem* CTouchPanel::FindItemAt(int page, const GridInfo& cell) const
{
    if (page < 0 || page >= GetPageCount())
        return nullptr;
    const ButtonItemPage& items = *m_pages[static_cast<std::size_t>(page)];
    const auto found = items.find(cell);
    return found == items.end() ? nullptr : found->second.get();
}

// Several items can share one row and column, set apart by offset or displacement, so this scans
// the page instead of looking up one key. It appends to what the list already holds.
void CTouchPanel::GetPageItems(int page, int row, int column, std::vector<ButtonItem*>& items) const
{
    if (page < 0 || page >= GetPageCount())
        return;
    for (const auto& entry : *m_pages[static_cast<std::size_t>(page)])
        if (entry.first.row == row && entry.first.column == column)
            items.push_back(entry.second.get());
}

// Takes the item off its page and hands ownership to the caller, unlike FindItemAt. The pointer is
// moved out before the erase, which destroys the entry.
std::unique_ptr<ButtonItem> CTouchPanel::FindPageItem(int page, const GridInfo& cell)
{
    if (page < 0 || page >= GetPageCount())
        return nullptr;
    ButtonItemPage& items = *m_pages[static_cast<std::size_t>(page)];
    const auto found = items.find(cell);
    if (found == items.end())
        return nullptr;
    std::unique_ptr<ButtonItem> item = std::move(found->second);
    items.erase(found);
    return item;
}

// Places items from the front of the list, left to right and row by row, and returns how many it
// used. Only the span and height an item asks for count; its position is overwritten. Used entries
// are left null in the list, so the caller has to erase that many from the front.
std::size_t CTouchPanel::FillPage(ButtonItemPage& page, int pageIndex, ButtonItemList& items, int rows, int columns)
{
    page.clear();
    GridInfo cur;
    GridInfo prev;
    std::size_t k = 0;
    cur.row = 0;
    while (cur.row < rows && k < items.size()) {
        cur.column = 0;
        while (columns > 0 && k < items.size()) {
            ButtonItem* item = items[k].get();
            bool taken = false;
            // A null entry is a gap: it counts as used and moves on by the span of the last cell,
            // but puts nothing on the page.
            if (!item) {
                prev = cur;
                ++k;
                taken = true;
            } else if (sysutil::round(cur.column + item->cell.span) <= columns) {
                const GridInfo size = item->cell;
                // Beside the previous item, in the same cell, if the widths fit: after a span of
                // 0.5 at offset 0, another 0.5 of the same height goes to offset 0.5. Failing
                // that, below it if the heights fit: after a height of 0.5 at displacement 0,
                // another 0.5 goes to displacement 0.5. Otherwise the item starts a new cell at
                // the current column.
                if (prev.span + prev.offset + size.span <= 1 && prev.height >= size.height) {
                    cur = prev;
                    cur.height = size.height;
                    cur.offset = prev.span + prev.offset;
                } else if (prev.displacement + prev.height + size.height <= 1) {
                    cur = prev;
                    cur.span = size.span;
                    cur.offset = 0;
                    cur.displacement = prev.displacement + prev.height;
                } else {
                    cur.height = size.height;
                    cur.span = size.span;
                    cur.offset = 0;
                    cur.displacement = 0;
                }
                item->cell = cur;
                item->page = pageIndex;
                page.insert_or_assign(cur, std::move(items[k]));
                prev = cur;
                ++k;
                taken = true;
            }
            const int step = sysutil::round(cur.span);
            // A cell narrower than half a column does not move on: a row
            // that took nothing would be walked again for ever.
            if (step <= 0 && !taken)
                break;
            cur.column += step;
            if (cur.column >= columns)
                break;
        }
        // The first item of a row may still join the last cell of the row above, and copying prev
        // then sets the row back. If a half-height item stands alone in row 0, column 2 of 3, the
        // next one joins it, the column reaches 3 again and this line returns to row 1.
        cur.row += 1;
    }
    return k;
}

// The list is emptied. m_currentPage is kept, so a caller that wants another page sets it first,
// as CTouchPanelMmtPackages::OnSetApp does.
void CTouchPanel::PaginateOnGrid(ButtonItemList& items)
{
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    PaginateItems(items, rows, columns);
    OnPageChange();
}

void CTouchPanel::PaginateItems(ButtonItemList& items, int rows, int columns)
{
    m_pages.clear();
    std::size_t index = 0;
    // Each round either uses items or drops at least one, so the loop ends. Ten items of span and
    // height 1 on a grid of 2 x 4 give a page of 8 and a page of 2; index counts the filled pages.
    while (!items.empty()) {
        while (m_pages.size() <= index)
            m_pages.push_back(std::make_unique<ButtonItemPage>());
        const std::size_t taken = FillPage(*m_pages[index], static_cast<int>(index), items, rows, columns);
        if (taken > 0) {
            items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(taken));
            ++index;
            continue;
        }
        // Nothing fitted on an empty page: what is at the front never will.
        if (rows <= 0 || columns <= 0) {
            CONSOLE_LOG(LOG_WARN)(L"Panel %s: a grid of %d x %d holds no button, %d items dropped.",
                                  m_info.name.str().c_str(), rows, columns, static_cast<int>(items.size()));
            items.clear();
        } else {
            // The front item is not null here, because FillPage counts a null entry as used on a
            // grid that has cells. The same page is then tried again with the rest.
            CONSOLE_LOG(LOG_WARN)(L"Panel %s: an item %s spanning %d columns does not fit %d columns, dropped.",
                                  m_info.name.str().c_str(), items.front()->caption.str().c_str(),
                                  sysutil::round(items.front()->cell.span), columns);
            items.erase(items.begin());
        }
    }
    // A page left empty by dropped items goes.
    if (m_pages.size() > index)
        m_pages.resize(index);
}

void CTouchPanel::OnPageChange()
{
    const bool wasVisible = IsWindowVisible();
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    // Counts the windows in use. Windows are created only when the page needs more than there are.
    // A reused one still carries the last page's item until each property is set again below, so a
    // new item property that affects the button must be set here too.
    std::size_t n = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::vector<ButtonItem*> items;
            GetPageItems(m_currentPage, r, c, items);
            for (ButtonItem* item : items) {
                while (m_buttons.size() <= n) {
                    ButtonPtr button(new CTouchButton);
                    // The id comes from the row and column, so items sharing a cell share an id,
                    // and a reused window keeps the id it was created with. The window handle is
                    // what identifies a button.
                    button->Create(L"", WS_CHILD | WS_CLIPSIBLINGS, m_props.grid.GetPosition(item->cell), this,
                                   static_cast<UINT>(r * columns + c));
                    button->EnableEditMode(m_editFlag);
                    m_buttons.push_back(std::move(button));
                }
                CTouchButton& button = *m_buttons[n];
                ButtonInfo& info = *button.GetInfoP();
                info.cell = item->cell;
                info.caption = item->caption;
                const CRect place = m_props.grid.GetPosition(item->cell);
                button.SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                                    SWP_NOZORDER | SWP_NOACTIVATE);
                info.type = static_cast<CRoundButton2::ButtonType>(item->type);
                button.SetType(info.type);
                button.SetStyle(item->style);
                button.SetEnabled(1);
                button.SetVisible(item->visible ? 1 : 0);
                button.SetName(CString(item->action.name));
                button.SetWindowText(TranslateStr(item->caption).str());
                button.SetIcon(item->bitmap,
                               static_cast<CRoundButton2::IconLocation>(button.GetButtonStyle()->iconLocation),
                               item->iconColorKey);
                button.SetGray(item->gray);
                button.SetCheck(item->check);
                // A panel-wide group wins over grouping by row, and that over grouping by column.
                // With grouping by row and an offset of 10, an item in row 2 gets group 12.
                if (m_knobGroupOverride >= 0)
                    button.SetRadioGroup(m_knobGroupOverride);
                else if (m_info.groupByRow)
                    button.SetRadioGroup(m_info.groupOffset + item->cell.row);
                else if (m_info.groupByColumn)
                    button.SetRadioGroup(m_info.groupOffset + item->cell.column);
                else
                    button.SetRadioGroup(-1);
                button.SetAction(item->action);
                ++n;
            }
        }
    }
    // Windows left over from a fuller page are destroyed. A current page that is empty or out of
    // range leaves none.
    m_buttons.resize(n);
    // The window layer repaints whole windows, once the page is rebuilt and
    // the event loop runs again: the old and new buttons in one paint.
    if (wasVisible)
        Invalidate();
    if (m_props.pageButtonsPosition != PanelSimpleProps::kNoPageButtons)
        UpdatePageButtons();
}

void CTouchPanel::UpdatePageButtons()
{
    if (!GetSafeHwnd())
        return;
    const bool haveWindows = (m_previousButton && m_previousButton->GetSafeHwnd()) ||
                             (m_nextButton && m_nextButton->GetSafeHwnd());
    // The two buttons are created once, placed by the client area at that moment; later calls
    // change only whether they are enabled.
    if (!haveWindows) {
        CRect client;
        GetClientRect(&client);
        const int k = ShowHideBtn() ? kCloseButtonRoom : 0;
        CRect previous;
        CRect next;
        if (m_props.pageButtonsPosition == PanelSimpleProps::kPageButtonsRight) {
            const int middle = (client.top + client.bottom) / 2;
            previous = CRect(client.right - 75, middle + 20, client.right - 5, middle + 20 + kPageButtonHeight);
            next = CRect(client.right - 75, middle - 50, client.right - 5, middle - 50 + kPageButtonHeight);
        } else {
            // With a close button k is 35: previous runs from 185 to 115 left of the right edge
            // and next from 110 to 40, each 70 wide with 5 between them.
            previous = CRect(client.right - k - 150, client.top + 2, client.right - k - 80,
                             client.top + 2 + kPageButtonHeight);
            next = CRect(client.right - k - 75, client.top + 2, client.right - k - 5,
                         client.top + 2 + kPageButtonHeight);
        }
        const auto makePageButton = [this](ButtonPtr& button, const wchar_t* caption, const CRect& place, UINT id) {
            button.reset(new CTouchButton);
            button->Create(caption, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, place, this, id);
            button->SetStyle(m_props.pageButtonsStyle);
            button->SetType(CRoundButton2::Push);
            button->GetInfoP()->type = CRoundButton2::Push;
            button->SetVisible(1);
        };
        makePageButton(m_previousButton, L"<<", previous, kPreviousPageId);
        makePageButton(m_nextButton, L">>", next, kNextPageId);
    }
    m_previousButton->SetEnabled(m_currentPage > 0 ? 1 : 0);
    m_nextButton->SetEnabled(m_currentPage + 1 < GetPageCount() ? 1 : 0);
    SetText();
}

void CTouchPanel::SetText()
{
    if (m_props.pageButtonsPosition == PanelSimpleProps::kNoPageButtons)
        return;
    const CString id(kPageCountText);
    if (GetPageCount() < 2) {
        m_texts.RemoveText(id);
        return;
    }
    const CString text = GetStr("touchscreen.panel.page", m_currentPage + 1, GetPageCount());
    CRect client;
    GetClientRect(&client);
    CRect place;
    UINT format = kPageTextCentred;
    if (m_props.pageButtonsPosition == PanelSimpleProps::kPageButtonsRight) {
        place = CRect(client.right - 75, (client.top + client.bottom) / 2 - 15, client.right - 5, 0);
    } else if (m_props.grid.GetUpperOffset() <= kPageTextMaxUpperOffset) {
        // The text ends where the previous button begins: 240 - 90 is 150 from the right edge, or
        // 185 with a close button.
        const int left = client.right - 240 - (ShowHideBtn() ? kCloseButtonRoom : 0);
        place = CRect(left, client.top + 2, left + 90, 0);
        format = kPageTextLeft;
    } else {
        place = CRect(client.right - 95, client.top + 37, client.right - 5, 0);
    }
    place.bottom = place.top + kPageButtonHeight;
    // On a narrow panel the text would begin left of the client area, at -40 for a width of 200
    // without a close button; then none is shown.
    if (place.left < client.left) {
        m_texts.RemoveText(id);
        return;
    }
    m_texts.AddText(id, text, place, CString(L"Arial Bold"), kPageTextSize, kPageTextColour, format);
}

// Ignores the item cells: all windows get one size and are placed in list order in the area below
// top. SWP_SHOWWINDOW also makes hidden windows visible.
void CTouchPanel::LayOutOnDynamicGrid(int top)
{
    DynamicGrid grid;
    grid.SetGrid(0, top, m_windowRect.Width(), m_windowRect.Height() - top, static_cast<int>(m_buttons.size()),
                 m_props.dynamicRatio, m_props.dynamicMargin);
    int width = 0;
    int height = 0;
    grid.GetButtonSize(width, height);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        int x = 0;
        int y = 0;
        grid.GetPosition(static_cast<int>(i), x, y);
        m_buttons[i]->SetWindowPos(nullptr, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    }
}
