#pragma once

#include "actions/ActionStateInfo.h"

#include <string>

// The publishing side of the action feedback channels (see
// IActionStateConsumer): a state for keys of type 1 to 4, a label and value
// text for keys of type 0.
class ActionState {
public:
    ActionState() = delete;

    static void Signal(const ActionStateInfo& key, int state);
    static void Signal(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value);
    // The value is published as its decimal text.
    static void Signal(const ActionStateInfo& key, const std::wstring& label, int value);
    // A null text counts as empty.
    static void Signal(const ActionStateInfo& key, const wchar_t* label, const wchar_t* value);
    static void Signal(const ActionStateInfo& key, const wchar_t* label, int value);
};
