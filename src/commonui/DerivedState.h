#pragma once

#include "actions/ActionStateInfo.h"
#include "actions/IActionStateConsumer.h"

#include <map>

class kvzXMLNode;

// A button feedback state that no one part of the system owns: the OR or the
// AND of other states, each optionally negated. It listens to its inputs and
// sends its own state through the action-state channels whenever the result
// changes, so buttons list it like any other state.
//
// The set of derived states comes from "button_states.xml" in the Settings
// folder: LoadAll replaces it, DestroyAll drops it. Each derived state reacts
// on the thread that sends an input; LoadAll and DestroyAll must not run
// while inputs are being sent on another thread.
class DerivedState : public IActionStateConsumer {
public:
    DerivedState() = default;
    ~DerivedState() override = default;

    // False when the file cannot be opened; the earlier set is gone either way.
    static bool LoadAll();
    static void DestroyAll();

    // Reads the state to send and the inputs from one element, and connects
    // to the inputs (an input that has been sent before is evaluated at
    // once). False when the element's own state does not load.
    bool Load(const kvzXMLNode& node);
    bool IsNegated(const ActionStateInfo& input) const;

    void OnActionState(const ActionStateInfo& input, int state) override;
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

private:
    ActionStateInfo m_stateInfo;
    // The last state of every input that has sent one; inputs never sent
    // take no part.
    std::map<ActionStateInfo, int> m_inputStates;
    std::map<ActionStateInfo, bool> m_negated;
    bool m_combineOr = false;
};
