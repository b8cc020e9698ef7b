#pragma once

#include "variables/CAlias.h"
#include "variables/CVariable.h"
#include "variables/VariableIdLess.h"

#include "sysutil/VarInfo.h"
#include "sysutil/VariableTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CVariableCollection;
class kvzXMLNode;

// The variables one client (a zone, a display, a strategy, the sequencer's
// set, a touch-screen panel) may use: variables borrowed from the process's
// stores, variables private to the client and the client's own aliases,
// each with the access the client declared for it.
//
// A store may replace or delete variables that a client borrowed (a reload
// of its list, an optimization turning a variable into an alias) or add
// ones that an alias the client borrowed can now stand for. On its first use
// after any such change of a store's generation, the collection resolves its
// description again against the stores, so that no lookup ever hands out a
// variable that is gone and none misses one that came. Until then it never
// touches what it borrowed. The client's private variables keep their
// values across that.
class CAssignedVariableCollection {
public:
    using SourceMap = std::map<ESource, const CVariableCollection*>;

    CAssignedVariableCollection() = default;
    virtual ~CAssignedVariableCollection();
    CAssignedVariableCollection(const CAssignedVariableCollection&) = delete;
    CAssignedVariableCollection& operator=(const CAssignedVariableCollection&) = delete;

    // The stores in sources must outlive this collection.
    void Initialize(const kvzXMLNode& description, const SourceMap& sources);
    void SetPermissions(const std::vector<varAssignments>& assignments);
    bool NeedsPermissions() const;

    // Whether a change of the variable concerns the client.
    bool IsVariableAssigned(const CVariableBase* variable) const;
    std::vector<const CVariableBase*> GetListenVariables() const;

    const CVariable<int>* ReadInt(const char* id) const { return Read<int>(id, VARTYPE_INTEGER); }
    const CVariable<float>* ReadFloat(const char* id) const { return Read<float>(id, VARTYPE_FLOAT); }
    const CVariable<std::wstring>* ReadString(const char* id) const { return Read<std::wstring>(id, VARTYPE_STRING); }
    const CVariable<UGainCurve>* ReadGainCurve(const char* id) const
    {
        return Read<UGainCurve>(id, VARTYPE_GAINCURVE);
    }
    const CVariable<URect>* ReadRect(const char* id) const { return Read<URect>(id, VARTYPE_RECTANGLE); }
    const CVariable<UCurve>* ReadCurve(const char* id) const { return Read<UCurve>(id, VARTYPE_CURVE); }
    const CVariable<UColor>* ReadColor(const char* id) const { return Read<UColor>(id, VARTYPE_COLOR); }
    const CVariable<bool>* ReadBoolean(const char* id) const { return Read<bool>(id, VARTYPE_BOOLEAN); }
    const CVariable<std::vector<int>>* ReadArray(const char* id) const
    {
        return Read<std::vector<int>>(id, VARTYPE_ARRAY);
    }
    const CVariable<UPoint>* ReadPoint(const char* id) const { return Read<UPoint>(id, VARTYPE_POINT); }
    const CVariable<UScanConvert>* ReadScanConvert(const char* id) const
    {
        return Read<UScanConvert>(id, VARTYPE_SCANCONVERT);
    }

    CVariable<int>* WriteInt(const char* id) const { return Write<int>(id, VARTYPE_INTEGER); }
    CVariable<float>* WriteFloat(const char* id) const { return Write<float>(id, VARTYPE_FLOAT); }
    CVariable<std::wstring>* WriteString(const char* id) const { return Write<std::wstring>(id, VARTYPE_STRING); }
    CVariable<UGainCurve>* WriteGainCurve(const char* id) const { return Write<UGainCurve>(id, VARTYPE_GAINCURVE); }
    CVariable<URect>* WriteRect(const char* id) const { return Write<URect>(id, VARTYPE_RECTANGLE); }
    CVariable<UCurve>* WriteCurve(const char* id) const { return Write<UCurve>(id, VARTYPE_CURVE); }
    CVariable<UColor>* WriteColor(const char* id) const { return Write<UColor>(id, VARTYPE_COLOR); }
    CVariable<bool>* WriteBoolean(const char* id) const { return Write<bool>(id, VARTYPE_BOOLEAN); }
    CVariable<std::vector<int>>* WriteArray(const char* id) const
    {
        return Write<std::vector<int>>(id, VARTYPE_ARRAY);
    }
    CVariable<UPoint>* WritePoint(const char* id) const { return Write<UPoint>(id, VARTYPE_POINT); }
    CVariable<UScanConvert>* WriteScanConvert(const char* id) const
    {
        return Write<UScanConvert>(id, VARTYPE_SCANCONVERT);
    }

private:
    friend class VariableCopyCollection;

    using VariableMap = std::map<std::string, CVariableBase*, VariableIdLess>;
    // Owned variables waiting to be taken again while the collection is
    // resolved anew; ids may repeat (an alias over a private variable).
    using OwnedPool = std::multimap<std::string, std::unique_ptr<CVariableBase>>;

    // One entry of the description, as read from its element.
    struct Entry {
        VarInfo info;
        std::wstring value;
        ESource source;
    };
    struct OptimizationCase {
        std::string id;
        ESource source;
        std::wstring value;
        std::vector<Entry> entries;
    };
    // What Initialize read, kept so that the collection can be resolved
    // again when a store replaced variables it borrowed.
    struct Description {
        std::vector<OptimizationCase> cases;
        std::vector<Entry> variables;
        SourceMap sources;
    };

    // A store's generation when the collection was last resolved.
    struct StoreStamp {
        const CVariableCollection* store;
        std::uint64_t generation;
    };

    template <typename T>
    CVariable<T>* Lookup(const char* id, EVariableType type, EVarAccess refused) const
    {
        EnsureCurrent();
        CVariableBase* variable = FindVariable(id, true);
        if (!variable || GetAccess(variable) == refused)
            return nullptr;
        return VariableCast<T>(variable, type);
    }
    template <typename T>
    const CVariable<T>* Read(const char* id, EVariableType type) const
    {
        return Lookup<T>(id, type, ACCESS_WRITE);
    }
    template <typename T>
    CVariable<T>* Write(const char* id, EVariableType type) const
    {
        return Lookup<T>(id, type, ACCESS_READ);
    }

    void Add(CVariableBase* variable, bool owned) const;
    static CVariableBase* FindVariable(const char* id, ESource source, const SourceMap& sources);
    CVariableBase* FindVariable(const char* id, bool resolveAliases) const;
    CAlias* FindAlias(const char* id) const;
    void AddVariable(const char* id, ESource source, const SourceMap& sources) const;
    void AddVariable(const char* id, ESource source, const SourceMap& sources,
                     std::set<const CVariableBase*>& visited) const;
    void LoadVariableValue(const Entry& entry, const SourceMap& sources, CVariableBase* optimizationVariable,
                           const std::wstring& optimizationValue, std::set<CAlias*>* aliases) const;
    // -1 when there is no declaration, or two different ones.
    EVarAccess GetAccess(const CVariableBase* variable) const;
    void SetAccess(const char* id, EVarAccess access) const;
    void SetAccess(const char* id, EVarAccess access, std::set<const CVariableBase*>& visited) const;
    void RemoveAll();

    // Fills the maps from m_description. While the collection is resolved
    // again, owned variables already made are taken from m_pool as they
    // are, values included.
    void Build() const;
    void ApplyPermissions() const;
    // An owned variable for info: from m_pool when one fits, else new (and
    // then created is set); null when the type makes none.
    CVariableBase* TakeOrCreate(const VarInfo& info, ESource source, bool alias, bool& created) const;
    // Resolves the description again when a store changed since the last
    // time; not while a resolution runs (a listener told of a variable it
    // deletes may look up): the stamps then make the next use do it.
    void EnsureCurrent() const;
    bool StoresChanged() const;
    void StampStores() const;
    // Changes whenever the collection's variables were made or resolved
    // anew; snapshots compare it to know when to bind their copies again.
    std::uint64_t Generation() const
    {
        EnsureCurrent();
        return m_generation;
    }

    // The borrowed entries are a view of the stores, refreshed on first use
    // after a store changed, from const lookups too: hence mutable.
    mutable VariableMap m_variables;
    mutable std::map<const CVariableBase*, EVarAccess> m_access;
    mutable std::set<const CVariableBase*> m_assigned;
    // The variables this collection created and deletes, by address.
    mutable std::map<const CVariableBase*, std::unique_ptr<CVariableBase>> m_owned;

    std::unique_ptr<Description> m_description;
    // The declarations of the last SetPermissions, by id, replayed after
    // the collection is resolved again.
    std::vector<std::pair<std::string, EVarAccess>> m_permissions;
    bool m_permissionsSet = false;
    // The stores' generations that the borrowed entries were resolved at.
    mutable std::vector<StoreStamp> m_stamps;
    mutable bool m_building = false;
    mutable std::uint64_t m_generation = 0;
    // Where Build is, while it runs: the pool it takes owned variables from.
    mutable OwnedPool* m_pool = nullptr;
};
