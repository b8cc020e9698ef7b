/*
 * Passes typed variable reads and writes on to the bindings set by SetVariables, and keeps one
 * stop flag shared by all sequencers in the process. NeedsUpdate joins the two: a pending update
 * concerns the sequencers bound to those variables, while the flag stops every one. Nothing here
 * sets the flag back to false.
 */
#include "seqbuild/SequencerBase.h"

#include "seqbuild/CSequencerVariables.h"

#include <atomic>

namespace {

// Constant-initialised and never destroyed: read by calculations that may
// outlast the exit's destruction of static objects.
constinit std::atomic<bool> abandoned{false};

} // namespace

bool SequencerBase::GetVariableInt(const char* name, int& value, int& mask, int bits, int defaultValue) const
{
    // Without bindings, value keeps what it held; defaultValue is not applied either.
    return m_variables && m_variables->getVarValue(name, value, mask, bits, defaultValue);
}

bool SequencerBase::GetVariableArray(const char* name, std::vector<int>& value, int& mask, int bits) const
{
    return m_variables && m_variables->getVarValue(name, value, mask, bits);
}

bool SequencerBase::GetVariableCurve(const char* name, UCurve& value, int& mask, int bits) const
{
    return m_variables && m_variables->getVarValue(name, value, mask, bits);
}

bool SequencerBase::GetVariableGainCurve(const char* name, UGainCurve& value, int& mask, int bits) const
{
    return m_variables && m_variables->getVarValue(name, value, mask, bits);
}

bool SequencerBase::GetVariableRect(const char* name, URect& value, int& mask, int bits) const
{
    return m_variables && m_variables->getVarValue(name, value, mask, bits);
}

bool SequencerBase::SetVariableInt(const char* name, int value) const
{
    return m_variables && m_variables->setVarValue(name, value);
}

bool SequencerBase::SetVariableArray(const char* name, const std::vector<int>& value) const
{
    return m_variables && m_variables->setVarValue(name, value);
}

bool SequencerBase::NeedsUpdate() const
{
    // The flag is tested first, so the answer is true after AbandonCalculations even for a
    // sequencer without bindings.
    return CalculationsAbandoned() || (m_variables && m_variables->seqNeedsUpdate());
}

void SequencerBase::AbandonCalculations()
{
    abandoned = true;
}

bool SequencerBase::CalculationsAbandoned()
{
    return abandoned.load();
}
