#include "platform/CString.h"
#include "platform/CStringArray.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CString, NullAndOutOfRangeArgumentsGiveEmptyResults)
{
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    const CString text(L"abc");
    EXPECT_EQ(text.Left(-1), L"");
    EXPECT_EQ(text.Left(9), L"abc");
    EXPECT_EQ(text.Right(2), L"bc");
    EXPECT_EQ(text.Mid(5), L"");
    EXPECT_EQ(text.Mid(1, 9), L"bc");
    EXPECT_EQ(text.Find(L'z'), -1);
    EXPECT_EQ(text.Find(L"c", 7), -1);
    EXPECT_EQ(text.ReverseFind(L'a'), 0);
}

TEST(CString, ReplaceWorksLeftToRightWithoutRescanningReplacements)
{
    CString text(L"\\\\\\a\\\\b");
    EXPECT_EQ(text.Replace(L"\\\\", L"\\"), 2);
    EXPECT_EQ(text, L"\\\\a\\b");

    CString grow(L"aa");
    EXPECT_EQ(grow.Replace(L"a", L"aa"), 2);
    EXPECT_EQ(grow, L"aaaa");
    EXPECT_EQ(grow.Replace(L"", L"x"), 0);
}

TEST(CString, TrimsAndFoldsCase)
{
    CString text(L" \t Mixed Case \n");
    EXPECT_EQ(text.Trim(), L"Mixed Case");
    EXPECT_EQ(CString(L"dir\\//").TrimRight(L"\\/"), L"dir");
    EXPECT_EQ(CString(L"Worksheet.XML").CompareNoCase(L"worksheet.xml"), 0);
    EXPECT_NE(CString(L"a").CompareNoCase(L"b"), 0);
}

TEST(CStringArray, AddsInOrderAndRejectsBadIndexes)
{
    CStringArray array;
    EXPECT_EQ(array.Add(L"first"), 0);
    EXPECT_EQ(array.Add(L""), 1);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[0], L"first");
    EXPECT_THROW(array.GetAt(2), std::out_of_range);
    EXPECT_THROW(array.GetAt(-1), std::out_of_range);
    array.RemoveAll();
    EXPECT_TRUE(array.IsEmpty());
}
