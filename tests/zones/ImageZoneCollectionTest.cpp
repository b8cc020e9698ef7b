/*
 * Checks how a focus zone acts on its neighbours in a zone collection. Each test picks an imaging
 * mode, lays out a focus zone with a colour box or a Doppler gate, and fills in the image
 * rectangles that the entries leave empty. It then updates the neighbour first and the focus
 * second, and reads the moved rectangle or gate start from the neighbour's variables. The focus
 * depth in microns turns into samples through the B sampling frequency and the sound velocity.
 */
#include "ImageZoneFixture.h"
#include "ZoneCollectionFixture.h"

#include "Zones/CZoneColorBox.h"
#include "Zones/CZoneFocus.h"

#include <gtest/gtest.h>

#include <string>

using zones_test::imageVariables;
using zones_test::rectText;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;

namespace {

// The zones over the image as zones.xml places them.
std::string placedImageEntry(const char* id, const char* type, const CRect& rect, const std::string& own)
{
    std::string text = imageVariables(own);
    // Must match the declaration in the standard variables to the letter: if it is not found,
    // replace() is called with npos and throws std::out_of_range.
    const std::string plain = R"z(<variable id="zd Rectangle (req)" type="rectangle"/>)z";
    text.replace(text.find(plain), plain.size(),
                 R"z(<variable id="zd Rectangle (req)" type="rectangle" value=")z" + rectText(rect) + R"("/>)");
    return zoneEntry(std::string("id=\"") + id + "\" name=\"" + id + "\" type=\"" + type + "\" container=\"0\"", text);
}

class ImageZoneCollectionTest : public ZoneCollectionTest {
protected:
    void SetUp() override
    {
        ZoneCollectionTest::SetUp();
        ASSERT_TRUE(listFile.open(folder.write("imaging.lst.xml", R"(<list><variables>
<variable id="mode id" type="string"/>
</variables></list>)"),
                                  true));
        // The tests call modes.SetModeID before they build a layout, so the mode list is loaded
        // here.
        ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
    }
    // Changes from outside the zone, past its read-only access.
    void setInt(const char* zone, const char* id, int value)
    {
        // The collected changes are dropped at the end of the function; a test makes the zone take
        // up the new value by calling Update itself.
        VariableChangeSet changed;
        const auto* variable = described(zone).variables.ReadInt(id);
        ASSERT_NE(variable, nullptr) << id;
        ASSERT_TRUE(const_cast<CVariable<int>*>(variable)->SetValue(value, changed)) << id;
    }
    void setRect(const char* zone, const char* id, const CRect& rect)
    {
        VariableChangeSet changed;
        const auto* variable = described(zone).variables.ReadRect(id);
        ASSERT_NE(variable, nullptr) << id;
        ASSERT_TRUE(const_cast<CVariable<URect>*>(variable)->SetValue(URect(rect), changed)) << id;
    }
    CRect rectOf(const char* zone, const char* id)
    {
        // The result of ReadRect is used unchecked, so the zone must declare the id.
        const URect r = described(zone).variables.ReadRect(id)->GetValue();
        return CRect(r.left, r.top, r.right, r.bottom);
    }

    kvzXMLFile listFile;
};

} // namespace

TEST_F(ImageZoneCollectionTest, TheFocusCentresTheColourBoxAndAnswersForTheZoom)
{
    // Ties the colour box and the gate to the focus; it is written before the zones are made.
    sysutil::WriteProfileInt(L"Settings", L"FocusDrivenColorBoxGate", 1);
    ASSERT_TRUE(modes.SetModeID(imagingMode(2)));
    layout(placedImageEntry("f", "Focus", CRect(0, 0, 160, 130), R"(<variable id="Focus Depth" type="integer" value="30000"/>
<variable id="Focus Count Adjusted" type="integer" value="1"/>
<variable id="Depth Adjusted" type="integer" value="40000"/>
<variable id="User Zoom" type="integer" value="100"/>
<variable id="User Zoom Offset" type="point"/>
)") + placedImageEntry("c", "Color Box", CRect(0, 0, 160, 130), R"(<variable id="Focus Depth" type="integer" value="0"/>
)"));
    // The layout declares the image rectangles without values, so they are set afterwards. The box
    // is 24 samples high, from 10 to 34.
    setRect("c", "B image rectangle", CRect(0, 0, 100, 400));
    setRect("c", "Color image rectangle", CRect(10, 10, 50, 34));
    CZone* box = collection->FindType(ZONE_COLOR_BOX);
    CZone* focus = collection->FindType(ZONE_FOCUS);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(focus, nullptr);
    // The box takes in its new rectangles before the focus moves it.
    box->Update(false);
    focus->Update(true);
    // 30000 um are 194 samples of 154 um: the box's 24 samples around them.
    EXPECT_EQ(rectOf("c", "Color image rectangle"), CRect(10, 182, 50, 206));
    EXPECT_FALSE(collection->IsZoomOn());
    // A zoom of 100 counts as off, so 200 is needed to turn the answer round.
    setInt("f", "User Zoom", 200);
    focus->Update(false);
    EXPECT_TRUE(collection->IsZoomOn());
    // Outside the colour modes the box stays where it is.
    ASSERT_TRUE(modes.SetModeID(imagingMode(0)));
    // 50000 um would be 324 samples and put the box at 312 to 336, so a box that still followed
    // the focus would show up here.
    setInt("f", "Focus Depth", 50000);
    focus->Update(false);
    EXPECT_EQ(rectOf("c", "Color image rectangle"), CRect(10, 182, 50, 206));
    // A zone that is not live does not answer for the zoom.
    setInt("f", "Activation value", 1);
    // The zoom is still 200; only the activation value has changed, and that alone must silence
    // the zone.
    focus->Update(false);
    EXPECT_FALSE(collection->IsZoomOn());
}

TEST_F(ImageZoneCollectionTest, InPulsedWaveTheFocusMovesTheGate)
{
    sysutil::WriteProfileInt(L"Settings", L"FocusDrivenColorBoxGate", 1);
    ASSERT_TRUE(modes.SetModeID(imagingMode(3)));
    layout(placedImageEntry("f", "Focus", CRect(0, 0, 160, 130), R"(<variable id="Focus Depth" type="integer" value="30000"/>
<variable id="Focus Count Adjusted" type="integer" value="1"/>
<variable id="Depth Adjusted" type="integer" value="40000"/>
)") + placedImageEntry("s", "Sample Volume Doppler", CRect(0, 0, 160, 130), R"(<variable id="SV Start" type="integer" value="0"/>
<variable id="SV Size" type="integer" value="4000"/>
<variable id="Line position" type="integer" value="50"/>
)"));
    // Made before the image had a height: the gate kept its size.
    EXPECT_EQ(described("s").variables.ReadInt("SV Size")->GetValue(), 4000);
    // The same 400-sample image as for the colour box, set only now so that the zone is first made
    // without a height.
    setRect("s", "B image rectangle", CRect(0, 0, 100, 400));
    CZone* gate = collection->FindType(ZONE_SAMPLE_VOLUME_DOPPLER);
    CZone* focus = collection->FindType(ZONE_FOCUS);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(focus, nullptr);
    // Lets the gate see the image height first, so that the focus then moves a gate with valid
    // geometry.
    gate->Update(true);
    focus->Update(true);
    // 30000 um are 194 samples of 154 um; the 25-sample gate (8 clock periods
    // a sample) starts 12 above.
    const auto* start = described("s").variables.ReadInt("SV Start");
    ASSERT_NE(start, nullptr);
    // The 4000 um gate holds 25 whole samples, and half of that, cut to a whole number, is 12. At
    // 154 um a sample the start comes to 182 * 154 = 28028 um.
    EXPECT_EQ(start->GetValue(), static_cast<int>((194 - 12) * sysutil::GetSampleSize(5000000, 1540)));
}
