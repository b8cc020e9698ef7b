#include "gps/CFiducialSingle.h"

std::wstring CFiducialSingle::ToString() const { return Describe(L"CFiducialSingle"); }
int CFiducialSingle::GetSensorCount() const { return 1; }
XVector3by1 CFiducialSingle::GetOrigin() const { return OriginOf(1); }

void CFiducialSingle::SetSensorRecord(int /*index*/, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record)
{
    // The one sensor is sensor 0 whichever port it came in on.
    WriteSensor(0, record);
}

XVector3by1 CFiducialSingle::AlignVector(const XVector3by1& v, const FiducialData& from, const FiducialData& to) const
{
    return SensorRotation(v, from, to, 0);
}
