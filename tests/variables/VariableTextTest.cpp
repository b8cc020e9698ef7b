#include "VariableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(VariableTextTest, ValuesWriteTheirTextForms)
{
    TestVariable<float> number;
    VariableChangeSet changed;
    ASSERT_TRUE(number.SetValue(0.5f, changed));
    EXPECT_EQ(number.GetValueString(), L"0.500000");

    TestVariable<URect> rect;
    ASSERT_TRUE(rect.SetValue(URect(1, 2, 3, 4), changed));
    EXPECT_EQ(rect.GetValueString(), L"[R] 2, 4, 1, 3");
    TestVariable<URect> back;
    ASSERT_TRUE(back.SetValueString(rect.GetValueString(), nullptr));
    EXPECT_TRUE(back == URect(1, 2, 3, 4));

    TestVariable<std::vector<int>> array;
    ASSERT_TRUE(array.SetValue({4, -5, 6}, changed));
    EXPECT_EQ(array.GetValueString(), L"4,-5,6");
    TestVariable<bool> flag;
    EXPECT_EQ(flag.GetValueString(), L"false");
    TestVariable<int> integer;
    ASSERT_TRUE(integer.SetValue(-12, changed));
    EXPECT_EQ(integer.GetValueString(), L"-12");
}

TEST(VariableTextTest, TextsReadByTheTypesRules)
{
    TestVariable<int> integer;
    for (auto [text, expected] : std::vector<std::pair<std::wstring, int>>{
             {L"12abc", 12}, {L"abc", 0}, {L"  -7", -7}, {L"+3", 3}, {L"99999999999", INT_MAX}}) {
        ASSERT_TRUE(integer.SetValueString(text, nullptr)) << text;
        EXPECT_EQ(integer.GetValue(), expected) << text;
    }

    TestVariable<float> number;
    for (auto [text, expected] : std::vector<std::pair<std::wstring, float>>{
             {L"1.5e2", 150.f}, {L" -.25x", -0.25f}, {L"2e", 2.f}, {L"nan", 0.f}, {L"1e99", FLT_MAX}, {L"", 0.f}}) {
        ASSERT_TRUE(number.SetValueString(text, nullptr)) << text;
        EXPECT_EQ(number.GetValue(), expected) << text;
    }

    TestVariable<bool> flag;
    for (auto [text, expected] : std::vector<std::pair<std::wstring, bool>>{
             {L"true", true}, {L"True", false}, {L"true ", false}, {L" true", false}, {L"1", false}}) {
        ASSERT_TRUE(flag.SetValueString(text, nullptr)) << text;
        EXPECT_EQ(flag.GetValue(), expected) << text;
    }

    TestVariable<std::vector<int>> array;
    for (auto [text, expected] : std::vector<std::pair<std::wstring, std::vector<int>>>{
             {L"1,,3", {1, 0, 3}}, {L"1,2,", {1, 2}}, {L"1, 2, 3", {1, 2, 3}}, {L"", {}}, {L"x", {0}}}) {
        ASSERT_TRUE(array.SetValueString(text, nullptr)) << text;
        EXPECT_EQ(array.GetValue(), expected) << text;
    }
}

TEST(VariableTextTest, TaggedValueTypesReadTheirTags)
{
    TestVariable<UColor> colour;
    ASSERT_TRUE(colour.SetValueString(L"[RGB] 300, 2, 3", nullptr));
    EXPECT_TRUE(colour == UColor(44, 2, 3));
    ASSERT_TRUE(colour.SetValueString(L"300, 2, 3", nullptr));
    EXPECT_TRUE(colour == UColor());

    TestVariable<std::wstring> text;
    ASSERT_TRUE(text.SetValueString(L"eq:{a}+1", nullptr));
    EXPECT_EQ(text.GetValue(), L"eq:{a}+1");
    EXPECT_FALSE(text.IsEquation());
}

TEST(VariableTextTest, NarrowStringValuesConvertThroughTheCodePage)
{
    TestVariable<std::string> narrow;
    ASSERT_TRUE(narrow.SetValueString(L"caf\u00e9", nullptr));
    EXPECT_EQ(narrow.GetValue(), "caf\xe9");
    EXPECT_EQ(narrow.GetValueString(), L"caf\u00e9");
    EXPECT_EQ(narrow.GetValuePercent().getValue(), 0.0);
}
