/*
 * Takes in the calibration and turns image points into tracker points and back. SetProbeCaliParams
 * derives the rotations, their inverses and the sensor offset once, and both conversions read them
 * from the members. UImagePtToTrPt first corrects depth and lateral position, then runs a chain of
 * matrices and offsets; TrPtToUImagePt undoes the same steps in reverse. Stored offsets have to be
 * loaded before SetProbeCaliParams is asked to use them, and the probe angles behind the
 * corrections are those of the latest GetNeedleInfo.
 */
#include "gps/Transform.h"

#include "gps/CNeedleCalibration.h"
#include "gps/CProbeCalibration.h"

#include <cmath>

namespace kvz::gps {

namespace {

// The window's taper reaches full strength this many degrees inside its edges.
constexpr double kTaperDegrees = 20.0;
constexpr double kMode1Shift = 1.2;
constexpr double kFlatDepthShift = 1.2;

// Mode 2 moves the lateral position in proportion to depth and stretches the
// depth by the roll factor f; k is the lateral rate (per 150 mm of depth).
struct Mode2Roll {
    double f;
    double k;
};

// The factor f climbs from 0 at roll 0 towards 1 at 60 degrees either way, stays 1 up to 120 and
// falls back towards 0 at 180; a roll of -150 gives 30 / 60 = 0.5.
std::optional<Mode2Roll> mode2Roll(double roll)
{
    if (-120 < roll && roll < -60)
        return Mode2Roll{1.0, -5.0};
    if (-180 < roll && roll <= -120)
        return Mode2Roll{(roll + 180) / 60, -5.0};
    if (-60 <= roll && roll < 0)
        return Mode2Roll{-roll / 60, -5.0};
    if (60 < roll && roll < 120)
        return Mode2Roll{1.0, 3.0};
    if (120 < roll && roll <= 180)
        return Mode2Roll{(180 - roll) / 60, 3.0};
    if (0 <= roll && roll < 60)
        return Mode2Roll{roll / 60, 3.0};
    return std::nullopt;
}

struct Mode2Step {
    double lateralPerDepth;
    double depthShrink;
};

// The mode-2 correction for the taper of the angle window and the roll;
// nothing outside the window or at rolls it leaves alone.
std::optional<Mode2Step> mode2Step(std::optional<double> window, double roll)
{
    const std::optional<Mode2Roll> factors = mode2Roll(roll);
    if (!window || !factors)
        return std::nullopt;
    const double scale = factors->f * *window;
    // At roll 90 and full window the lateral shift is 3 / 150 = 0.02 mm per mm of depth. The
    // shrink stays within 0 to 0.01, so compensate can divide by 1 minus it.
    return Mode2Step{factors->k * scale / 150, 0.01 * scale};
}

XMatrix3by3 identityMatrix()
{
    XMatrix3by3 m;
    return m.identity();
}

XVector3by1 positionOf(const auto& offsets)
{
    return XVector3by1(offsets.x, offsets.y, offsets.z);
}

XMatrix3by3 rotationOf(const auto& offsets)
{
    XMatrix3by3 m;
    return m.rotateZYX(static_cast<float>(offsets.a), static_cast<float>(offsets.e), static_cast<float>(offsets.r));
}

// The image triple's components: weight, depth, lateral.
constexpr int kDepth = 1;
constexpr int kLateral = 2;

}  // namespace

// The axial factors start at 1 because compensate divides by them. The zero window bounds admit no
// angle, so roll compensation stays off until a calibration is set.
Transform::Transform()
    : m_needle(false), m_imageWidth(0), m_imageDepth(0), m_axialOffsetFactor(1.0), m_ga21AxialOffsetFactor(1.0),
      m_nerveNeedleUpOffset(0), m_otherNeedleUpOffset(0), m_useTransform(1), m_useCompensation(1),
      m_bmrtFlag(true), m_compensationValue(0), m_compensationStart(0), m_compensationFull(0), m_compStartA(0),
      m_compStartE(0), m_compEndA(0), m_compEndE(0), m_identity(identityMatrix()), m_identityInverse(identityMatrix()), m_eepromA{}, m_eepromB{},
      m_probeA(0), m_probeE(0), m_probeR(0)
{
}

Transform::Transform(const Transform& other) = default;
Transform& Transform::operator=(const Transform& other) = default;
Transform::~Transform() {}

void Transform::SetImageDimension(double width, double depth)
{
    m_imageWidth = width;
    m_imageDepth = depth;
}

void Transform::SetNeedleCaliParams(const CNeedleCalibration& calibration, bool needle)
{
    m_needle = needle;
    m_middlePoint = calibration.getMiddlePoint();
    m_needleTip = calibration.getTip();
}

void Transform::SetProbeCaliParams(const CProbeCalibration& c, const PosAngOffsets& a, const PosAngOffsets& b,
                                   bool useOffsets, bool overrideAxial, double axialFactor, double upOffset,
                                   bool useEEPROM, bool stiProbe)
{
    m_axialOffsetFactor = c.getAxialOffsetFactor();
    m_ga21AxialOffsetFactor = c.getGa21AxialOffsetFactor();
    m_nerveNeedleUpOffset = c.getNerveNeedleUpOffset();
    m_otherNeedleUpOffset = c.getOtherNeedleUpOffset();
    m_caliMatrix = c.getCaliMatrix();
    m_planeOffset2 = c.getPlaneOffset2();
    m_useTransform = c.getUseTransform();
    m_useCompensation = c.getUseCompensation();
    m_bmrtFlag = c.getBMRTFlag();
    m_compensationValue = c.getCompensationValue();
    m_compensationStart = c.getCompensationStart();
    m_compensationFull = c.getCompensationFull();
    m_compStartA = c.getCompStartAValue();
    m_compStartE = c.getCompStartEValue();
    m_compEndA = c.getCompEndAValue();
    m_compEndE = c.getCompEndEValue();

    // Has to follow the copy from the calibration, which would bring the mode back; mode 0
    // switches off both the roll and the depth corrections.
    if (stiProbe)
        m_useCompensation = 0;
    if (overrideAxial) {
        m_axialOffsetFactor = m_ga21AxialOffsetFactor = axialFactor;
        m_nerveNeedleUpOffset = m_otherNeedleUpOffset = upOffset;
    }

    // Prepares the offset that GetNeedleInfo applies to the probe sensor. A sensor rotated as ra
    // becomes ra * (ra inverse * rb) = rb, and its position moves by d, as the minus sign here
    // cancels the subtraction there.
    auto setSensorOffsets = [this](const XVector3by1& d, const XMatrix3by3& ra, const XMatrix3by3& rb) {
        m_sensorOffsetRotation = XMatrix3by3::invert(ra) * rb;
        m_sensorOffsetVector = XMatrix3by3::invert(rb) * (d * -1.0);
    };
    // Stored offsets win over the passed ones; with neither, the sensor pose serves as the probe
    // pose.
    if (useEEPROM) {
        setSensorOffsets(positionOf(m_eepromB) - positionOf(m_eepromA), rotationOf(m_eepromA),
                         rotationOf(m_eepromB));
    } else if (useOffsets) {
        setSensorOffsets(positionOf(b) - positionOf(a), rotationOf(a), rotationOf(b));
    } else {
        m_sensorOffsetRotation.identity();
        m_sensorOffsetVector.zero();
    }

    m_planeRotation.constructRotationMatrix(c.getPlaneRotationAngle2());
    m_planeRotationInverse = XMatrix3by3::invert(m_planeRotation);
    m_rightRotation.constructRotationMatrix(c.getRightRotationAngle());
    m_rightRotationInverse = XMatrix3by3::invert(m_rightRotation);
    m_rightRotation2.constructRotationMatrix(c.getRightRotationAngle2());
    m_rightRotation2Inverse = XMatrix3by3::invert(m_rightRotation2);
    m_identity.identity();
    m_identityInverse = XMatrix3by3::invert(m_identity);
    m_planeOffset.zero();
}

// Sensor offsets already derived stay in force until SetProbeCaliParams runs again with useEEPROM.
void Transform::LoadEEPROMParams(const StoredOffsets& a, const StoredOffsets& b)
{
    m_eepromA = a;
    m_eepromB = b;
}

void Transform::ClearLoadedParams() { m_eepromA = StoredOffsets{}; }

// Keeps the pose of the latest GetNeedleInfo, so that UsPtToGpsPtByMarkedProbe can still convert
// points with it after later cycles.
void Transform::MarkProbeLocation()
{
    m_markedProbeRotation = m_probeRotation;
    m_markedProbePosition = m_probePosition;
}

std::optional<double> Transform::rollWindow() const
{
    const double a = m_probeA;
    const double e = m_probeE;
    if (!(m_compStartA < a && a < m_compEndA && m_compStartE < e && e < m_compEndE))
        return std::nullopt;
    double fa = 1.0;
    double fe = 1.0;
    // With a start of -90, an azimuth of -80 gives 10 / 20 = 0.5, so the correction fades in
    // instead of jumping at the edge.
    if (a < m_compStartA + kTaperDegrees)
        fa = (a - m_compStartA) / kTaperDegrees;
    if (a > m_compEndA - kTaperDegrees)
        fa = (m_compEndA - a) / kTaperDegrees;
    // The lower elevation edge is not tapered.
    if (e > m_compEndE - kTaperDegrees)
        fe = (m_compEndE - e) / kTaperDegrees;
    return fa * fe;
}

// Only rolls between 0 and 180 are shifted. A roll of 150 with a window of 0.5 gives 0.5 * 1.2 *
// 0.5 = 0.3 mm.
double Transform::rollShiftMode1() const
{
    const std::optional<double> window = rollWindow();
    if (!window)
        return 0.0;
    const double r = m_probeR;
    double factor = 0.0;
    if (60 < r && r < 120)
        factor = 1.0;
    else if (120 <= r && r < 180)
        factor = (180 - r) / 60;
    else if (0 < r && r <= 60)
        factor = r / 60;
    return factor * kMode1Shift * *window;
}

double Transform::depthCompensation() const
{
    if (!m_bmrtFlag)
        return m_useCompensation == 2 ? kFlatDepthShift : 0.0;
    if (m_useCompensation == 0)
        return 0.0;
    const double a = m_probeA;
    const double s = m_compensationStart;
    const double f = m_compensationFull;
    const double v = m_compensationValue;
    if (std::fabs(a) > f)
        return v;
    // With s = 30, f = 60 and v = 2, an azimuth of 45 gives 15 * 2 / 30 = 1, and -45 gives the
    // same in the branch below. Equal start and full leave both ramps empty, so nothing is divided
    // by zero.
    if (s < a && a <= f)
        return (a - s) * v / (f - s);
    if (-f < a && a <= -s)
        return -(s + a) * v / (f - s);
    return 0.0;
}

double Transform::axialFactor() const { return m_needle ? m_ga21AxialOffsetFactor : m_axialOffsetFactor; }
double Transform::upOffset() const { return m_needle ? m_nerveNeedleUpOffset : m_otherNeedleUpOffset; }

// Corrects depth and lateral position in place and leaves the weight alone. Any change to the
// steps or their order needs its mirror image in uncompensate.
void Transform::compensate(XVector3by1& image) const
{
    double y = image[kDepth];
    double x = image[kLateral];
    if (m_useCompensation == 1) {
        x += rollShiftMode1();
    } else if (m_useCompensation == 2) {
        if (const std::optional<Mode2Step> step = mode2Step(rollWindow(), m_probeR)) {
            x += y * step->lateralPerDepth;
            y = y / (1 - step->depthShrink);
        }
    }
    y += depthCompensation();
    y = (y + upOffset()) / axialFactor();
    image.set(kDepth, y);
    image.set(kLateral, x);
}

void Transform::uncompensate(XVector3by1& image) const
{
    double y = image[kDepth];
    double x = image[kLateral];
    y = y * axialFactor() - upOffset();
    y -= depthCompensation();
    if (m_useCompensation == 1) {
        x -= rollShiftMode1();
    } else if (m_useCompensation == 2) {
        if (const std::optional<Mode2Step> step = mode2Step(rollWindow(), m_probeR)) {
            // The depth goes first because compensate took the lateral shift from the unstretched
            // depth; swapping these two lines would break the round trip.
            y = y * (1 - step->depthShrink);
            x -= y * step->lateralPerDepth;
        }
    }
    image.set(kDepth, y);
    image.set(kLateral, x);
}

XVector3by1 Transform::UImagePtToTrPt(const XVector3by1& image, const XMatrix3by3& rotation,
                                      const XVector3by1& position) const
{
    XVector3by1 p = image;
    compensate(p);
    p = m_caliMatrix * p;
    p = m_planeRotation * (p * m_rightRotation);
    p = (p + m_planeOffset2) * m_rightRotation2;
    // SetProbeCaliParams leaves m_identity at identity and m_planeOffset at zero, so this step
    // changes nothing then, but TrPtToUImagePt has its counterpart and the two must stay matched.
    p = m_identity * p + m_planeOffset;
    return rotation * p + position;
}

// Gives back the original image point only if the inverses passed in belong to the rotation and
// m_caliMatrix used on the way out, and the probe angles are unchanged.
XVector3by1 Transform::TrPtToUImagePt(const XVector3by1& tracker, const XMatrix3by3& inverseRotation,
                                      const XVector3by1& position, const XMatrix3by3& inverseCalibration) const
{
    XVector3by1 q = inverseRotation * (tracker - position);
    q = m_identityInverse * (q - m_planeOffset);
    q = q * m_rightRotation2Inverse - m_planeOffset2;
    q = m_planeRotationInverse * q;
    q = q * m_rightRotationInverse;
    q = inverseCalibration * q;
    uncompensate(q);
    return q;
}

}  // namespace kvz::gps
