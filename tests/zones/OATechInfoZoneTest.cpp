/*
 * Hands laser system records directly to CZoneOATechInfo and checks the text it makes of them and
 * where it draws that text. The slot keeps the record, FormatTechInfo() turns the last one taken
 * into lines, and lineOf() picks a single line by its name. No link or second thread is involved,
 * so results can be read right after the call. Drawing depends on the "oa-tech mode" variable,
 * which techInfo() defines before it makes the zone.
 */
#include "ImageZoneFixture.h"

#include "Zones/CZoneOATechInfo.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using zones_test::ImageZoneTest;
using zones_test::imageVariables;
using zones_test::zoneEntry;

namespace {

class OATechInfoZoneTest : public ImageZoneTest {
protected:
    // The variable is ranged from 0 to 1, so techMode has to be one of these two.
    CZoneOATechInfo* techInfo(int techMode)
    {
        rangedModes(R"(<variable id="oa-tech mode" type="integer"/>)",
                    "<variable id=\"oa-tech mode\" value=\"" + std::to_string(techMode) +
                        "\"><range start=\"0\" stop=\"1\"/></variable>");
        load(zoneEntry(R"(id="t" name="Tech" type="OA Tech Info" container="0")", imageVariables("")));
        setRect(0, CRect(0, 0, 400, 400));
        auto* zone = make<CZoneOATechInfo>(0);
        zone->Update(true);
        return zone;
    }
    // A record as the controller lays it out, field by field.
    static oaSystemInfo record(std::uint16_t switches)
    {
        oaSystemInfo info;
        // The whole record is zeroed, padding and reserved bytes included, so a test sets only the
        // fields it is about.
        std::memset(&info, 0, sizeof(info));
        info.switches = switches;
        return info;
    }
    // The name has to follow a line break, so the very first line is never found. A missing line
    // gives an empty string, which no expected text equals. The last line has no break after it
    // and is taken to the end of the text.
    static std::wstring lineOf(const std::wstring& text, const std::wstring& name)
    {
        const std::size_t at = text.find(L"\n" + name);
        if (at == std::wstring::npos)
            return {};
        const std::size_t end = text.find(L'\n', at + 1);
        return text.substr(at + 1, end == std::wstring::npos ? std::wstring::npos : end - at - 1);
    }
};

} // namespace

TEST_F(OATechInfoZoneTest, TheStatusWordSplitsIntoInterlocksAndSwitches)
{
    CZoneOATechInfo* zone = techInfo(1);
    struct Case {
        std::uint16_t word;
        int interlocks, flow, thermal, shutter, pedalOpen, pedalClosed, level;
    };
    // 0x00BD is 1011 1101 in binary. The low two bits, 01, are the interlocks as a number; bits 2
    // to 5 are all set and give the four ones; bit 6 is clear, so the closed pedal reads 0; bit 7
    // gives the level. 0x0003 fills just the interlock number, and 0x0040 sets just bit 6.
    for (const Case& c : {Case{0x00BD, 1, 1, 1, 1, 1, 0, 1}, Case{0x0003, 3, 0, 0, 0, 0, 0, 0},
                          Case{0x0040, 0, 0, 0, 0, 0, 1, 0}}) {
        const oaSystemInfo info = record(c.word);
        zone->slotOALaserSystemInfo(&info);
        const std::wstring text = zone->FormatTechInfo();
        EXPECT_EQ(lineOf(text, L"Interlocks"), L"Interlocks: " + std::to_wstring(c.interlocks) + L" ") << c.word;
        EXPECT_EQ(lineOf(text, L"H2OFlowSwitch"), L"H2OFlowSwitch: " + std::to_wstring(c.flow) + L" ");
        EXPECT_EQ(lineOf(text, L"H2OThermalSwitch"), L"H2OThermalSwitch: " + std::to_wstring(c.thermal) + L" ");
        EXPECT_EQ(lineOf(text, L"ShutterOpen"), L"ShutterOpen: " + std::to_wstring(c.shutter) + L" ");
        // From this label on the format has no colon after the name, but the space behind the
        // value stays.
        EXPECT_EQ(lineOf(text, L"InPedalNO"), L"InPedalNO " + std::to_wstring(c.pedalOpen) + L" ");
        EXPECT_EQ(lineOf(text, L"InPedalNC"), L"InPedalNC " + std::to_wstring(c.pedalClosed) + L" ");
        EXPECT_EQ(lineOf(text, L"H2OLevelSwitch"), L"H2OLevelSwitch " + std::to_wstring(c.level) + L" ");
    }
}

TEST_F(OATechInfoZoneTest, TheTextFollowsTheLineFormatExactly)
{
    CZoneOATechInfo* zone = techInfo(1);
    // Before the first record: zeros and an empty state.
    EXPECT_EQ(zone->FormatTechInfo(),
              L"EnergyShort: 0.00 \nEnergyLong: 0.00 \nTemperture: 0.00 \nWaterFlow: 0.00 \nPulseCountShort: 0 "
              L"\nPulseCountLong: 0 \nInterlocks: 0 \nH2OFlowSwitch: 0 \nH2OThermalSwitch: 0 \nShutterOpen: 0 "
              L"\nInPedalNO 0 \nInPedalNC 0 \nH2OLevelSwitch 0 \nOAGain 0.00 \nLaserAttenuatorPostionShort 0.00 "
              L"\nLaserAttenuatorPostionLong 0.00 \nLaserState ");

    oaSystemInfo info = record(0x00BD);
    info.energyShort = 12.5f;
    // Values are shown with two decimals and rounded: this one becomes 3.14, and 99.999 below
    // becomes 100.00.
    info.energyLong = 3.14159f;
    info.temperature = -1.0f;
    info.waterFlow = 2.0f;
    info.pulsesShort = 7;
    // The largest 32-bit count; formatted as a signed number it would come out as -1.
    info.pulsesLong = 4294967295u;
    info.gain = 0.5f;
    info.attenuatorShort = 10.0f;
    info.attenuatorLong = 99.999f;
    // 24 characters without a zero byte, and more text right behind them.
    std::memcpy(info.laserState, "ABCDEFGHIJKLMNOPQRSTUVWX", 24);
    // Formatting that ran on past the 24th character would put Zs behind the X.
    std::memset(info.reserved66, 'Z', sizeof(info.reserved66));
    zone->slotOALaserSystemInfo(&info);
    // A null record is ignored, and the values taken just before it stay.
    zone->slotOALaserSystemInfo(nullptr);
    EXPECT_EQ(zone->FormatTechInfo(),
              L"EnergyShort: 12.50 \nEnergyLong: 3.14 \nTemperture: -1.00 \nWaterFlow: 2.00 \nPulseCountShort: 7 "
              L"\nPulseCountLong: 4294967295 \nInterlocks: 1 \nH2OFlowSwitch: 1 \nH2OThermalSwitch: 1 "
              L"\nShutterOpen: 1 \nInPedalNO 1 \nInPedalNC 0 \nH2OLevelSwitch 1 \nOAGain 0.50 "
              L"\nLaserAttenuatorPostionShort 10.00 \nLaserAttenuatorPostionLong 100.00 "
              L"\nLaserState ABCDEFGHIJKLMNOPQRSTUVWX");
    // A shorter state ends at its zero byte.
    std::memcpy(info.laserState, "READY\0GARBAGE", 13);
    // The 13 bytes copied are READY, the zero and GARBAGE; the letters N to X from before still
    // stand behind them. None of that may show.
    zone->slotOALaserSystemInfo(&info);
    EXPECT_EQ(lineOf(zone->FormatTechInfo(), L"LaserState"), L"LaserState READY");
}

TEST_F(OATechInfoZoneTest, TheTextIsDrawnOnlyInTheTechnicalMode)
{
    CZoneOATechInfo* off = techInfo(0);
    DrawingProbe drawn(400, 400, RGB(1, 2, 3));
    off->Draw(&drawn.dc);
    // The whole surface was filled with this colour beforehand, so a full count means that not one
    // pixel was touched.
    EXPECT_EQ(drawn.count(RGB(1, 2, 3)), 400 * 400);
    DrawingProbe mask(400, 400, RGB(1, 2, 3));
    off->DrawMask(&mask.dc);
    // With the mode off the mask is not left alone but painted white all over.
    EXPECT_EQ(mask.count(RGB(255, 255, 255)), 400 * 400);
    EXPECT_EQ(off->GetTechMode(), 0);

    // The mode changes under the existing zone, with no Update() in between; the next drawing
    // already follows it.
    ASSERT_TRUE(modes.SetVariable("oa-tech mode", 1, nullptr, CVariableCollection::UPDATE_NONE));
    DrawingProbe on(400, 400);
    off->Draw(&on.dc);
    EXPECT_EQ(off->GetTechMode(), 1);
    const auto box = on.boxWhere(RECT{0, 0, 400, 400}, [&](int x, int y) { return on.at(x, y) == RGB(110, 183, 224); });
    ASSERT_TRUE(box.has_value());
    // The lines start 35 pixels in from the zone's top-left corner.
    EXPECT_GE(box->left, 35);
    EXPECT_LE(box->left, 40);
    EXPECT_GE(box->top, 35);
    EXPECT_LE(box->top, 40);
    DrawingProbe onMask(400, 400);
    off->DrawMask(&onMask.dc);
    EXPECT_GT(onMask.count(RGB(110, 183, 224)), 0);
}
