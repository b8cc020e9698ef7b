#pragma once

class QWidget;

// Moves the focus on as Tab does, to the next control in the tab order that
// takes the focus, when the focus lies inside the panel; nothing otherwise.
void MoveFocusOnInside(QWidget* panel);
