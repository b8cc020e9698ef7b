#pragma once

#include "foundation/CValue.h"
#include "gps/CGpsMark.h"
#include "gps/Params.h"
#include "platform/TrackerRecords.h"
#include "sysutil/CPlane.h"
#include "sysutil/UPoint.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

#include <cstdint>
#include <optional>

class CNeedleCalibration;
class CProbeCalibration;
class IFiducial;

namespace kvz::gps {

// The probe and needle calibration in use, the poses of the last tracking
// cycle and the needle's geometry against the image; converts points
// between the image (triples (w, depth, lateral), mm, w = 1 for points of
// the image) and the tracker's transmitter frame (mm).
//
// No lock of its own: the session holds its data lock around every call.
class Transform {
public:
    Transform();
    Transform(const Transform& other);
    Transform& operator=(const Transform& other);
    ~Transform();

    void SetImageDimension(double width, double depth);
    void SetNeedleCaliParams(const CNeedleCalibration& calibration, bool needle);
    void SetProbeCaliParams(const CProbeCalibration& c, const PosAngOffsets& a, const PosAngOffsets& b,
                            bool useOffsets, bool overrideAxial, double axialFactor, double upOffset,
                            bool useEEPROM, bool stiProbe);
    void LoadEEPROMParams(const StoredOffsets& a, const StoredOffsets& b);
    // Zeroes the first set; the second keeps its values.
    void ClearLoadedParams();

    void SetCaliProbe(const XMatrix3by3& matrix) { m_caliMatrix = matrix; }
    XMatrix3by3 GetCaliProbe() const { return m_caliMatrix; }
    void SetMiddlePointVector(const XVector3by1& v) { m_middlePoint = v; }
    XVector3by1 GetMiddlePointVector() const { return m_middlePoint; }
    void SetNeedleTipVector(const XVector3by1& v) { m_needleTip = v; }
    XVector3by1 GetNeedleTipVector() const { return m_needleTip; }
    Params getGpsParams() const { return m_params; }
    void MarkProbeLocation();

    // The per-cycle computation from the probe record and, when there is
    // one, the needle record; returns 0.
    int GetNeedleInfo(const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD& probe, const tagDOUBLE_ALL_TIME_STAMP_Q_RECORD* needle,
                      const IFiducial* fiducial);

    XVector3by1 UImagePtToTrPt(const XVector3by1& image, const XMatrix3by3& rotation,
                               const XVector3by1& position) const;
    XVector3by1 TrPtToUImagePt(const XVector3by1& tracker, const XMatrix3by3& inverseRotation,
                               const XVector3by1& position, const XMatrix3by3& inverseCalibration) const;

    // The image point stored into mark as a base mark of the fiducial; no
    // fiducial leaves the mark unchanged.
    void UsPtToGpsPt(const IFiducial* fiducial, const QRParams& point, CGpsMark& mark, int debug) const;
    void UsPtToGpsPtByMarkedProbe(const IFiducial* fiducial, const QRParams& point, CGpsMark& mark,
                                  int debug) const;
    // The mark projected into the image: x lateral, y depth, mm rounded.
    UPoint GpsPtToUsPt(const IFiducial* fiducial, const CGpsMark& mark, int debug) const;
    void MarkNeedleTip(const IFiducial* fiducial, CGpsMark& mark, int debug) const;
    XVector3by1 BaseToTransmitter(const IFiducial* fiducial, const CGpsMark& mark, int log) const;
    CValue DistanceToPlane(const IFiducial* fiducial, const CGpsMark& mark) const;
    CGpsMark GetImagePlaneCenter(const IFiducial* fiducial) const;
    CGpsMark GetOffsetToImagePlane(double lateral, double depth, double normal) const;
    // Azimuth, elevation and roll (degrees) of a rotation; returns 1.
    int CalculateAER(XVector3by1& angles, const XMatrix3by3& matrix) const;

private:
    // The taper of the roll compensation inside its angle window; nothing
    // outside it.
    std::optional<double> rollWindow() const;
    double rollShiftMode1() const;
    double depthCompensation() const;
    double axialFactor() const;
    double upOffset() const;
    void compensate(XVector3by1& image) const;
    void uncompensate(XVector3by1& image) const;
    XVector3by1 probeAnglesNow() const;
    XVector3by1 imageTriple(const XVector3by1& tracker) const;
    XVector3by1 trackerPoint(const XVector3by1& image) const;
    void storeBaseMark(const IFiducial* fiducial, const XVector3by1& position, CGpsMark& mark) const;
    void computeNeedleGeometry(const XVector3by1& tip, const XVector3by1& middle);

    bool m_needle;
    double m_imageWidth;
    double m_imageDepth;
    Params m_params;
    XVector3by1 m_needleTip;
    double m_axialOffsetFactor;
    double m_ga21AxialOffsetFactor;
    double m_nerveNeedleUpOffset;
    double m_otherNeedleUpOffset;
    int32_t m_useTransform;
    int32_t m_useCompensation;
    bool m_bmrtFlag;
    double m_compensationValue;
    int32_t m_compensationStart;
    int32_t m_compensationFull;
    int32_t m_compStartA;
    int32_t m_compStartE;
    int32_t m_compEndA;
    int32_t m_compEndE;
    XMatrix3by3 m_identity;
    XMatrix3by3 m_identityInverse;
    XMatrix3by3 m_planeRotation;
    XMatrix3by3 m_planeRotationInverse;
    XMatrix3by3 m_rightRotation;
    XMatrix3by3 m_rightRotationInverse;
    XMatrix3by3 m_rightRotation2;
    XMatrix3by3 m_rightRotation2Inverse;
    XMatrix3by3 m_sensorOffsetRotation;
    XMatrix3by3 m_caliMatrix;
    XVector3by1 m_planeOffset;
    XVector3by1 m_planeOffset2;
    XVector3by1 m_middlePoint;
    XMatrix3by3 m_probeRotation;
    XMatrix3by3 m_needleRotation;
    XVector3by1 m_probePosition;
    XVector3by1 m_needlePosition;
    XVector3by1 m_sensorOffsetVector;
    XMatrix3by3 m_markedProbeRotation;
    XVector3by1 m_markedProbePosition;
    CPlane m_imagePlane;
    StoredOffsets m_eepromA;
    StoredOffsets m_eepromB;
    double m_probeA;
    double m_probeE;
    double m_probeR;
};

}  // namespace kvz::gps
