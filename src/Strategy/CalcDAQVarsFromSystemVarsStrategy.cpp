#include "Strategy/CalcDAQVarsFromSystemVarsStrategy.h"

#include "actions/ActionState.h"
#include "sysutil/VariableUtility.h"

namespace {

struct ConfigurationRow {
    const char* name;
    int on;
    int off;
};

// In the order the box takes them.
constexpr ConfigurationRow kConfiguration[] = {
    {"daqRLP_decimation", 0, 0}, {"daqRLP_sampling", 40, 40}, {"daqSyncMode", 3, 0}, {"daqTransferMode", 1, 0},
    {"mux_openconn", 3, 0},      {"trigger out", 1, 0},       {"trigger out 2", 0, 0}, {"daqSqP_freeRun", 1, 0},
};

// The divisor the box needs while it does not transfer its data.
constexpr int kIdleDivisor = 11;

const ActionStateInfo kAutomatic(L"Auto DAQ Meddler", ActionStateType(1));
const ActionStateInfo kPrf(L"DAQ PRF Meddler", ActionStateType(0));
const ActionStateInfo kPlaneWaves(L"DAQ Number of Plane Waves Meddler", ActionStateType(0));

} // namespace

void CalcDAQVarsFromSystemVarsStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    static constexpr const char* kVariables[] = {
        "daqSyncMode",     "daqTransferMode",   "mux_openconn",   "trigger out",
        "trigger out 2",   "daqRLP_sampling",   "daqRLP_decimation", "daqSqP_freeRun",
        "b-depth",         "soundvelocity",     "daqNumberOfPlaneWaves", "daqPRF",
    };
    for (const char* name : kVariables)
        VariableUtility::AddAssignment(list, name, VARTYPE_INTEGER, kReadWrite);
}

void CalcDAQVarsFromSystemVarsStrategy::PublishAutomatic() const
{
    ActionState::Signal(kAutomatic, m_autoDaq ? 1 : 0);
}

void CalcDAQVarsFromSystemVarsStrategy::PublishPrf() const
{
    ActionState::Signal(kPrf, L"DAQ PRF", GetIntVariable("daqPRF", -1, 0, nullptr, nullptr));
}

void CalcDAQVarsFromSystemVarsStrategy::PublishPlaneWaves() const
{
    ActionState::Signal(kPlaneWaves, L"DAQ PWTx #", GetIntVariable("daqNumberOfPlaneWaves", -1, 0, nullptr, nullptr));
}

bool CalcDAQVarsFromSystemVarsStrategy::WriteConfiguration(bool on) const
{
    for (const ConfigurationRow& row : kConfiguration)
        if (!UpdateVariable(row.name, on ? row.on : row.off, nullptr))
            return false;
    return true;
}

bool CalcDAQVarsFromSystemVarsStrategy::DoAction(int action, int32_t)
{
    switch (action) {
    case 0: {
        const bool written = WriteConfiguration(!m_autoDaq);
        // The switch counts even when the box refused part of the column.
        m_autoDaq = !m_autoDaq;
        PublishAutomatic();
        return written;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        const bool prf = action <= 2;
        const char* name = prf ? "daqPRF" : "daqNumberOfPlaneWaves";
        const bool stepped = action % 2 == 1 ? Increment(name, false, nullptr) : Decrement(name, false, nullptr);
        prf ? PublishPrf() : PublishPlaneWaves();
        return stepped;
    }
    default:
        return false;
    }
}

void CalcDAQVarsFromSystemVarsStrategy::Update(VariableChangeSet&, bool)
{
    PublishPrf();
    PublishPlaneWaves();
    if (GetIntVariable("daqTransferMode", -1, 0, nullptr, nullptr) == 0)
        UpdateVariable("daqSqP_divisor", kIdleDivisor, nullptr);
    if (!m_autoDaq)
        return;
    // The operator changed part of the automatic configuration by hand.
    for (const ConfigurationRow& row : kConfiguration) {
        if (GetIntVariable(row.name, -1, 0, nullptr, nullptr) != row.on) {
            m_autoDaq = false;
            PublishAutomatic();
            return;
        }
    }
}
