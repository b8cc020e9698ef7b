#pragma once

#include "variables/CAssignedVariableCollection.h"
#include "variables/VariableChangeSet.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

class CVariableBase;
class VariableCopyCollection;
class UCurve;
class UGainCurve;
class URect;

// The kind of assignment file a sequencer binds to.
enum SequencerType : int32_t {
    SEQ_IMAGING = 0,
    SEQ_ECG = 1,
    SEQ_USB = 2,
};

// Binds a sequencer to the variables it reads and writes by name, through
// the assignment file of its kind in the Settings folder. Live, reads see the
// variables and writes are applied and posted at once; after CopyVariables
// reads see a snapshot and writes wait for SendUpdates.
class CSequencerVariables {
public:
    CSequencerVariables();
    ~CSequencerVariables();
    CSequencerVariables(const CSequencerVariables&) = delete;
    CSequencerVariables& operator=(const CSequencerVariables&) = delete;

    bool Load(SequencerType type, const CAssignedVariableCollection::SourceMap& sources);
    bool IsVariableAssigned(const CVariableBase& variable) const;
    void SetPermissions(const std::vector<varAssignments>& assignments) const;

    // Each stores the variable's value and ORs bits into mask when it
    // changed; a variable not found leaves value alone (an int takes its
    // default) and the mask unchanged. All return true.
    bool getVarValue(const char* name, int& value, int& mask, int bits, int defaultValue) const;
    bool getVarValue(const char* name, std::vector<int>& value, int& mask, int bits) const;
    bool getVarValue(const char* name, UCurve& value, int& mask, int bits) const;
    bool getVarValue(const char* name, UGainCurve& value, int& mask, int bits) const;
    bool getVarValue(const char* name, URect& value, int& mask, int bits) const;

    bool setVarValue(const char* name, int value) const;
    bool setVarValue(const char* name, const std::vector<int>& value) const;

    void SendUpdates();
    void CopyVariables();
    // Ends what CopyVariables began: the writes held go to the variables,
    // and reads are of the variables themselves again.
    void ThawVariables();

    bool NeedsUpdate() const { return m_updatePending; }
    void SetUpdateStatus(bool pending) { m_updatePending = pending; }
    bool seqNeedsUpdate() const { return m_snapshot ? false : m_updatePending; }

private:
    struct NameLess {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    template <typename T>
    bool write(const char* name, const T& value, VariableChangeSet& changed) const;
    template <typename T>
    bool writeLive(const char* name, const T& value) const;

    bool m_updatePending = false;
    std::unique_ptr<CAssignedVariableCollection> m_assigned;
    std::unique_ptr<VariableCopyCollection> m_snapshot;
    // Writes held while frozen; mutable because a write is a const operation
    // of the binding, as the sequencers see it.
    mutable std::map<const char*, int, NameLess> m_pendingInts;
    mutable std::map<const char*, std::vector<int>, NameLess> m_pendingArrays;
};
