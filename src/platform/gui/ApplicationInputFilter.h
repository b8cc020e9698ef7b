#pragma once

#include "platform/Message.h"

#include <functional>
#include <memory>

// Watches the key presses and releases and the mouse button presses of every
// window of this program while it lives: an event filter on the
// application, so input to other programs is never seen. Each event is
// reported once, to the widget it was meant for, however far Qt hands it on
// to the widget's parents. Made and destroyed on the GUI thread; the
// callback runs there, before the window hears of the event.
class ApplicationInputFilter {
public:
    // WM_KEYDOWN or WM_KEYUP with the virtual key; WM_LBUTTONDOWN,
    // WM_RBUTTONDOWN (also for a double click's second press) with 0.
    using Callback = std::function<void(UINT message, WPARAM virtualKey)>;

    explicit ApplicationInputFilter(Callback callback);
    ~ApplicationInputFilter();
    ApplicationInputFilter(const ApplicationInputFilter&) = delete;
    ApplicationInputFilter& operator=(const ApplicationInputFilter&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> m_filter;
};
