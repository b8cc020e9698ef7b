/*
 * Declares a value type that is filled once, from defaults or from an XML node, and then read
 * through getters. Setters let callers adjust the factors, offsets and compensation settings
 * afterwards, while identity, matrix, plane offsets and angles can be changed only by assigning a
 * whole calibration.
 */
#pragma once

#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

#include <cstdint>

// A forward declaration is enough, since the node is taken by reference only.
class kvzXMLNode;

// The values must agree with the name table behind StringToType and TypeToString; a new type needs
// an entry in both places.
enum GpsProbeType : int32_t {
    GpsProbeUnknown = -1,
    GpsProbePRB_A41 = 0,
    GpsProbePRB_B62 = 1,
    GpsProbePRB_C17 = 2,
    GpsProbeTEE = 3,
    GpsProbeFiducial = 4,
};

// The calibration of one probe with its tracker sensor, as "probes.xml"
// gives it: which probe and sensor serial numbers it fits, depth factors
// and offsets, the compensation settings, the image-to-sensor matrix, two
// plane offsets and four rotation-angle triples (degrees).
class CProbeCalibration {
public:
    CProbeCalibration();
    CProbeCalibration(const CProbeCalibration& other);
    // Throws the message text (const wchar_t*) of the first of the seven
    // required children that is missing.
    explicit CProbeCalibration(const kvzXMLNode& node);
    // Virtual, so an object of a derived class can be deleted through a pointer to this one.
    virtual ~CProbeCalibration();
    CProbeCalibration& operator=(const CProbeCalibration& other);

    // Ordered by sensor serial number.
    bool operator<(const CProbeCalibration& other) const;
    // The serial equals ours (or, unless strict, ours is -1 and fits every
    // sensor), or it lies within a range whose both ends are set.
    bool isSensorMatch(int serial, bool strict) const;

    // -1 when the node has no "id".
    int getProbeId() const { return m_probeId; }
    int getSensorSerialNum() const { return m_sensorSerial; }
    double getAxialOffsetFactor() const { return m_axialOffsetFactor; }
    void setAxialOffsetFactor(double value) { m_axialOffsetFactor = value; }
    double getGa21AxialOffsetFactor() const { return m_ga21AxialOffsetFactor; }
    // Returns the same field as getGa21AxialOffsetFactor, so a change made through
    // setGa21AxialOffsetFactor shows in both.
    double get21GaAxialOffsetFactor() const { return m_ga21AxialOffsetFactor; }
    void setGa21AxialOffsetFactor(double value) { m_ga21AxialOffsetFactor = value; }
    // Loaded from the attribute "Ga21SensorOffset", whose name differs from that of the accessor.
    double getNerveNeedleUpOffset() const { return m_nerveNeedleUpOffset; }
    void setNerveNeedleUpOffset(double value) { m_nerveNeedleUpOffset = value; }
    double getOtherNeedleUpOffset() const { return m_otherNeedleUpOffset; }
    void setOtherNeedleUpOffset(double value) { m_otherNeedleUpOffset = value; }
    double getGreenXMarkDist() const { return m_greenXMarkDist; }
    int getUseTransform() const { return m_useTransform; }
    void setUseTransform(int value) { m_useTransform = value; }
    int getUseCompensation() const { return m_useCompensation; }
    void setUseCompensation(int value) { m_useCompensation = value; }
    // True from construction on; the XML has no say in it.
    bool getBMRTFlag() const { return m_bmrtFlag; }
    void setBMRTFlag(bool value) { m_bmrtFlag = value; }
    double getCompensationValue() const { return m_compensationValue; }
    // The value passes through float before it is stored as double, so 0.1 reads back as about
    // 0.1000000015. Compare it with a tolerance.
    void setCompensationValue(float value) { m_compensationValue = value; }
    int getCompensationStart() const { return m_compensationStart; }
    void setCompensationStart(int value) { m_compensationStart = value; }
    int getCompensationFull() const { return m_compensationFull; }
    void setCompensationFull(int value) { m_compensationFull = value; }
    int getCompStartAValue() const { return m_compStartA; }
    void setCompStartAValue(int value) { m_compStartA = value; }
    int getCompEndAValue() const { return m_compEndA; }
    void setCompEndAValue(int value) { m_compEndA = value; }
    int getCompStartEValue() const { return m_compStartE; }
    void setCompStartEValue(int value) { m_compStartE = value; }
    int getCompEndEValue() const { return m_compEndE; }
    void setCompEndEValue(int value) { m_compEndE = value; }
    // This getter and the vector getters below return copies; changing the result does not change
    // the calibration.
    XMatrix3by3 getCaliMatrix() const { return m_caliMatrix; }
    XVector3by1 getPlaneOffset() const { return m_planeOffset; }
    XVector3by1 getPlaneOffset2() const { return m_planeOffset2; }
    XVector3by1 getPlaneRotationAngle() const { return m_planeRotationAngle; }
    XVector3by1 getPlaneRotationAngle2() const { return m_planeRotationAngle2; }
    XVector3by1 getRightRotationAngle() const { return m_rightRotationAngle; }
    XVector3by1 getRightRotationAngle2() const { return m_rightRotationAngle2; }

    // Static, so names can be translated without a calibration at hand.
    static GpsProbeType StringToType(const wchar_t* name);
    static const wchar_t* TypeToString(GpsProbeType type);

private:
    int32_t m_probeId;
    int32_t m_sensorSerial;
    // Both ends must differ from -1 for the range to count, and a minimum above the maximum
    // matches no serial.
    int32_t m_sensorSerialMin;
    int32_t m_sensorSerialMax;
    // Both axial factors are 1.0 unless the XML gives another value.
    double m_axialOffsetFactor;
    double m_ga21AxialOffsetFactor;
    double m_nerveNeedleUpOffset;
    double m_otherNeedleUpOffset;
    double m_greenXMarkDist;
    // Held as an integer and set to 1 by either way of construction, so only setUseTransform can
    // turn it to 0. The same goes for m_useCompensation and its setter.
    int32_t m_useTransform;
    int32_t m_useCompensation;
    bool m_bmrtFlag;
    double m_compensationValue;
    // The start, full and end limits are whole numbers and are not checked against each other;
    // keeping a start below its end is up to the caller.
    int32_t m_compensationStart;
    int32_t m_compensationFull;
    int32_t m_compStartA;
    int32_t m_compEndA;
    int32_t m_compStartE;
    int32_t m_compEndE;
    // From here down the members have no initializer in the default constructor and take their
    // types' own default state until a node is loaded.
    XMatrix3by3 m_caliMatrix;
    XVector3by1 m_planeOffset;
    XVector3by1 m_planeOffset2;
    XVector3by1 m_planeRotationAngle;
    XVector3by1 m_planeRotationAngle2;
    XVector3by1 m_rightRotationAngle;
    XVector3by1 m_rightRotationAngle2;
};
