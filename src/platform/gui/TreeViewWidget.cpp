/*
 * Sets up a bare one-column tree whose own selection, editing and key handling are switched off,
 * and lets its owner fill an item just before its row is painted. optionFor rebuilds an item's
 * layout outside painting.
 */
#include "platform/gui/TreeViewWidget.h"

#include <QHeaderView>
#include <QKeyEvent>

TreeViewWidget::TreeViewWidget(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QStyleOptionViewItem TreeViewWidget::optionFor(const QTreeWidgetItem* item) const
{
    QStyleOptionViewItem option = viewOptions();
    const QModelIndex index = indexFromItem(item);
    // Empty for an item that is not laid out, such as one under a collapsed parent.
    option.rect = visualRect(index);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (item->flags() & Qt::ItemIsUserCheckable)
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    if (!item->icon(0).isNull())
        option.features |= QStyleOptionViewItem::HasDecoration;
    option.text = item->text(0);
    return option;
}

void TreeViewWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (beforeDrawing)
        if (QTreeWidgetItem* item = itemFromIndex(index)) {
            beforeDrawing(item);
            // The index is taken again from the item, as the callback may have changed the tree;
            // the item must outlive the callback.
            QTreeWidget::drawRow(painter, option, indexFromItem(item));
            return;
        }
    QTreeWidget::drawRow(painter, option, index);
}

void TreeViewWidget::keyPressEvent(QKeyEvent* event)
{
    // The window had the key as WM_KEYDOWN already.
    event->accept();
}

void TreeViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Accepted, so Qt does not pass the key on to the parent widget.
    event->accept();
}
