#pragma once

#include "Strategy/Strategy.h"
#include "Strategy/StrategyDefinition.h"

#include "actions/ActionEnums.h"
#include "actions/IActionHandler.h"
#include "variables/VariableChangeSet.h"

#include "sysutil/VariableTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVariableCollection;

// One row of the strategy command table.
struct StrategyCommandEntry {
    StrategyCommand command;
    StrategyType type;
    int32_t action;
    // Nonzero: every strategy of the kind is offered the command, even after
    // one handled it.
    int32_t broadcast;
};

// The strategies of strategies.xml: creates those of the current mode, runs
// them over every set of changed variables until nothing new changes, and
// carries out the strategy commands. Not synchronised: one thread only.
class StrategyCollection : public IActionHandler {
public:
    using Collections = std::map<ESource, CVariableCollection*>;

    StrategyCollection();
    ~StrategyCollection() override;
    StrategyCollection(const StrategyCollection&) = delete;
    StrategyCollection& operator=(const StrategyCollection&) = delete;

    // Reads the table; the collections must outlive the entries.
    void Initialize(const Collections& collections);
    // Keeps the strategies whose entry still exists (by id), makes those
    // that came into existence and deletes the rest. Always true.
    bool Create();
    // Runs the update passes; changed ends holding every variable changed.
    void UpdateAssigned(VariableChangeSet& changed) const;
    void DoCommand(StrategyCommand command, int value, int repeat) const;
    // The index-th strategy of the kind; index is advanced in every case.
    Strategy* FindByType(StrategyType type, unsigned& index) const;
    void RemoveAll();

    static const StrategyCommandEntry g_strategyCommandList[];

protected:
    void HandleAction(int action, int value, int count) override;
    Strategy* FindByID(const std::string& id) const;
    void AddStrategy(std::unique_ptr<Strategy> strategy, VariableChangeSet& changed);

private:
    // Passes after the first that may follow changes made by strategies.
    static constexpr int kMaxExtraPasses = 10;

    std::vector<std::unique_ptr<StrategyDefinition>> m_definitions;
    std::vector<std::unique_ptr<Strategy>> m_strategies;
    std::map<StrategyCommand, const StrategyCommandEntry*> m_commands;
    std::multimap<StrategyType, Strategy*> m_byType;
    std::map<std::string, Strategy*> m_byId;
};
