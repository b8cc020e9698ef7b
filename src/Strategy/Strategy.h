#pragma once

#include "Strategy/StrategyInfo.h"

#include "variables/VariableChangeSet.h"
#include "variables/VariableWriter.h"

#include "sysutil/VariableTypes.h"

#include <set>
#include <vector>

class CAssignedVariableCollection;
class CModeVariableCollection;

// One variable-driven rule: bound to the variables of its table entry, it
// recomputes its outputs whenever one of its inputs changed.
class Strategy : public VariableWriter {
public:
    explicit Strategy(StrategyType type);
    Strategy(const Strategy&) = default;
    Strategy& operator=(const Strategy&) = default;
    ~Strategy() override = default;

    // variables belongs to the table entry and must outlive the strategy.
    void Create(const StrategyInfo& info, CAssignedVariableCollection* variables);
    const StrategyInfo& GetInfo() const { return m_info; }

    // Kinds call the base first, then append their own declarations.
    virtual void GetVariablesToAssign(std::vector<varAssignments>& list) const;
    // True when the strategy handled the action.
    virtual bool DoAction(int action, int32_t value);

    void UpdateAll(VariableChangeSet& changed);
    // Runs the strategy at most once per pass, and only for a change of a
    // variable it reads.
    void UpdateIfAssigned(const VariableChangeSet& changed, std::set<Strategy*>& done,
                          VariableChangeSet& newlyChanged);

    // Set by the host; null in the imaging SDK.
    static const CModeVariableCollection* m_modevariables;

protected:
    // A declaration that is neither read only nor write only allows both.
    static constexpr EVarAccess kReadWrite = ACCESS_END;

    virtual void OnCreate();
    // Writes with changed, so that every real change joins it.
    virtual void Update(VariableChangeSet& changed, bool all) = 0;
    // 0 when there is no driver.
    int GetMinLineDuration() const;

    StrategyInfo m_info;
};
