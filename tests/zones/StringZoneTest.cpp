#include "ZoneFixture.h"

#include "ZoneFeedback.h"

#include "Zones/CZoneString.h"
#include "variables/CVariableCollection.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

using zones_test::standardVariables;
using zones_test::zoneEntry;
using zones_test::ChangeSetWindow;
using zones_test::FeedbackConsumer;
using zones_test::ZoneTest;

namespace {

class StringZoneTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // The parameter is a mode variable of the store, as presets give it.
        const std::wstring list = folder.write("imaging.lst.xml", R"(<list><variables>
<variable id="map name" type="string"/>
</variables></list>)");
        ASSERT_TRUE(listFile.open(list, true));
        ASSERT_TRUE(modes.LoadVariables(listFile.getRootElement(), SOURCE_IMAGING, nullptr));
        const std::wstring values = folder.write("imaging.xml", R"(<preset><variables>
<variable id="map name" value="C"><range start="A"/><range start="B"/><range start="C"/></variable>
</variables></preset>)");
        ASSERT_TRUE(valueFile.open(values, true));
        ASSERT_TRUE(modes.LoadPresetValues(valueFile.getRootElement(), PresetType(0)));
        load(zoneEntry(R"(id="s" name="Map" type="String" container="0")",
                       standardVariables() + R"(<variable id="String value" type="string.alias" source="imaging" value="map name"/>
<variable id="Wrap inc and dec" type="integer" value="0"/>
)") + zoneEntry(R"(id="m" name="Zoom" type="Message" container="0")",
                 standardVariables() + R"(<variable id="Wheel Up Action ID" type="integer" value="22"/>
<variable id="Wheel Down Action ID" type="integer" value="23"/>
)"),
             {{SOURCE_IMAGING, &modes}});
        setRect(0, CRect(0, 0, 80, 20));
        setRect(1, CRect(100, 0, 180, 20));
    }
    std::wstring value() const { return modes.FindStringVariable("map name")->GetValue(); }
    void select(CZone* zone) { zones_test::movePointer(zone, QPoint(5, 5)); }
    void wheel(CZone* zone, int delta) { zones_test::turnWheel(zone, delta); }

    kvzXMLFile listFile;
    kvzXMLFile valueFile;
    ChangeSetWindow changeSets;
};

} // namespace

TEST_F(StringZoneTest, StepsWrapOnlyWhenAskedAndPostTheirChange)
{
    auto* zone = make<CZoneString>(0);
    zone->Update(true);
    zone->DoAction(0, 0);
    EXPECT_EQ(value(), L"C");
    ASSERT_TRUE(changeSets.drain());
    EXPECT_TRUE(changeSets.sets.empty());

    setInt(0, "Wrap inc and dec", 1);
    zone->Update(false);
    zone->DoAction(0, 0);
    EXPECT_EQ(value(), L"A");
    zone->DoAction(1, 0);
    EXPECT_EQ(value(), L"C");
    zone->DoAction(7, 0);
    EXPECT_EQ(value(), L"C");
    ASSERT_TRUE(changeSets.drain());
    ASSERT_EQ(changeSets.sets.size(), 2u);
    EXPECT_EQ(changeSets.sets[0].size(), 1u);

    // An inactive zone does not step.
    setInt(0, "Activation value", 4);
    zone->Update(false);
    zone->DoAction(0, 0);
    EXPECT_EQ(value(), L"C");
}

TEST_F(StringZoneTest, TheWheelStepsAnActivatedZoneAndATextNotAllowedIsSkipped)
{
    auto* zone = make<CZoneString>(0);
    zone->Update(true);
    modes.AddCallback("map name", [](const std::wstring& text) { return text != L"B"; });
    wheel(zone, -120);
    EXPECT_EQ(value(), L"C"); // not selected: nothing
    select(zone);
    wheel(zone, -120);
    EXPECT_EQ(value(), L"A"); // B refused
    wheel(zone, 120);
    EXPECT_EQ(value(), L"C");
    EXPECT_EQ(zone->GetText(), CString(L"C"));
}

TEST_F(StringZoneTest, UpdatesPublishTheLabelAndOneCheckPerAllowedText)
{
    FeedbackConsumer touch;
    touch.listen(ActionStateInfo(L"Map", ActionStateType(0)));
    for (const wchar_t* text : {L"A", L"B", L"C"})
        touch.listen(ActionStateInfo(L"Map", ActionStateType(1), text));
    auto* zone = make<CZoneString>(0);
    zone->Update(true);
    ASSERT_FALSE(touch.labels.empty());
    EXPECT_EQ(touch.labels.back(), std::make_pair(std::wstring(L"C"), std::wstring()));
    EXPECT_EQ(touch.states, (std::map<std::wstring, int>{{L"A", 0}, {L"B", 0}, {L"C", 1}}));
    VariableChangeSet changed;
    ASSERT_TRUE(modes.FindStringVariable("map name")->SetValue(L"B", changed));
    zone->Update(false);
    EXPECT_EQ(touch.labels.back().first, L"B");
    EXPECT_EQ(touch.states, (std::map<std::wstring, int>{{L"A", 0}, {L"B", 1}, {L"C", 0}}));
}

TEST_F(StringZoneTest, SetStringTakesOnlyAllowedTexts)
{
    auto* zone = make<CZoneString>(0);
    zone->Update(true);
    zone->SetString(L"D");
    EXPECT_EQ(value(), L"C");
    ASSERT_TRUE(changeSets.drain());
    EXPECT_TRUE(changeSets.sets.empty());
    zone->SetString(L"C");
    ASSERT_TRUE(changeSets.drain());
    EXPECT_TRUE(changeSets.sets.empty()); // unchanged: nothing to post
    zone->SetString(L"A");
    EXPECT_EQ(value(), L"A");
    ASSERT_TRUE(changeSets.drain());
    EXPECT_EQ(changeSets.sets.size(), 1u);
}
