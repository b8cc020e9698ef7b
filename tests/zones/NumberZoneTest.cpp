/*
 * Builds number read-out zones from small XML fragments and checks the text they show, the label
 * they publish and the way actions, the wheel and clicks change their value. The fixture loads one
 * set of mode variables, and a zone reads its value either from its own entry or through an alias
 * into that set, so a step on an aliased value can be read back from the mode. Published states go
 * by the sender's name to listeners registered before the zone is made. Several settings used here
 * are process-wide, so TearDown puts them back. The last test asks the zone factory directly and
 * needs no fixture.
 */
#include "ZoneCollectionFixture.h"

#include "ZoneFeedback.h"

#include "Presets/CPreset.h"
#include "Zones/CZoneDopplerControl.h"
#include "Zones/CZoneMultiParam.h"
#include "Zones/CZoneNumber.h"
#include "Zones/CZoneSpeedOfSound.h"
#include "commonui/CMainThreadWnd.h"
#include "commonui/utilsOrvena.h"
#include "foundation/KvzTString.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using zones_test::ChangeSetWindow;
using zones_test::FeedbackConsumer;
using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// The mode variables the read-outs are bound to, with their ranges.
constexpr const char* kNumberModeList = R"(<list><variables>
<variable id="mode id" type="string"/>
<variable id="nv one" type="integer"/>
<variable id="nv three" type="integer"/>
<variable id="nv four" type="integer"/>
<variable id="nv single" type="integer"/>
<variable id="nv span" type="integer"/>
<variable id="nv mode" type="integer"/>
<variable id="nv sos" type="integer"/>
<variable id="nv pct" type="integer"><unit>%</unit></variable>
<variable id="nv khz" type="integer"><unit>kHz</unit></variable>
<variable id="nv um" type="integer"><unit>µm</unit></variable>
<variable id="nv mms" type="integer"><unit>mm/s</unit></variable>
</variables></list>)";

// The number of ranges, and which of them holds the value, decide the word conversions: 25 lies in
// the third of three ranges, 35 in the fourth of four. "nv sos" starts at its stop, so a step up
// has nowhere to go. The last four have no range and serve the conversions that look at the unit.
constexpr const char* kNumberModeValues = R"(<preset><variables>
<variable id="nv one" value="5"><range start="0" stop="10"/></variable>
<variable id="nv three" value="25">
  <range start="0" stop="9"/><range start="10" stop="19"/><range start="20" stop="29"/>
</variable>
<variable id="nv four" value="35">
  <range start="0" stop="9"/><range start="10" stop="19"/><range start="20" stop="29"/><range start="30" stop="39"/>
</variable>
<variable id="nv single" value="5"><range start="5"/></variable>
<variable id="nv span" value="5"><range start="0" stop="10"/></variable>
<variable id="nv mode" value="1"><range start="0" stop="3" step="1"/></variable>
<variable id="nv sos" value="1540"><range start="1500" stop="1540" step="1"/></variable>
<variable id="nv pct" value="50"/>
<variable id="nv khz" value="4"/>
<variable id="nv um" value="12600"/>
<variable id="nv mms" value="1540000"/>
</variables></preset>)";

// Marks two texts and hands the others back unchanged, so a "(translated)" in an expected text
// shows that the zone passed it through the translator. The results are literals or the argument
// itself, so nothing has to be freed.
const wchar_t* numberZoneTranslation(const wchar_t* text)
{
    if (std::wcscmp(text, L"Ext") == 0)
        return L"Ext (translated)";
    if (std::wcscmp(text, L"?Format") == 0)
        return L"?Format (translated)";
    return text;
}

// Holds the mode variables, the string table and the main thread window that the number zones work
// with. Tests make their zones through numberZone() and read aliased values back through mode().
class NumberZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the steps below write into its folder and fill its modes.
        ZoneTest::SetUp();
        // Profile settings then live in the test's own folder, so a value written by a test does
        // not touch the user's profile.
        platform::ProfileStore::setFolder(folder.path());
        ASSERT_TRUE(listFile.open(folder.write("imaging.lst.xml", kNumberModeList), true));
        // The list declares the variables with their types and units; the preset values loaded
        // next fill in values and ranges for those ids, so the order matters.
        ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
        ASSERT_TRUE(valueFile.open(folder.write("imaging.xml", kNumberModeValues), true));
        ASSERT_TRUE(modes.LoadPresetValues(valueFile.getRootElement(), PresetType(0)));
        KvzTString::loadStringTable(folder.write("strings.txt", "balloon.zonecycled.header=Wheel of %s\n"
                                                                "balloon.zonecycled.msg=%d steps a turn\n"
                                                                "balloon.speedOfSound.warning=Not 1540 m/s\n"));
        // The balloons belong to this window's tooltip, which tip() reads.
        ASSERT_TRUE(CMainThreadWnd::Create());
    }
    void TearDown() override
    {
        // What follows is shared by the whole process. A translator, a flag or a callback left
        // behind would change the texts and steps of the next test.
        CMainThreadWnd::Destroy();
        KvzTString::unloadStringTable();
        KvzTString::setTranslator(nullptr);
        utilsOrvena::DevMode = false;
        utilsOrvena::SetShowTrueFrequency(false);
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
        // A test may have pointed this at a probe on its own stack, which is gone by now.
        VariableReader::m_probe = nullptr;
        platform::ProfileStore::setFolder({});
        ZoneTest::TearDown();
    }

    // A number zone whose "Value (req)" is value (a declaration's
    // attributes), with the conversion and any further variables.
    template <typename Zone = CZoneNumber>
    Zone* numberZone(const std::string& function, const std::string& value, const std::string& extra = "",
                     const char* type = "Number")
    {
        // Emptying both collections lets a test call this again and again with the new zone at
        // index 0. A pointer from an earlier call must not be used afterwards; tests take the
        // newly returned one.
        entries.clear();
        zones.clear();
        load(zoneEntry(R"(id="n" name=")" + descriptor + R"(" type=")" + type + R"(" container="0")",
                       standardVariables() + R"z(<variable id="Value (req)" )z" + value + R"(/>
<variable id="Number function ID" type="string" value=")" +
                           function + R"("/>
<variable id="Presentation style" type="integer" value="0"/>
)" + extra),
             {{SOURCE_IMAGING, &modes}});
        setRect(0, CRect(0, 0, 120, 30));
        auto* zone = make<Zone>(0);
        // The name is set before the update because the update publishes it as the label: a
        // listener gets "Gain" with the value from this first update.
        zone->SetDisplayName(L"Gain");
        zone->Update(true);
        return zone;
    }
    // A value held in the zone's own entry, without ranges or a unit. Conversions that need ranges
    // have nothing to go by: "percent" of plain(5) gives 0%.
    static std::string plain(int value) { return R"(type="integer" value=")" + std::to_string(value) + R"(")"; }
    static std::string bound(const char* id)
    {
        // An alias into the mode variables. The zone sees the ranges and unit declared there, and
        // a step writes to the mode, where mode() finds it.
        return R"(type="integer.alias" source="imaging" value=")" + std::string(id) + R"(")";
    }
    static std::string intVariable(const char* id, int value)
    {
        return R"(<variable id=")" + std::string(id) + R"(" type="integer" value=")" + std::to_string(value) + "\"/>\n";
    }
    // The fallback -99 lies in none of the declared ranges, so a misspelt id fails the comparison
    // instead of passing by chance.
    int mode(const char* id) const { return modes.GetIntVariable(id, -99); }
    // May be null until a balloon has been made, so callers test it before use.
    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }

    // The sender of the published states; each test that reads them has its own.
    std::string descriptor = "Gain";
    kvzXMLFile listFile;
    kvzXMLFile valueFile;
    // Collects the change sets that steps send out; tests call drain() before they count them.
    ChangeSetWindow changeSets;
};

} // namespace

// Runs the conversions from a table, then the cases that depend on global settings, the imaging
// mode or the profile, which need their own setup between zones.
TEST_F(NumberZoneTest, ConversionsGiveTheirTexts)
{
    // One row is a function name, the declaration of "Value (req)", further variables and the text
    // expected from GetText().
    struct Case {
        const char* function;
        std::string value;
        std::string extra;
        const wchar_t* text;
    };
    const std::string harmonic = intVariable("3rd Value", 1);
    // The PRF functions take the value as a period in microseconds: 1000 / 250 gives 4 kHz, 1000 /
    // 300 is rounded to 3.3, "vecDop" halves the 4 to 2, and 0 shows as a period since it cannot
    // be divided by. "percent" is the place within the range: 5 in 0 to 10 is 50%, and a range
    // without a width gives 0%. "volumerate" divides 10 by the second value, 4, for 2.5, and a
    // divisor of 0 gives 0.0. The last row shows that function names are case-sensitive.
    const Case cases[] = {
        {"", plain(42), "", L"42"},
        {"gamma", plain(0), "", L"0.6"},
        {"gamma", plain(8), "", L"1.0"},
        {"gamma", plain(9), "", L"1.2"},
        {"gamma", plain(12), "", L"2.0"},
        {"mhz", plain(-1), "", L"EPI"},
        {"mhz", plain(0), "", L"W.Band"},
        {"mhz", plain(7500000), harmonic, L"H7.5M"},
        {"mhz", plain(5000000), "", L"5.0M"},
        {"mhz", plain(5000000), harmonic + intVariable("2nd Value", 3550000), L"H5.0M"},
        {"power", plain(15), "", L"0"},
        {"pw_mode", plain(0), "", L"B"},
        {"pw_mode", plain(2), "", L"B/CW"},
        {"pw_mode", plain(5), "", L"MGPW"},
        {"triplex_mode", plain(1), "", L"CW"},
        {"triplex_mode", plain(3), "", L"Triplex"},
        {"oa_quad_mode", plain(1), "", L"Active Bottom"},
        {"prf_khz", plain(250), "", L"4kHz"},
        {"prf_khz", plain(300), "", L"3.3kHz"},
        {"prf_khz", plain(0), "", L"0\u00B5s"},
        {"prf_khz vecDop", plain(250), "", L"2kHz"},
        {"prf_khz vecDop", plain(0), "", L"0\u00B5s"},
        {"prf_hz", plain(250), "", L"4000Hz"},
        {"prf_hz", plain(0), "", L"0\u00B5s"},
        {"lowmedhigh", bound("nv one"), "", L""},
        {"lowmedhigh", bound("nv three"), "", L"High"},
        {"lowmedhigh", bound("nv four"), "", L"High2"},
        {"lowmedhigh", plain(3), "", L""},
        {"medhighmax", bound("nv three"), "", L"Max"},
        {"medhighmax", bound("nv four"), "", L"?Format (translated)"},
        {"reglrg", plain(1), "", L"Lrg"},
        {"percent", bound("nv single"), "", L"0%"},
        {"percent", bound("nv span"), "", L"50%"},
        {"percent", plain(5), "", L"0%"},
        {"zoompercent", plain(150), "", L"150%"},
        {"degrees", plain(1500), "", L"1.5\u00B0"},
        {"degrees", plain(2000), "", L"2\u00B0"},
        {"mm_from_microns", plain(1260), "", L"1.3mm"},
        {"s_from_ms", plain(2500), "", L"2.5s"},
        {"hz", bound("nv khz"), "", L"4000Hz"},
        {"cm_from_microns", bound("nv um"), "", L"1.3cm"},
        {"meter_per_second", bound("nv mms"), "", L"1540m/s"},
        {"sector", plain(101), "", L"Ext (translated)"},
        {"sector", bound("nv pct"), "", L"50%"},
        {"live2b", plain(0), R"(<variable id="Additional Info" type="string" value="Vertical"/>)", L"Top"},
        {"live2b", plain(1), R"(<variable id="Additional Info" type="string" value="Vertical"/>)", L"Bottom"},
        {"live2b", plain(0), "", L"LT"},
        {"live2b", plain(2), "", L""},
        {"live4b", plain(3), "", L"BRT"},
        {"rfmode", plain(2), "", L"B/RF"},
        {"biplane2b", plain(1), "", L"Y"},
        {"dize_data_type", plain(0), "", L"B Data"},
        {"wallfilterhz", plain(100), intVariable("2nd Value", 250) + intVariable("3rd Value", 500), L"400Hz"},
        {"wallfilterhz", plain(100),
         intVariable("2nd Value", 250) + intVariable("3rd Value", 500) + intVariable("4th Value", 1), L"200Hz"},
        {"volumerate", plain(10), intVariable("2nd Value", 0), L"0.0"},
        {"volumerate", plain(10), intVariable("2nd Value", 4), L"2.5"},
        {"dynrg", plain(40), "", L"40dB"},
        {"Gamma", plain(0), "", L"?Format (translated)"},
    };
    // Stays set for the rest of the test, so the expectations after the loop run under it as well.
    KvzTString::setTranslator(&numberZoneTranslation);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.value + " " + c.extra);
        EXPECT_EQ(numberZone(c.function, c.value, c.extra)->GetText().str(), c.text);
    }

    // The true frequency: the second value, unmarked, in research mode or
    // when it is to be shown outside research mode.
    const std::string trueFrequency = harmonic + intVariable("2nd Value", 3550000);
    // The table showed these same three values as "H5.0M". Now the second value, 3550000, is shown
    // as 3.5M, and the H goes although "3rd Value" is still 1.
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    EXPECT_EQ(numberZone("mhz", plain(5000000), trueFrequency)->GetText().str(), L"3.5M");
    // Cleared first, so that the next expectation rests on the show flag alone.
    utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
    utilsOrvena::SetShowTrueFrequency(true);
    EXPECT_EQ(numberZone("mhz", plain(5000000), trueFrequency)->GetText().str(), L"3.5M");

    // Pulsed and vector Doppler name their mode.
    ASSERT_TRUE(modes.SetModeID(imagingMode(3)));
    // The same value reads differently by imaging mode: "triplex_mode" 1 was "CW" in the table and
    // is "PW" in mode 3.
    EXPECT_EQ(numberZone("pw_mode", plain(1))->GetText().str(), L"PW");
    EXPECT_EQ(numberZone("triplex_mode", plain(1))->GetText().str(), L"PW");
    ASSERT_TRUE(modes.SetModeID(imagingMode(19)));
    // Value 2 was "B/CW" in the table; in mode 19 the second part names vector Doppler.
    EXPECT_EQ(numberZone("pw_mode", plain(2))->GetText().str(), L"B/VecDop");

    // The dynamic range multiplier comes from the profile.
    sysutil::WriteProfileStringW(L"Settings", L"DynamicRangeDisplayMultiplier", L"1.5");
    EXPECT_EQ(numberZone("dynrg", plain(40))->GetText().str(), L"60dB");
}

// Compares two outputs of one update: the text on the screen, which depends on the style, and the
// label sent to listeners, which mostly does not.
TEST_F(NumberZoneTest, StylesLabelTheValueAndPublishIt)
{
    descriptor = "Styled";
    FeedbackConsumer touch;
    // Registered before the zone is made, otherwise the state published by the first update would
    // be missed.
    touch.listen(ActionStateInfo(L"Styled", ActionStateType(0)));
    auto* zone = numberZone("prf_khz", plain(250));
    EXPECT_EQ(touch.labels.back(), std::make_pair(std::wstring(L"Gain"), std::wstring(L"4kHz")));
    struct Case {
        int style;
        const wchar_t* text;
        const wchar_t* published;
    };
    // Styles 1 to 3 put the label above the value, and style 3 publishes the raw 250 instead of
    // "4kHz". Style 4 and the unknown -1 show no text but go on publishing the converted value; -1
    // is kept as it was set.
    for (const Case c : {Case{1, L"Gain\n 4kHz", L"4kHz"}, Case{2, L"Gain\n 4kHz", L"4kHz"},
                         Case{3, L"Gain\n 4kHz", L"250"}, Case{4, L"", L"4kHz"}, Case{-1, L"", L"4kHz"}}) {
        SCOPED_TRACE(c.style);
        zone->SetPresentationStyle(c.style);
        zone->Update(false);
        EXPECT_EQ(zone->GetPresentationStyle(), c.style);
        EXPECT_EQ(zone->GetText().str(), c.text);
        EXPECT_EQ(touch.labels.back().second, c.published);
    }
    // The text zone's "Text" is the label when it has one; the line break
    // is a blank on the screen.
    zone = numberZone("prf_khz", plain(250), R"(<variable id="Text" type="string" value="PRF"/>)");
    // The text built is "PRF", a line break, a blank and "4kHz"; GetShownText() turns the break
    // and blank into one blank.
    zone->SetPresentationStyle(1);
    zone->Update(false);
    EXPECT_EQ(zone->GetShownText().str(), L"PRF 4kHz");

    // "Value Selection" picks the value; one past the four is "Value (req)",
    // one not declared shows and publishes "???".
    const std::string values = intVariable("2nd Value", 300) + intVariable("Value Selection", 1);
    zone = numberZone("prf_khz", plain(250), values);
    EXPECT_EQ(zone->GetText().str(), L"3.3kHz");
    setInt(0, "Value Selection", 5);
    zone->Update(false);
    EXPECT_STREQ(zone->GetValueVariableName(), "Value (req)");
    EXPECT_EQ(zone->GetText().str(), L"4kHz");
    EXPECT_EQ(zone->GetSelectedValue(), 250);
    // 2 stands for the third value, which this zone does not declare. Unlike 5, it does not fall
    // back to "Value (req)".
    setInt(0, "Value Selection", 2);
    zone->Update(false);
    EXPECT_EQ(zone->GetText().str(), L"???");
    EXPECT_EQ(touch.labels.back().second, L"???");
}

// Looks at pixels rather than at GetText(), since a zone could have an empty text and still paint
// something.
TEST_F(NumberZoneTest, StyleFourDrawsOnlyTheBackgroundAndTheBorder)
{
    // Black differs from the probe's own fill of RGB(1, 2, 3), so a painted background can be told
    // from an untouched pixel.
    modes.SetBkgColor(RGB(0, 0, 0));
    auto* zone = numberZone("", plain(8888), R"(<variable id="Border style" type="integer" value="15"/>
<variable id="Border Color" type="color"/>
<variable id="Border Color 2" type="color"/>
<variable id="Text Color" type="color"/>
)");
    setColor(0, "Border Color", RGB(255, 0, 0));
    setColor(0, "Border Color 2", RGB(255, 0, 0));
    setColor(0, "Text Color", RGB(0, 255, 0));
    // The green of the text, smoothed at its edges.
    const auto drawn = [zone] {
        zone->Update(false);
        DrawingProbe probe(120, 30, RGB(1, 2, 3));
        zone->Draw(&probe.dc);
        int green = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                green += GetGValue(probe.at(x, y)) > 60 && GetRValue(probe.at(x, y)) < 60 ? 1 : 0;
        return green;
    };
    EXPECT_GT(drawn(), 10); // style 0: the value
    // Here the style comes through the zone's variable, not the setter, and takes effect with the
    // update inside drawn().
    setInt(0, "Presentation style", 4);
    EXPECT_EQ(drawn(), 0);
    DrawingProbe probe(120, 30, RGB(1, 2, 3));
    zone->Draw(&probe.dc);
    // No pixel keeps the probe's fill, so the background covers the whole rectangle although there
    // is no text.
    EXPECT_EQ(probe.count(RGB(1, 2, 3)), 0);
    EXPECT_EQ(probe.at(60, 0), RGB(255, 0, 0));
    EXPECT_EQ(probe.at(60, 15), RGB(0, 0, 0));
}

// Code 0 steps up and code 1 steps down. Wrapping happens when the second argument is set or when
// the zone's "Wrap inc and dec" is.
TEST_F(NumberZoneTest, StepsWrapOnRequestOrByTheZone)
{
    auto* zone = numberZone("", bound("nv mode"), intVariable("Wrap inc and dec", 0));
    // "Value (req)" is an alias here, so this sets "nv mode" itself to 3, the top of its range 0
    // to 3.
    setInt(0, "Value (req)", 3);
    zone->DoAction(0, 0);
    // Neither the action nor the zone asks for a wrap, so the value stays at the top.
    EXPECT_EQ(mode("nv mode"), 3);
    zone->DoAction(0, 1);
    EXPECT_EQ(mode("nv mode"), 0);
    zone->DoAction(1, 0);
    EXPECT_EQ(mode("nv mode"), 0);
    // A code that is neither up nor down leaves the value alone, even with the wrap argument set.
    zone->DoAction(7, 1);
    EXPECT_EQ(mode("nv mode"), 0);
    setInt(0, "Wrap inc and dec", 1);
    zone->Update(false);
    zone->DoAction(1, 0);
    // The argument is 0 this time; the zone's own setting takes 0 down to 3.
    EXPECT_EQ(mode("nv mode"), 3);
    ASSERT_TRUE(changeSets.drain());
    // One set for 3 to 0 and one for 0 to 3. The steps stopped at an end and the unknown code sent
    // none.
    EXPECT_EQ(changeSets.sets.size(), 2u);
    // An inactive zone does not step.
    setInt(0, "Activation value", 2);
    zone->Update(false);
    zone->DoAction(1, 1);
    EXPECT_EQ(mode("nv mode"), 3);
}

// In mode 3, or with the sensor probe in mode 0, a step up from 1 passes over 2 and a step down
// from 0 passes over 3. Other steps move by one, and the wheel does not follow this rule.
TEST_F(NumberZoneTest, PulsedModeStepsPastTheNextValueUnderTheRule)
{
    // Application 7 comes with its preset.
    const std::wstring presetPath = folder.write("Cardiac.xml", "<preset><variables/></preset>");
    SetupInfo setup;
    setup.m_probes = {1};
    setup.m_app = 7;
    setup.m_master = 1;
    setup.m_factory = 1;
    setup.m_research = 0;
    modes.LoadPreset(CPreset(CString(presetPath), setup, CPreset::Factory), 1);
    // The cases below run under this application, so the test stops here if the preset did not
    // bring it in.
    ASSERT_EQ(modes.GetAppID(), 7);
    const std::string wrap = intVariable("Wrap inc and dec", 1);

    struct Case {
        int mode;
        bool sensor;
        int from;
        int code;
        int to;
    };
    // Columns are mode, sensor probe, start, action code and result. In mode 3, up from 1 gives 3,
    // and down from 0 wraps past 3 to 2. In mode 0 without the probe the same two steps give 2 and
    // 3, the plain neighbours.
    const Case cases[] = {
        {3, false, 1, 0, 3}, {3, false, 0, 1, 2}, {3, false, 2, 0, 3}, {3, false, 3, 1, 2},
        {0, false, 1, 0, 2}, {0, false, 0, 1, 3}, {0, true, 1, 0, 3},  {0, true, 0, 1, 2},
    };
    ScratchFolder probeFolder;
    KvzProbe sensorProbe = zones_test::makeProbe(probeFolder, false, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.from) + " " + std::to_string(c.code));
        ASSERT_TRUE(modes.SetModeID(imagingMode(c.mode)));
        // Set for each row, as the pointer is global and would carry over. It refers to a local
        // probe, and TearDown clears it.
        VariableReader::m_probe = c.sensor ? &sensorProbe : nullptr;
        auto* zone = numberZone("pw_mode", bound("nv mode"), wrap);
        setInt(0, "Value (req)", c.from);
        zone->DoAction(c.code, 0);
        EXPECT_EQ(mode("nv mode"), c.to);
    }

    // The wheel steps once per multiplier, without the rule.
    ASSERT_TRUE(modes.SetModeID(imagingMode(3)));
    // The multiplier changes with a click in developer mode alone, and the click below depends on
    // it.
    utilsOrvena::DevMode = true;
    auto* zone = numberZone("pw_mode", bound("nv mode"), wrap);
    setInt(0, "Value (req)", 1);
    // 120 is one notch of the wheel in Qt's units.
    zones_test::turnWheel(zone, 120);
    EXPECT_EQ(mode("nv mode"), 1); // not selected: nothing
    zones_test::movePointer(zone, QPoint(5, 5));
    zones_test::turnWheel(zone, 120);
    // An action from 1 in this mode would have gone to 3; the wheel takes the plain neighbour.
    EXPECT_EQ(mode("nv mode"), 2);
    zone->MouseChangeVariableValueRelease(CPoint(5, 5));
    ASSERT_EQ(zone->GetWheelMultiplier(), 5);
    zones_test::turnWheel(zone, -120);
    EXPECT_EQ(mode("nv mode"), 1); // five steps down from 2, wrapping: 1, 0, 3, 2, 1
}

// A release of the button moves the multiplier along 1, 5, 10, 25, 50, 100, 200 and back to 1, and
// shows a balloon with the new number.
TEST_F(NumberZoneTest, DeveloperClicksCycleTheWheelMultiplierWithABalloon)
{
    auto* zone = numberZone("", plain(0));
    zone->MouseChangeVariableValueRelease(CPoint(5, 5));
    EXPECT_EQ(zone->GetWheelMultiplier(), 1); // not in developer mode
    utilsOrvena::DevMode = true;
    std::vector<int> seen;
    // Seven clicks make one full round, so the last entry is the 1 the zone started with.
    for (int click = 0; click < 7; ++click) {
        zone->MouseChangeVariableValueRelease(CPoint(5, 5));
        seen.push_back(zone->GetWheelMultiplier());
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 10, 25, 50, 100, 200, 1}));
    // The balloons are shown from the event loop. Waiting for the seventh makes sure that title
    // and text belong to the last click.
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->shownCount() == 7; }));
    EXPECT_EQ(tip()->title(), L"Wheel of Gain");
    EXPECT_EQ(tip()->text(), L"1 steps a turn");
    // The wheel then steps the value that many times.
    zone->MouseChangeVariableValueRelease(CPoint(5, 5));
    // The wheel needs the pointer on the zone first; without it the turn would do nothing.
    zones_test::movePointer(zone, QPoint(5, 5));
    zones_test::turnWheel(zone, 120);
    // The value is the zone's own here, so it is read from the entry: one notch at multiplier 5
    // takes 0 to 5.
    EXPECT_EQ(entry(0).variables.ReadInt("Value (req)")->GetValue(), 5);
}

// The warning comes with a step that ends away from 1540, and action 2 sets the value back. Both
// depend on the display name "SoS".
TEST_F(NumberZoneTest, SpeedOfSoundWarnsAwayFrom1540AndResets)
{
    // The empty third argument is there to reach the type name in the fourth. The "Gain" set by
    // numberZone() is replaced on the next line.
    auto* zone = numberZone<CZoneSpeedOfSound>("", bound("nv sos"), "", "SpeedOfSound");
    zone->SetDisplayName(L"SoS");
    // Runs one action and counts the log lines with the warning's text, which comes from the
    // string table loaded in SetUp.
    const auto warnings = [zone](int code) {
        return linesWith(LogLineCapture::during([&] { zone->DoAction(code, 0); }), L"Not 1540 m/s").size();
    };
    EXPECT_EQ(warnings(0), 0u); // at the top of its range it stays at 1540
    EXPECT_EQ(mode("nv sos"), 1540);
    EXPECT_EQ(warnings(1), 1u);
    EXPECT_EQ(mode("nv sos"), 1539);
    // The log line is written during the action, but the balloon needs the event loop to run
    // before it is active.
    ASSERT_TRUE(runQtUntil([] { return tip() && tip()->isActive(); }));
    EXPECT_EQ(tip()->text(), L"Not 1540 m/s");
    EXPECT_EQ(tip()->icon(), CToolTipProvider::eIconWarning);
    EXPECT_EQ(warnings(2), 0u);
    EXPECT_EQ(mode("nv sos"), 1540);
    ASSERT_TRUE(changeSets.drain());
    // The step to 1539 and the reset to 1540; the step held at the top of the range sent nothing.
    EXPECT_EQ(changeSets.sets.size(), 2u);

    // Under another name it is a plain number zone.
    zone->SetDisplayName(L"Speed");
    EXPECT_EQ(warnings(1), 0u);
    EXPECT_EQ(mode("nv sos"), 1539);
    EXPECT_EQ(warnings(2), 0u);
    // Action 2 no longer resets, so the value is still 1539.
    EXPECT_EQ(mode("nv sos"), 1539);
}

// Each type id must give an object of the matching class. A wrong class or a null result both make
// the cast null.
TEST(ZoneFactoryReadOuts, MakesTheNumberParameterDopplerAndSpeedOfSoundZones)
{
    ZoneInfo info;
    info.id = "z";
    info.type = ZONE_NUMBER;
    // The created zone is a temporary that ends with this statement, so the cast pointer is
    // compared and not kept.
    EXPECT_NE(dynamic_cast<CZoneNumber*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_SPEED_OF_SOUND;
    EXPECT_NE(dynamic_cast<CZoneSpeedOfSound*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_MULTI_PARAM;
    EXPECT_NE(dynamic_cast<CZoneMultiParam*>(ZoneFactory::CreateZoneObject(info).get()), nullptr);
    info.type = ZONE_DOPPLER_CONTROL;
    // Kept in a variable because its type and id are read after the cast.
    ZoneFactory::ZonePtr zone = ZoneFactory::CreateZoneObject(info);
    EXPECT_NE(dynamic_cast<CZoneDopplerControl*>(zone.get()), nullptr);
    EXPECT_EQ(zone->GetType(), ZONE_DOPPLER_CONTROL);
    EXPECT_EQ(zone->GetID(), "z");
}
