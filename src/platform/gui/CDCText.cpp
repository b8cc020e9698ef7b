#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"

#include <QPainter>

#include <utility>

CFont* CDC::SelectObject(CFont* font)
{
    return std::exchange(m_font, font);
}

const CFont& CDC::GetCurrentFont() const
{
    return m_font && m_font->IsCreated() ? *m_font : CFont::defaultFont();
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return false;
    *metrics = GetCurrentFont().metrics();
    return true;
}

CSize CDC::GetTextExtent(const std::wstring& text) const
{
    return GetCurrentFont().textExtent(text);
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

int CDC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

int CDC::DrawText(const std::wstring& text, const RECT& rect)
{
    const CRect box(rect);
    const QFont& font = GetCurrentFont().font();
    const QFontMetrics metrics(font);
    const QString lines = QString::fromStdWString(text);
    const int height = metrics.lineSpacing() * static_cast<int>(lines.count(QLatin1Char('\n')) + 1);
    if (!m_image || box.IsRectEmpty())
        return height;
    QPainter painter(m_image);
    painter.setClipRect(box.left, box.top, box.Width(), box.Height());
    painter.setFont(font);
    const QRect area(box.left, box.top, box.Width(), box.Height());
    if (m_bkMode == OPAQUE)
        painter.fillRect(painter.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, lines), Qt::white);
    painter.setPen(QColor(GetRValue(m_textColor), GetGValue(m_textColor), GetBValue(m_textColor)));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, lines);
    return height;
}
