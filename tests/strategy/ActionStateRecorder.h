#pragma once

#include "actions/ActionState.h"
#include "actions/IActionStateConsumer.h"

#include <climits>
#include <string>
#include <vector>

namespace strategy_test {

// Records what the touch pages would be shown on the keys it watches, one
// line per delivery: "sender/method:type=state" or "sender/method=label:value".
// Channels pass on only values that differ from their last, and they live
// as long as the process; Rearm sends a value no strategy publishes, so that
// the next real one is delivered whatever an earlier test left behind.
class ActionStateRecorder : public IActionStateConsumer {
public:
    explicit ActionStateRecorder(std::vector<ActionStateInfo> keys) : m_keys(std::move(keys))
    {
        for (const ActionStateInfo& key : m_keys)
            RegisterActionSignal(key);
        Rearm();
    }

    void Rearm()
    {
        for (const ActionStateInfo& key : m_keys) {
            if (key.type == ActionStateType(0))
                ActionState::Signal(key, std::wstring(L"\x1"), std::wstring());
            else
                ActionState::Signal(key, INT_MIN);
        }
        lines.clear();
    }

    static std::wstring StateLine(const ActionStateInfo& key, int state)
    {
        return key.sender + L"/" + key.method + L":" + std::to_wstring(int(key.type)) + L"=" + std::to_wstring(state);
    }
    static std::wstring TextLine(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value)
    {
        return key.sender + L"/" + key.method + L"=" + label + L":" + value;
    }

    void OnActionState(const ActionStateInfo& key, int state) override { lines.push_back(StateLine(key, state)); }
    void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override
    {
        lines.push_back(TextLine(key, label, value));
    }

    std::vector<std::wstring> lines;

private:
    std::vector<ActionStateInfo> m_keys;
};

} // namespace strategy_test
