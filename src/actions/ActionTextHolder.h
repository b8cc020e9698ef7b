#pragma once

#include "actions/ActionStateInfo.h"
#include "actions/cSigSlot.h"

#include <string>

// The channel of one text key: its signal and the last label and value.
struct ActionTextHolder {
    using Signal = cSignal<void, const ActionStateInfo&, const std::wstring&, const std::wstring&>;

    Signal m_signal;
    std::wstring m_label;
    std::wstring m_value;
    bool m_hasText = false;

    // See ActionStateHolder.
    bool m_delivering = false;
    bool m_redeliver = false;
};
