/*
 * Loads one needle's calibration from an XML node and translates between needle types and their
 * names. The node constructor starts from the defaults, reads the attributes and then the two
 * required child elements; the type lookup goes through a table shared by both directions.
 */
#include "gps/CNeedleCalibration.h"

#include "foundation/kvzXMLNode.h"
#include "gps/GpsTypeTable.h"
#include "gps/XmlVectorValues.h"

namespace {

// The names are the texts expected in the "type" attribute, so changing one stops existing files
// from matching. The last row gives GpsNeedleUnknown a null name.
constexpr EnumInfo<GpsNeedleType> kNeedleTypes[] = {
    {GpsNeedle09mmVascular, L"09mmVascular"},
    {GpsNeedle09mmBiopsy, L"09mmBiopsy"},
    {GpsNeedle09mmEpidural, L"09mmEpidural"},
    {GpsNeedle05mmNerve, L"05mmNerve"},
    {GpsNeedle05mmTIPSS, L"05mmTIPSS"},
    {GpsNeedleBracket12cm9Ga, L"Bracket12cm9Ga"},
    {GpsNeedleBracket12cm12Ga, L"Bracket12cm12Ga"},
    {GpsNeedleBracket9cm9Ga, L"Bracket9cm9Ga"},
    {GpsNeedleBracket9cm12Ga, L"Bracket9cm12Ga"},
    {GpsNeedleBracketCelero, L"BracketCelero"},
    {GpsNeedleETrax, L"ETrax"},
    {GpsNeedleFiducial, L"Fiducial"},
    {GpsNeedleVirtuTRAX, L"VirtuTRAX"},
    {GpsNeedleUnknown, nullptr},
};

const StringEnumHelper& needleTypes()
{
    return gpsTypeTable<GpsNeedleType, kNeedleTypes>();
}

}  // namespace

// -1 marks a dimension as not given, since a real distance or width is not negative. The
// tolerances start at the same values the node constructor falls back on.
CNeedleCalibration::CNeedleCalibration()
    : m_type(GpsNeedleUnknown), m_holeStartDist(-1.0), m_holeEndDist(-1.0), m_needleWidth(-1.0),
      m_inPlaneCenteredTolerance(1.5), m_inPlaneYellowTolerance(2.5)
{
}

CNeedleCalibration::CNeedleCalibration(const CNeedleCalibration& other) = default;

CNeedleCalibration::CNeedleCalibration(const kvzXMLNode& node) : CNeedleCalibration()
{
    // A name that is not in the table loads as GpsNeedleUnknown and raises no error; only the
    // missing child elements below do.
    m_type = StringToType(node.getAttribute(L"type", L"").c_str());
    m_name = node.getAttribute(L"name", L"");
    m_inPlaneCenteredTolerance = node.getAttributeDouble(L"inPlaneCenteredTolerance", 1.5);
    m_inPlaneYellowTolerance = node.getAttributeDouble(L"inPlaneYellowTolerance", 2.5);

    // This element carries two things: the hole and width dimensions as attributes, and the tip
    // vector as children.
    const kvzXMLNode tip = kvz::gps::requiredChild(node, L"needleTipOffset", L"Loading needleTipOffset failed");
    m_holeStartDist = tip.getAttributeDouble(L"holeStartDist", -1.0);
    m_holeEndDist = tip.getAttributeDouble(L"holeEndDist", -1.0);
    m_needleWidth = tip.getAttributeDouble(L"needleWidth", -1.0);
    m_tip = kvz::gps::readVectorChildren(tip);

    const kvzXMLNode middle =
        kvz::gps::requiredChild(node, L"middlePointOffset", L"Loading middlePointOffset failed");
    // Being read last, a missing middle point aborts construction even though the tip was fine, so
    // no half-loaded calibration reaches the caller.
    m_middlePoint = kvz::gps::readVectorChildren(middle);
}

CNeedleCalibration::~CNeedleCalibration() = default;

CNeedleCalibration& CNeedleCalibration::operator=(const CNeedleCalibration& other) = default;

GpsNeedleType CNeedleCalibration::StringToType(const wchar_t* name)
{
    return static_cast<GpsNeedleType>(needleTypes().MapName(name));
}

const wchar_t* CNeedleCalibration::TypeToString(GpsNeedleType type)
{
    return needleTypes().MapValue(type);
}
