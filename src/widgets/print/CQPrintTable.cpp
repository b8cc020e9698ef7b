#include "widgets/print/CQPrint.h"

#include "platform/gui/CPen.h"
#include "widgets/CXHeaderCtrl.h"
#include "widgets/CXListCtrl.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

std::vector<std::wstring> qprintCells(const std::wstring& record)
{
    std::vector<std::wstring> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = record.find(L'|', start);
        cells.push_back(record.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return cells;
        start = bar + 1;
    }
}

constexpr COLORREF kQPrintWhite = RGB(255, 255, 255);

} // namespace

void CQPrint::SetTableColumns(int count)
{
    m_table.columns = std::clamp(count, 0, kMaxTableColumns);
}

void CQPrint::SetTableColumnsSize(int count, const int widths[])
{
    SetTableColumns(count);
    for (int i = 0; i < m_table.columns; ++i)
        m_table.widths[static_cast<std::size_t>(i)] = widths ? widths[i] : 0;
}

void CQPrint::SetTableReset()
{
    m_table.settings = {50, 0, 0, 0, 2, 1};
}

int CQPrint::tableOffset(int sumWidths) const
{
    const int gap = m_table.settings[0];
    const int columns = m_table.columns;
    const int printable = m_pageWidth - m_marginsPx.left - m_marginsPx.right;
    switch (m_table.settings[4]) {
    case 1:
        return printable / 2 - sumWidths / 2 - (columns * gap - gap / 4) / 2;
    case 4:
        return gap / 4 - columns * gap - sumWidths + printable;
    default:
        return 0;
    }
}

void CQPrint::tableVerticalLine(int x, int top, int bottom)
{
    MoveTo(x, top);
    LineTo(x, bottom);
}

void CQPrint::AddTableRecord(int set, CString record, UINT flags)
{
    if (set >= 0)
        SetActiveFont(set, FACE_NORMAL);
    firstOutput(false);
    const int gap = m_table.settings[0];
    const bool horizontal = m_table.settings[1] != 0;
    const bool vertical = m_table.settings[2] != 0;
    const int columns = m_table.columns;
    const int sumWidths = std::accumulate(m_table.widths.begin(), m_table.widths.begin() + columns, 0);
    const int tableLeft = m_marginsPx.left + tableOffset(sumWidths);
    CPen pen(PS_SOLID, m_table.settings[3], RGB(0, 0, 0));
    CPen* previousPen = SelectObject(&pen);

    const std::vector<std::wstring> cells = qprintCells(record.str());
    int cellLeft = tableLeft;
    int textHeight = GetTextExtent(L"A").cy;
    for (int i = 0; i < columns; ++i) {
        const std::wstring text = i < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(i)] : L"";
        const int width = m_table.widths[static_cast<std::size_t>(i)];
        const CSize extent = GetTextExtent(text.empty() ? std::wstring(L"A") : text);
        textHeight = extent.cy;
        if (i > 0)
            cellLeft += gap;
        else if (m_table.settings[4] != 2 || vertical)
            cellLeft += gap / 4;
        int x = cellLeft;
        if (extent.cx < width && (flags & PRINT_CENTER))
            x += (width - extent.cx) / 2;
        else if (extent.cx < width && (flags & PRINT_RIGHT))
            x += width - extent.cx;
        if (!m_inHeaderFooter && m_pos + m_distancePx + textHeight > m_pageHeight - m_marginsPx.bottom &&
            !m_freshPage) {
            SavePrintState();
            NewPage();
            RestorePrintState();
            SelectObject(&pen);
        }
        CRect clip;
        GetClipBox(&clip);
        IntersectClipRect(CRect(cellLeft, m_pos, cellLeft + width, m_pos + m_distancePx + textHeight));
        if (!text.empty())
            TextOut(x, m_pos, text);
        SetClipBox(&clip);
        if (vertical) {
            const int top = m_pos - m_distancePx;
            const int bottom = m_pos + m_distancePx + textHeight;
            tableVerticalLine(cellLeft - (i == 0 ? gap / 4 : gap / 2), top, bottom);
            tableVerticalLine(cellLeft + width + gap / 2, top, bottom);
        }
        cellLeft += width;
    }
    m_freshPage = false;
    if (horizontal) {
        const int right = tableLeft + gap * columns + sumWidths - gap / 4;
        const int first = m_pos - m_distancePx;
        horizontalRule(tableLeft, right, first);
        m_pos = first + textHeight + 2 * m_distancePx;
        horizontalRule(tableLeft, right, m_pos);
        m_pos += m_distancePx;
    } else if (!(flags & PRINT_KEEPPOS)) {
        m_pos += m_distancePx + textHeight;
    }
    SelectObject(previousPen);
}

void CQPrint::PrintXList(CXListCtrl& list)
{
    firstOutput(true);
    const bool horizontal = m_table.settings[1] != 0;
    const bool vertical = m_table.settings[2] != 0;
    const int printable = m_pageWidth - m_marginsPx.left - m_marginsPx.right;
    const int columns = list.GetColumns();
    std::vector<int> lefts;
    std::vector<int> widths;
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        lefts.push_back(total);
        widths.push_back(list.GetColumnWidth(c));
        total += widths.back();
    }
    // An empty list has no item width: the columns give it.
    const int itemWidth = list.GetItemWidth() > 0 ? list.GetItemWidth() : total;
    const float scale = itemWidth > 0 ? static_cast<float>(printable) / static_cast<float>(itemWidth) : 1.0f;
    const int pagePoints = Pixel2PointX(m_pageWidth);
    const int set = AddFontToEnvironment(L"Arial", pagePoints / 64, pagePoints / 48);
    SetActiveFont(set, FACE_NORMAL);
    const int previousMode = SetBkMode(TRANSPARENT);
    const COLORREF text = GetTextColor();
    CPen pen(PS_SOLID, m_table.settings[3], RGB(0, 0, 0));
    CPen* previousPen = SelectObject(&pen);
    int tableTop = m_pos + 1;
    const int right = m_marginsPx.left + printable;
    const auto cellRect = [&](int c, int top, int height) {
        const int left = m_marginsPx.left + static_cast<int>(static_cast<float>(lefts[static_cast<std::size_t>(c)]) * scale);
        return CRect(left, top, left + static_cast<int>(static_cast<float>(widths[static_cast<std::size_t>(c)]) * scale),
                     top + height);
    };
    const auto columnLines = [&](int top) {
        int x = m_marginsPx.left;
        tableVerticalLine(x, top, m_pos - m_distancePx);
        for (int c = 0; c < columns; ++c) {
            x += static_cast<int>(static_cast<float>(widths[static_cast<std::size_t>(c)]) * scale);
            tableVerticalLine(x, top, m_pos - m_distancePx);
        }
    };

    CXHeaderCtrl* header = list.GetXHeaderCtrl();
    if (header && header->GetSafeHwnd() && header->IsWindowVisible() && columns > 0) {
        SetActiveFont(set, FACE_SECOND_BOLD);
        const int lines = header->GetHeightInLines();
        const int height = lines * Point2PixelY(m_secondSize) +
                           static_cast<int>(static_cast<float>((lines + 1) * header->GetSpacing()) * scale);
        if (horizontal) {
            horizontalRule(m_marginsPx.left, right, tableTop);
            m_pos += m_distancePx;
        }
        for (int c = 0; c < columns; ++c) {
            CRect rect = cellRect(c, m_pos, height);
            header->DrawItem(c, this, text, kQPrintWhite, rect, nullptr);
        }
        m_pos += height + m_distancePx;
        if (horizontal) {
            horizontalRule(m_marginsPx.left, right, m_pos);
            m_pos += m_distancePx;
        }
        m_freshPage = false;
    }

    SetActiveFont(set, FACE_NORMAL);
    const int rowHeight = static_cast<int>(static_cast<float>(Point2PixelY(m_normalSize)) * list.GetItemHeightInLines());
    for (int item = 0; item < list.GetItemCount(); ++item) {
        if (!m_inHeaderFooter && m_pos + rowHeight > m_pageHeight - m_marginsPx.bottom && !m_freshPage) {
            if (vertical)
                columnLines(tableTop);
            NewPage();
            SelectObject(&pen);
            SetActiveFont(set, FACE_NORMAL);
            SetBkMode(TRANSPARENT);
            // The table goes on closed at the top of the new page.
            tableTop = m_pos - m_distancePx;
            if (horizontal)
                horizontalRule(m_marginsPx.left, right, tableTop);
        }
        for (int c = 0; c < columns; ++c) {
            CRect rect = cellRect(c, m_pos, rowHeight);
            list.DrawSubItem(item, c, this, text, kQPrintWhite, rect);
        }
        m_freshPage = false;
        m_pos += rowHeight + m_distancePx;
        if (horizontal) {
            horizontalRule(m_marginsPx.left, right, m_pos);
            m_pos += m_distancePx;
        }
    }
    if (vertical)
        columnLines(tableTop);
    m_pos += m_distancePx;
    if (!m_inHeaderFooter && m_pos > m_pageHeight - m_marginsPx.bottom)
        NewPage();
    SelectObject(previousPen);
    SetBkMode(previousMode);
}
