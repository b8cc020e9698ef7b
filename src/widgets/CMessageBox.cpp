/*
 * Drives the waiting window with two timers: the first fires once after m_delay, paints and shows
 * the popup, then hands over to the second, which moves the bar and repaints. The window itself is
 * message-only; each repaint builds a whole image from the members and gives it to the popup.
 * Create has to come first, since without a popup showing and painting put nothing on the screen.
 */
#include "widgets/CMessageBox.h"

#include "platform/gui/CFont.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/SysColor.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

QColor sysColor(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

CMessageBox::CMessageBox() = default;

CMessageBox::~CMessageBox()
{
    DestroyWindow();
}

BOOL CMessageBox::Create(const std::wstring& title, const CRect& rect)
{
    if (!CreateMessageOnly())
        return false;
    m_rect = rect;
    m_popup = std::make_unique<platform::gui::BackBufferPopup>(rect, title);
    m_timerId = SetTimer(kShowTimer, m_delay);
    return true;
}

BOOL CMessageBox::DestroyWindow()
{
    m_popup.reset();
    m_visible = false;
    return CWnd::DestroyWindow();
}

BOOL CMessageBox::ShowWindow(int command)
{
    // The result is the earlier visibility, not success.
    const bool wasVisible = m_visible;
    m_visible = command != SW_HIDE;
    if (m_popup)
        m_popup->show(m_visible);
    return wasVisible;
}

void CMessageBox::OnTimer(std::uintptr_t id)
{
    if (id == kShowTimer) {
        KillTimer(kShowTimer);
        // Painted before it is shown, so that the popup comes up with its picture already in it.
        OnPaint();
        ShowWindow(SW_SHOW);
        m_timerId = SetTimer(kBarTimer, kBarPeriod);
        return;
    }
    if (id != kBarTimer)
        return;
    m_barOffset += 10;
    if (m_barOffset > 400)
        m_barOffset = -400;
    // Nothing else waits in this thread's queue: repaint at once.
    OnPaint();
}

void CMessageBox::OnPaint()
{
    if (m_popup)
        m_popup->showPicture(paintPicture());
}

QImage CMessageBox::paintPicture() const
{
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width, height, sysColor(COLOR_ACTIVEBORDER));
    // The frame comes from overpainting: each fill leaves uncovered edges of the one before. The
    // last two end at the same right and bottom, so the shadow shows at the left and top only.
    painter.fillRect(1, 1, width - 3, height - 3, sysColor(COLOR_BTNHIGHLIGHT));
    painter.fillRect(3, 3, width - 7, height - 7, sysColor(COLOR_BTNSHADOW));
    painter.fillRect(5, 5, width - 9, height - 9, sysColor(COLOR_BTNFACE));
    const int bottom = height;
    if (m_showStatusBar) {
        QLinearGradient gradient(m_barOffset + 10, bottom - 35, m_barOffset + 410, bottom - 10);
        gradient.setColorAt(0, QColor(200, 255, 255));
        gradient.setColorAt(1, QColor(0, 0, 255));
        // Reflecting repeats the colours about every 800 pixels across, so the jump of m_barOffset
        // from 400 to -400 hardly shows.
        gradient.setSpread(QGradient::ReflectSpread);
        const QRect bar(10, bottom - 35, 400, 25);
        painter.fillRect(bar, gradient);
        painter.setPen(QPen(Qt::black, 1));
        // A one-pixel outline covers one pixel more than its rectangle, hence the smaller one.
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
    }
    CFont font;
    // The size is in tenths of a point: 80 means 8 points.
    font.CreatePointFont(80, L"Arial");
    painter.setFont(font.font());
    painter.setPen(sysColor(COLOR_WINDOWTEXT));
    painter.drawText(QRect(10, 10, 400, bottom - 55), Qt::AlignCenter, QString::fromStdWString(m_text.str()));
    return picture;
}
