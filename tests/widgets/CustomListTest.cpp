/*
 * Checks CCustomListCtrl: inserting rows, sorting by a heading click, making fonts from a face and
 * a height, and telling the parent about clicks. CustomListRig puts a list with a chosen number of
 * columns inside a CustomListParent, which notes the clicks and notices that reach it. Mouse
 * clicks go through Qt to the widgets themselves, and a posted message arrives once events are
 * processed.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/GuiMessagePump.h"
#include "widgets/CCustomListCtrl.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

class CustomListParent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> clicks;
    std::vector<UINT> notifyCodes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CUSTOMLIST_CLICK)
            clicks.emplace_back(wParam, lParam);
        // The notice structure is valid during this call alone, so its code is copied out.
        if (message == WM_NOTIFY)
            notifyCodes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct CustomListRig {
    // Members are destroyed in reverse order, so the list goes before its parent and the pump
    // outlasts both.
    GuiMessagePump pump;
    CustomListParent parent;
    CCustomListCtrl list;

    explicit CustomListRig(int columns)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 700, 300), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 700, 300), &parent, 7);
        for (int c = 0; c < columns; ++c) {
            LVCOLUMNW column;
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            // Must live until InsertColumn returns, since pszText points into it.
            const std::wstring heading = L"H" + std::to_wstring(c);
            column.pszText = heading.c_str();
            column.cx = 100;
            list.InsertColumn(c, &column);
        }
    }
    std::vector<std::wstring> column(int sub) const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(list.GetItemText(i, sub));
        return texts;
    }
};

} // namespace

TEST(CustomList, RowsTakeAllTheirTextsInOneCallLeavingNullColumnsEmpty)
{
    CustomListRig rig(3);
    // An index of -1 appends, the count tells how many texts follow, and the result is the new
    // row's index.
    EXPECT_EQ(rig.list.InsertRow(-1, 3, L"x", L"y", L"z"), 0);
    EXPECT_EQ(rig.list.InsertRow(-1, 3, L"a", nullptr, L"c"), 1);
    EXPECT_EQ(rig.list.InsertRow(0, 2, L"first", L"second"), 0);
    EXPECT_EQ(rig.column(0), (std::vector<std::wstring>{L"first", L"x", L"a"}));
    EXPECT_EQ(rig.column(1), (std::vector<std::wstring>{L"second", L"y", L""}));
    EXPECT_EQ(rig.column(2), (std::vector<std::wstring>{L"", L"z", L"c"}));
    // Unlike -1, an index of -5 is refused: the result is negative and no row is added.
    EXPECT_LT(rig.list.InsertRow(-5, 1, L"refused"), 0);
    EXPECT_EQ(rig.list.GetItemCount(), 3);

    EXPECT_EQ(rig.list.GetSelectedItem(), -1);
    rig.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(rig.list.GetSelectedItem(), 2);
}

TEST(CustomList, AHeadingClickSortsItsColumnOrdinallyAscending)
{
    CustomListRig rig(2);
    const wchar_t* texts[] = {L"b", L"B", L"a"};
    for (int i = 0; i < 3; ++i) {
        // The second column holds the row's original position, so the order 1, 2, 0 below shows
        // that rows move whole.
        rig.list.InsertRow(-1, 2, texts[i], std::to_wstring(i).c_str());
        rig.list.SetItemParam(i, 100 + i);
    }
    CRect heading;
    rig.list.GetHeaderCtrl()->GetItemRect(0, &heading);
    for (int time = 0; time < 2; ++time) { // no direction toggle
        QTest::mouseClick(rig.list.GetHeaderCtrl()->widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(heading.CenterPoint().x, heading.CenterPoint().y));
        // By character code B is 0x42, a is 0x61 and b is 0x62, so the capital comes first.
        EXPECT_EQ(rig.column(0), (std::vector<std::wstring>{L"B", L"a", L"b"}));
        EXPECT_EQ(rig.column(1), (std::vector<std::wstring>{L"1", L"2", L"0"}));
    }
    EXPECT_TRUE(rig.parent.notifyCodes.empty()); // the list took the notices
}

TEST(CustomList, FontsAreMadeFromFaceAndHeight)
{
    CustomListRig rig(1);
    // 12 and 0 give one less than their negatives, -13 and -1; -1 gives the same height as 12; -20
    // passes unchanged. A negative lfHeight asks for a character height instead of a cell height.
    const struct {
        int height;
        int expected;
    } cases[] = {{12, -13}, {-1, -13}, {0, -1}, {-20, -20}};
    for (const auto& c : cases) {
        rig.list.SetFont(L"Liberation Sans", c.height);
        LOGFONTW description;
        ASSERT_TRUE(rig.list.GetFont()->GetLogFont(&description));
        EXPECT_EQ(description.lfHeight, c.expected) << c.height;
        EXPECT_EQ(std::wstring(description.lfFaceName), L"Liberation Sans");
        EXPECT_EQ(description.lfWeight, 0);
    }
    // lfFaceName holds 32 characters with the terminating null, so a longer name is cut to 31.
    rig.list.SetFont(L"A face name far longer than thirty-one characters", 10);
    LOGFONTW description;
    rig.list.GetFont()->GetLogFont(&description);
    EXPECT_EQ(std::wstring(description.lfFaceName).size(), 31u);
}

TEST(CustomList, AClickIsPostedToTheParentTellingWhetherItHasSixColumns)
{
    // Six columns are reported as 0 and five as 1. A new rig for each count starts with no
    // recorded clicks.
    for (const auto& [columns, expected] : {std::pair{6, WPARAM(0)}, std::pair{5, WPARAM(1)}}) {
        CustomListRig rig(columns);
        rig.list.InsertRow(-1, 1, L"row");
        for (const QPoint& at : {QPoint(50, 200), QPoint(50, 30)}) // below the rows, then on one
            QTest::mouseClick(rig.list.widget(), Qt::LeftButton, Qt::NoModifier, at);
        // The messages are posted, not sent, so the test has to let events run until both clicks
        // have arrived.
        ASSERT_TRUE(runQtUntil([&] { return rig.parent.clicks.size() == 2; }));
        for (const auto& [wParam, lParam] : rig.parent.clicks) {
            EXPECT_EQ(wParam, expected);
            EXPECT_EQ(lParam, reinterpret_cast<LPARAM>(rig.list.GetSafeHwnd()));
        }
    }
}
