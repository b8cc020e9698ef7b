#pragma once

#include "StrategyTestSupport.h"

#include <initializer_list>

namespace strategy_test {

// The collection over one strategy table, driven as the host drives it:
// variables changed by another client, or posted by the strategies' own
// commands, are handed to UpdateAssigned in one set.
class CollectionRig {
public:
    CollectionRig(StrategyFolders& folders, const std::vector<std::string>& entries) : m_folders(folders)
    {
        folders.WriteTable(Table(entries));
        collection.Initialize(folders.Collections());
        collection.Create();
    }

    // Sets a shared variable; the change waits for Deliver.
    template <typename T>
    void Set(const char* id, const T& value)
    {
        static_cast<CVariable<T>*>(m_folders.Find(id))->SetValue(value, m_pending);
    }
    // Hands the pending changes and the variables named to the collection;
    // the ids of what the strategies then changed.
    std::set<std::string> Deliver(std::initializer_list<const char*> ids = {})
    {
        for (const char* id : ids)
            m_pending.insert(m_folders.Find(id));
        VariableChangeSet changed = std::move(m_pending);
        m_pending.clear();
        const VariableChangeSet given = changed;
        collection.UpdateAssigned(changed);
        std::set<std::string> written;
        for (const CVariableBase* variable : changed)
            if (!given.count(variable))
                written.insert(variable->GetID());
        return written;
    }
    template <typename T>
    std::set<std::string> Change(const char* id, const T& value)
    {
        Set(id, value);
        return Deliver();
    }

    Strategy* First(int type) const
    {
        unsigned index = 0;
        return collection.FindByType(StrategyType(type), index);
    }

    StrategyCollection collection;

private:
    StrategyFolders& m_folders;
    VariableChangeSet m_pending;
};

} // namespace strategy_test
