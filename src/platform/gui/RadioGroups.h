#pragma once

#include "platform/gui/GdiTypes.h"

class QButtonGroup;
class QWidget;

namespace platform::gui {

// Puts a dialog's control into the radio group it belongs to, in template
// order: a radio button joins the current group unless it starts one
// (WS_GROUP, or no current group); any other control ends the group. The
// group the next control continues, or null.
QButtonGroup* joinRadioGroup(QWidget* dialog, QWidget* control, QButtonGroup* current, DWORD style);

// The place, in template order, of the checked button of a button's group
// (-1 for none or for a widget in no group); checking one (-1 clears them all).
int checkedRadio(QWidget* control);
void checkRadio(QWidget* control, int index);

} // namespace platform::gui
