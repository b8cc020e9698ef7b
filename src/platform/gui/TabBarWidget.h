#pragma once

#include <QTabBar>

// The tab bar behind a tab control window. Each paint asks the window for
// WM_PAINT: unless its handler asks for the default painting
// (requestDefaultPaint), the window's back buffer is shown. A control that
// lays its tabs out itself is painted, and hit by the pointer, at its own
// tab rectangles. Before the operator's click or
// wheel turn selects another tab it asks TCN_SELCHANGING, first of the
// control itself (reflected) and then of its parent; a non-zero answer
// keeps the selection. With TCS_OWNERDRAWFIXED the tabs are drawn without
// their texts and each is handed to the control as a reflected WM_DRAWITEM.
class TabBarWidget : public QTabBar {
public:
    explicit TabBarWidget(QWidget* parent);
    void requestDefaultPaint() { m_defaultPaint = true; }
    // Qt's measure of a tab laid out along the top.
    QSize tabSize(int index) const { return tabSizeHint(index); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool selectionMayChange();
    void drawOwnerItems();
    void paintAtOwnRects();
    int tabUnder(const QPoint& point) const;

    bool m_defaultPaint = true;
};
