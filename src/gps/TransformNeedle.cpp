#include "gps/IFiducial.h"
#include "gps/Transform.h"
#include "sysutil/CLine.h"
#include "sysutil/kvzLogger.h"

#include <cmath>

namespace kvz::gps {

namespace {

constexpr int kWeight = 0;
constexpr int kNeedleDepth = 1;
constexpr int kNeedleLateral = 2;

// The direction of the needle's projection within the image: the angle of
// the vector from the tip's foot u to the middle point's foot m, measured
// with the lateral axis reversed, so a needle pointing towards smaller
// lateral positions at one depth is 0. atan2 keeps a needle whose projection
// runs straight down the image defined; coinciding feet have no direction
// and give 0.
double angleInPlane(const XVector3by1& m, const XVector3by1& u)
{
    const double dy = m[kNeedleDepth] - u[kNeedleDepth];
    const double dx = m[kNeedleLateral] - u[kNeedleLateral];
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    // + 0.0 turns a negative zero into a positive one, so a level needle
    // pointing towards larger lateral positions gives pi, not -pi.
    return std::atan2(dy + 0.0, -dx);
}

}  // namespace

int Transform::GetNeedleInfo(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& probe,
                             const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD* needle, const IFiducial* fiducial)
{
    m_imagePlane.Reset();
    m_probeRotation.identity();
    m_needleRotation.identity();
    m_probePosition.zero();
    m_needlePosition.zero();
    m_params.resetQuality();
    m_params.xEEprom = m_eepromA.x;
    m_params.baseAEeprom = m_eepromB.a;
    m_params.aEeprom = m_eepromA.a;
    m_probeA = probe.a;
    m_probeE = probe.e;
    m_probeR = probe.r;

    const XMatrix3by3 sensorRotation(probe);
    const XVector3by1 sensorPosition(probe);
    if (m_useTransform) {
        m_probeRotation = sensorRotation * m_sensorOffsetRotation;
        m_probePosition = sensorPosition - m_probeRotation * m_sensorOffsetVector;
    } else {
        m_probeRotation = sensorRotation;
        m_probePosition = sensorPosition;
    }
    m_params.probeAngles = XVector3by1(probe.a, probe.e, probe.r);
    if (m_probePosition != 0.0)
        m_params.probeQuality = probe.quality;

    if (needle) {
        m_needleRotation = XMatrix3by3(*needle);
        m_needlePosition = XVector3by1(*needle);
        if (m_needlePosition != 0.0)
            m_params.needleQuality = needle->quality;
    } else {
        m_needleRotation.zero();
        m_needlePosition.zero();
    }
    if (fiducial)
        m_params.fiducialQuality = fiducial->GetQuality();

    const XVector3by1 tip = m_needleRotation * m_needleTip + m_needlePosition;
    const XVector3by1 middle = m_needleRotation * m_middlePoint + m_needlePosition;

    m_imagePlane.SetPoints(trackerPoint(XVector3by1(1, 200, 50)), trackerPoint(XVector3by1(1, 50, 100)),
                           trackerPoint(XVector3by1(1, 350, 75)));
    if (!m_imagePlane.isValid()) {
        kvzLogger::kvzLogHelper(__FILE__, "Transform::GetNeedleInfo", __LINE__, kvzLogger::LOG_DEBUG, 0)(
            L"m_imagePlane %s", m_imagePlane.toString().c_str());
    }
    computeNeedleGeometry(tip, middle);
    return 0;
}

void Transform::computeNeedleGeometry(const XVector3by1& c, const XVector3by1& d)
{
    Params& p = m_params;
    const CLine needleLine(d, d - c);
    p.AngleOutPlane = needleLine.AngleInRadian(m_imagePlane);

    // A needle running parallel to the image plane (or no needle at all)
    // has no crossing: the values that hang on it read 0.
    const std::optional<XVector3by1> crossing = needleLine.Intersect(m_imagePlane);
    p.InterLineNumber = p.InterRadius = p.Distance = 0.0;
    if (crossing) {
        const XVector3by1 h = imageTriple(*crossing);
        p.InterLineNumber = h[kNeedleLateral];
        p.InterRadius = h[kNeedleDepth];
        const XVector3by1& e = *crossing;
        p.Distance = (e - c).norm();
        const bool ahead = (e - d).norm() >= (d - c).norm() && (e - d).norm() > (e - c).norm();
        if (!ahead)
            p.Distance = -p.Distance;
    }

    auto sideDistance = [&](double lateral) {
        const CPlane side(trackerPoint(XVector3by1(1, 0, lateral)), trackerPoint(XVector3by1(1, 40, lateral)),
                          trackerPoint(XVector3by1(80, 40, lateral)));
        const std::optional<XVector3by1> at = needleLine.Intersect(side);
        return at ? m_imagePlane.SignedDistanceToPoint(*at) : 0.0;
    };
    p.sideDistance1 = sideDistance(-m_imageWidth / 2);
    p.sideDistance2 = sideDistance(m_imageWidth / 2);

    const XVector3by1 m = imageTriple(m_imagePlane.ProjectPoint(d));
    const XVector3by1 u = imageTriple(m_imagePlane.ProjectPoint(c));
    p.VertLineNumber = u[kNeedleLateral];
    p.VertRadius = u[kNeedleDepth];
    p.AngleInPlane = angleInPlane(m, u);

    // The needle's vertical plane: through the middle point, its foot on
    // the image plane and a point 100 mm to the side of that foot.
    const XVector3by1 side = trackerPoint(XVector3by1(m[kWeight], m[kNeedleDepth], m[kNeedleLateral] + 100));
    const CPlane vertical(d, m_imagePlane.ProjectPoint(d), side);
    const XVector3by1 k = vertical.ProjectPoint(c);
    CLine kd;
    kd.SetPoints(k, d);
    const double s = std::fabs(kd.AngleInRadian(m_imagePlane));
    p.projectedDistance = std::fabs(m_imagePlane.SignedDistanceToPoint(k));
    if (p.Distance < 0)
        p.projectedDistance = -p.projectedDistance;
    const XVector3by1 kImage = imageTriple(k);
    const XVector3by1 dImage = imageTriple(d);
    const XVector3by1 footImage = imageTriple(m_imagePlane.ProjectPoint(k));
    const bool turned = dImage[kWeight] > kImage[kWeight] && footImage[kNeedleLateral] != m[kNeedleLateral];
    p.surfaceAngle = turned ? -s : s;
}

}  // namespace kvz::gps
