#include "AssignedTestSupport.h"

#include "variables/VariableCopyCollection.h"

using namespace assigned_test;

namespace {

class VariableCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        imaging.Load();
        assigned.Initialize(descriptions.Zone(L"main"), imaging.Sources());
    }

    void Set(const char* id, int value)
    {
        ASSERT_TRUE(imaging.store.SetVariable(id, value, nullptr, CVariableCollection::UPDATE_NONE));
    }

    ImagingStore imaging;
    ClientDescriptions descriptions;
    CAssignedVariableCollection assigned;
};

} // namespace

TEST_F(VariableCopyTest, CopiesStayFrozenUntilUpdateValues)
{
    Set("gain", 3);
    VariableCopyCollection copies(assigned);
    Set("gain", 5);
    ASSERT_NE(copies.ReadInt("gain"), nullptr);
    EXPECT_EQ(copies.ReadInt("gain")->GetValue(), 3);
    EXPECT_EQ(copies.ReadInt("twice")->GetValue(), 6);
    copies.UpdateValues();
    EXPECT_EQ(copies.ReadInt("gain")->GetValue(), 5);
    EXPECT_EQ(copies.ReadInt("twice")->GetValue(), 10);
    EXPECT_EQ(copies.ReadInt("gain")->GetInfo().m_name, L"Gain");
    EXPECT_FALSE(copies.ReadInt("gain")->IsAlias());
}

TEST_F(VariableCopyTest, ReadsOfEachCopiedType)
{
    VariableCopyCollection copies(assigned);
    ASSERT_NE(copies.ReadRect("roi"), nullptr);
    EXPECT_EQ(copies.ReadRect("roi")->GetValue(), URect(L"[R] 2, 4, 1, 3"));
    EXPECT_EQ(copies.ReadCurve("curve")->GetValue(), UCurve(1, 2, 3, 4));
    EXPECT_EQ(copies.ReadGainCurve("gains")->GetValue(), UGainCurve(L"[GC] 1, 2, 3, 4, 5, 6, 7, 8"));
    EXPECT_EQ(copies.ReadArray("lines")->GetValue(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copies.ReadInt("private")->GetValue(), 5);
    // Wrong type, unknown id.
    EXPECT_EQ(copies.ReadInt("rate"), nullptr);
    EXPECT_EQ(copies.ReadRect("curve"), nullptr);
    EXPECT_EQ(copies.ReadInt("unknown"), nullptr);
    EXPECT_EQ(copies.ReadInt(nullptr), nullptr);
}

TEST_F(VariableCopyTest, WriteOnlyVariablesHaveNoCopy)
{
    assigned.SetPermissions({{"gain", VARTYPE_INTEGER, ACCESS_WRITE}});
    VariableCopyCollection copies(assigned);
    EXPECT_NE(assigned.WriteInt("gain"), nullptr);
    EXPECT_EQ(copies.ReadInt("gain"), nullptr);
    // The client's alias is copied, but the variable it names is not.
    EXPECT_EQ(copies.ReadInt("myGain"), nullptr);
    EXPECT_NE(copies.ReadInt("depth"), nullptr);
}

TEST_F(VariableCopyTest, AliasCopiesLeadToTheCopyOfTheirVariable)
{
    VariableCopyCollection copies(assigned);
    EXPECT_EQ(copies.ReadInt("myGain"), copies.ReadInt("gain"));
    EXPECT_EQ(copies.ReadInt("A"), copies.ReadInt("gainB"));
    EXPECT_EQ(copies.ReadInt("P")->GetValue(), 3);

    // The alias follows the mode only once the copies are refreshed.
    ASSERT_TRUE(imaging.store.SetVariable("mode", std::wstring(L"C"), nullptr, CVariableCollection::UPDATE_NONE));
    EXPECT_EQ(copies.ReadInt("A"), copies.ReadInt("gainB"));
    copies.UpdateValues();
    EXPECT_EQ(copies.ReadInt("A"), copies.ReadInt("gainC"));
    EXPECT_EQ(copies.ReadInt("A")->GetValue(), 30);
    EXPECT_EQ(copies.ReadInt("P")->GetValue(), 4);
}

TEST_F(VariableCopyTest, AnEmptyCollectionGivesAnEmptySnapshot)
{
    CAssignedVariableCollection empty;
    VariableCopyCollection copies(empty);
    copies.UpdateValues();
    EXPECT_EQ(copies.ReadInt("gain"), nullptr);
}
