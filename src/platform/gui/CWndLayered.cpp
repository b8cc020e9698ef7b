#include "platform/gui/CWnd.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr std::uint32_t kLayeredColourBits = 0x00FFFFFFu;

std::uint32_t layeredKeyPixel(COLORREF key)
{
    return qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & kLayeredColourBits;
}

// The picture with every pixel of the key colour made fully transparent.
QImage layeredWithoutKey(const QImage& picture, std::uint32_t key)
{
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if ((row[x] & kLayeredColourBits) == key)
                row[x] = 0;
    }
    return shown;
}

// The pixels of the picture that are not of the key colour, as runs of
// each row: bands of one row, in the order QRegion::setRects wants.
QRegion layeredOutsideKey(const QImage& picture, std::uint32_t key)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    QVector<QRect> runs;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && (row[x] & kLayeredColourBits) == key)
                ++x;
            const int start = x;
            while (x < rgb.width() && (row[x] & kLayeredColourBits) != key)
                ++x;
            if (x > start)
                runs.push_back(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), runs.size());
    return region;
}

} // namespace

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags)
{
    if (!m_widget || !(m_exStyle & WS_EX_LAYERED))
        return false;
    m_layeredAttributes = true;
    m_layeredFlags = flags;
    m_colourKey = key;
    m_layeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
    if (!(flags & LWA_COLORKEY))
        windowWidget()->clearMask();
    Invalidate();
    return true;
}

void CWnd::paintLayered(QPainter& painter)
{
    painter.setOpacity(m_layeredAlpha / 255.0);
    const QImage& picture = backBuffer();
    if (!(m_layeredFlags & LWA_COLORKEY)) {
        painter.drawImage(0, 0, picture);
        return;
    }
    painter.drawImage(0, 0, layeredWithoutKey(picture, layeredKeyPixel(m_colourKey)));
    refreshColourKeyMask();
}

void CWnd::refreshColourKeyMask()
{
    // The mask is in the coordinates of the window's outermost widget.
    const QRegion shown =
        outsideColourKey(layeredKeyPixel(m_colourKey)).translated(m_widget->mapTo(windowWidget(), QPoint(0, 0)));
    // Only a change of the mask repaints the window again.
    if (windowMaskOf(shown) != windowWidget()->mask())
        setWindowMask(shown);
}

QRegion CWnd::outsideColourKey(std::uint32_t key)
{
    const QRect area(QPoint(0, 0), m_widget->size());
    // Qt's controls paint themselves: all of such a window shows.
    QRegion shown(area);
    if (showsBackBuffer()) {
        std::lock_guard lock(bufferMutex());
        shown &= layeredOutsideKey(backBuffer(), key);
    }
    const std::vector<CWnd*> children = GetChildren();
    // Bottom first, each child covering what lies beneath it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CWnd* child = *it;
        // Owned popups are windows of their own.
        if (!child->m_widget || child->windowWidget()->isWindow() || !child->windowWidget()->isVisibleTo(m_widget))
            continue;
        const QPoint offset = child->m_widget->mapTo(m_widget, QPoint(0, 0));
        const QRegion childArea = QRegion(child->windowWidget()->geometry()) & area;
        // A frame around the child's client area shows whole.
        const QRegion frame = childArea - QRegion(QRect(offset, child->m_widget->size()));
        shown = (shown - childArea) | frame | (child->outsideColourKey(key).translated(offset) & childArea);
    }
    return shown;
}

QRegion CWnd::windowMaskOf(const QRegion& shown)
{
    // One pixel beside the widget leaves nothing of it.
    return shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown;
}

void CWnd::setWindowMask(const QRegion& shown)
{
    windowWidget()->setMask(windowMaskOf(shown));
}
