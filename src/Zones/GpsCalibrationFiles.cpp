/*
 * Looks up calibration values by sensor serial number in XML files and writes the tracker's
 * parameter file. Each lookup opens its file again, and no state is kept here between calls. A
 * file that can't be opened gives the same answer as a sensor that isn't listed, so callers can't
 * tell the two apart.
 */
#include "Zones/GpsCalibrationFiles.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/WideFormat.h"
#include "sysutil/kvzPath.h"

namespace {

constexpr int kTovixGps = kvzPath::TovixGps;
constexpr int kUserSettings = kvzPath::UserSettings;

// The first child of the file's root whose "sn_sensor" is the serial number.
kvzXMLNode findSensor(kvzXMLFile& file, const std::wstring& path, int serial)
{
    // The caller supplies the file object, so the document outlives this function while the
    // returned node is being read. Both failure paths return a default node, which the callers
    // test with isValid().
    if (!file.open(path, false))
        return {};
    for (kvzXMLNode child = file.getRootElement().getFirstChild(); child.isValid(); child = child.getNextElement())
        if (child.hasAttribute(L"sn_sensor") && child.getAttributeInt(L"sn_sensor", -1) == serial)
            return child;
    return {};
}

kvz::gps::PosAngOffsets readOffsets(const kvzXMLNode& node)
{
    // The values fill the struct by position, so this order must stay in step with its members. A
    // missing child counts as 0.
    return {node.getDoubleChild(L"valueX", 0), node.getDoubleChild(L"valueY", 0), node.getDoubleChild(L"valueZ", 0),
            node.getDoubleChild(L"valueA", 0), node.getDoubleChild(L"valueE", 0), node.getDoubleChild(L"valueR", 0)};
}

// Every number of the calibration files is written so.
std::wstring number(double value)
{
    // Fixed notation with 15 decimals and no exponent: 1.5 becomes "1.500000000000000". Magnitudes
    // below about 5e-16 are written as zero.
    return platform::wformat(L"%.15f", value);
}

void writeVector(kvzXMLNode parent, const XVector3by1& v)
{
    const wchar_t* names[] = {L"value0", L"value1", L"value2"};
    for (int i = 0; i < 3; ++i)
        parent.createElement(names[i], number(v[i]).c_str());
}

}  // namespace

std::wstring GpsCalibrationFiles::probesFile()
{
    return kvzPath::getPath(kTovixGps, L"probes.xml");
}

std::wstring GpsCalibrationFiles::needlesFile()
{
    return kvzPath::getPath(kTovixGps, L"Needles.xml");
}

std::wstring GpsCalibrationFiles::oldConvexListFile()
{
    return kvzPath::getPath(kTovixGps, L"ConvexOldProbeList.xml");
}

std::wstring GpsCalibrationFiles::probeListFile()
{
    return kvzPath::getPath(kTovixGps, L"probeLists.xml");
}

std::wstring GpsCalibrationFiles::userCalibrationFile()
{
    return kvzPath::getPath(kUserSettings, L"TovixGPSProbeCalibration.xml");
}

GpsCalibrationFiles::OldConvexEntry GpsCalibrationFiles::oldConvexEntry(int serial)
{
    kvzXMLFile file;
    const kvzXMLNode node = findSensor(file, oldConvexListFile(), serial);
    if (!node.isValid())
        return {};
    // Missing attributes fall back to a factor of 1 and an offset of 0, the same values an
    // unlisted sensor gets, so only found tells the cases apart.
    return {true, node.getAttributeDouble(L"axialFactor", 1), node.getAttributeDouble(L"UpOffset", 0)};
}

bool GpsCalibrationFiles::needsNoOffsets(int serial)
{
    kvzXMLFile file;
    // Only the entry's presence counts; none of its other content is read.
    return findSensor(file, probeListFile(), serial).isValid();
}

GpsCalibrationFiles::StoredOffsets GpsCalibrationFiles::storedOffsets(int serial)
{
    StoredOffsets result;
    kvzXMLFile file;
    if (!file.open(userCalibrationFile(), false))
        return result;
    std::vector<kvzXMLNode> probes;
    // Only children named "probe" are considered here, whereas findSensor accepts a child of any
    // name.
    file.getRootElement().getChildrenByName(probes, L"probe", false);
    for (const kvzXMLNode& probe : probes) {
        if (!probe.hasAttribute(L"sn_sensor") || probe.getAttributeInt(L"sn_sensor", -1) != serial)
            continue;
        result.found = true;
        result.offsets = readOffsets(probe.getChildByName(L"offsets", false));
        const kvzXMLNode base = probe.getChildByName(L"base", false);
        // Recorded separately so that a missing base can be told from one whose offsets are all 0.
        result.baseFound = base.isValid();
        if (result.baseFound)
            result.base = readOffsets(base);
        // Stops at the first match, so a later duplicate of the serial number has no effect.
        break;
    }
    return result;
}

bool GpsCalibrationFiles::WriteGpsParamsFile(const std::wstring& path, const XVector3by1& middlePoint,
                                             const XVector3by1& needleTip)
{
    kvzXMLFile file;
    if (!file.newDocument(L"gps_params", false))
        return false;
    kvzXMLNode root = file.getRootElement();
    writeVector(root.createElement(L"middlePointOffset", nullptr), middlePoint);
    kvzXMLNode tip = root.createElement(L"needleTipOffset", nullptr);
    // Both hole distances are always written as zero; the caller has no parameter for them.
    tip.setAttribute(L"holeStartDist", number(0).c_str());
    tip.setAttribute(L"holeEndDist", number(0).c_str());
    writeVector(tip, needleTip);
    // The result is that of the save, so true means more than that the document was built in
    // memory.
    return file.save(path.c_str());
}
