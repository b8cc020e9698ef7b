#include "StackedValues.h"

#include <gtest/gtest.h>

namespace {

TEST(UniqueId, JoinsTheFivePartsAndDecodesThemBack)
{
    TestPackage package(L"Pkg", 3, 0);
    CMeasurementDescriptor tool(L"T1", L"Tool", static_cast<eMmtType>(4), true);
    ASSERT_TRUE(package.AddMeasurement(&tool));
    const CMeasurementValue value(L"T1", CValueVariant(CValue(2.0, CValue::UNIT_MM)), CToolItem(L"D", true), tool,
                                  0, 1);

    const CString uid = value.GetUID(L'/');
    EXPECT_EQ(uid, L"3/Pkg/1/T1/D");
    EXPECT_EQ(value.GetUID(L'_'), L"3_Pkg_1_T1_D");
    EXPECT_EQ(IMmtContext::GetAppIDByUID(L'/', uid), L"3");
    EXPECT_EQ(IMmtContext::GetPkgNameByUID(L'/', uid), L"Pkg");
    EXPECT_EQ(IMmtContext::GetFetusByUID(L'/', uid), L"1");
    EXPECT_EQ(IMmtContext::GetIDByUID(L'/', uid), L"T1");
    EXPECT_EQ(IMmtContext::GetNameByUID(L'/', uid), L"D");
}

TEST(UniqueId, ShortOrEmptyTextsDecodeToEmptyParts)
{
    EXPECT_EQ(IMmtContext::GetIDByUID(L'/', L"3/Pkg"), L"");
    EXPECT_EQ(IMmtContext::GetNameByUID(L'/', L""), L"");
    EXPECT_EQ(IMmtContext::GetAppIDByUID(L'/', L""), L"");
    EXPECT_EQ(IMmtContext::GetNameByUID(L'/', L"3/Pkg/1/T1/"), L"");
    EXPECT_EQ(IMmtContext::GetIDByUID(L'/', L"3/Pkg/1/T1/"), L"T1");
}

TEST(UniqueId, ASeparatorInsideANameIsNotEscaped)
{
    CMeasurementValue value;
    value.setName(L"A/B");
    const CString uid = value.GetUID(L'/');
    EXPECT_EQ(uid, L"-1//0//A/B");
    EXPECT_EQ(IMmtContext::GetNameByUID(L'/', uid), L"A");
}

} // namespace
