#pragma once

#include "ZoneFeedback.h"
#include "ZoneFixture.h"

#include "Zones/CZoneOnDisplay.h"
#include "commonui/GeometrySetups.h"
#include "commonui/MouseCapture.h"
#include "platform/ProfileStore.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzPath.h"

#include <QApplication>
#include <QMouseEvent>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace zones_test {

// The geometry every zone over the image reads, then the given variables;
// the ids in aliased stand for the mode variables of that name instead.
inline std::string imageVariables(const std::string& own, const std::set<std::string>& aliased = {})
{
    struct Declared {
        const char* id;
        const char* type;
        const char* value;
    };
    static const Declared geometry[] = {
        {"B image rectangle", "rectangle", nullptr},  {"HD Zoom On", "boolean", "false"},
        {"Color image rectangle", "rectangle", nullptr}, {"Origin", "point", nullptr},
        {"Microns", "point", nullptr},                {"B Sampling freq", "integer", "5000000"},
        {"Color Sampling freq", "integer", "5000000"}, {"B deviation angle", "integer", "0"},
        {"Color deviation angle", "integer", "0"},    {"B line density", "integer", "0"},
        {"B line density (Adjust)", "integer", "0"},  {"Color line density", "integer", "0"},
        {"Probe extension angle", "integer", "0"},    {"Sound Velocity", "integer", "1540"},
    };
    std::string text = standardVariables();
    for (const Declared& d : geometry) {
        if (aliased.count(d.id)) {
            text += std::string(R"(<variable id=")") + d.id + R"(" type="integer.alias" source="imaging" value=")" +
                    d.id + "\"/>\n";
            continue;
        }
        text += std::string(R"(<variable id=")") + d.id + R"(" type=")" + d.type + "\"";
        if (d.value)
            text += std::string(R"( value=")") + d.value + "\"";
        text += "/>\n";
    }
    return text + own;
}

// The harness of the zones over the image: a 160 x 130 zone at the host's
// top-left, one of the synthetic probes, the posted change sets and the
// console feedback, a profile of its own and the mouse router reset.
class ImageZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        platform::ProfileStore::setFolder(folder.path());
        sets = std::make_unique<ChangeSetWindow>();
        MouseCapture::Initialize(CRect(), eInputMouse);
    }
    void TearDown() override
    {
        MouseCapture::Unlock();
        MouseCapture::Initialize(CRect(), eInputMouse);
        zones.clear();
        VariableReader::m_probe = nullptr;
        CZone::m_HDZoomActive = false;
        CZone::m_Steering = false;
        sets.reset();
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        ZoneTest::TearDown();
    }

    // Mode variables the zone's entries alias ("integer.alias" of source
    // "imaging"), so that they have ranges: declarations, then values with
    // their ranges. The imaging mode can be set as well.
    void rangedModes(const std::string& declarations, const std::string& values)
    {
        ASSERT_TRUE(modeList.open(folder.write("imaging.lst.xml", "<list><variables>\n<variable id=\"mode id\" "
                                                                 "type=\"string\"/>\n" +
                                                                     declarations + "</variables></list>"),
                                  true));
        ASSERT_TRUE(modes.LoadVariables(modeList.getRootElement(), SOURCE_IMAGING, nullptr));
        ASSERT_TRUE(modeValues.open(folder.write("imaging.xml", "<preset><variables>\n" + values +
                                                                    "</variables></preset>"),
                                    true));
        ASSERT_TRUE(modes.LoadPresetValues(modeValues.getRootElement(), PresetType(0)));
    }
    static std::string alias(const char* id)
    {
        return std::string(R"(<variable id=")") + id + R"(" type="integer.alias" source="imaging" value=")" + id +
               "\"/>\n";
    }
    int modeInt(const char* id) const { return modes.GetIntVariable(id, -99); }

    // The setup's probe, origin, pixel size, B frequency and line density
    // for the zone of entry index.
    void useGeometry(std::size_t index, const GeometrySetup& setup)
    {
        geometry = setup;
        VariableReader::m_probe = &geometry.probe;
        setRect(index, CRect(0, 0, setup.width, setup.height));
        setRectVar(index, "B image rectangle",
                   CRect(setup.region.left, setup.region.top, setup.region.right, setup.region.bottom));
        setPoint(index, "Origin", setup.origin);
        setPoint(index, "Microns", setup.scale);
        setInt(index, "B Sampling freq", setup.samplingFrequency);
        setInt(index, "Color Sampling freq", setup.samplingFrequency);
        setInt(index, "B line density", setup.lineCount);
        setInt(index, "Color line density", setup.lineCount);
        setInt(index, "Probe extension angle", setup.sector);
    }
    void setRectVar(std::size_t index, const char* id, const CRect& rect)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WriteRect(id)->SetValue(URect(rect), changed)) << id;
    }
    void setPoint(std::size_t index, const char* id, const UPoint& point)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WritePoint(id)->SetValue(point, changed)) << id;
    }
    int intOf(std::size_t index, const char* id) { return entry(index).variables.ReadInt(id)->GetValue(); }
    CRect rectOf(std::size_t index, const char* id)
    {
        const URect r = entry(index).variables.ReadRect(id)->GetValue();
        return CRect(r.left, r.top, r.right, r.bottom);
    }
    UPoint pointOf(std::size_t index, const char* id) { return entry(index).variables.ReadPoint(id)->GetValue(); }

    // The client point of a screen point of the zone.
    static CPoint toClient(CZone* zone, POINT screen)
    {
        zone->ScreenToClient(&screen);
        return CPoint(screen.x, screen.y);
    }
    static CPoint toScreen(CZone* zone, POINT client)
    {
        zone->ClientToScreen(&client);
        return CPoint(client.x, client.y);
    }
    // The window timer's tick, as the message loop delivers it.
    static void fireTimer(CZone* zone, std::uintptr_t id) { zone->SendMessage(WM_TIMER, id, 0); }
    // Everything posted so far has arrived.
    std::size_t postedSets()
    {
        EXPECT_TRUE(sets->drain());
        return sets->sets.size();
    }

    GeometrySetup geometry = linearSetup();
    kvzXMLFile modeValues;
    std::unique_ptr<ChangeSetWindow> sets;
};

} // namespace zones_test
