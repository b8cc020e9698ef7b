/*
 * Checks the lookups in the operators file and the reading and writing of the exam info lists. The
 * tests write small XML files into the scratch folder, call the static Patient functions and
 * compare the answers or the file they leave. An empty text answers alike for a missing list, an
 * unknown id and an absent attribute, so callers can't tell these apart.
 */
#include "PatientStoreFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

using OperatorListsTest = PatientStoreTest;
using OperatorMap = std::map<std::wstring, std::wstring>;
using NameSet = std::set<std::wstring>;

TEST_F(OperatorListsTest, TheFirstOperatorOfAnIdAnswers)
{
    EXPECT_EQ(Patient::GetOperatorEmail(L"ann"), L"") << "no operators list";
    scratch.write("user/operators.xml", R"(<operators>
  <operator id="ann" email="ann@clinic" protocolPath="/suites/Women"/>
  <operator id="ann" email="second@clinic" protocolPath="/suites/Other"/>
  <person id="bob"/>
  <operator id="Cara" email="cara@clinic"/>
</operators>)");
    EXPECT_EQ(Patient::GetOperatorEmail(L"ann"), L"ann@clinic");
    EXPECT_EQ(Patient::GetOperatorProtocolPath(L"ann"), L"/suites/Women");
    EXPECT_EQ(Patient::GetOperatorEmail(L"bob"), L"") << "found, without an e-mail";
    EXPECT_EQ(Patient::GetOperatorProtocolPath(L"Cara"), L"");
    EXPECT_EQ(Patient::GetOperatorEmail(L"cara"), L"") << "ids compare exactly";
}

TEST_F(OperatorListsTest, ListsAreReadWithTheirFirstTypesCutShort)
{
    // Both containers start with a stale entry, which must be gone after the successful read
    // below: the lists are replaced, not added to.
    OperatorMap ids{{L"stale", L"x"}};
    NameSet physicians{L"stale"};
    EXPECT_FALSE(Patient::GetOperatorInformation(&ids, &physicians)) << "no file";
    EXPECT_FALSE(Patient::GetOperatorInformation(nullptr, nullptr));

    scratch.write("patients/examinfo_lists.xml", R"(<lists>
  <operator_id>
    <operator_id value="op1" type="sonographer"/>
    <any value="op2" type="a-type-longer-than-twenty-characters"/>
    <operator_id value="op1" type="second"/>
  </operator_id>
  <diagnosing_physician><item value="Dr B"/><x value="Dr A"/></diagnosing_physician>
</lists>)");
    // The element names inside a list don't matter, only their attributes. The first op1 wins over
    // the second, and the long type is kept to its first 20 characters.
    EXPECT_TRUE(Patient::GetOperatorInformation(&ids, &physicians));
    EXPECT_EQ(ids, (OperatorMap{{L"op1", L"sonographer"}, {L"op2", L"a-type-longer-than-t"}}));
    EXPECT_EQ(physicians, (NameSet{L"Dr A", L"Dr B"}));
    NameSet only;
    EXPECT_TRUE(Patient::GetOperatorInformation(nullptr, &only));
    EXPECT_EQ(only.size(), 2u);
}

TEST_F(OperatorListsTest, SavedEntriesJoinThoseInTheFile)
{
    const OperatorMap two{{L"op5", L"t5"}, {L"op4", L"t4"}};
    Patient::SaveOperatorInformation(&two, nullptr);
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/examinfo_lists.xml")) << "the writer never creates the file";

    scratch.write("patients/examinfo_lists.xml", R"(<lists><operator_id>
  <operator_id value="op1" type="t"/><operator_id value="op2" type="t"/><operator_id value="op3" type="t"/>
</operator_id></lists>)");
    // A null argument leaves its list alone, so the names saved next don't disturb the five
    // operators. The new ids follow the three in the file, op4 ahead of op5 because the map sorts
    // them. The file has no diagnosing_physician list yet, so that save has to create it.
    EXPECT_EQ(Patient::SaveOperatorInformation(&two, nullptr), 0);
    const NameSet names{L"Dr Z"};
    Patient::SaveOperatorInformation(nullptr, &names);

    const CEntity saved(scratch.wide(L"/patients/examinfo_lists.xml").c_str(), 0);
    std::vector<CEntity> ids;
    saved.Query(ids, L"operator_id/operator_id");
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids[3].GetAttribute(L"value"), L"op4") << "in key order";
    EXPECT_EQ(ids[4].GetAttribute(L"type"), L"t5");
    EXPECT_EQ(saved.Query(L"diagnosing_physician/item").GetAttribute(L"value"), L"Dr Z");
}

} // namespace
