#include "ZoneFixture.h"
#include "ZoneFeedback.h"

#include "TestData.h"
#include "Presets/CPreset.h"
#include "Zones/CZoneAcousticDisplay.h"
#include "Zones/CZoneAcousticDisplayTI.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/SystemIcons.h"
#include "platformgui/DrawingProbe.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

constexpr COLORREF kOptim = RGB(10, 200, 30);
constexpr COLORREF kNormal = RGB(200, 200, 10);
constexpr COLORREF kBackground = RGB(0, 0, 0);

// The settings of the calculator's tests: on probe 7 the B table gives MI
// 1.096 and TIS 0.34; the pulsed wave table MI 0.6, TIS 0.72 and TIB 1.2.
std::string acousticZoneVariables()
{
    return standardVariables() + R"zone(<variable id="Power" type="integer" value="3"/>
<variable id="Focus Depth" type="integer" value="30000"/>
<variable id="Frequency (B)" type="integer" value="5000000"/>
<variable id="Frequency (Color)" type="integer" value="4000000"/>
<variable id="PW Tx Freq" type="integer" value="2500000"/>
<variable id="Gate Start" type="integer" value="20000"/>
<variable id="Gate Size" type="integer" value="4000"/>
<variable id="FPS" type="integer" value="20"/>
<variable id="PRP" type="integer" value="250"/>
)zone";
}

class AcousticZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        modes.SetBkgColor(kBackground);
        withColours(true);
        setMode(0);
        useProbe(7);
        useTable(true);
        load(zoneEntry(R"(id="a" name="Acoustic" type="Acoustic" container="0")", acousticZoneVariables()) +
             zoneEntry(R"(id="m" name="MI" type="AcousticMI" container="0")", acousticZoneVariables()) +
             zoneEntry(R"(id="t" name="TI" type="AcousticTI" container="0")", acousticZoneVariables()));
        setRect(0, CRect(0, 0, 160, 20));
        setRect(1, CRect(0, 30, 160, 50));
        setRect(2, CRect(0, 60, 160, 80));
    }
    void TearDown() override
    {
        utilsOrvena::SetIsResearchModeActiveCallback(nullptr);
        VariableReader::m_probe = nullptr;
        ZoneTest::TearDown();
    }
    // The mode variables: the mode and, unless left out, the two text colours.
    void withColours(bool colours)
    {
        std::string list = R"(<list><variables>
<variable id="mode id" type="string"/>
)";
        std::string values = "<preset><variables>\n";
        if (colours) {
            list += R"(<variable id="interface zone text color optim" type="color"/>
<variable id="interface zone text color normal" type="color"/>
)";
            // The store's colour text: "[RGB] r, g, b".
            values += R"(<variable id="interface zone text color optim" value="[RGB] 10, 200, 30"/>
<variable id="interface zone text color normal" value="[RGB] 200, 200, 10"/>
)";
        }
        list += "</variables></list>";
        values += "</variables></preset>";
        modeList.close();
        ASSERT_TRUE(modeList.open(folder.write("acoustic-modes.lst.xml", list), true));
        ASSERT_TRUE(modes.LoadVariables(modeList.getRootElement(), SOURCE_IMAGING, nullptr));
        modeValues.close();
        ASSERT_TRUE(modeValues.open(folder.write("acoustic-modes.xml", values), true));
        ASSERT_TRUE(modes.LoadPresetValues(modeValues.getRootElement(), PresetType(0)));
    }
    void useProbe(int id)
    {
        probe.m_id = id;
        VariableReader::m_probe = &probe;
    }
    void useTable(bool present)
    {
        const std::filesystem::path settings = folder.path() / (present ? "settings" : "empty");
        std::filesystem::create_directories(settings);
        if (present)
            std::filesystem::copy_file(kvztest::dataFolder() / "zones" / "acoustic.xml", settings / "acoustic.xml",
                                       std::filesystem::copy_options::overwrite_existing);
        kvzPath::setPath(kvzPath::Settings, settings.wstring());
    }
    // The active preset's application.
    void useApplication(int application)
    {
        SetupInfo setup;
        setup.m_app = application;
        setup.m_probes = {7};
        setup.m_research = 0;
        const std::wstring preset = folder.write("preset.xml", "<preset/>");
        modes.LoadPreset(CPreset(CString(preset), setup, CPreset::Factory), 7);
        ASSERT_EQ(modes.GetAppID(), application);
    }
    template <typename Zone = CZoneAcousticDisplay>
    Zone* zone(std::size_t index)
    {
        auto* made = make<Zone>(index);
        made->Update(true);
        return made;
    }
    static void refresh(CZone* zone) { zone->Update(false); }
    static std::wstring text(CZoneAcousticDisplay* zone) { return zone->Text(); }

    KvzProbe probe{};
    kvzXMLFile modeList;
    kvzXMLFile modeValues;
};

TEST_F(AcousticZoneTest, TheCombinedZoneShowsTheLargestIndexAndFlagsAHighMechanicalIndex)
{
    CZoneAcousticDisplay* all = zone(0);
    CZoneAcousticDisplay* mi = zone(1);
    CZoneAcousticDisplay* ti = zone(2);
    EXPECT_EQ(all->Indices().size(), 2u);
    EXPECT_EQ(text(all), L"MI<1.10");
    EXPECT_TRUE(all->IconShown());
    EXPECT_EQ(all->GetText(), CString(L"     MI<1.10"));
    EXPECT_TRUE(all->IsModifiable());
    EXPECT_EQ(text(mi), L"MI<1.10");
    EXPECT_FALSE(mi->IsModifiable());
    EXPECT_EQ(text(ti), L"TIS<0.34");
    EXPECT_FALSE(ti->IconShown());

    // Two or more entries take the "optim" colour, one the "normal".
    DrawingProbe combined(160, 20, kBackground);
    all->Draw(&combined.dc);
    EXPECT_GT(combined.count(kOptim), 5);
    EXPECT_EQ(combined.count(kNormal), 0);
    DrawingProbe single(160, 20, kBackground);
    mi->Draw(&single.dc);
    EXPECT_GT(single.count(kNormal), 5);

    // The warning icon, 16 × 16 at ((20 - 16) / 2, 0), as the window system
    // draws it over the background.
    QImage expected(16, 16, QImage::Format_RGB32);
    expected.fill(QColor(0, 0, 0));
    {
        QPainter painter(&expected);
        painter.drawImage(0, 0, platform::gui::systemIcon(platform::gui::SystemIcon::Warning, 16));
    }
    int differing = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb want = expected.pixel(x, y);
            const COLORREF got = combined.at(2 + x, y);
            differing += std::abs(qRed(want) - GetRValue(got)) > 2 || std::abs(qGreen(want) - GetGValue(got)) > 2 ||
                         std::abs(qBlue(want) - GetBValue(got)) > 2;
        }
    EXPECT_EQ(differing, 0);
    // The icon is not blank: it shows over the background.
    EXPECT_TRUE(combined.boxWhere(RECT{2, 0, 18, 16}, [&](int x, int y) { return combined.drawn(x, y); }).has_value());
}

TEST_F(AcousticZoneTest, AMechanicalIndexOfOneShowsTheIconAndJustBelowDoesNot)
{
    useProbe(8);
    CZoneAcousticDisplay* one = zone(1);
    EXPECT_EQ(text(one), L"MI<1.00");
    EXPECT_TRUE(one->IconShown());
    useProbe(9);
    refresh(one);
    EXPECT_EQ(text(one), L"MI<0.99");
    EXPECT_FALSE(one->IconShown());
    EXPECT_EQ(one->GetText(), CString(L"MI<0.99"));
}

TEST_F(AcousticZoneTest, ResearchModeHidesTheValueInRedWithTheIcon)
{
    utilsOrvena::SetIsResearchModeActiveCallback([] { return true; });
    CZoneAcousticDisplay* ti = zone(2);
    EXPECT_EQ(text(ti), L"TIS< (?)");
    EXPECT_TRUE(ti->IconShown());
    DrawingProbe drawn(160, 20, kBackground);
    ti->Draw(&drawn.dc);
    EXPECT_GT(drawn.count(RGB(255, 0, 0)), 5);
    EXPECT_EQ(drawn.count(kNormal), 0);
}

TEST_F(AcousticZoneTest, AnApplicationPrefersItsThermalIndex)
{
    setMode(3);
    struct Case {
        int application;
        const wchar_t* shown;
    };
    for (const Case& c : {Case{0, L"TIB<1.20"}, Case{28, L"TIS<0.72"}, Case{29, L"TIB<1.20"}}) {
        useApplication(c.application);
        entries.clear();
        zones.clear();
        load(zoneEntry(R"(id="a" name="Acoustic" type="Acoustic" container="0")", acousticZoneVariables()) +
             zoneEntry(R"(id="m" name="MI" type="AcousticMI" container="0")", acousticZoneVariables()) +
             zoneEntry(R"(id="t" name="TI" type="AcousticTI" container="0")", acousticZoneVariables()));
        EXPECT_EQ(text(zone(0)), c.shown) << c.application;
        EXPECT_EQ(text(zone(2)), c.shown) << c.application;
        // The mechanical zone has no preference.
        EXPECT_EQ(text(zone(1)), L"MI<0.60") << c.application;
    }
}

TEST_F(AcousticZoneTest, TheThermalZoneStepsAndWrapsUntilTheNextRefresh)
{
    setMode(3);
    auto* ti = zone<CZoneAcousticDisplayTI>(2);
    EXPECT_EQ(text(ti), L"TIB<1.20");
    ASSERT_TRUE(ti->IsModifiable());
    for (const auto& [action, shown] : {std::pair{0, L"TIS<0.72"}, std::pair{0, L"TIB<1.20"}, std::pair{1, L"TIS<0.72"},
                                        std::pair{1, L"TIB<1.20"}}) {
        ti->DoAction(action, 0);
        EXPECT_EQ(text(ti), shown) << action;
    }
    ti->DoAction(0, 0);
    refresh(ti);
    EXPECT_EQ(text(ti), L"TIB<1.20");

    // The wheel steps only while the zone is activated (under the pointer).
    zones_test::turnWheel(ti, 120);
    EXPECT_EQ(text(ti), L"TIB<1.20");
    zones_test::movePointer(ti, QPoint(5, 5));
    ASSERT_TRUE(ti->ZoneActivated());
    zones_test::turnWheel(ti, 120);
    EXPECT_EQ(text(ti), L"TIS<0.72");
    zones_test::turnWheel(ti, -120);
    EXPECT_EQ(text(ti), L"TIB<1.20");

    // A zone that cannot be activated ignores the console's steps.
    setInt(2, "Activation value", 1);
    refresh(ti);
    ti->DoAction(0, 0);
    EXPECT_EQ(text(ti), L"TIB<1.20");
}

TEST_F(AcousticZoneTest, AThermalIndexFollowsItsNewValueAndItsAvailability)
{
    CZoneAcousticDisplay* ti = zone(2);
    ASSERT_EQ(text(ti), L"TIS<0.34");
    // Power 20 (screen power -10): the B table's TIS falls to 0, which shows.
    setInt(2, "Power", 20);
    refresh(ti);
    EXPECT_EQ(text(ti), L"TIS<0.00");

    // In pulsed wave the same power makes TIS unavailable: it leaves the map.
    setMode(3);
    setInt(2, "Power", 3);
    refresh(ti);
    ASSERT_EQ(ti->Indices().size(), 2u);
    setInt(2, "Power", 20);
    refresh(ti);
    EXPECT_EQ(ti->Indices().count(CZoneAcousticDisplay::kTIS), 0u);
    EXPECT_EQ(text(ti), L"TIB<1.20");
    EXPECT_FALSE(ti->IsModifiable());
    // And comes back once it holds again.
    setInt(2, "Power", 3);
    refresh(ti);
    EXPECT_EQ(ti->Indices().count(CZoneAcousticDisplay::kTIS), 1u);
    EXPECT_NEAR(ti->Indices().at(CZoneAcousticDisplay::kTIS), 0.72, 1e-9);
}

TEST_F(AcousticZoneTest, WithoutTableProbeOrColours)
{
    useTable(false);
    CZoneAcousticDisplay* all = zone(0);
    CZoneAcousticDisplay* mi = zone(1);
    auto* ti = zone<CZoneAcousticDisplayTI>(2);
    EXPECT_EQ(text(all), L"MI< --");
    EXPECT_EQ(text(mi), L"MI< --");
    EXPECT_EQ(text(ti), L"");
    EXPECT_FALSE(ti->IconShown());
    ti->DoAction(0, 0);
    EXPECT_EQ(text(ti), L"");
}

TEST_F(AcousticZoneTest, WithoutAProbeTheTextStaysAndTheWarningGoes)
{
    CZoneAcousticDisplay* all = zone(0);
    ASSERT_TRUE(all->IconShown());
    VariableReader::m_probe = nullptr;
    refresh(all);
    EXPECT_EQ(text(all), L"MI<1.10");
    EXPECT_FALSE(all->IconShown());
}

TEST_F(AcousticZoneTest, AMissingColourVariableGivesRedText)
{
    modes.RemoveAll();
    withColours(false);
    CZoneAcousticDisplay* all = zone(0);
    DrawingProbe drawn(160, 20, kBackground);
    all->Draw(&drawn.dc);
    EXPECT_GT(drawn.count(RGB(255, 0, 0)), 5);
}

TEST_F(AcousticZoneTest, TheNineInputsAreAssignedReadOnly)
{
    CZoneAcousticDisplay* all = zone(0);
    std::vector<varAssignments> list;
    all->GetVariablesToAssign(list);
    for (const char* id : {"Power", "Focus Depth", "Gate Start", "Gate Size", "Frequency (B)", "Frequency (Color)",
                           "PW Tx Freq", "FPS", "PRP"}) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const varAssignments& a) { return std::string(a.name) == id; });
        ASSERT_NE(found, list.end()) << id;
        EXPECT_EQ(found->type, VARTYPE_INTEGER) << id;
        EXPECT_EQ(found->access, ACCESS_READ) << id;
    }
}

} // namespace
