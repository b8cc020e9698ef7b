/*
 * Owns the panels in one list and indexes them with raw pointers by name, type and listened
 * variable. The indexes must therefore never outlive a panel: removal takes the entries out before
 * the panel is destroyed. Updates walk the variable index and hand every panel the caller's set of
 * those already updated.
 */
#include "console/PanelHolder.h"

#include "console/TouchPanel.h"

#include <algorithm>

PanelHolder::PanelHolder() = default;

PanelHolder::~PanelHolder()
{
    Clear();
}

void PanelHolder::Add(CConsole::TouchPanelPtr<> panel)
{
    if (!panel)
        return;
    // Kept because panel is empty once it has been moved into the list.
    CTouchPanel* added = panel.get();
    for (const CVariableBase* variable : added->GetListenVariables())
        m_byVariable.emplace(variable, added);
    // Assignment replaces the entry of an earlier panel of this type; that panel stays owned and
    // still hears its variables.
    m_byType[added->GetType()] = added;
    m_byName[added->GetName()] = added;
    m_panels.push_back(std::move(panel));
}

void PanelHolder::Remove(CTouchPanel* panel)
{
    if (!panel)
        return;
    for (const CVariableBase* variable : panel->GetListenVariables()) {
        const auto [first, last] = m_byVariable.equal_range(variable);
        for (auto it = first; it != last;)
            it = it->second == panel ? m_byVariable.erase(it) : std::next(it);
    }
    // A panel whose variables changed since it was added leaves no entry.
    for (auto it = m_byVariable.begin(); it != m_byVariable.end();)
        it = it->second == panel ? m_byVariable.erase(it) : std::next(it);
    // Compares the panel, not its type, so an entry that a later panel took over survives.
    for (auto it = m_byType.begin(); it != m_byType.end();)
        it = it->second == panel ? m_byType.erase(it) : std::next(it);
    for (auto it = m_byName.begin(); it != m_byName.end();)
        it = it->second == panel ? m_byName.erase(it) : std::next(it);
    const auto owned = std::find_if(m_panels.begin(), m_panels.end(),
                                    [panel](const CConsole::TouchPanelPtr<>& p) { return p.get() == panel; });
    // The panel is destroyed here, so the caller's pointer is dead afterwards. A panel this holder
    // does not own is left alone.
    if (owned != m_panels.end())
        m_panels.erase(owned);
}

void PanelHolder::Clear()
{
    m_byVariable.clear();
    m_byType.clear();
    m_byName.clear();
    m_panels.clear();
}

CTouchPanel* PanelHolder::FindByName(const CString& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

CTouchPanel* PanelHolder::FindByType(int type) const
{
    const auto found = m_byType.find(type);
    return found == m_byType.end() ? nullptr : found->second;
}

void PanelHolder::UpdateAll(std::set<const CTouchPanel*>& updated)
{
    // A panel listening to three variables is met three times here, and the shared set holds it to
    // one update. A panel with no variables is not reached.
    for (const auto& [variable, panel] : m_byVariable)
        panel->UpdateAll(updated);
}

void PanelHolder::UpdateAssigned(const CVariableBase* variable, std::set<const CTouchPanel*>& updated)
{
    // A variable without listeners gives an empty range, and nothing happens.
    const auto [first, last] = m_byVariable.equal_range(variable);
    for (auto it = first; it != last; ++it)
        it->second->UpdateIfAssigned(variable, updated);
}
