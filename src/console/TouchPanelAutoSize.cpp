/*
 * Lays out a panel whose visible columns close up and widen to fill the space of hidden ones.
 * serialize makes the buttons after the base class has loaded the window and grid, and
 * LayoutButtons places them. A visibility message runs LayoutButtons again, always from the loaded
 * grid and cells.
 */
#include "console/TouchPanelAutoSize.h"

#include "console/ConsoleFactory.h"
#include "console/TouchButton.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kAutoSizePanelType = 31;

const TouchPanelRegistration g_autoSizeRegistration(kAutoSizePanelType, &MakeTouchPage<CTouchPanelAutoSize>);

} // namespace

void CTouchPanelAutoSize::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const kvzXMLNode buttons = element.getChildByName(L"Buttons", false);
    if (!buttons.isValid())
        return;
    // Loading again replaces the earlier buttons instead of adding to them.
    DeleteButtons();
    const auto type = static_cast<CRoundButton2::ButtonType>(m_props.defaultButtonType);
    for (kvzXMLNode child = buttons.getFirstChild(); child.isValid(); ++child) {
        ButtonPtr button(new CTouchButton);
        button->serialize(child, type, m_props.defaultButtonStyle);
        groupByRowOrColumn(*button);
        m_buttons.push_back(std::move(button));
    }
    LayoutButtons();
}

void CTouchPanelAutoSize::LayoutButtons()
{
    int rows = 0;
    int count = 0;
    m_props.grid.GetGrid(rows, count);
    int buttonWidth = 0;
    int buttonHeight = 0;
    m_props.grid.GetButtonSize(buttonWidth, buttonHeight);

    // The first visible button of a column decides its span.
    std::map<int, double> spans;
    for (const auto& button : m_buttons) {
        const ButtonInfo& info = button->GetInfo();
        // try_emplace keeps the first entry, so later buttons in the column do not change its
        // span.
        if (info.visible)
            spans.try_emplace(info.cell.column, info.cell.span);
    }
    std::map<int, int> starts;
    double x = 0;
    for (int column = 0; column < count; ++column) {
        const auto span = spans.find(column);
        // A column without visible buttons takes no space. With columns 0 (span 1) and 2 (span 2)
        // visible, the starts are 0 and 1 and x ends at 3.
        if (span == spans.end())
            continue;
        starts[column] = sysutil::round(x);
        x += span->second;
    }
    // With nothing visible, the grid still gets one column and the divisions below get a nonzero
    // divisor.
    int n = std::max(sysutil::round(x), 1);
    if (x <= 0)
        x = 1;

    // Works on a copy, so the next layout starts from the loaded column count and button size.
    Grid grid = m_props.grid;
    grid.SetGrid(rows, n);
    int width = 0;
    // With 4 columns of 100-pixel buttons and x at 3, a tight grid gives 400 / 3, so 133.
    // Otherwise the gap is kept: in a panel 800 wide a cell is 200 and the gap 50 on each side, so
    // the width is 267 - 100 = 167.
    if (grid.TightGrid()) {
        width = sysutil::round(buttonWidth * count / x);
    } else {
        const int panelWidth = m_info.right - m_info.left;
        const int cell = sysutil::RoundDivide(panelWidth, count);
        const int gap = sysutil::RoundDivide(cell - buttonWidth, 2);
        width = sysutil::round(panelWidth / x) - 2 * gap;
    }
    grid.SetButtonSize(width, buttonHeight);

    for (const auto& button : m_buttons) {
        CRect place;
        const ButtonInfo& info = button->GetInfo();
        if (info.visible) {
            // Only this copy is renumbered; the button keeps its loaded column for the next
            // layout. A column without a start falls back to 0.
            GridInfo cell = info.cell;
            const auto start = starts.find(cell.column);
            cell.column = start == starts.end() ? 0 : start->second;
            place = grid.GetPosition(cell);
        }
        button->CreateButton(place, this);
    }
}

LRESULT CTouchPanelAutoSize::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CTouchButton::kVisibilityChangedMessage) {
        // A visibility change can empty or fill a column, so all starts and widths are worked out
        // anew.
        LayoutButtons();
        return 0;
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}
