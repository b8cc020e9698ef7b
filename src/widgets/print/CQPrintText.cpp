#include "widgets/print/CQPrint.h"

#include "platform/gui/CPen.h"

#include <algorithm>
#include <vector>

namespace {

bool qprintEndsWord(wchar_t c)
{
    return c == L' ' || c == L'\n' || c == L'\t' || c == L'\r';
}

// Where each leading run of whole words ends: after a blank, line feed, tab
// or carriage return, and at the end of the text.
std::vector<std::size_t> qprintWordEnds(const std::wstring& text)
{
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (qprintEndsWord(text[i]) && (i + 1 == text.size() || !qprintEndsWord(text[i + 1])))
            ends.push_back(i + 1);
    if (ends.empty() || ends.back() != text.size())
        ends.push_back(text.size());
    return ends;
}

} // namespace

int CQPrint::availableHeight() const
{
    if (m_inHeaderFooter)
        return m_pos < m_marginsPx.top ? m_marginsPx.top : m_marginsPx.bottom;
    return m_pageHeight - m_marginsPx.bottom - m_pos;
}

void CQPrint::drawTextAt(const std::wstring& text, const CRect& rect, UINT format, bool clipped)
{
    if (!clipped) {
        // Measured to fit: a rectangle a little short must not cut a line.
        CRect open = rect;
        open.bottom += rect.Height();
        DrawText(text, &open, format);
        return;
    }
    DrawText(text, const_cast<CRect*>(&rect), format);
}

void CQPrint::Print(CFont* font, CString text, UINT flags, int indent)
{
    if (font)
        SelectObject(font);
    firstOutput(false);
    printText(text.str(), flags, indent);
}

void CQPrint::printText(const std::wstring& text, UINT flags, int indent)
{
    const UINT format = DT_WORDBREAK | (flags & PRINT_CENTER ? DT_CENTER : flags & PRINT_RIGHT ? DT_RIGHT : 0);
    const int left = m_marginsPx.left + Point2PixelX(indent);
    const int width = m_pageWidth - m_marginsPx.right - left;
    const int available = availableHeight();
    if (width < 0 || available < 0)
        return;

    const auto measure = [&](const std::wstring& part) {
        CRect box(left, m_pos, left + width, m_pos);
        DrawText(part.empty() ? std::wstring(L"W") : part, &box, DT_CALCRECT | format);
        if (box.right > left + width) {
            // A word wider than the line: it takes as many lines as widths.
            const int measuredWidth = box.Width();
            box.right = left + width;
            box.bottom = box.top + ((measuredWidth + width) / std::max(width, 1)) * box.Height();
        }
        return box;
    };
    CRect line(left, m_pos, left + width, m_pos);
    DrawText(L"W", &line, DT_CALCRECT | format);
    const int lineHeight = line.Height();

    const auto printFitting = [&](const std::wstring& part, const CRect& box, bool clipped) {
        const int unused = width - box.Width();
        CRect placed = box;
        if (flags & PRINT_CENTER)
            placed.OffsetRect(unused / 2, 0);
        else if (flags & PRINT_RIGHT)
            placed.OffsetRect(unused, 0);
        if (clipped)
            placed.bottom = std::min(placed.bottom, m_pos + available);
        if (!part.empty())
            drawTextAt(part, placed, format & ~(DT_CENTER | DT_RIGHT), clipped);
        m_freshPage = false;
        if (!(flags & PRINT_KEEPPOS))
            m_pos += m_distancePx + (clipped ? placed.Height() : box.Height());
    };

    const CRect whole = measure(text);
    if (whole.Height() <= available) {
        printFitting(text, whole, false);
    } else if (m_inHeaderFooter || m_freshPage) {
        // No page break while the header or footer prints; and what does not
        // fit on an empty page fits on no other: it is printed cut off.
        printFitting(text, whole, true);
    } else if (whole.Height() <= lineHeight) {
        NewPage();
        printText(text, flags, indent);
    } else {
        const std::vector<std::size_t> ends = qprintWordEnds(text);
        // The longest leading run of whole words that fits.
        std::size_t low = 0;
        std::size_t high = ends.size();
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (measure(text.substr(0, ends[mid])).Height() <= available)
                low = mid + 1;
            else
                high = mid;
        }
        if (low == 0) {
            NewPage();
            printText(text, flags, indent);
        } else {
            const std::wstring head = text.substr(0, ends[low - 1]);
            printFitting(head, measure(head), false);
            NewPage();
            printText(text.substr(ends[low - 1]), flags, indent);
            return;
        }
    }
    if (!m_inHeaderFooter && m_pos > m_pageHeight - m_marginsPx.bottom)
        NewPage();
}

void CQPrint::LineFeed(int set, UINT count)
{
    // The set's normal style prints the lines; the active set stays.
    CFont* font = GetActiveFont(FACE_NORMAL);
    if (set >= 0) {
        CFont* own = m_fonts[static_cast<std::size_t>(set % kFontSets)].fonts[FACE_NORMAL].get();
        if (own->IsCreated())
            font = own;
    }
    for (UINT i = 0; i < count; ++i)
        Print(font, CString(), 0, 0);
}

void CQPrint::horizontalRule(int left, int right, int y)
{
    MoveTo(left, y);
    LineTo(right, y);
}

void CQPrint::Line(int penStyle)
{
    CPen pen(penStyle, 0, RGB(0, 0, 0));
    CPen* previous = SelectObject(&pen);
    horizontalRule(m_marginsPx.left, m_pageWidth - m_marginsPx.right, m_pos);
    SelectObject(previous);
    m_freshPage = false;
    m_pos += m_distancePx;
}
