/*
 * Passes the Dll's calibration and coordinate conversion calls on to m_transform, with m_csData
 * guarding the calibration they share. The setters store calibration that the later conversions
 * work from. Conversions that depend on the patient's pose first pick the fiducial arrangement
 * matching the number of fiducial ports and hand it over along with the point or mark.
 */
#include "gps/GPS.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/FiducialFactory.h"

// The transform's operations, each under the data lock so that a cycle never
// sees half a calibration or half a conversion.
namespace kvz::gps {

namespace {

// The arrangement is chosen purely by how many ports are listed, so three ports ask the factory
// for arrangement 3. Call it with m_csData held, because the port list is read here.
std::shared_ptr<IFiducial> currentFiducial(const std::vector<SensorPort>& ports)
{
    return FiducialFactory::GetFiducial(static_cast<int>(ports.size()));
}

} // namespace

void Dll::SetImageDimension(double width, double depth)
{
    CriticalSectionLock data(m_csData);
    m_transform.SetImageDimension(width, depth);
}

void Dll::SetProbeCaliParams(const CProbeCalibration& c, const PosAngOffsets& a, const PosAngOffsets& b,
                             bool useOffsets, bool overrideAxial, double axialFactor, double upOffset,
                             bool useEEPROM, bool stiProbe)
{
    CriticalSectionLock data(m_csData);
    m_transform.SetProbeCaliParams(c, a, b, useOffsets, overrideAxial, axialFactor, upOffset, useEEPROM, stiProbe);
}

void Dll::SetNeedleCaliParams(const CNeedleCalibration& calibration, bool needle)
{
    CriticalSectionLock data(m_csData);
    m_transform.SetNeedleCaliParams(calibration, needle);
}

void Dll::MarkProbeLocation()
{
    CriticalSectionLock data(m_csData);
    m_transform.MarkProbeLocation();
}

XMatrix3by3 Dll::GetCaliProbe() const
{
    CriticalSectionLock data(m_csData);
    // The returned copy is built before the lock object is destroyed, so the caller gets a whole
    // matrix even if a new calibration arrives straight afterwards.
    return m_transform.GetCaliProbe();
}

XVector3by1 Dll::GetMiddlePointVector() const
{
    CriticalSectionLock data(m_csData);
    return m_transform.GetMiddlePointVector();
}

XVector3by1 Dll::GetNeedleTipVector() const
{
    CriticalSectionLock data(m_csData);
    return m_transform.GetNeedleTipVector();
}

int Dll::CalculateAER(XVector3by1& angles, const XMatrix3by3& matrix) const
{
    return m_transform.CalculateAER(angles, matrix);
}

void Dll::UsPtToGpsPt(const QRParams& point, CGpsMark& mark, int debug) const
{
    CriticalSectionLock data(m_csData);
    // The temporary shared pointer lives until the end of this statement, which keeps the raw
    // pointer valid for the whole call; m_transform must not keep it.
    m_transform.UsPtToGpsPt(currentFiducial(m_fiducialPorts).get(), point, mark, debug);
}

void Dll::UsPtToGpsPtByMarkedProbe(const QRParams& point, CGpsMark& mark, int debug) const
{
    CriticalSectionLock data(m_csData);
    m_transform.UsPtToGpsPtByMarkedProbe(currentFiducial(m_fiducialPorts).get(), point, mark, debug);
}

UPoint Dll::GpsPtToUsPt(const CGpsMark& mark, int debug) const
{
    CriticalSectionLock data(m_csData);
    return m_transform.GpsPtToUsPt(currentFiducial(m_fiducialPorts).get(), mark, debug);
}

void Dll::MarkNeedleTip(CGpsMark& mark, int debug) const
{
    CriticalSectionLock data(m_csData);
    m_transform.MarkNeedleTip(currentFiducial(m_fiducialPorts).get(), mark, debug);
}

CValue Dll::DistanceToPlane(const CGpsMark& mark) const
{
    CriticalSectionLock data(m_csData);
    return m_transform.DistanceToPlane(currentFiducial(m_fiducialPorts).get(), mark);
}

CGpsMark Dll::GetImagePlaneCenter() const
{
    // IOrganRegister calls this with its history and fine-tune locks held, so code that holds
    // m_csData must not wait for either of those.
    CriticalSectionLock data(m_csData);
    return m_transform.GetImagePlaneCenter(currentFiducial(m_fiducialPorts).get());
}

CGpsMark Dll::GetOffsetToImagePlane(double lateral, double depth, double normal) const
{
    CriticalSectionLock data(m_csData);
    return m_transform.GetOffsetToImagePlane(lateral, depth, normal);
}

} // namespace kvz::gps
