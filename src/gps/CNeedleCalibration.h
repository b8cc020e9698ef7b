#pragma once

#include "sysutil/XVector3by1.h"

#include <cstdint>
#include <string>

class kvzXMLNode;

enum GpsNeedleType : int32_t {
    GpsNeedleUnknown = -1,
    GpsNeedle09mmVascular = 0,
    GpsNeedle09mmBiopsy = 1,
    GpsNeedle09mmEpidural = 2,
    GpsNeedle05mmNerve = 3,
    GpsNeedle05mmTIPSS = 4,
    GpsNeedleBracket12cm9Ga = 5,
    GpsNeedleBracket12cm12Ga = 6,
    GpsNeedleBracket9cm9Ga = 7,
    GpsNeedleBracket9cm12Ga = 8,
    GpsNeedleBracketCelero = 9,
    GpsNeedleETrax = 10,
    GpsNeedleFiducial = 11,
    GpsNeedleVirtuTRAX = 12,
};

// One needle kind of "Needles.xml": its tip and middle point offsets in the
// needle sensor's frame (mm), hole and width dimensions and the in-plane
// tolerances.
class CNeedleCalibration {
public:
    CNeedleCalibration();
    CNeedleCalibration(const CNeedleCalibration& other);
    // Throws the message text (const wchar_t*) when "needleTipOffset" or
    // "middlePointOffset" is missing, the tip first.
    explicit CNeedleCalibration(const kvzXMLNode& node);
    virtual ~CNeedleCalibration();
    CNeedleCalibration& operator=(const CNeedleCalibration& other);

    GpsNeedleType getType() const { return m_type; }
    std::wstring getName() const { return m_name; }
    XVector3by1 getMiddlePoint() const { return m_middlePoint; }
    void setMiddlePoint(const XVector3by1& point) { m_middlePoint = point; }
    XVector3by1 getTip() const { return m_tip; }
    void setTip(const XVector3by1& tip) { m_tip = tip; }
    double getHoleStartDist() const { return m_holeStartDist; }
    double getHoleEndDist() const { return m_holeEndDist; }
    double getNeedleWidth() const { return m_needleWidth; }
    double getInPlaneCenteredTolerance() const { return m_inPlaneCenteredTolerance; }
    double getInPlaneYellowTolerance() const { return m_inPlaneYellowTolerance; }

    // Names compare exactly; -1 for a name not in the table.
    static GpsNeedleType StringToType(const wchar_t* name);
    // Empty for a value not in the table.
    static const wchar_t* TypeToString(GpsNeedleType type);

private:
    GpsNeedleType m_type;
    std::wstring m_name;
    XVector3by1 m_middlePoint;
    XVector3by1 m_tip;
    double m_holeStartDist;
    double m_holeEndDist;
    double m_needleWidth;
    double m_inPlaneCenteredTolerance;
    double m_inPlaneYellowTolerance;
};
