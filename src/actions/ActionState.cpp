/*
 * Publishes action feedback by forwarding each call to the static signal functions of
 * IActionStateConsumer. The text overloads first bring their arguments to std::wstring, so one
 * text channel serves them all.
 */
#include "actions/ActionState.h"

#include "actions/IActionStateConsumer.h"

namespace {

std::wstring FromWide(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

} // namespace

void ActionState::Signal(const ActionStateInfo& key, int state)
{
    IActionStateConsumer::ActionStateSignal(key, state);
}

void ActionState::Signal(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value)
{
    IActionStateConsumer::ActionTextSignal(key, label, value);
}

void ActionState::Signal(const ActionStateInfo& key, const std::wstring& label, int value)
{
    IActionStateConsumer::ActionTextSignal(key, label, std::to_wstring(value));
}

void ActionState::Signal(const ActionStateInfo& key, const wchar_t* label, const wchar_t* value)
{
    IActionStateConsumer::ActionTextSignal(key, FromWide(label), FromWide(value));
}

void ActionState::Signal(const ActionStateInfo& key, const wchar_t* label, int value)
{
    // Converting the label selects the std::wstring overload; passing the raw pointer on would
    // call this same function without end.
    Signal(key, FromWide(label), value);
}
