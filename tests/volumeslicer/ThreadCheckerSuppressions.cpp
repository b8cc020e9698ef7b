// Qt is not built with the thread checker, so the hand-off of a queued call
// between threads inside Qt's event queue is invisible to it and the call's
// arguments look raced. The system's own code stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt5Core.so.5\nrace:libQt5Widgets.so.5\nrace:libQt5Gui.so.5\n";
}
