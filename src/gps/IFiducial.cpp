/*
 * Keeps the latest fiducial samples and uses them to turn transmitter positions into marks that
 * follow the patient, and back again. WriteSensor fills the snapshot; BaseToFiducial subtracts the
 * fiducial origin and stores the snapshot in the mark; BaseMarkToTransmitter later turns the
 * position by the pose change since then and adds the current origin. The derived arrangement
 * decides how the turn is computed through AlignVector, for which SensorRotation and
 * ThreePointRotation are the building blocks.
 */
#include "gps/IFiducial.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/MathUtil.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

namespace {

constexpr const wchar_t* kTrackingSection = L"Settings\\GPSTracking";

// The line comes from the caller, since __LINE__ used in here would give the same number for every
// message.
kvzLogger::kvzLogHelper debugLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_DEBUG, 0);
}

}  // namespace

CriticalSection IFiducial::m_csFiducial;

IFiducial::IFiducial() = default;

IFiducial::IFiducial(const IFiducial& other)
{
    // The lock is shared by the whole class, so taking it once covers both source and target, and
    // two opposite copies cannot deadlock.
    CriticalSectionLock lock(m_csFiducial);
    m_data = other.m_data;
}

IFiducial& IFiducial::operator=(const IFiducial& other)
{
    CriticalSectionLock lock(m_csFiducial);
    m_data = other.m_data;
    return *this;
}

IFiducial::~IFiducial() = default;

uint16_t IFiducial::GetQuality() const
{
    CriticalSectionLock lock(m_csFiducial);
    return m_data.GetQuality();
}

XVector3by1 IFiducial::BaseMarkToTransmitter(const CGpsMark& mark, int log) const
{
    const char* function = "IFiducial::BaseMarkToTransmitter";
    if (log)
        debugLog(function, __LINE__)(L"gpsMark %s,\n%s", mark.ToString().c_str(), ToString().c_str());
    XVector3by1 result;
    {
        // Turning and adding the origin stay under one lock, so both use the same samples.
        // GetOrigin may take the lock again through OriginOf.
        CriticalSectionLock lock(m_csFiducial);
        result = AlignVector(mark.GetPosition(), mark.GetFiducial(), m_data);
        if (log)
            debugLog(function, __LINE__)(L"gPos align up with current fiducial: [%.2f %.2f %.2f]", result.x,
                                         result.y, result.z);
        result = result + GetOrigin();
    }
    if (log)
        debugLog(function, __LINE__)(L"gPos based to xter[%.2f %.2f %.2f]", result.x, result.y, result.z);
    return result;
}

XVector3by1 IFiducial::BaseToFiducial(CGpsMark& mark, const XVector3by1& position, const XVector3by1& angles,
                                      int log) const
{
    const char* function = "IFiducial::BaseToFiducial";
    if (log)
        debugLog(function, __LINE__)(L"Pos to xter[%.2f %.2f %.2f]", position.x, position.y, position.z);
    CriticalSectionLock lock(m_csFiducial);
    XVector3by1 result = position;
    if (m_data.IsEmpty())
        return result;
    // With the origin at (10, 5, 0), a position of (12, 5, 3) is stored as (2, 0, 3). If the
    // patient then shifts by 1 in x without turning, converting back gives (13, 5, 3).
    result = result - GetOrigin();
    if (log)
        debugLog(function, __LINE__)(L"Pos based to fiducial[%.2f %.2f %.2f]", result.x, result.y, result.z);
    mark.SetPosition(result);
    mark.SetOrientation(angles);
    mark.SetFiducial(m_data);
    return result;
}

// Uses only the snapshots inside the two marks; b's position plays no part. No origin is added, so
// the result stays relative to the fiducial.
XVector3by1 IFiducial::AlignFiducial(const CGpsMark& a, const CGpsMark& b) const
{
    return AlignVector(a.GetPosition(), a.GetFiducial(), b.GetFiducial());
}

// The index must lie within m_sensors. Writing sensor 0 sets the count back to 1, so a cycle has
// to write in ascending order to end with the full count.
void IFiducial::WriteSensor(int index, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& record)
{
    CriticalSectionLock lock(m_csFiducial);
    m_data.m_sensors[index] = record;
    m_data.m_size = static_cast<uint16_t>(index + 1);
}

std::wstring IFiducial::Describe(const wchar_t* className) const
{
    CriticalSectionLock lock(m_csFiducial);
    return std::wstring(className) + L": " + static_cast<const wchar_t*>(m_data.ToString());
}

XVector3by1 IFiducial::OriginOf(int count) const
{
    // The origin is read on the readers' threads as well; the lock is
    // re-entrant, so the base operations may hold it already.
    CriticalSectionLock lock(m_csFiducial);
    const bool firstAsOrigin = TrackingSetting(L"FirstFiducialAsOrigin", 1) != 0;
    // A single sensor is its own mean, and this branch also keeps a count of zero away from the
    // division below.
    if (firstAsOrigin || count < 2)
        return m_data.m_sensors[0].GetPosition();
    XVector3by1 sum;
    for (int i = 0; i < count; ++i)
        sum += m_data.m_sensors[i].GetPosition();
    return sum / static_cast<double>(count);
}

int IFiducial::TrackingSetting(const wchar_t* name, int defaultValue)
{
    // Read on every use: the operator may change it while tracking runs.
    return sysutil::GetProfileIntW(kTrackingSection, name, defaultValue);
}

XVector3by1 IFiducial::SensorRotation(const XVector3by1& v, const FiducialData& from, const FiducialData& to, int i)
{
    // The inverse takes v into the sensor's own frame and the new matrix brings it out again: a
    // sensor turned from 30 to 50 degrees about one axis turns v by 20.
    return to.m_sensors[i].matrix * (XMatrix3by3::invert(from.m_sensors[i].matrix) * v);
}

// Differences from sensor 0 cancel any shift of the patient, leaving only the turn. The three
// points must not lie on one line, or the rotation is not determined.
XVector3by1 IFiducial::ThreePointRotation(const XVector3by1& v, const FiducialData& from, const FiducialData& to)
{
    const XVector3by1 b1 = from.m_sensors[1].GetPosition() - from.m_sensors[0].GetPosition();
    const XVector3by1 b2 = from.m_sensors[2].GetPosition() - from.m_sensors[0].GetPosition();
    const XVector3by1 c1 = to.m_sensors[1].GetPosition() - to.m_sensors[0].GetPosition();
    const XVector3by1 c2 = to.m_sensors[2].GetPosition() - to.m_sensors[0].GetPosition();
    return MathUtil::getRotationMatrix(b1, c1, b2, c2) * v;
}
