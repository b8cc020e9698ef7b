#pragma once

#include "variables/CVariable.h"
#include "variables/CVariableListener.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A variable that stands for another: its value is the id of that variable.
// Optimized, it keeps one child per value of its optimization variable and
// switches to the matching child whenever that variable changes. Changes of
// the variable it stands for reach its own listeners.
class CAlias : public CVariable<std::string>, public CVariableListener {
public:
    CAlias(const VarInfo& info, ESource source);
    ~CAlias() override;

    // Keys of optimization children: id "?" optimization id "?" value.
    static std::string GetAliasID(const std::string& id, const std::string& optimizationId,
                                  const std::wstring& optimizationValue);
    static std::string GetVarID(const std::string& key);
    static std::string GetOptID(const std::string& key);
    static std::wstring GetOptValue(const std::string& key);
    static bool IsOptimizedVarID(const std::string& key);

    // The variable that finally holds the value behind a chain of aliases
    // (the variable itself when it is none); null for an alias that stands
    // for nothing and for a chain that comes back on itself.
    static const CVariableBase* Resolve(const CVariableBase* variable);
    // The id the variable stands for when it is an alias (its current
    // child's key when optimized); null when it is none.
    static const char* TargetID(const CVariableBase& variable)
    {
        return variable.IsAlias() ? static_cast<const CAlias&>(variable).GetValue().c_str() : nullptr;
    }

    bool IsAlias() const override { return true; }
    bool IsOptimized() const { return m_optVariable != nullptr; }

    // False, changing nothing, for a second optimization variable.
    bool SetOptimization(CVariableBase* optimizationVariable, const std::wstring& optimizationValue);
    // Points the alias at the child of its optimization variable's value.
    void RefreshOptValue();
    // The ids point into the alias and stay valid while its cases do not
    // change.
    bool GetOptimizationIDs(std::vector<const char*>& ids) const;
    void AddChild(CVariableBase* child, const CVariableCollection* collection);
    const CVariableBase* GetCurrentChild() const;

    void OnVariableChanged(VariableChangeSet& changed) override;

protected:
    bool SetValueString(const std::wstring& text, const CVariableCollection* collection) override;
    void OnUnregisterVariable(const CVariableBase* variable) override;

private:
    static constexpr int kMaxRounds = 8;

    std::string ChildFor(const std::wstring& optimizationValue) const;
    void Forward(VariableChangeSet& changed);

    CVariableBase* m_optVariable = nullptr;
    const CVariableCollection* m_childCollection = nullptr;
    std::map<std::wstring, std::string> m_children;
    // The children already listened to: setting the same target again (every
    // preset load does) must not register the alias once more each time.
    std::set<const CVariableBase*> m_listenedChildren;
    // Set while the alias passes a change on; aliases that stand for each
    // other in a ring would otherwise pass it round for ever.
    bool m_forwarding = false;
    bool m_changedAgain = false;
};
