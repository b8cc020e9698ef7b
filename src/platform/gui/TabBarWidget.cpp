#include "platform/gui/TabBarWidget.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CTabCtrl.h"
#include "platform/gui/DrawItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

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

void TabBarWidget::mousePressEvent(QMouseEvent* event)
{
    const int tab = tabAt(event->pos());
    if (event->button() == Qt::LeftButton && tab >= 0 && tab != currentIndex() && !selectionMayChange())
        return;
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
            const QRect r = tabRect(tab);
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
