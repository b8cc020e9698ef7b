#include "console/ConsoleState.h"

#include "actions/CProActionCollection.h"
#include "commonui/ActionRepository.h"
#include "foundation/kvzXMLNode.h"

std::unique_ptr<LEDState> ConsoleState::NewState(const kvzXMLNode& child)
{
    const ButtonAction* action = ActionRepository::GetInstance()->GetAction(child.getAttribute(L"name", L"").c_str());
    if (!action)
        return nullptr;
    auto state = std::make_unique<LEDState>();
    state->SetAction(action);
    state->SetOwner(this);
    return state;
}

void ConsoleState::Load(const kvzXMLNode& element)
{
    HalcyrState::Load(element);
    m_closePopup = element.getAttributeInt(L"closePopup", 0) != 0;
    m_deleteKey = element.getAttributeInt(L"deleteKey", 0) != 0;
    m_change = element.getAttributeInt(L"nChange", 0);
    m_secondLED = element.getAttributeANSI(L"secondLED", "");
    for (kvzXMLNode child = element.getFirstChild(); child.isValid(); child = child.getNextElement()) {
        const std::wstring name = child.getName();
        if (name == L"tutorial") {
            m_tutorialName = child.getAttributeANSI(L"name", "");
            m_tutorialText = child.getAttributeANSI(L"text", "");
        } else if (name == L"userAction") {
            const int user = CProActionCollection::GetUserMode(child.getAttribute(L"userMode", L"").c_str());
            if (user < 0)
                continue;
            if (auto state = NewState(child))
                m_userStates[UserMode(user)] = std::move(state);
        } else if (name == L"modeAction") {
            const int mode = CProActionCollection::GetMode(child.getAttribute(L"mode", L"").c_str());
            if (mode < 0)
                continue;
            if (auto state = NewState(child))
                m_modeStates[imagingMode(mode)] = std::move(state);
        }
    }
}

LEDState& ConsoleState::FindLEDState(imagingMode mode, UserMode user)
{
    if (const auto found = m_userStates.find(user); found != m_userStates.end())
        return *found->second;
    if (const auto found = m_modeStates.find(mode); found != m_modeStates.end())
        return *found->second;
    return m_defaultState;
}
