#pragma once

// Input the console makes up for the operator, kept inside the application:
// Qt events to this program's widgets, never input to the whole system.
// Both may be called from any thread; the events are delivered on the GUI
// thread.

// One wheel turn of delta (120 a notch) to the widget under the cursor.
void SendWheelNotch(int delta);
// The Delete key pressed and released on the widget with the focus.
void SendDeleteKey();
// Shift, Ctrl and the letter (A to Z) pressed in that order and released in
// the reverse order, on the widget with the focus.
void SendCtrlShiftChord(char letter);
