/*
 * Double-clicks a report list on its second row and then on the empty space below the rows. The
 * parent records the code and row of each notice in order, so the test can check what was told as
 * well as which row stays selected.
 */
#include "QtTestApp.h"

#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessages.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Notes the list notices it hears, with their rows.
class ListNoticeParent : public CWnd {
public:
    std::vector<std::pair<UINT, int>> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* notice = reinterpret_cast<const NMLISTVIEW*>(lParam);
            notices.emplace_back(notice->hdr.code, notice->iItem);
            // Notices end here and do not reach the base class.
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(ListDoubleClickTest, ADoubleClickSelectsTheRowAndTellsTheParentOverRowsAndEmptySpace)
{
    qtTestApp();
    ListNoticeParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 7));
    LVCOLUMNW column;
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    list.InsertColumn(0, &column);
    for (const wchar_t* text : {L"one", L"two", L"three"})
        list.InsertItem(list.GetItemCount(), text);
    CRect second;
    ASSERT_TRUE(list.GetItemRect(1, &second, LVIR_BOUNDS));

    QTest::mouseDClick(list.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, (second.top + second.bottom) / 2));
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    ASSERT_FALSE(parent.notices.empty());
    // The click also selects the row, which may bring other notices, so the double click is
    // searched for rather than expected alone.
    EXPECT_NE(parent.notices.end(), std::find(parent.notices.begin(), parent.notices.end(), std::pair{NM_DBLCLK, 1}));

    parent.notices.clear();
    // The three rows must end above y 180 for this point to be empty space; taller rows or more of
    // them would break the test.
    QTest::mouseDClick(list.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 180));
    EXPECT_EQ((std::vector<std::pair<UINT, int>>{{NM_DBLCLK, -1}}), parent.notices) << "empty space: no click, a double click";
    // A double click beside the rows leaves the earlier selection alone.
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
}
