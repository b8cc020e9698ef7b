/*
 * Drives the list control through ListRig and judges it two ways: by what its getters return, and
 * by the colours found in a picture of the painted list. A test sets cells up, takes the picture
 * with rig.picture() and searches the rectangle that cellRect() gives for a colour. Flat shapes
 * such as ticks and bars are matched exactly, and smoothed text mostly within a tolerance. A
 * picture is a snapshot, so a new one is needed after each change to the list. The profile test
 * also redirects the process-wide profile folder and has to put it back.
 */
#include "ListRig.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/SysColor.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr COLORREF kTick = RGB(51, 153, 51);
constexpr COLORREF kBoxFrame = RGB(51, 102, 153);

// One matching pixel is enough. The right and bottom edges are exclusive, so two areas that share
// an edge never test the same pixel, and an empty area gives false.
bool pictureHas(const QImage& image, const CRect& area, COLORREF color)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (pictureColor(image, x, y) == color)
                return true;
    return false;
}

// Text edges are smoothed; its core keeps close to the colour.
bool pictureHasNear(const QImage& image, const CRect& area, COLORREF color)
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF p = pictureColor(image, x, y);
            // All three channels must lie within 47 of the wanted colour. For RGB(200, 0, 0) this
            // accepts red from 153 to 247 with green and blue up to 47, which leaves out a white
            // or light grey background.
            if (std::abs(int(GetRValue(p)) - int(GetRValue(color))) < 48 &&
                std::abs(int(GetGValue(p)) - int(GetGValue(color))) < 48 &&
                std::abs(int(GetBValue(p)) - int(GetBValue(color))) < 48)
                return true;
        }
    return false;
}

// The rectangle is used directly as picture coordinates, so it must be read again once columns or
// rows move.
CRect cellRect(CXListCtrl& list, int item, int sub)
{
    CRect r;
    list.GetSubItemRect(item, sub, LVIR_BOUNDS, r);
    return r;
}

TEST(ExtendedList, ADisabledCheckBoxCellShowsOnlyItsTextUntilEnabled)
{
    ListRig rig;
    rig.addRows(2);
    rig.list.SetCheckbox(0, 1, 1);
    rig.list.SetItemText(0, 1, L"Probe");
    // Measured once and used for the enabled and the disabled pictures alike, since enabling does
    // not change the layout.
    const CRect box = cellRect(rig.list, 0, 1);
    EXPECT_TRUE(pictureHas(rig.picture(), box, kTick));
    rig.list.SetEnabled(false, 0, 1);
    const QImage disabled = rig.picture();
    EXPECT_FALSE(pictureHas(disabled, box, kTick));
    // Neither tick nor frame may remain: a box drawn empty would still show its frame colour.
    EXPECT_FALSE(pictureHas(disabled, box, kBoxFrame));
    EXPECT_TRUE(pictureHasNear(disabled, box, GetSysColor(COLOR_GRAYTEXT)));
    rig.list.SetEnabled(true, 0, 1);
    // The tick returns without another SetCheckbox call, so disabling hides the checked state but
    // does not clear it.
    EXPECT_TRUE(pictureHas(rig.picture(), box, kTick));
}

TEST(ExtendedList, TheFirstColumnTakesARightFormat)
{
    // The rig starts without columns, so the right-aligned column really is inserted as column 0.
    ListRig rig(false, 0);
    rig.list.InsertColumn(0, L"A", LVCFMT_RIGHT, 120);
    rig.list.InsertColumn(1, L"B", LVCFMT_LEFT, 100);
    ASSERT_EQ(rig.list.GetColumns(), 2);
    EXPECT_EQ(rig.list.GetColumnFormat(0), LVCFMT_RIGHT);
    EXPECT_EQ(rig.list.GetColumnWidth(0), 120);
    rig.list.InsertItem(0, L"7");
    rig.list.SetItemText(0, 0, L"7", RGB(200, 0, 0), static_cast<COLORREF>(-1));
    const QImage picture = rig.picture();
    const CRect cell = cellRect(rig.list, 0, 0);
    // The column is 120 pixels wide: the digit must show in the last 30 and must not show in the
    // first 60. The 30 between are left unchecked, so the exact cell margin does not matter.
    EXPECT_TRUE(pictureHasNear(picture, CRect(cell.right - 30, cell.top, cell.right, cell.bottom), RGB(200, 0, 0)));
    EXPECT_FALSE(pictureHasNear(picture, CRect(cell.left, cell.top, cell.left + 60, cell.bottom), RGB(200, 0, 0)));
}

TEST(ExtendedList, AnEmptyListShowsItsMessageTenPixelsBelowTheHeader)
{
    ListRig rig;
    rig.list.SetTextColor(RGB(0, 0, 200));
    CRect header;
    rig.list.GetXHeaderCtrl()->GetClientRect(&header);
    const int top = header.Height();
    ASSERT_GT(top, 0);
    QImage picture = rig.picture();
    // The ten rows directly under the header must be free of the text colour, and the next thirty
    // must contain it. With a header 20 high these are rows 20 to 29 and 30 to 59.
    EXPECT_FALSE(pictureHas(picture, CRect(0, top, 400, top + 10), RGB(0, 0, 200)));
    EXPECT_TRUE(pictureHas(picture, CRect(0, top + 10, 400, top + 40), RGB(0, 0, 200)));
    rig.list.SetEmptyMessage(L"Nothing", RGB(0, 160, 0));
    picture = rig.picture();
    // Only x from 150 to 249 is searched, the middle of the 400 pixels used above, so a message
    // drawn at the left edge would fail.
    EXPECT_TRUE(pictureHas(picture, CRect(150, top + 10, 250, top + 40), RGB(0, 160, 0)));
    rig.list.InsertItem(0, L"x");
    // A single row is enough to remove the message, so the whole area below the header is
    // searched.
    EXPECT_FALSE(pictureHas(rig.picture(), CRect(0, top, 400, 300), RGB(0, 160, 0)));
}

TEST(ExtendedList, AHiddenHeaderLeavesTheRowsStartingAtTwo)
{
    ListRig rig;
    CRect header;
    rig.list.GetXHeaderCtrl()->GetClientRect(&header);
    EXPECT_EQ(rig.list.RowsTop(), header.Height() + rig.list.GetHeaderSpacing());
    rig.list.HideHeader();
    // With the header hidden its height no longer counts, and the rows start at a fixed offset.
    EXPECT_EQ(rig.list.RowsTop(), 2);
    EXPECT_FALSE(rig.list.GetXHeaderCtrl()->IsWindowVisible());
}

TEST(ExtendedList, RowHeightFollowsTheFontAndThePadding)
{
    ListRig rig;
    rig.list.SetItemHeight(60);
    CClientDC dc(&rig.list);
    // The metrics describe whichever font is selected, so the list's own font must go in before
    // they are read.
    dc.SelectObject(rig.list.GetFont());
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // The expected values are computed from the font, because its height differs between machines.
    // A font 16 high gives 36 per line, and a height of 60 is then 60 / 36, about 1.67 lines. A
    // font 50 high gives 70 per line, and 60 / 70 is raised to the minimum of one line.
    const int perLine = metrics.tmHeight + 4 * 5;
    EXPECT_EQ(rig.list.m_nHeightPerLine, perLine);
    EXPECT_NEAR(rig.list.GetItemHeightInLines(), std::max(60.0f / static_cast<float>(perLine), 1.0f), 1e-4);
    // Repeats the float product and its truncation, since the product may land just below 60 and a
    // literal would then be off by one.
    EXPECT_EQ(rig.list.GetItemHeight(), static_cast<int>(static_cast<float>(perLine) *
                                                         std::max(60.0f / static_cast<float>(perLine), 1.0f)));
    rig.list.SetItemHeightInLines(2);
    EXPECT_FLOAT_EQ(rig.list.GetItemHeightInLines(), 2.0f);
}

TEST(ExtendedList, BadIndexesGiveTheNeutralAnswers)
{
    ListRig rig;
    rig.addRows(1);
    rig.list.SetItemText(0, 1, L"plain");
    // Both start at zero so that the first case shows the failing call writes 0x010101 into them
    // and does not leave them alone.
    COLORREF text = 0;
    COLORREF bk = 0;
    struct Case {
        int item;
        int sub;
    };
    // The cases are an item below the range, an item past the single row, a column past the last
    // and a negative column.
    for (const Case c : {Case{-1, 0}, Case{5, 0}, Case{0, 3}, Case{0, -2}}) {
        EXPECT_EQ(rig.list.GetCheckedState(c.item, c.sub), 2);
        EXPECT_EQ(rig.list.GetSubItemAlignment(c.item, c.sub), static_cast<UINT>(-1));
        EXPECT_EQ(rig.list.GetRadioGroup(c.item, c.sub), -1);
        EXPECT_FALSE(rig.list.GetItemColors(c.item, c.sub, text, bk));
        EXPECT_EQ(text, 0x010101u);
        EXPECT_EQ(bk, 0x010101u);
        EXPECT_FALSE(rig.list.SetBold(c.item, c.sub, true));
        EXPECT_EQ(rig.list.GetBold(c.item, c.sub), 0);
    }
    // The answer 2 is not limited to bad indexes: a valid cell that holds plain text has no
    // checked state either.
    EXPECT_EQ(rig.list.GetCheckedState(0, 1), 2);
    EXPECT_EQ(rig.list.InsertItem(-1, L"x"), -1);
    EXPECT_EQ(rig.list.InsertColumn(0, static_cast<const LVCOLUMNW*>(nullptr)), -1);
    EXPECT_EQ(rig.list.GetHeaderCheckedState(9), 2);
}

TEST(ExtendedList, ACellWithoutARecordIsAbsentAndADeletedColumnTakesItsRecordAlong)
{
    ListRig rig(false, 2);
    rig.addRows(1);
    // Added after the item: the item has no record for it.
    rig.list.InsertColumn(2, L"Late", LVCFMT_LEFT, 80);
    EXPECT_FALSE(rig.list.SetCheckbox(0, 2, 1));
    EXPECT_FALSE(rig.list.SetItemText(0, 2, L"beyond"));
    EXPECT_EQ(rig.list.GetCheckedState(0, 2), 2);
    // The refused calls must not have created the record on the way: the item still holds two.
    EXPECT_EQ(rig.list.GetListItemData(0)->size(), 2u);

    ListRig shifted(false, 3);
    shifted.addRows(1);
    shifted.list.SetItemColors(0, 1, RGB(10, 20, 30), RGB(40, 50, 60));
    shifted.list.SetCheckbox(0, 2, 1);
    // The records have to shift with the columns: what was in column 1 is now read at 0, and the
    // checkbox of column 2 at 1. The old index 2 then has no record and answers 2.
    shifted.list.DeleteColumn(0);
    COLORREF text = 0;
    COLORREF bk = 0;
    ASSERT_TRUE(shifted.list.GetItemColors(0, 0, text, bk));
    EXPECT_EQ(text, RGB(10, 20, 30));
    EXPECT_EQ(bk, RGB(40, 50, 60));
    EXPECT_TRUE(shifted.list.IsSubItemCheckbox(0, 1));
    EXPECT_EQ(shifted.list.GetCheckedState(0, 1), 1);
    EXPECT_EQ(shifted.list.GetCheckedState(0, 2), 2);
    EXPECT_TRUE(pictureHas(shifted.picture(), cellRect(shifted.list, 0, 1), kTick));
}

TEST(ExtendedList, NotificationsCarryTheItemAndTheIdWithTheSubItem)
{
    ListRig rig;
    rig.list.SendRegisteredMessage(WM_XLISTCTRL_BUTTON_CLICKED, 3, 2, true);
    rig.list.SendRegisteredMessage(WM_XLISTCTRL_COMBO_SELECTION, -1, 1);
    // The notices are read only after the rig has run for a while, so the test does not depend on
    // immediate delivery.
    rig.settle(50);
    ASSERT_EQ(rig.parent.notices.size(), 2u);
    EXPECT_EQ(rig.parent.notices[0].item, 3u);
    // The low word holds the column and the high word the list's id. An id of 100 with column 2
    // would give 100 * 65536 + 2 = 6553602.
    EXPECT_EQ(rig.parent.notices[0].param, static_cast<LPARAM>(ListRig::kListId << 16 | 2));
    // The item field is unsigned, so -1 has to be cast back before it is compared.
    EXPECT_EQ(static_cast<int>(rig.parent.notices[1].item), -1);
    EXPECT_EQ(rig.parent.notices[1].param, static_cast<LPARAM>(ListRig::kListId << 16 | 1));
}

TEST(ExtendedList, AProgressCellFillsToItsShareAndReadsThePercentage)
{
    ListRig rig;
    rig.addRows(1);
    rig.list.SetProgress(0, 1);
    rig.list.UpdateProgress(0, 1, 50);
    const QImage picture = rig.picture();
    const CRect cell = cellRect(rig.list, 0, 1);
    const int left = cell.left + 1;
    const int right = cell.right;
    // The share is taken of the width inside the cell's edges, in whole pixels. For a cell from
    // 100 to 200, left is 101 and end is 101 + 98 * 50 / 100 = 150, so pixel 149 is still filled
    // and 150 is not.
    const int end = left + (right - left - 1) * 50 / 100;
    const int y = cell.top + 2;
    EXPECT_EQ(pictureColor(picture, end - 1, y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(pictureColor(picture, end, y), RGB(224, 224, 224));
    EXPECT_EQ(pictureColor(picture, left, y), 0x010101u);
    // The text straddles the end of the bar, in both colours.
    const CRect middle(cell.left + 20, cell.top + 1, cell.right - 20, cell.bottom - 1);
    EXPECT_TRUE(pictureHasNear(picture, middle, GetSysColor(COLOR_HIGHLIGHTTEXT)));
    EXPECT_TRUE(pictureHasNear(picture, middle, GetSysColor(COLOR_WINDOWTEXT)));
}

TEST(ExtendedList, NumbersAreWrittenWithTheirFormats)
{
    ListRig rig;
    rig.addRows(1);
    rig.list.SetItemText(0, 0, 42);
    EXPECT_EQ(rig.list.GetItemText(0, 0), L"42");
    // The unsigned char must be written as a number, not as the character with code 7.
    rig.list.SetItemText(0, 1, static_cast<unsigned char>(7));
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"7");
    // Floating-point values get four decimals. Both samples are exact in binary, so rounding
    // cannot affect the text.
    rig.list.SetItemText(0, 2, 1.5);
    EXPECT_EQ(rig.list.GetItemText(0, 2), L"1.5000");
    rig.list.SetItemText(0, 2, 0.25f);
    EXPECT_EQ(rig.list.GetItemText(0, 2), L"0.2500");
}

TEST(ExtendedList, DropListEntriesSortIgnoringCaseAndTheCellShowsTheSelection)
{
    ListRig rig;
    rig.addRows(1);
    CStringArray entries;
    for (const wchar_t* e : {L"beta", L"Alpha", L"gamma", L"Delta"})
        entries.Add(e);
    // Without a list of entries the cell is not turned into a drop list.
    EXPECT_FALSE(rig.list.SetComboBox(0, 1, true, nullptr, 5, 0));
    ASSERT_TRUE(rig.list.SetComboBox(0, 1, true, &entries, 5, 9, true));
    // The caller's own array is sorted in place. An order by character code would give Alpha,
    // Delta, beta, gamma instead.
    EXPECT_EQ(entries[0].str(), L"Alpha");
    EXPECT_EQ(entries[1].str(), L"beta");
    EXPECT_EQ(entries[2].str(), L"Delta");
    EXPECT_EQ(entries[3].str(), L"gamma");
    // An initial selection out of range takes the first entry.
    EXPECT_EQ(rig.list.GetComboText(0, 1).str(), L"Alpha");
    EXPECT_TRUE(rig.list.IsSubItemCombo(0, 1));
}

TEST(ExtendedList, CheckingARadioButtonUnchecksTheRestOfItsGroup)
{
    ListRig rig;
    rig.addRows(3);
    for (int i = 0; i < 3; ++i)
        rig.list.SetRadio(i, 1, 4, i == 0 ? 1 : 0);
    // A second group in the next column, whose checked button must survive the change in group 4.
    rig.list.SetRadio(0, 2, 5, 1);
    rig.list.SetCheckedState(2, 1, 1);
    EXPECT_EQ(rig.list.GetCheckedState(0, 1), 0);
    EXPECT_EQ(rig.list.GetCheckedState(2, 1), 1);
    EXPECT_EQ(rig.list.GetCheckedState(0, 2), 1);
    int item = -1;
    int sub = -1;
    ASSERT_TRUE(rig.list.GetCheckedRadioButton(4, item, sub));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(sub, 1);
    // No button belongs to group 9, so nothing is found.
    EXPECT_FALSE(rig.list.GetCheckedRadioButton(9, item, sub));
}

TEST(ExtendedList, ColumnWidthsRoundTripThroughTheProfile)
{
    ScratchFolder scratch;
    // The setting is global, so it is undone at the end while the scratch folder still exists.
    platform::ProfileStore::setFolder(scratch.path());
    {
        ListRig rig(false, 0);
        for (int width : {120, 80, 60})
            rig.list.InsertColumn(rig.list.GetColumns(), L"c", LVCFMT_LEFT, width);
        EXPECT_FALSE(rig.list.SaveColumns(L"", L"Widths"));
        EXPECT_TRUE(rig.list.SaveColumns(L"Worksheet", L"Widths"));
        // Widths are stored as decimal text in column order, separated by commas.
        EXPECT_EQ(sysutil::GetProfileStringW(L"Worksheet", L"Widths", L""), L"120,80,60");
    }
    // A separate list with three columns of its own, so the widths can only come from the profile.
    ListRig other(false, 3);
    EXPECT_FALSE(other.list.LoadColumns(L"Worksheet", nullptr));
    EXPECT_TRUE(other.list.LoadColumns(L"Worksheet", L"Widths"));
    EXPECT_EQ(other.list.GetColumnWidth(0), 120);
    EXPECT_EQ(other.list.GetColumnWidth(1), 80);
    EXPECT_EQ(other.list.GetColumnWidth(2), 60);
    // Only EXPECT checks come before this, so a failed one cannot skip it and leave later tests on
    // a deleted folder.
    platform::ProfileStore::setFolder({});
}

} // namespace
