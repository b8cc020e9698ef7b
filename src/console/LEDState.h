#pragma once

#include "actions/IActionStateConsumer.h"

struct ButtonAction;
class LEDUpdate;

// One action set's check, enable and highlight feedback, as a control's
// LED shows it.
class LEDState : public IActionStateConsumer {
public:
    LEDState() = default;
    ~LEDState() override = default;

    // Follows the action set's feedback from now on; the registration
    // replays the last states, so the fields are current at once.
    void SetAction(const ButtonAction* action);
    void SetOwner(LEDUpdate* owner) { m_owner = owner; }
    const ButtonAction* GetAction() const { return m_buttonAction; }

    void OnActionState(const ActionStateInfo& info, int state) override;
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

    // 0 disabled, 3 highlighted, 1 checked, 2 enabled.
    int LedValue() const;

    int m_checked = 0;
    int m_enabled = 0;
    int m_highlighted = 0;

private:
    const ButtonAction* m_buttonAction = nullptr;
    LEDUpdate* m_owner = nullptr;
};
