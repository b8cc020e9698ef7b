#pragma once

#include "actions/ActionStateInfo.h"
#include "actions/cSigSlot.h"

// The channel of one state key: its signal and the last state published.
struct ActionStateHolder {
    using Signal = cSignal<void, const ActionStateInfo&, int>;

    Signal m_signal;
    int m_lastState = 0;
    bool m_hasState = false;

    // While the signal runs, a new state for this key waits here for the
    // running emission to end rather than being refused by the signal.
    bool m_delivering = false;
    bool m_redeliver = false;
};
