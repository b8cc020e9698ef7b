/*
 * Ties a control to the first of its listed actions that the repository knows, and passes each
 * later LED change on to the handler under the control's name.
 */
#include "console/HalcyrState.h"

#include "commonui/ActionRepository.h"
#include "console/ILEDHandler.h"
#include "foundation/kvzXMLNode.h"

void HalcyrState::StateChanged()
{
    if (m_handler)
        m_handler->UpdateLEDState(m_name);
}

void HalcyrState::Load(const kvzXMLNode& element)
{
    m_name = element.getAttributeANSI(L"id", "");
    m_knob = element.getAttributeInt(L"knob", -1);
    std::vector<kvzXMLNode> actions;
    element.getChildrenByName(actions, L"action", false);
    for (const kvzXMLNode& action : actions) {
        const ButtonAction* known =
            ActionRepository::GetInstance()->GetAction(action.getAttribute(L"name", L"").c_str());
        if (!known)
            continue;
        m_defaultState.SetAction(known);
        break;
    }
    // Set after the action, so that on a first load the states replayed during registration find
    // no owner and do not reach the handler.
    m_defaultState.SetOwner(this);
}
