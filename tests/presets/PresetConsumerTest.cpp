#include "ModeFolders.h"

#include "Presets/ProbesMap.h"

#include <gtest/gtest.h>

namespace {

using PresetUtility::PresetAssignment;

// Keeps a copy of each record it is told, sharing its element.
struct RecordingConsumer : IVariableConsumer {
    void OnChangePreset(const PresetAssignment& assignment) override { records.push_back(assignment); }
    std::vector<PresetAssignment> records;
};

// Exposes the list for checking.
struct TestProvider : IVariableProvider {
    std::vector<IVariableConsumer*> list() const { return GetConsumers(); }
};

constexpr const char* kAssignments = R"(<assignments>
  <application name="ABD" state="1">
    <annotations><annotation text="Lobe"/><annotation text="Duct"/></annotations>
    <pictograms/>
    <packages><package id="abdomen"/></packages>
  </application>
  <preset name="ABD-Kidney" state="1"><annotations><annotation text="Own"/></annotations><packages/></preset>
  <preset name="ABD-Spleen" state="0"><packages na="1"/></preset>
</assignments>)";

class PresetConsumerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"ABD-Liver", "ABD-Kidney", "ABD-Spleen"})
            mode.setup("Imaging", name, R"(probe="3" app="1" master="1" factory="1")");
        mode.folders.settings("assignments.xml", kAssignments);
        PresetUtility::GetPresetsMap().Load(CProbeCollection::getInstance());
        modes.AddConsumer(&consumer);
    }
    void TearDown() override
    {
        modes.RemoveConsumer(&consumer);
        PresetUtility::GetPresetsMap().Unload();
        PresetUtility::GetApplicationsMap().clear();
    }

    const CEntity& selected(const wchar_t* name)
    {
        modes.OnChangePreset(CString(name));
        return modes.GetActiveAssignmentMap();
    }
    static std::vector<std::wstring> texts(const CEntity& element, const wchar_t* section)
    {
        std::vector<CEntity> items;
        element.Query(items, (std::wstring(section) + L"/*").c_str());
        std::vector<std::wstring> found;
        for (const CEntity& item : items)
            found.push_back(item.GetAttribute(L"text") + L"|" + item.GetAttribute(L"fromApp") +
                            item.GetAttribute(L"id"));
        return found;
    }

    ModeFolders mode;
    CModeVariableCollection modes;
    RecordingConsumer consumer;
};

} // namespace

TEST(VariableProviderTest, EachConsumerOnceInOrder)
{
    TestProvider provider;
    RecordingConsumer a, b, c;
    provider.AddConsumer(&a);
    provider.AddConsumer(&b);
    provider.AddConsumer(&a);
    provider.AddConsumer(nullptr);
    provider.AddConsumer(&c);
    EXPECT_EQ((std::vector<IVariableConsumer*>{&a, &b, &c}), provider.list());

    provider.RemoveConsumer(&b);
    provider.RemoveConsumer(&b);
    EXPECT_EQ((std::vector<IVariableConsumer*>{&a, &c}), provider.list());

    TestProvider copy;
    copy.CopyConsumers(provider);
    copy.OnChangePreset(PresetAssignment());
    EXPECT_EQ(1u, a.records.size());
    EXPECT_EQ(0u, b.records.size());
    EXPECT_EQ(1u, c.records.size());
}

TEST_F(PresetConsumerTest, APresetWithoutSectionsOfItsOwnTakesItsApplications)
{
    const CEntity& liver = selected(L"ABD-Liver");
    ASSERT_EQ(1u, consumer.records.size());
    EXPECT_EQ(L"ABD-Liver", consumer.records[0].getPreset().getLongName().str());
    EXPECT_TRUE(consumer.records[0].getSource().IsSame(liver)) << "consumers share the active element";
    EXPECT_EQ(L"ABD-Liver", liver.GetAttribute(L"name"));
    EXPECT_EQ(L"1", liver.GetAttribute(L"state"));

    EXPECT_EQ((std::vector<std::wstring>{L"Lobe|1", L"Duct|1"}), texts(liver, L"annotations"));
    EXPECT_EQ((std::vector<std::wstring>{L"|abdomen"}), texts(liver, L"packages"));
    EXPECT_FALSE(liver.Query(L"pictograms").IsValid()) << "an empty section is not inherited";
}

TEST_F(PresetConsumerTest, OwnSectionsAndNotApplicableOnesAreKept)
{
    const CEntity& kidney = selected(L"ABD-Kidney");
    EXPECT_EQ((std::vector<std::wstring>{L"Own|"}), texts(kidney, L"annotations"));
    EXPECT_EQ((std::vector<std::wstring>{L"|abdomen"}), texts(kidney, L"packages")) << "an empty own section";

    const CEntity& spleen = selected(L"ABD-Spleen");
    EXPECT_EQ(L"0", spleen.GetAttribute(L"state"));
    EXPECT_TRUE(texts(spleen, L"packages").empty());
    EXPECT_TRUE(spleen.Query(L"packages").IsValid());
    EXPECT_EQ((std::vector<std::wstring>{L"Lobe|1", L"Duct|1"}), texts(spleen, L"annotations"));
}

TEST_F(PresetConsumerTest, RefreshBeforeAnySetupTellsTheEmptyNamesRecordAndUnloadForgets)
{
    modes.Refresh();
    ASSERT_EQ(1u, consumer.records.size());
    EXPECT_EQ(L"", consumer.records[0].getPreset().getLongName().str());

    selected(L"ABD-Liver");
    EXPECT_EQ(L"ABD-Liver", modes.GetActivePreset().getLongName().str());
    modes.Unload();
    EXPECT_EQ(L"", modes.GetActivePreset().getLongName().str());
    EXPECT_FALSE(modes.GetActiveAssignmentMap().IsValid());
    EXPECT_EQ(2u, consumer.records.size()) << "unloading tells nobody";
}
