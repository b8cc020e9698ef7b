#pragma once

#include "actions/ActionEnums.h"
#include "actions/cSigSlot.h"
#include "commonui/StateChangeTypes.h"

// The base of every object that reacts to a change of the application's
// state. There are exactly four kinds (the instances below); each has one
// process-wide signal that lives in this library, so every library that
// raises or consumes an event shares it. Raising is calling the signal with a
// code and a value:
//   IUserModeConsumer::m_onStateChangeSignal(UserMode(1), eUserModeLeft);
// Consumers are called in the order they subscribed, on the raiser's thread;
// a raise from inside a handler of the same signal is ignored.
//
// Not synchronised: subscribe, unsubscribe and raise on one thread (the GUI
// thread).
template <int K, typename E, typename P>
class IStateChangeConsumer {
public:
    using Signal = cSignal<void, E, P>;
    using Slot = cSlot<IStateChangeConsumer, void, E, P>;

    IStateChangeConsumer(const IStateChangeConsumer&) = delete;
    IStateChangeConsumer& operator=(const IStateChangeConsumer&) = delete;

    virtual ~IStateChangeConsumer() { m_slot.disconnectAll(); }

    virtual void OnStateChange(E code, P value) = 0;

    static Signal m_onStateChangeSignal;

protected:
    IStateChangeConsumer()
    {
        m_slot.bind(this, &IStateChangeConsumer::OnStateChange);
        m_onStateChangeSignal.connect(&m_slot, true);
    }

private:
    Slot m_slot;
};

// The four signals are defined once, in this library.
template <>
cSignal<void, imagingMode, bool> IStateChangeConsumer<1, imagingMode, bool>::m_onStateChangeSignal;
template <>
cSignal<void, UserMode, UserModeParam> IStateChangeConsumer<2, UserMode, UserModeParam>::m_onStateChangeSignal;
template <>
cSignal<void, ESystemStateChange, bool> IStateChangeConsumer<3, ESystemStateChange, bool>::m_onStateChangeSignal;
template <>
cSignal<void, EAppStateChange, const StateChangeInfo&>
    IStateChangeConsumer<4, EAppStateChange, const StateChangeInfo&>::m_onStateChangeSignal;

using IImagingModeConsumer = IStateChangeConsumer<1, imagingMode, bool>;
using IUserModeConsumer = IStateChangeConsumer<2, UserMode, UserModeParam>;
using ISystemStateConsumer = IStateChangeConsumer<3, ESystemStateChange, bool>;
using IAppStateConsumer = IStateChangeConsumer<4, EAppStateChange, const StateChangeInfo&>;
