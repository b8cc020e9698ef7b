/*
 * Defines the one signal of each consumer kind; the empty braces matter, because an explicit
 * specialisation of a static member without an initialiser is only a declaration.
 */
#include "commonui/IStateChangeConsumer.h"

template <>
cSignal<void, imagingMode, bool> IStateChangeConsumer<1, imagingMode, bool>::m_onStateChangeSignal{};
template <>
cSignal<void, UserMode, UserModeParam> IStateChangeConsumer<2, UserMode, UserModeParam>::m_onStateChangeSignal{};
template <>
cSignal<void, ESystemStateChange, bool> IStateChangeConsumer<3, ESystemStateChange, bool>::m_onStateChangeSignal{};
template <>
cSignal<void, EAppStateChange, const StateChangeInfo&>
    IStateChangeConsumer<4, EAppStateChange, const StateChangeInfo&>::m_onStateChangeSignal{};
