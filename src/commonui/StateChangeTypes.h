#pragma once

#include <cstdint>

// The codes and values that travel with the application state signals.

// Whether a user mode is entered or left. A change of user mode is announced
// twice: (old mode, left), then (new mode, entered).
enum UserModeParam : int32_t {
    eUserModeEntered = 0,
    eUserModeLeft = 1,
};

// System events. The host program raises the codes that are not named here;
// a consumer ignores a code it does not know. The bool says on or off where
// the event has two sides.
enum ESystemStateChange : int32_t {
    // Freeze on (true) or off (false).
    eSystemFreeze = 7,
    // The touch-screen layouts were reloaded and the current mode's reopened.
    eSystemLayoutsReloaded = 14,
    // A text entry or a modal text dialog takes the keyboard (true) and gives
    // it back (false).
    eSystemTextInput = 17,
    // A probe was picked on the touch screen's probe page.
    eSystemProbeSelected = 18,
};

// Application screens and tasks with a touch-screen layout of their own;
// the host program raises codes 1, 4 and 5.
enum EAppStateChange : int32_t {
    eAppPatientEntry = 2,
    eAppReport = 3,
};

// What an application state event says; owned by the raiser for the call.
struct StateChangeInfo {
    enum Phase : int32_t {
        eOpened = 1,
        eClosed = 2,
        // data points to what the screen's touch-screen page loads.
        eData = 4,
    };

    int32_t phase = 0;
    void* data = nullptr;
};
