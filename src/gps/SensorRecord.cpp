/*
 * Holds one sensor sample and derives points from it. A tracker record is assigned in, and
 * position and orientation are then read as vectors. A sample at the origin counts as not valid,
 * while a reset one must also have zero angles and quality 9999.
 */
#include "gps/SensorRecord.h"

#include "gps/PositionAngles.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzLogger.h"

SensorRecord::SensorRecord()
{
    Reset();
}

SensorRecord::SensorRecord(const SensorRecord& other) = default;
SensorRecord& SensorRecord::operator=(const SensorRecord& other) = default;

SensorRecord& SensorRecord::operator=(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record)
{
    kvz::gps::copyPositionAngles(*this, record);
    quality = record.quality;
    matrix = XMatrix3by3(record);
    return *this;
}

XVector3by1 SensorRecord::GetPosition() const { return XVector3by1(x, y, z); }
XVector3by1 SensorRecord::GetOrientation() const { return XVector3by1(a, e, r); }

bool SensorRecord::IsValid() const
{
    return GetPosition() != 0.0;
}

bool SensorRecord::IsReset() const
{
    // Compares exactly, without the tolerance of IsValid, and does not look at the matrix.
    return x == 0.0 && y == 0.0 && z == 0.0 && a == 0.0 && e == 0.0 && r == 0.0 && quality == kNoQuality;
}

void SensorRecord::Reset()
{
    x = y = z = a = e = r = 0.0;
    quality = kNoQuality;
    matrix.identity();
}

XVector3by1 SensorRecord::generateThirdPoint(const SensorRecord& other) const
{
    const XVector3by1 p1 = GetPosition();
    const XVector3by1 p2 = other.GetPosition();
    const double d = (p2 - p1).norm();
    // Sensors at (0, 0, 0) and (10, 0, 0) that both point along z give (5, 0, 10). Opposite
    // directions cancel out and leave the midpoint, which lies on the line and triggers the
    // warning below.
    const XVector3by1 u1(d, a, e, r);
    const XVector3by1 u2(d, other.a, other.e, other.r);
    const XVector3by1 p3 = ((p1 + u1) + (p2 + u2)) / 2.0;
    if ((p3 - p1).parallel(p2 - p1)) {
        kvzLogger::kvzLogHelper(__FILE__, "SensorRecord::generateThirdPoint", __LINE__, kvzLogger::LOG_WARN, 0)(
            L"p3 %s falls in line %s - %s", p3.toString().c_str(), p1.toString().c_str(), p2.toString().c_str());
    }
    return p3;
}

CString SensorRecord::ToString() const
{
    return CString(platform::wformat(L"SensorRecord [quality %d] [%.2f %.2f %.2f, %.3f %.3f %.3f]",
                                     static_cast<int>(quality), x, y, z, a, e, r));
}
