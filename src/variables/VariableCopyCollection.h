#pragma once

#include "variables/VariableCopy.h"
#include "variables/VariableIdLess.h"

#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/URect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAssignedVariableCollection;

// A snapshot of the variables a client may read, taken from its assigned
// collection and refreshed all at once by UpdateValues, so that the client
// computes with values frozen at one moment.
//
// The assigned collection must outlive the snapshot. When a store replaced
// variables since the last refresh, UpdateValues binds each copy to the
// variable that now stands under its id; a copy whose variable is gone reads
// as absent from then on, but stays valid for whoever still holds it.
class VariableCopyCollection {
public:
    explicit VariableCopyCollection(const CAssignedVariableCollection& assigned);
    virtual ~VariableCopyCollection();
    VariableCopyCollection(const VariableCopyCollection&) = delete;
    VariableCopyCollection& operator=(const VariableCopyCollection&) = delete;

    void UpdateValues();

    // Null for an id not in the snapshot, a copy of another type, an alias
    // whose copied value names no copy, or a variable the client only
    // writes.
    const VariableCopy<int>* ReadInt(const char* id) const { return Read<int>(id, VARTYPE_INTEGER); }
    const VariableCopy<UGainCurve>* ReadGainCurve(const char* id) const
    {
        return Read<UGainCurve>(id, VARTYPE_GAINCURVE);
    }
    const VariableCopy<URect>* ReadRect(const char* id) const { return Read<URect>(id, VARTYPE_RECTANGLE); }
    const VariableCopy<UCurve>* ReadCurve(const char* id) const { return Read<UCurve>(id, VARTYPE_CURVE); }
    const VariableCopy<std::vector<int>>* ReadArray(const char* id) const
    {
        return Read<std::vector<int>>(id, VARTYPE_ARRAY);
    }

private:
    VariableCopyCollection() = default;

    template <typename T>
    const VariableCopy<T>* Read(const char* id, EVariableType type) const
    {
        const VariableCopyBase* copy = FindVariable(id, true);
        if (!copy || copy->IsAlias() || copy->GetInfo().m_type != type)
            return nullptr;
        return static_cast<const VariableCopy<T>*>(copy);
    }

    // Takes ownership; a copy stored under the same id before is deleted.
    void Add(VariableCopyBase* copy);
    VariableCopyBase* FindVariable(const char* id, bool followAliases) const;
    void RemoveAll();

    // Copies every variable of the assigned collection that the client may
    // read and that has no copy yet.
    void AddMissingCopies();
    // Binds the copies to the assigned collection's variables of now.
    void Rebind();

    std::map<std::string, std::unique_ptr<VariableCopyBase>, VariableIdLess> m_copies;
    const CAssignedVariableCollection* m_assigned = nullptr;
    std::uint64_t m_generation = 0;
    // Copies whose variable went away: out of every lookup, kept alive for
    // holders of pointers to them.
    std::vector<std::unique_ptr<VariableCopyBase>> m_orphans;
};
