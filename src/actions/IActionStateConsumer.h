#pragma once

#include "actions/ActionStateHolder.h"
#include "actions/ActionStateInfo.h"
#include "actions/ActionTextHolder.h"
#include "actions/cSigSlot.h"

#include <map>
#include <string>

// The base of every control that shows the state or texts of actions. The
// library keeps one channel per key with the last value published; a value is
// passed on only when it differs from the last, and a consumer that registers
// late gets the last value at once. Consumers are called synchronously on the
// publisher's thread, in the order they registered.
//
// Not synchronised: publication, registration and the destruction of
// consumers stay on one thread.
class IActionStateConsumer {
public:
    IActionStateConsumer(const IActionStateConsumer&) = delete;
    IActionStateConsumer& operator=(const IActionStateConsumer&) = delete;

    // A state for a key of type 1 to 4; other keys are ignored.
    static void ActionStateSignal(const ActionStateInfo& key, int state);
    // A label and value for a key of type 0; other keys are ignored.
    static void ActionTextSignal(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value);

    virtual void OnActionState(const ActionStateInfo& key, int state) = 0;
    virtual void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) = 0;

protected:
    using StateSlot = cSlot<IActionStateConsumer, void, const ActionStateInfo&, int>;
    using TextSlot = cSlot<IActionStateConsumer, void, const ActionStateInfo&, const std::wstring&, const std::wstring&>;
    using StateChannelMap = std::map<ActionStateInfo, ActionStateHolder>;
    using TextChannelMap = std::map<ActionStateInfo, ActionTextHolder>;

    IActionStateConsumer();
    virtual ~IActionStateConsumer() = default;

    // Connects this consumer to the key's channel (once, however often it is
    // called) and replays the channel's last value to it.
    void RegisterActionSignal(const ActionStateInfo& key);
    // Leaves every channel of that kind; registering again reconnects.
    void DisconnectTextSignals() { m_textSlot.disconnectAll(); }
    void DisconnectStateSignals() { m_stateSlot.disconnectAll(); }

private:
    // Built on first use, so consumers and publishers that are static objects
    // of other libraries find them ready; destroyed with this library, after
    // every library that links against it.
    static StateChannelMap& g_mapActionStateSignal();
    static TextChannelMap& g_mapActionTextSignal();

    // Destroyed in reverse order: the state slot first.
    TextSlot m_textSlot;
    StateSlot m_stateSlot;
};
