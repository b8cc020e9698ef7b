/*
 * Loads one probe's calibration from an XML node, decides which sensors it fits and maps probe
 * types to names. Optional attributes fall back to fixed values, whereas the matrix and the six
 * vectors must be present. Callers can sort calibrations by serial and pick one with
 * isSensorMatch.
 */
#include "gps/CProbeCalibration.h"

#include "foundation/kvzXMLNode.h"
#include "gps/GpsTypeTable.h"
#include "gps/XmlVectorValues.h"

namespace {

constexpr EnumInfo<GpsProbeType> kProbeTypes[] = {
    {GpsProbePRB_A41, L"PRB-A41"},
    {GpsProbePRB_B62, L"PRB-B62"},
    {GpsProbePRB_C17, L"PRB-C17"},
    {GpsProbeTEE, L"TEE"},
    {GpsProbeFiducial, L"Fiducial"},
    {GpsProbeUnknown, nullptr},
};

const StringEnumHelper& probeTypes()
{
    return gpsTypeTable<GpsProbeType, kProbeTypes>();
}

}  // namespace

// -1 means "not set" for the id and the serial numbers. The compensation values and limits are not
// read from XML, so they keep these zeros until a setter is called.
CProbeCalibration::CProbeCalibration()
    : m_probeId(-1), m_sensorSerial(-1), m_sensorSerialMin(-1), m_sensorSerialMax(-1), m_axialOffsetFactor(1.0),
      m_ga21AxialOffsetFactor(1.0), m_nerveNeedleUpOffset(0.0), m_otherNeedleUpOffset(0.0), m_greenXMarkDist(1.5),
      m_useTransform(1), m_useCompensation(1), m_bmrtFlag(true), m_compensationValue(0.0), m_compensationStart(0),
      m_compensationFull(0), m_compStartA(0), m_compEndA(0), m_compStartE(0), m_compEndE(0)
{
}

CProbeCalibration::CProbeCalibration(const CProbeCalibration& other) = default;

CProbeCalibration::CProbeCalibration(const kvzXMLNode& node) : CProbeCalibration()
{
    using kvz::gps::readVectorChildren;
    using kvz::gps::requiredChild;

    m_probeId = node.getAttributeInt(L"id", -1);
    m_sensorSerial = node.getAttributeInt(L"sn_sensor", -1);
    m_sensorSerialMin = node.getAttributeInt(L"sn_sensor_min", -1);
    m_sensorSerialMax = node.getAttributeInt(L"sn_sensor_max", -1);
    m_axialOffsetFactor = node.getAttributeDouble(L"axialFactor", 1.0);
    m_ga21AxialOffsetFactor = node.getAttributeDouble(L"Ga21AxialFactor", 1.0);
    m_nerveNeedleUpOffset = node.getAttributeDouble(L"Ga21SensorOffset", 0.0);
    m_otherNeedleUpOffset = node.getAttributeDouble(L"OtherUpOffset", 0.0);
    m_greenXMarkDist = node.getAttributeDouble(L"GreenXMarkDist", 0.0);
    m_useTransform = 1;
    m_useCompensation = 1;

    // Nine values are read column after column: the first three form column 0, so the second value
    // lands in row 1, column 0. Reading them by row would transpose the matrix.
    double matrix[9];
    kvz::gps::readValueChildren(requiredChild(node, L"probeCaliMatrix", L"Loading probeCaliMatrix failed"),
                                matrix, 9);
    m_caliMatrix.assignByCol(matrix);
    // The children are fetched in a fixed order, and the first one missing ends the load: if both
    // plane offsets are absent, the message names planeOffset.
    m_planeOffset = readVectorChildren(requiredChild(node, L"planeOffset", L"Loading planeOffset failed"));
    m_planeOffset2 = readVectorChildren(requiredChild(node, L"planeOffset2", L"Loading planeOffset2 failed"));
    m_planeRotationAngle =
        readVectorChildren(requiredChild(node, L"planeRotationAngle", L"Loading planeRotationAngle failed"));
    m_planeRotationAngle2 =
        readVectorChildren(requiredChild(node, L"planeRotationAngle2", L"Loading planeRotationAngle2 failed"));
    m_rightRotationAngle =
        readVectorChildren(requiredChild(node, L"rightRotationAngle", L"Loading rightRotationAngle failed"));
    m_rightRotationAngle2 =
        readVectorChildren(requiredChild(node, L"rightRotationAngle2", L"Loading rightRotationAngle2 failed"));
}

CProbeCalibration::~CProbeCalibration() = default;

CProbeCalibration& CProbeCalibration::operator=(const CProbeCalibration& other) = default;

bool CProbeCalibration::operator<(const CProbeCalibration& other) const
{
    // Calibrations without a serial (-1) sort before those with one, and equal serials count as
    // equivalent even if their ranges differ.
    return m_sensorSerial < other.m_sensorSerial;
}

bool CProbeCalibration::isSensorMatch(int serial, bool strict) const
{
    // With our serial -1 and a range of 100 to 200, a strict test accepts 150 through the range
    // and refuses 500, while a non-strict test accepts both, because the wildcard does not look at
    // the range.
    const bool bySerial = serial == m_sensorSerial || (!strict && m_sensorSerial == -1);
    // With only one end set the range is ignored, not treated as open-ended. Both ends are
    // inclusive.
    const bool rangeSet = m_sensorSerialMin != -1 && m_sensorSerialMax != -1;
    const bool byRange = rangeSet && m_sensorSerialMin <= serial && serial <= m_sensorSerialMax;
    return bySerial || byRange;
}

GpsProbeType CProbeCalibration::StringToType(const wchar_t* name)
{
    // The node constructor does not call this; the type is not part of the loaded calibration.
    return static_cast<GpsProbeType>(probeTypes().MapName(name));
}

const wchar_t* CProbeCalibration::TypeToString(GpsProbeType type)
{
    return probeTypes().MapValue(type);
}
