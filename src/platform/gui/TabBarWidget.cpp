#include "platform/gui/TabBarWidget.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CTabCtrl.h"
#include "platform/gui/DrawItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <mutex>

namespace {

// A context over an image of the tab bar's size, for the owner's drawing.
class TabItemDC : public CDC {
public:
    explicit TabItemDC(QImage* image) { setTarget(image); }
};

} // namespace

TabBarWidget::TabBarWidget(QWidget* parent) : QTabBar(parent)
{
}

bool TabBarWidget::selectionMayChange()
{
    CWnd* window = CWnd::FromWidget(this);
    if (!window)
        return true;
    NMHDR header{window->GetSafeHwnd(), window->GetDlgCtrlID(), TCN_SELCHANGING};
    if (window->SendMessage(OCM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) != 0)
        return false;
    CWnd* parent = window->GetParent();
    return !parent || parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) == 0;
}

int TabBarWidget::tabUnder(const QPoint& point) const
{
    auto* window = dynamic_cast<CTabCtrl*>(CWnd::FromWidget(this));
    if (!window || !(window->GetStyle() & (TCS_BOTTOM | TCS_VERTICAL | TCS_MULTILINE)))
        return tabAt(point);
    TCHITTESTINFO hit;
    hit.pt = POINT{point.x(), point.y()};
    return window->HitTest(&hit);
}

void TabBarWidget::mousePressEvent(QMouseEvent* event)
{
    const int tab = tabUnder(event->pos());
    if (event->button() == Qt::LeftButton && tab >= 0 && tab != currentIndex() && !selectionMayChange())
        return;
    if (tab >= 0 && tab != tabAt(event->pos())) {
        // Qt's own rectangles are not the control's: the tab is chosen here.
        if (event->button() == Qt::LeftButton)
            setCurrentIndex(tab);
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TabBarWidget::wheelEvent(QWheelEvent* event)
{
    if (!selectionMayChange())
        return;
    QTabBar::wheelEvent(event);
}

void TabBarWidget::paintEvent(QPaintEvent* event)
{
    CWnd* window = CWnd::FromWidget(this);
    if (window) {
        m_defaultPaint = false;
        {
            std::lock_guard lock(window->bufferMutex());
            window->backBuffer().fill(Qt::transparent);
        }
        window->SendMessage(WM_PAINT);
        window = CWnd::FromWidget(this);
        if (window && !m_defaultPaint) {
            std::lock_guard lock(window->bufferMutex());
            QPainter painter(this);
            painter.drawImage(0, 0, window->backBuffer());
            return;
        }
    }
    if (window && (window->GetStyle() & (TCS_BOTTOM | TCS_VERTICAL | TCS_MULTILINE))) {
        paintAtOwnRects();
        if (window->GetStyle() & TCS_OWNERDRAWFIXED)
            drawOwnerItems();
        return;
    }
    if (!window || !(window->GetStyle() & TCS_OWNERDRAWFIXED)) {
        QTabBar::paintEvent(event);
        return;
    }
    {
        QStylePainter painter(this);
        for (int tab = 0; tab < count(); ++tab) {
            QStyleOptionTab option;
            initStyleOption(&option, tab);
            option.text.clear();
            painter.drawControl(QStyle::CE_TabBarTab, option);
        }
    }
    drawOwnerItems();
}

void TabBarWidget::paintAtOwnRects()
{
    auto* window = dynamic_cast<CTabCtrl*>(CWnd::FromWidget(this));
    if (!window)
        return;
    const DWORD style = window->GetStyle();
    const QTabBar::Shape shape = (style & TCS_VERTICAL) ? ((style & TCS_RIGHT) ? RoundedEast : RoundedWest)
                                                        : ((style & TCS_BOTTOM) ? RoundedSouth : RoundedNorth);
    QStylePainter painter(this);
    for (int tab = 0; tab < count(); ++tab) {
        RECT r;
        if (!window->GetItemRect(tab, &r))
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, tab);
        option.shape = shape;
        option.rect = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (style & TCS_OWNERDRAWFIXED)
            option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void TabBarWidget::drawOwnerItems()
{
    CWnd* window = CWnd::FromWidget(this);
    QImage items(size(), QImage::Format_ARGB32);
    items.fill(Qt::transparent);
    {
        TabItemDC dc(&items);
        if (CFont* font = window->GetFont())
            dc.SelectObject(font);
        for (int tab = 0; tab < count() && window->GetSafeHwnd(); ++tab) {
            RECT own{};
            auto* control = dynamic_cast<CTabCtrl*>(window);
            const QRect r = control && control->GetItemRect(tab, &own)
                                ? QRect(own.left, own.top, own.right - own.left, own.bottom - own.top)
                                : tabRect(tab);
            DRAWITEMSTRUCT item;
            item.itemID = static_cast<UINT>(tab);
            item.itemState = tab == currentIndex() ? ODS_SELECTED : 0;
            item.pDC = &dc;
            item.rcItem = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
            window->SendMessage(OCM_DRAWITEM, window->GetDlgCtrlID(), reinterpret_cast<LPARAM>(&item));
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, items);
}
