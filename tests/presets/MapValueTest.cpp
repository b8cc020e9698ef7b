#include "ChangeSetReceiver.h"
#include "ModeFolders.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kMapList = R"(<list><variables>
  <variable id="tissue" type="string"/>
  <variable id="contrast" type="integer"/>
  <variable id="speed" type="integer"/>
  <variable id="sealed" type="integer"><permissions><write>never</write></permissions></variable>
</variables></list>)";

constexpr const char* kFactoryMaps = R"(<values><variables>
  <variable id="tissue" value="Fat"><range start="Fat"/><range start="Muscle"/><range start="Bone"/></variable>
</variables><optimizations>
  <optimization id="tissue" value="Fat"><variable id="contrast" value="3"/><variable id="speed" value="1450"/><variable id="sealed" value="1"/></optimization>
  <optimization id="tissue" value="Muscle"><variable id="contrast" value="5"/><variable id="speed" value="1580"/></optimization>
</optimizations></values>)";

constexpr const char* kUserMaps = R"(<map><optimizations>
  <optimization id="tissue" value="Fat"><variable id="contrast" value="4"/></optimization>
  <optimization id="tissue" value="Muscle"><variable id="contrast" value="6"/></optimization>
  <optimization id="tissue" value="Bone"><variable id="contrast" value="7"/></optimization>
</optimizations></map>)";

class MapValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mode.presetRoot("map.lst.xml", kMapList);
        mode.presetRoot("map.set.xml", kFactoryMaps);
        ASSERT_TRUE(modes.LoadVariablesList(SOURCE_MAP, false, nullptr));
    }
    void userMaps() const { mode.folders.root.write("UserSettings/map.set.xml", kUserMaps); }
    int value(const char* id) const { return modes.GetIntVariable(id, -100); }
    void select(const wchar_t* tissue)
    {
        ASSERT_TRUE(modes.SetVariable("tissue", std::wstring(tissue), nullptr, CVariableCollection::UPDATE_NONE));
    }
    // The user file's values as "tissue:id=value;".
    std::wstring userValues() const
    {
        const CEntity root(mode.folders.path("UserSettings/map.set.xml").c_str(), 0);
        std::vector<CEntity> values;
        root.Query(values, L"optimizations/optimization/variable");
        std::wstring text;
        for (const CEntity& entry : values)
            text += entry.GetParent().GetAttribute(L"value") + L":" + entry.GetAttribute(L"id") + L"=" +
                    entry.GetAttribute(L"value") + L";";
        return text;
    }

    ModeFolders mode;
    CModeVariableCollection modes;
};

} // namespace

TEST_F(MapValueTest, UserMapsGoOverTheFactoryValues)
{
    ASSERT_TRUE(modes.LoadUserMaps()) << "no user file";
    EXPECT_EQ(3, value("contrast"));
    select(L"Muscle");
    EXPECT_EQ(5, value("contrast"));

    userMaps();
    ASSERT_TRUE(modes.LoadUserMaps());
    EXPECT_EQ(L"Fat", modes.GetStringVariable("tissue", L"")) << "the defaults come first";
    EXPECT_EQ(4, value("contrast"));
    EXPECT_EQ(1450, value("speed"));

    mode.presetRoot("map.set.xml", "<values>");
    EXPECT_FALSE(modes.LoadUserMaps());
}

TEST_F(MapValueTest, StoringWritesWhatDiffersFromTheFactoryAndTwiceGivesTheSameFile)
{
    ASSERT_TRUE(modes.LoadUserMaps());
    modes.SetVariable("contrast", 9, nullptr, CVariableCollection::UPDATE_NONE);
    modes.SetVariable("sealed", 8, nullptr, CVariableCollection::UPDATE_NONE);

    ASSERT_TRUE(modes.SaveRevertMapValues(CModeVariableCollection::StoreValues, "tissue"));
    EXPECT_EQ(L"Fat:contrast=9;", userValues()) << "speed equals the factory; sealed is never written";
    const std::string first = mode.read("UserSettings/map.set.xml");
    ASSERT_TRUE(modes.SaveRevertMapValues(CModeVariableCollection::StoreValues, "tissue"));
    EXPECT_EQ(first, mode.read("UserSettings/map.set.xml"));
}

TEST_F(MapValueTest, RevertingRemovesThatValueOnlyThroughOnePostedChangeSet)
{
    userMaps();
    ASSERT_TRUE(modes.LoadUserMaps());
    ChangeSetReceiver host;

    ASSERT_TRUE(modes.SaveRevertMapValues(CModeVariableCollection::RevertValues, "tissue"));
    EXPECT_EQ(3, value("contrast"));
    EXPECT_EQ(L"Muscle:contrast=6;Bone:contrast=7;", userValues());
    host.drain();
    EXPECT_EQ((std::vector<std::set<std::string>>{{"contrast?tissue?Fat", "speed?tissue?Fat"}}), host.sets());
}

TEST_F(MapValueTest, AValueWithoutAFactoryOptimisationComparesWithEmptyTexts)
{
    userMaps();
    ASSERT_TRUE(modes.LoadUserMaps());
    select(L"Bone");
    ASSERT_EQ(7, value("contrast"));

    ASSERT_TRUE(modes.SaveRevertMapValues(CModeVariableCollection::StoreValues, "tissue"));
    EXPECT_EQ(L"Fat:contrast=4;Muscle:contrast=6;Bone:contrast=7;", userValues());
    ASSERT_TRUE(modes.SaveRevertMapValues(CModeVariableCollection::RevertValues, "tissue"));
    EXPECT_EQ(0, value("contrast")) << "the empty text";
    EXPECT_EQ(L"Fat:contrast=4;Muscle:contrast=6;", userValues());
}

TEST_F(MapValueTest, AMissingVariableOrFactoryFileChangesNothing)
{
    userMaps();
    ASSERT_TRUE(modes.LoadUserMaps());
    const std::string before = mode.read("UserSettings/map.set.xml");
    EXPECT_FALSE(modes.SaveRevertMapValues(CModeVariableCollection::RevertValues, "absent"));
    std::filesystem::remove(mode.folders.path("PresetRoot/map.set.xml"));
    EXPECT_FALSE(modes.SaveRevertMapValues(CModeVariableCollection::RevertValues, "tissue"));
    EXPECT_EQ(4, value("contrast"));
    EXPECT_EQ(before, mode.read("UserSettings/map.set.xml"));
}
