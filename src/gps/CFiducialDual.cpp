/*
 * Handles the two-sensor case of IFiducial, where a point derived from both records stands in for
 * a third. SetSensorRecord stores each record and rebuilds that point after sensor 1, and
 * AlignVector turns a vector by either of two methods, chosen by a setting.
 */
#include "gps/CFiducialDual.h"

#include "foundation/CriticalSectionLock.h"

std::wstring CFiducialDual::ToString() const { return Describe(L"CFiducialDual"); }
int CFiducialDual::GetSensorCount() const { return 2; }
XVector3by1 CFiducialDual::GetOrigin() const { return OriginOf(2); }

void CFiducialDual::SetSensorRecord(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record)
{
    if (index != 0 && index != 1)
        return;
    // One lock spans the write and the regeneration, so no other holder of m_csFiducial sees a new
    // sensor 1 beside the old third point. A write to sensor 0 leaves that point as it was until
    // sensor 1 is written.
    CriticalSectionLock lock(m_csFiducial);
    WriteSensor(index, record);
    if (index == 1)
        m_data.RegenerateThirdPoint();
}

XVector3by1 CFiducialDual::AlignVector(const XVector3by1& v, const FiducialData& from, const FiducialData& to) const
{
    if (TrackingSetting(L"FiducialDualMethod", 1) == 0)
        return ThreePointRotation(v, from, to);
    // Averages component by component: results of (1, 0, 0) and (0.8, 0.6, 0) give (0.9, 0.3, 0).
    return (SensorRotation(v, from, to, 0) + SensorRotation(v, from, to, 1)) / 2.0;
}
