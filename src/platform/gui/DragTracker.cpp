/*
 * Draws the drag rectangle as a child widget of the host window's widget: Show creates or moves
 * it, Hide and the destructor delete it. The QPointer turns null when Qt destroys the strip
 * together with its host, so later calls find no strip instead of a dangling pointer.
 */
#include "platform/gui/DragTracker.h"

#include "platform/gui/CWnd.h"

#include <QPainter>
#include <QWidget>

namespace {

class DragTrackerStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

} // namespace

DragTracker::~DragTracker()
{
    Hide();
}

void DragTracker::Show(CWnd* over, const CRect& rect)
{
    QWidget* host = over ? over->widget() : nullptr;
    if (!host)
        return;
    if (!m_strip || m_strip->parentWidget() != host) {
        Hide();
        m_strip = new DragTrackerStrip(host);
        m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The rectangle comes in screen coordinates, but a child's geometry counts from its parent's
    // corner.
    const QPoint origin = host->mapFromGlobal(QPoint(rect.left, rect.top));
    m_strip->setGeometry(origin.x(), origin.y(), rect.Width(), rect.Height());
    m_strip->raise();
    m_strip->show();
}

void DragTracker::Hide()
{
    delete m_strip.data();
}

bool DragTracker::IsShown() const
{
    return m_strip && m_strip->isVisible();
}

CRect DragTracker::Rect() const
{
    if (!IsShown())
        return CRect();
    const QPoint origin = m_strip->mapToGlobal(QPoint(0, 0));
    return CRect(CPoint(origin.x(), origin.y()), CSize(m_strip->width(), m_strip->height()));
}
