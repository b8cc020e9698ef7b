/*
 * Measures and paints text with the device context's font, colours, background mode and alignment.
 * The setters swap one member and hand back the old value, so a caller can restore it; the drawing
 * methods read those members at the time of the call. The DrawText overloads end in the one taking
 * a const rectangle, which translates the format into Qt flags and paints through drawWith, except
 * that DT_CALCRECT measures without painting. TextOut places one line at a point instead and is
 * the method here that heeds the text alignment.
 */
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/SysColor.h"

#include <QPainter>

#include <utility>

CFont* CDC::SelectObject(CFont* font)
{
    return std::exchange(m_font, font);
}

const CFont& CDC::GetCurrentFont() const
{
    // A selected font that is missing or not yet created gives way to the default font, so
    // measuring and drawing have a font to work with in either case.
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

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(m_bkColor, color);
}

namespace {

QColor textQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

int qtTextFlags(UINT format)
{
    int flags = Qt::AlignTop;
    // Vertical centring and bottom alignment count for a single line alone, and word wrapping is
    // ignored there. DT_LEFT and DT_TOP are zero in Win32 and cannot be tested for, so they are
    // what remains when no other flag is set.
    if (format & DT_SINGLELINE)
        flags = (format & DT_VCENTER)  ? Qt::AlignVCenter
                : (format & DT_BOTTOM) ? Qt::AlignBottom
                                       : Qt::AlignTop;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

// Line breaks as the format takes them: none on a single line, else a
// "\r\n" pair is one break.
QString textLines(const std::wstring& text, UINT format)
{
    QString lines = QString::fromStdWString(text);
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (format & DT_SINGLELINE)
        lines.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return lines;
}

} // namespace

int CDC::DrawText(const std::wstring& text, const RECT& rect)
{
    return DrawText(text, rect, DT_LEFT | DT_TOP);
}

int CDC::DrawText(const std::wstring& text, const RECT& rect, UINT format)
{
    const CRect box(rect);
    const QFont& font = GetCurrentFont().font();
    const QFontMetrics metrics(font);
    const QString lines = textLines(text, format);
    const int flags = qtTextFlags(format);
    const QRect area(box.left, box.top, box.Width(), box.Height());
    // Wrapped text has to be laid out to know its height; otherwise the breaks are counted.
    // "a\r\nb" has one break after textLines, so it is two line spacings high, but one with
    // DT_SINGLELINE, which removes the break.
    const int height = (flags & Qt::TextWordWrap)
                           ? metrics.boundingRect(area, flags, lines).height()
                           : metrics.lineSpacing() * static_cast<int>(lines.count(QLatin1Char('\n')) + 1);
    const bool clipped = (format & DT_NOCLIP) == 0;
    // The height is answered even when nothing can show. With DT_NOCLIP an empty rectangle still
    // serves as an anchor, and the text is painted.
    if (box.IsRectEmpty() && clipped)
        return height;
    const int drawFlags = clipped ? flags : flags | Qt::TextDontClip;
    drawWith([&](QPainter& painter) {
        if (clipped)
            painter.setClipRect(area, Qt::IntersectClip);
        painter.setFont(font);
        if (m_bkMode == OPAQUE)
            painter.fillRect(painter.boundingRect(area, drawFlags, lines), textQColor(m_bkColor));
        painter.setPen(textQColor(m_textColor));
        painter.drawText(area, drawFlags, lines);
    });
    return height;
}

int CDC::DrawText(const std::wstring& text, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    if (!(format & DT_CALCRECT))
        return DrawText(text, *rect, format);
    const CRect box(*rect);
    const QFontMetrics metrics(GetCurrentFont().font());
    const QString lines = textLines(text, format);
    const int flags = qtTextFlags(format & ~DT_CALCRECT);
    const QRect area(box.left, box.top, box.Width(), std::max(box.Height(), 1));
    // A word-wrapped text is measured within the rectangle's width; the
    // result is as wide as its widest line.
    const QRect needed = (flags & Qt::TextWordWrap) ? metrics.boundingRect(area, flags, lines)
                                                    : metrics.boundingRect(QRect(box.left, box.top, 0, 0),
                                                                           flags & ~Qt::AlignHCenter, lines);
    // The left and top edges stay put: a left of 10 and a needed width of 42 give a right of 52.
    rect->right = box.left + needed.width();
    rect->bottom = box.top + needed.height();
    return needed.height();
}

std::wstring CDC::EndEllipsis(const std::wstring& text, int width) const
{
    const QFontMetrics metrics(GetCurrentFont().font());
    const QString whole = QString::fromStdWString(text);
    if (metrics.horizontalAdvance(whole) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString kept = whole;
    // The dots are measured together with the text before them. If eight letters of 10 pixels must
    // fit into 50 and the dots take 15, three letters stay (45), since four would need 55. When
    // not even the dots fit, they are returned alone.
    while (!kept.isEmpty() && metrics.horizontalAdvance(kept + dots) > width)
        kept.chop(1);
    return (kept + dots).toStdWString();
}

UINT CDC::SetTextAlign(UINT align)
{
    return std::exchange(m_textAlign, align);
}

BOOL CDC::DrawState(CPoint point, CSize size, const std::wstring& text, UINT flags)
{
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // An ampersand is dropped and the character after it taken as it is, so "&File" shows
        // "File" and "A&&B&" shows "A&B"; the increment inside the condition also catches an
        // ampersand at the very end.
        if ((flags & DST_PREFIXTEXT) && text[i] == L'&' && ++i == text.size())
            break;
        shown += text[i];
    }
    const COLORREF saved = m_textColor;
    // DrawText takes its colour and mode from the members, hence the saving and restoring around
    // it. In opaque mode the second pass would fill over the highlight copy drawn by the first.
    const int savedMode = SetBkMode(TRANSPARENT);
    const CRect box(point.x, point.y, point.x + size.cx, point.y + size.cy);
    if (flags & DSS_DISABLED) {
        // The highlight copy, one pixel down and right, goes first so that the shadow-coloured
        // text lies on top of it.
        m_textColor = GetSysColor(COLOR_BTNHIGHLIGHT);
        CRect below = box;
        below.OffsetRect(1, 1);
        DrawText(shown, below, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        m_textColor = GetSysColor(COLOR_BTNSHADOW);
    }
    DrawText(shown, box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    m_textColor = saved;
    SetBkMode(savedMode);
    return true;
}

BOOL CDC::TextOut(int x, int y, const std::wstring& text)
{
    const CFont& current = GetCurrentFont();
    const QFontMetrics metrics(current.font());
    const QString line = QString::fromStdWString(text);
    return drawWith([&](QPainter& painter) {
        painter.setFont(current.font());
        painter.translate(x, y);
        // Escapement is in tenths of a degree counterclockwise, while Qt turns clockwise: 900
        // becomes -90, and the text runs upwards from the point.
        painter.rotate(-current.escapement() / 10.0);
        // TA_BASELINE shares a bit with TA_BOTTOM, so the whole mask is compared. Without it the
        // baseline moves down by the ascent, which puts the top of the text at y.
        const int baseline = (m_textAlign & TA_BASELINE) == TA_BASELINE ? 0 : metrics.ascent();
        if (m_bkMode == OPAQUE)
            painter.fillRect(QRect(0, baseline - metrics.ascent(), metrics.horizontalAdvance(line), metrics.height()),
                             textQColor(m_bkColor));
        painter.setPen(textQColor(m_textColor));
        painter.drawText(QPoint(0, baseline), line);
    });
}
