#include "variables/CVariableBase.h"

#include "variables/CVariableListener.h"

#include <algorithm>

namespace {

// Registers a walk position with its variable for as long as the walk runs.
class WalkGuard {
public:
    WalkGuard(std::vector<std::size_t*>& walks, std::size_t* position) : m_walks(walks), m_position(position)
    {
        m_walks.push_back(position);
    }
    ~WalkGuard() { m_walks.erase(std::find(m_walks.begin(), m_walks.end(), m_position)); }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    std::vector<std::size_t*>& m_walks;
    std::size_t* m_position;
};

} // namespace

CVariableBase::CVariableBase(const VarInfo& info, ESource source) : m_info(info), m_source(source) {}

CVariableBase::~CVariableBase()
{
    // Walks the live list so that a listener that stops listening while we
    // go is not visited after it left; every listener still registered is
    // reached once per registration.
    std::size_t position = 0;
    WalkGuard guard(m_walks, &position);
    for (; position < m_listeners.size(); ++position)
        m_listeners[position]->UnregisterVariable(this);
}

void CVariableBase::NotifyListeners(VariableChangeSet& changed) const
{
    changed.insert(this);
    std::size_t position = 0;
    WalkGuard guard(m_walks, &position);
    // Listeners added during the walk are called in the same walk.
    for (; position < m_listeners.size(); ++position)
        m_listeners[position]->OnVariableChanged(changed);
}

void CVariableBase::AddListener(CVariableListener* listener)
{
    m_listeners.push_back(listener);
}

void CVariableBase::RemoveListener(CVariableListener* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return;
    const std::size_t removed = static_cast<std::size_t>(it - m_listeners.begin());
    m_listeners.erase(it);
    for (std::size_t* position : m_walks) {
        // The walk's loop steps forward after the call; moving back keeps
        // the entry that slid into the removed place.
        if (removed <= *position)
            --*position;
    }
}
