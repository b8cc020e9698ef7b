/*
 * Turns an action set's check, enable and highlight feedback into one LED value, and tells the
 * owner when one of the three changes.
 */
#include "console/LEDState.h"

#include "commonui/ButtonAction.h"
#include "console/LEDUpdate.h"

namespace {

constexpr ActionStateType kCheckFeedback = ActionStateType(1);
constexpr ActionStateType kEnableFeedback = ActionStateType(3);
constexpr ActionStateType kHighlightFeedback = ActionStateType(4);

} // namespace

void LEDState::SetAction(const ButtonAction* action)
{
    m_buttonAction = action;
    // Written before registering, so that replayed feedback can overwrite it. An action without
    // enable feedback keeps 1 and shows as enabled.
    m_enabled = action ? 1 : 0;
    if (!action)
        return;
    for (const ActionStateInfo& info : action->States)
        if (info.type == kCheckFeedback || info.type == kEnableFeedback || info.type == kHighlightFeedback)
            RegisterActionSignal(info);
}

void LEDState::OnActionState(const ActionStateInfo& info, int state)
{
    int* field = nullptr;
    if (info.type == kCheckFeedback)
        field = &m_checked;
    else if (info.type == kEnableFeedback)
        field = &m_enabled;
    else if (info.type == kHighlightFeedback)
        field = &m_highlighted;
    // A repeated state stops here and does not notify the owner.
    if (!field || *field == state)
        return;
    *field = state;
    if (m_owner)
        m_owner->StateChanged();
}

int LEDState::LedValue() const
{
    // The order is the priority: disabled hides a highlight, and a highlight hides the check.
    // Enabled 1, highlighted 0, checked 1 gives 1.
    if (m_enabled == 0)
        return 0;
    if (m_highlighted != 0)
        return 3;
    return m_checked != 0 ? 1 : 2;
}
