#include "Strategy/DopplerStrategy.h"

#include "sysutil/VariableUtility.h"

void DopplerStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    static const char* const kNames[] = {
        "PW PRF",
        "Color PRF",
        "Doppler Invert",
        "PW Baseline",
        "Color Baseline",
        "PW Steer",
        "Triplex Mode",
        "PW Correction Angle",
        "Color Deviation Angle",
        "Triplex live PRF",
        "PW Tx Freq",
        "Color Freq",
        "Color Priority",
        "PW WF",
        "Color WF",
    };
    for (const char* name : kNames)
        VariableUtility::AddAssignment(list, name, VARTYPE_INTEGER, kReadWrite);
}

void DopplerStrategy::Update(VariableChangeSet&, bool) {}
