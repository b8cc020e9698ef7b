#include "Strategy/DepthAdjustStrategy.h"

#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

namespace {
constexpr double kStandardSoundVelocity = 1540.0;
}

void DepthAdjustStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Depth In", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "SoundVelocity", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Depth Out", VARTYPE_INTEGER, ACCESS_WRITE);
}

void DepthAdjustStrategy::Update(VariableChangeSet& changed, bool)
{
    const int depth = GetIntVariable("Depth In", -1, 0, nullptr, nullptr);
    const int soundVelocity = GetIntVariable("SoundVelocity", 1540, 0, nullptr, nullptr);
    if (depth <= 0)
        return;
    // The depth is given in millimetres at the standard speed of sound.
    UpdateVariable("Depth Out", sysutil::round(depth * 1000.0 * soundVelocity / kStandardSoundVelocity), &changed);
}
