/*
 * Handles the three-sensor case of IFiducial, where each record is stored as measured and vectors
 * are turned by the three-point method alone.
 */
#include "gps/CFiducialTriple.h"

std::wstring CFiducialTriple::ToString() const { return Describe(L"CFiducialTriple"); }
int CFiducialTriple::GetSensorCount() const { return 3; }
XVector3by1 CFiducialTriple::GetOrigin() const { return OriginOf(3); }

void CFiducialTriple::SetSensorRecord(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record)
{
    // Other indices are dropped silently, before anything is written.
    if (index < 0 || index > 2)
        return;
    WriteSensor(index, record);
}

XVector3by1 CFiducialTriple::AlignVector(const XVector3by1& v, const FiducialData& from, const FiducialData& to) const
{
    return ThreePointRotation(v, from, to);
}
