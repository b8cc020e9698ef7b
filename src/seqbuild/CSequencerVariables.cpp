/*
 * Gives the sequencer access to its assigned variables by name, either live or frozen. Load reads
 * the assignments file into m_assigned, and until CopyVariables is called, reads and writes go
 * straight there. CopyVariables takes a snapshot; from then on reads come from it and writes are
 * only collected. SendUpdates applies the collected writes to the live variables as one change
 * set, and ThawVariables does the same and then drops the snapshot.
 */
#include "seqbuild/CSequencerVariables.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "variables/CVariableCollection.h"
#include "variables/VariableCopyCollection.h"

namespace {

const wchar_t* assignmentFile(SequencerType type)
{
    switch (type) {
    case SEQ_ECG: return L"ecg.xml";
    case SEQ_USB: return L"usb.xml";
    default: return L"sequencer.xml";
    }
}

// Stores the found variable's value and flags a change.
template <typename Found, typename T>
void readInto(const Found* found, T& value, int& mask, int bits)
{
    // A variable that was not found leaves both value and mask as they were.
    if (found == nullptr)
        return;
    // Compares with the caller's old value, so value must hold the last one read. Bits are only
    // added, which lets one mask gather the changes of several reads.
    if (!(found->GetValue() == value))
        mask |= bits;
    value = found->GetValue();
}

} // namespace

CSequencerVariables::CSequencerVariables() = default;

CSequencerVariables::~CSequencerVariables() = default;

// Both collections are dropped before the file is opened, so after a failure nothing is assigned:
// reads find no variable and live writes return false.
bool CSequencerVariables::Load(SequencerType type, const CAssignedVariableCollection::SourceMap& sources)
{
    m_snapshot.reset();
    m_assigned.reset();
    const std::wstring path = kvzPath::getPath(kvzPath::Settings, assignmentFile(type));
    kvzXMLFile file;
    if (!file.open(path, true)) {
        kvzLogger::kvzLogHelper(__FILE__, "CSequencerVariables::Load", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not open assignments file %s", path.c_str());
        return false;
    }
    m_assigned = std::make_unique<CAssignedVariableCollection>();
    m_assigned->Initialize(file.getRootElement(), sources);
    return true;
}

bool CSequencerVariables::IsVariableAssigned(const CVariableBase& variable) const
{
    return m_assigned && m_assigned->IsVariableAssigned(&variable);
}

void CSequencerVariables::SetPermissions(const std::vector<varAssignments>& assignments) const
{
    if (m_assigned)
        m_assigned->SetPermissions(assignments);
}

// Falls back to defaultValue when the name is not found or nothing is loaded, without setting bits
// in mask. The result is true in every case, so it does not tell whether the variable exists.
bool CSequencerVariables::getVarValue(const char* name, int& value, int& mask, int bits, int defaultValue) const
{
    if (m_snapshot) {
        if (const auto* found = m_snapshot->ReadInt(name)) {
            readInto(found, value, mask, bits);
            return true;
        }
    } else if (m_assigned) {
        if (const auto* found = m_assigned->ReadInt(name)) {
            readInto(found, value, mask, bits);
            return true;
        }
    }
    value = defaultValue;
    return true;
}

// Defines one reader per type with the same choice of source as the integer one, but without a
// default: a missing variable leaves value unchanged.
#define KVZ_SEQ_READ(Type, Reader)                                                                   \
    bool CSequencerVariables::getVarValue(const char* name, Type& value, int& mask, int bits) const \
    {                                                                                                \
        if (m_snapshot)                                                                              \
            readInto(m_snapshot->Reader(name), value, mask, bits);                                   \
        else if (m_assigned)                                                                         \
            readInto(m_assigned->Reader(name), value, mask, bits);                                   \
        return true;                                                                                 \
    }

KVZ_SEQ_READ(std::vector<int>, ReadArray)
KVZ_SEQ_READ(UCurve, ReadCurve)
KVZ_SEQ_READ(UGainCurve, ReadGainCurve)
KVZ_SEQ_READ(URect, ReadRect)
#undef KVZ_SEQ_READ

template <typename T>
bool CSequencerVariables::write(const char* name, const T& value, VariableChangeSet& changed) const
{
    // Always goes to the live collection, even while a snapshot exists; that is how SendUpdates
    // gets past the freeze.
    if (!m_assigned)
        return false;
    CVariable<T>* variable = nullptr;
    if constexpr (std::is_same_v<T, int>)
        variable = m_assigned->WriteInt(name);
    else
        variable = m_assigned->WriteArray(name);
    // The variable's own set rule: locks, ranges and its validation callback.
    return variable != nullptr && variable->SetValue(value, changed);
}

template <typename T>
bool CSequencerVariables::writeLive(const char* name, const T& value) const
{
    auto changed = std::make_unique<VariableChangeSet>();
    const bool result = write(name, value, *changed);
    // Passed on even when the write was refused; the caller learns of that only from the result.
    CVariableCollection::UpdateVariables(std::move(changed), CVariableCollection::UPDATE_POST);
    return result;
}

bool CSequencerVariables::setVarValue(const char* name, int value) const
{
    // While frozen, true means only that the value was stored: the set rule runs later, in
    // SendUpdates. Reads still return the snapshot's value until then.
    if (m_snapshot) {
        m_pendingInts[name] = value;
        return true;
    }
    return writeLive(name, value);
}

bool CSequencerVariables::setVarValue(const char* name, const std::vector<int>& value) const
{
    if (m_snapshot) {
        m_pendingArrays[name] = value;
        return true;
    }
    return writeLive(name, value);
}

// Integers are applied before arrays, and all changes are posted together. Results of the single
// writes are not reported. A snapshot stays in place and is not refreshed here.
void CSequencerVariables::SendUpdates()
{
    auto changed = std::make_unique<VariableChangeSet>();
    for (const auto& [name, value] : m_pendingInts)
        write(name, value, *changed);
    m_pendingInts.clear();
    for (const auto& [name, value] : m_pendingArrays)
        write(name, value, *changed);
    m_pendingArrays.clear();
    CVariableCollection::UpdateVariables(std::move(changed), CVariableCollection::UPDATE_POST);
}

void CSequencerVariables::ThawVariables()
{
    if (!m_snapshot)
        return;
    // Sent before the snapshot goes, so the first live read already sees the collected values that
    // were accepted.
    SendUpdates();
    m_snapshot.reset();
}

// The first call freezes the variables and later calls refresh the same snapshot, leaving the
// collected writes pending. Before a successful Load it does nothing.
void CSequencerVariables::CopyVariables()
{
    if (m_snapshot)
        m_snapshot->UpdateValues();
    else if (m_assigned)
        m_snapshot = std::make_unique<VariableCopyCollection>(*m_assigned);
}
