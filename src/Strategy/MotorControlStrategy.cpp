#include "Strategy/MotorControlStrategy.h"

#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"

#include <cmath>

void MotorControlStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    m_bLine.GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "FOV", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Steps Per Frame", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B Line Density", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B Line Density (Adjust)", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Frames Per Volume", VARTYPE_INTEGER, kReadWrite);
}

void MotorControlStrategy::OnCreate()
{
    m_bLine.Bind(m_assignedVariables);
}

void MotorControlStrategy::Update(VariableChangeSet& changed, bool)
{
    const KvzProbe* probe = m_probe;
    if (!probe)
        return;
    const int fov = GetIntVariable("FOV", -1, 0, nullptr, nullptr);
    const int stepsPerFrame = GetIntVariable("Steps Per Frame", -1, 0, nullptr, nullptr);
    // The frame count is divided by it: without a usable value keep the old one.
    if (stepsPerFrame < 1)
        return;
    const double probeFov = probe->m_motorFOV / 1000.0;
    const double ratio = probeFov == 0 ? 0.0 : (fov / 1000.0) / probeFov;
    int frames = static_cast<int>(std::trunc(2.0 * probe->m_motorSteps * ratio)) / stepsPerFrame;
    // A sweep has a middle frame: the count is odd.
    if (frames % 2 == 0)
        ++frames;
    UpdateVariable("Frames Per Volume", frames, &changed);
}
