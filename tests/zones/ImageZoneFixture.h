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
#include <string>

namespace zones_test {

// The geometry every zone over the image reads, then the given variables.
inline std::string imageVariables(const std::string& own)
{
    return standardVariables() + R"x(<variable id="B image rectangle" type="rectangle"/>
<variable id="HD Zoom On" type="boolean" value="false"/>
<variable id="Color image rectangle" type="rectangle"/>
<variable id="Origin" type="point"/>
<variable id="Microns" type="point"/>
<variable id="B Sampling freq" type="integer" value="5000000"/>
<variable id="Color Sampling freq" type="integer" value="5000000"/>
<variable id="B deviation angle" type="integer" value="0"><range start="-45000" stop="45000" step="5000"/></variable>
<variable id="Color deviation angle" type="integer" value="0"/>
<variable id="B line density" type="integer" value="0"/>
<variable id="B line density (Adjust)" type="integer" value="0"/>
<variable id="Color line density" type="integer" value="0"/>
<variable id="Probe extension angle" type="integer" value="0"/>
<variable id="Sound Velocity" type="integer" value="1540"/>
)x" + own;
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
