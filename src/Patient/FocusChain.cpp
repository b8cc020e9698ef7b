/*
 * Walks Qt's circular focus chain from the focused widget to the first visible, enabled one
 * accepting Tab, giving up after a full circle.
 */
#include "Patient/FocusChain.h"

#include <QApplication>
#include <QWidget>

void MoveFocusOnInside(QWidget* panel)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !panel || !panel->isAncestorOf(focus))
        return;
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain())
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}
