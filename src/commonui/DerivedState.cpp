#include "commonui/DerivedState.h"

#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzPath.h"

#include <memory>
#include <vector>

namespace {

// Every loaded derived state, in file order; private to this library.
std::vector<std::unique_ptr<DerivedState>> g_derivedStates;

} // namespace

bool DerivedState::LoadAll()
{
    DestroyAll();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"button_states.xml"), false))
        return false;
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid(); ++element) {
        auto state = std::make_unique<DerivedState>();
        if (state->Load(element))
            g_derivedStates.push_back(std::move(state));
    }
    return true;
}

void DerivedState::DestroyAll()
{
    g_derivedStates.clear();
}

bool DerivedState::Load(const kvzXMLNode& node)
{
    if (!m_stateInfo.Load(node))
        return false;
    m_combineOr = node.getAttribute(L"combine", L"") == L"Or";
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child) {
        ActionStateInfo input;
        if (!input.Load(child))
            continue;
        // Marked before connecting: the connection replays the input's last
        // state at once.
        if (child.getName() == L"Not")
            m_negated[input] = true;
        RegisterActionSignal(input);
    }
    return true;
}

bool DerivedState::IsNegated(const ActionStateInfo& input) const
{
    const auto found = m_negated.find(input);
    return found != m_negated.end() && found->second;
}

void DerivedState::OnActionState(const ActionStateInfo& input, int state)
{
    m_inputStates[input] = state;
    // OR stops at the first true input, AND at the first false one; the
    // value found there is the result.
    const bool decisive = m_combineOr;
    for (const auto& [key, value] : m_inputStates) {
        if (((value != 0) != IsNegated(key)) == decisive) {
            ActionStateSignal(m_stateInfo, decisive ? 1 : 0);
            return;
        }
    }
    ActionStateSignal(m_stateInfo, decisive ? 0 : 1);
}
