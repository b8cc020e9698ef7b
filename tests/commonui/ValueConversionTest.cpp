/*
 * Checks small helpers that convert, split and count values: text, points and rectangles in both
 * directions, words in a separated string, month and year spans, and a view over trace buffers.
 * The tests share no state and can run in any order. Most of them pin down the edges: empty text,
 * positions out of range, the day before an anniversary and null pointers.
 */
#include "commonui/PqdMfcConversions.h"
#include "commonui/StringParse.h"
#include "commonui/spectralTraceData.h"
#include "commonui/utilsOrvena.h"

#include <gtest/gtest.h>

using namespace PQD_MFC_CONVERSIONS;

TEST(MfcConversions, RoundTripKeepsEveryField)
{
    // The letters outside ASCII would not survive a detour through plain ASCII text.
    const std::wstring text = L"Größe 7";
    EXPECT_EQ(MFC_2_PQD(PQD_2_MFC(text)), text);
    CString out;
    PQD_2_MFC(text, out);
    EXPECT_EQ(out, text.c_str());

    const UPoint point = MFC_2_PQD(CPoint(-3, 9));
    EXPECT_EQ(point, UPoint(-3, 9));
    EXPECT_EQ(PQD_2_MFC(point), CPoint(-3, 9));

    // Four different values, so two edges swapped in the conversion would be noticed.
    const URect rect = MFC_2_PQD(CRect(1, 2, 30, 40));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 40);
    CRect back;
    PQD_2_MFC(rect, back);
    EXPECT_EQ(back, CRect(1, 2, 30, 40));
}

TEST(StringParse, EmptyWordsBetweenAndAfterSeparatorsCount)
{
    const CString text(L"a,,b,");
    CStringArray words;
    // The old entry must vanish: GetAllWords replaces the content of the array and does not append
    // to it.
    words.Add(L"stale");
    StringParse::GetAllWords(text, words, L',');
    ASSERT_EQ(words.GetSize(), 4);
    EXPECT_EQ(words[0], L"a");
    EXPECT_EQ(words[1], L"");
    EXPECT_EQ(words[2], L"b");
    EXPECT_EQ(words[3], L"");
    EXPECT_EQ(StringParse::GetWordCount(text, L','), 4);
    EXPECT_EQ(StringParse::GetWordByPos(text, 2, L','), L"b");
    // Positions start at 0, so 4 is one past the end. A position out of range gives the same empty
    // text as an empty word, and a caller cannot tell the two apart.
    EXPECT_EQ(StringParse::GetWordByPos(text, 4, L','), L"");
    EXPECT_EQ(StringParse::GetWordByPos(text, -1, L','), L"");

    StringParse::GetAllWords(L"", words, L',');
    EXPECT_EQ(words.GetSize(), 0);
    // Empty text counts as one word here, although GetAllWords returns none. A loop bounded by
    // this count must not index that array.
    EXPECT_EQ(StringParse::GetWordCount(L"", L','), 1);
}

TEST(StringParse, FirstWordIsWholeTextWithoutSeparator)
{
    EXPECT_EQ(StringParse::GetFirstWord(L"alone", L';'), L"alone");
    EXPECT_EQ(StringParse::GetFirstWord(L"head;tail;x", L';'), L"head");
    EXPECT_EQ(StringParse::GetFirstWord(L";tail", L';'), L"");
}

TEST(DateSpans, MonthSpanFromTenthOfJanuary)
{
    const COleDateTime from(2020, 1, 10, 0, 0, 0);
    // A month counts as soon as it begins: January 20 is in month 1, February 9 still is, and
    // February 10 starts month 2. Whole years are dropped, so one year to the day gives 0 and not
    // 13, while five days earlier gives 12.
    const struct {
        COleDateTime to;
        int months;
    } cases[] = {
        {{2020, 1, 20, 0, 0, 0}, 1}, {{2020, 2, 9, 0, 0, 0}, 1},  {{2020, 2, 10, 0, 0, 0}, 2},
        {{2021, 1, 5, 0, 0, 0}, 12}, {{2021, 1, 10, 0, 0, 0}, 0}, {{2020, 12, 9, 0, 0, 0}, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utilsOrvena::GetMonthSpan(from, c.to), c.months) << c.to.GetMonth() << "/" << c.to.GetDay();
}

TEST(DateSpans, YearSpanCountsOnlyCompletedYears)
{
    const COleDateTime from(2000, 3, 10, 0, 0, 0);
    // One day short of the tenth anniversary, so only nine years are complete.
    EXPECT_EQ(utilsOrvena::GetYearSpan(from, COleDateTime(2010, 3, 9, 0, 0, 0)), 9);
    EXPECT_EQ(utilsOrvena::GetYearSpan(from, COleDateTime(2010, 3, 10, 0, 0, 0)), 10);
    EXPECT_EQ(utilsOrvena::GetYearSpan(from, COleDateTime(2010, 2, 28, 0, 0, 0)), 9);
}

TEST(SpectralTraceData, ViewsTheProcessorBuffers)
{
    unsigned char a[2]{}, b[2]{}, c[2]{}, d[2]{};
    spectralTraceData view;
    EXPECT_EQ(view.getCurrentLine(), 0);
    // The view keeps the addresses and copies nothing, so the buffers must outlive it. The fourth
    // buffer is the one returned for TRACE_MEAN.
    view.setData({a, b, c, d}, 2);
    EXPECT_EQ(view.getDataSet(TRACE_MEAN), d);
    // One past the last of the four buffers, and below one before the first: both give null and no
    // read outside the set.
    EXPECT_EQ(view.getDataSet(static_cast<eTraceType>(4)), nullptr);
    EXPECT_EQ(view.getDataSet(static_cast<eTraceType>(-1)), nullptr);
    EXPECT_EQ(view.getSetSize(), 2);

    int current = 17, frozen = 5;
    view.setCurrentLine(&current);
    EXPECT_EQ(view.getCurrentLine(), 17);
    view.setFrozenLine(&frozen);
    // While a frozen line is set it takes precedence over the current one.
    EXPECT_EQ(view.getCurrentLine(), 5);
    view.setFrozenLine(nullptr);
    // The view reads through the pointer at each call, so the new value shows without another
    // setCurrentLine.
    current = 18;
    EXPECT_EQ(view.getCurrentLine(), 18);

    view.close();
    EXPECT_EQ(view.getDataSet(TRACE_UPPER), nullptr);
    // The line pointers are forgotten along with the buffers, so the value falls back to 0
    // although current still holds 18.
    EXPECT_EQ(view.getCurrentLine(), 0);
    EXPECT_EQ(view.getSetSize(), 0);
}

TEST(StlListToMfcList, AppendsBehindOldEntries)
{
    CStringArray array;
    array.Add(L"old");
    // Unlike StringParse::GetAllWords, this keeps what the array already holds.
    utilsOrvena::StlListToMfcList({L"x", L"y"}, array);
    ASSERT_EQ(array.GetSize(), 3);
    EXPECT_EQ(array[0], L"old");
    EXPECT_EQ(array[2], L"y");
}
