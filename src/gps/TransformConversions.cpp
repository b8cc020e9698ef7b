/*
 * Moves points between the image, the transmitter frame and the fiducial's marks, using the poses
 * and image plane that GetNeedleInfo left behind, so a cycle has to run first. Image points go
 * through trackerPoint and are stored by storeBaseMark; marks come back through BaseToTransmitter,
 * are projected onto the image plane and end in imageTriple. Rotations are split into angles
 * separately.
 */
#include "gps/IFiducial.h"
#include "gps/Transform.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace kvz::gps {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Beyond this sine the angle is taken from the cosine, which is better
// conditioned there.
constexpr double kSineLimit = 0.94;

kvzLogger::kvzLogHelper debugLog(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_DEBUG, 0);
}

// Rounding can push a sine or cosine a hair past 1.
double safeAsin(double value)
{
    return std::asin(std::clamp(value, -1.0, 1.0));
}

// An angle from its sine s and the matching diagonal element (the cosine
// times c), c the cosine of the elevation.
double angleFromSine(double sine, double diagonal, double c)
{
    const double b = sine / c;
    if (std::fabs(b) >= kSineLimit) {
        // This is the arc cosine, which reaches past 90 degrees by itself: sine 0.98 and cosine
        // -0.2 give 90 + 11.5 = 101.5 degrees. The sine then only supplies the sign.
        const double angle = kPi / 2 - safeAsin(diagonal / c);
        return b < 0 ? -angle : angle;
    }
    double angle = safeAsin(b);
    // The arc sine covers only -90 to 90 degrees, so a negative cosine picks the other half: sine
    // 0.5 gives 180 - 30 = 150.
    if (diagonal < 0)
        angle = angle > 0 ? kPi - angle : -kPi - angle;
    return angle;
}

}  // namespace

XVector3by1 Transform::trackerPoint(const XVector3by1& image) const
{
    return UImagePtToTrPt(image, m_probeRotation, m_probePosition);
}

XVector3by1 Transform::imageTriple(const XVector3by1& tracker) const
{
    // The calibration matrix is inverted on each call because SetCaliProbe can replace it at any
    // time and no inverse is kept.
    return TrPtToUImagePt(tracker, XMatrix3by3::invert(m_probeRotation), m_probePosition,
                          XMatrix3by3::invert(m_caliMatrix));
}

XVector3by1 Transform::probeAnglesNow() const { return XVector3by1(m_probeA, m_probeE, m_probeR); }

void Transform::storeBaseMark(const IFiducial* fiducial, const XVector3by1& position, CGpsMark& mark) const
{
    if (fiducial)
        fiducial->BaseToFiducial(mark, position, probeAnglesNow(), 0);
}

void Transform::UsPtToGpsPt(const IFiducial* fiducial, const QRParams& point, CGpsMark& mark, int debug) const
{
    if (debug)
        debugLog("Transform::UsPtToGpsPt", __LINE__)(L"R/y[%.2f], Q/x[%.2f]", point.R, point.Q);
    storeBaseMark(fiducial, trackerPoint(XVector3by1(1, point.R, point.Q)), mark);
}

void Transform::UsPtToGpsPtByMarkedProbe(const IFiducial* fiducial, const QRParams& point, CGpsMark& mark,
                                         int debug) const
{
    if (debug)
        debugLog("Transform::UsPtToGpsPtByMarkedProbe", __LINE__)(L"R/y[%.2f], Q/x[%.2f]", point.R, point.Q);
    const XVector3by1 t =
        UImagePtToTrPt(XVector3by1(1, point.R, point.Q), m_markedProbeRotation, m_markedProbePosition);
    storeBaseMark(fiducial, t, mark);
}

XVector3by1 Transform::BaseToTransmitter(const IFiducial* fiducial, const CGpsMark& mark, int log) const
{
    // Without a fiducial the callers receive a default vector and carry on with it.
    return fiducial ? fiducial->BaseMarkToTransmitter(mark, log) : XVector3by1();
}

UPoint Transform::GpsPtToUsPt(const IFiducial* fiducial, const CGpsMark& mark, int debug) const
{
    // A mark off the plane is shown at its foot; DistanceToPlane tells how far off it lies.
    const XVector3by1 projected = m_imagePlane.ProjectPoint(BaseToTransmitter(fiducial, mark, debug));
    const XVector3by1 image = imageTriple(projected);
    if (debug) {
        debugLog("Transform::GpsPtToUsPt", __LINE__)(
            L"prjPt[%.2f %.2f %.2f], m_imagePlane %s, UImPt[%.2f, x/line %.2f, y/sample %.2f]", projected.x,
            projected.y, projected.z, m_imagePlane.toString().c_str(), image.x, image.z, image.y);
    }
    return UPoint(sysutil::round(image.z), sysutil::round(image.y));
}

void Transform::MarkNeedleTip(const IFiducial* fiducial, CGpsMark& mark, int /*debug*/) const
{
    // A cycle without a needle zeroes both the rotation and the position, so the point stored is
    // then the transmitter's origin.
    storeBaseMark(fiducial, m_needleRotation * m_needleTip + m_needlePosition, mark);
}

CValue Transform::DistanceToPlane(const IFiducial* fiducial, const CGpsMark& mark) const
{
    return CValue(m_imagePlane.SignedDistanceToPoint(BaseToTransmitter(fiducial, mark, 0)), CValue::UNIT_MM);
}

CGpsMark Transform::GetImagePlaneCenter(const IFiducial* fiducial) const
{
    CGpsMark mark(-1);
    // Lateral positions run from minus to plus half the width, so the centre lies at 0.
    if (fiducial)
        storeBaseMark(fiducial, trackerPoint(XVector3by1(1, m_imageDepth / 2, 0)), mark);
    return mark;
}

CGpsMark Transform::GetOffsetToImagePlane(double lateral, double depth, double normal) const
{
    CGpsMark mark(-1);
    if (lateral != 0.0 || depth != 0.0) {
        const XVector3by1 far = trackerPoint(XVector3by1(1, 10 * depth + 1, 10 * lateral + 1));
        const XVector3by1 near = trackerPoint(XVector3by1(1, 1, 1));
        // Subtracting two converted points cancels the probe position and leaves a displacement.
        // Depth 2 and lateral 3 use the points (21, 31) and (1, 1), whose difference of (20, 30)
        // is divided by 10.
        mark.SetPosition((far - near) / 10.0);
    }
    if (normal != 0.0)
        mark += m_imagePlane.unitNormal() * normal;
    return mark;
}

int Transform::CalculateAER(XVector3by1& angles, const XMatrix3by3& m) const
{
    // The cosine of the elevation, averaged over two pairs of elements that each give its square;
    // it is not negative, so the elevation stays within 90 degrees either way.
    const double c =
        std::sqrt((m(1, 0) * m(1, 0) + m(0, 0) * m(0, 0) + m(2, 1) * m(2, 1) + m(2, 2) * m(2, 2)) / 2);
    double elevation;
    if (std::fabs(m(2, 0)) <= kSineLimit)
        elevation = safeAsin(-m(2, 0));
    else if (m(2, 0) > 0)
        elevation = -(kPi / 2 - safeAsin(c));
    else
        elevation = kPi / 2 - safeAsin(c);
    double azimuth;
    double roll;
    // Keeps angleFromSine from dividing by zero. At a right-angled elevation azimuth and roll turn
    // about the same axis and cannot be told apart, so the roll is set to 0.
    if (c != 0.0) {
        azimuth = angleFromSine(m(1, 0), m(0, 0), c);
        roll = angleFromSine(m(2, 1), m(2, 2), c);
    } else {
        roll = 0.0;
        azimuth = std::atan2(m(1, 2) - m(0, 1), m(1, 1) + m(0, 2));
    }
    angles.set(azimuth * kDegreesPerRadian, elevation * kDegreesPerRadian, roll * kDegreesPerRadian);
    return 1;
}

}  // namespace kvz::gps
