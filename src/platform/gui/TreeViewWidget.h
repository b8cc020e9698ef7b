#pragma once

#include <QTreeWidget>

#include <functional>

// An item of a tree view; children sort by their rank.
class TreeViewItem : public QTreeWidgetItem {
public:
    TreeViewItem() = default;
    int rank = 0;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return rank < static_cast<const TreeViewItem&>(other).rank;
    }
};

// The widget behind a tree-view window: one column without header or frame,
// so that its viewport's coordinates are the window's client coordinates.
// Pointer input in the viewport and keys reach the window as its messages
// and nothing else: the tree control's own handlers give the platform's
// behaviour. Selection is the items' own selected state, set only by the
// control.
class TreeViewWidget : public QTreeWidget {
public:
    explicit TreeViewWidget(QWidget* parent);

    QTreeWidgetItem* itemOf(const QModelIndex& index) const { return itemFromIndex(index); }
    QModelIndex indexOf(const QTreeWidgetItem* item) const { return indexFromItem(item); }
    // The style's layout of an item's row: check box, icon and text.
    QStyleOptionViewItem optionFor(const QTreeWidgetItem* item) const;
    // Called before each row is drawn, so that fields left to the tree's
    // owner can be filled.
    std::function<void(QTreeWidgetItem*)> beforeDrawing;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
