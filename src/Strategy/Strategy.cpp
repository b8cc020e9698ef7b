#include "Strategy/Strategy.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "variables/CAssignedVariableCollection.h"

const CModeVariableCollection* Strategy::m_modevariables = nullptr;

Strategy::Strategy(StrategyType type)
{
    m_info.type = type;
}

void Strategy::Create(const StrategyInfo& info, CAssignedVariableCollection* variables)
{
    if (&info != &m_info)
        m_info = info;
    m_assignedVariables = variables;
    OnCreate();
}

void Strategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    list.clear();
}

bool Strategy::DoAction(int, int32_t)
{
    return false;
}

void Strategy::OnCreate() {}

void Strategy::UpdateAll(VariableChangeSet& changed)
{
    Update(changed, true);
}

void Strategy::UpdateIfAssigned(const VariableChangeSet& changed, std::set<Strategy*>& done,
                                VariableChangeSet& newlyChanged)
{
    if (!m_assignedVariables || done.count(this))
        return;
    for (const CVariableBase* variable : changed) {
        if (m_assignedVariables->IsVariableAssigned(variable)) {
            Update(newlyChanged, false);
            done.insert(this);
            return;
        }
    }
}

int Strategy::GetMinLineDuration() const
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    return driver ? driver->getMinLineDuration() : 0;
}
