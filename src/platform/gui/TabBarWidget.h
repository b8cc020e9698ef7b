#pragma once

#include <QTabBar>

// The tab bar behind a tab control window. Before the operator's click or
// wheel turn selects another tab it asks TCN_SELCHANGING, first of the
// control itself (reflected) and then of its parent; a non-zero answer
// keeps the selection. With TCS_OWNERDRAWFIXED the tabs are drawn without
// their texts and each is handed to the control as a reflected WM_DRAWITEM.
class TabBarWidget : public QTabBar {
public:
    explicit TabBarWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool selectionMayChange();
    void drawOwnerItems();
};
