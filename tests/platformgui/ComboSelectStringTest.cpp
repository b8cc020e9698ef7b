/*
 * Checks how CComboBox finds and places entries by their text. The search is run over the same
 * four items in a plain box and in an owner-drawn one, which must give equal answers, and the
 * selection has to follow each hit. A separate box with CBS_SORT shows where new entries land.
 */
#include "QtTestApp.h"

#include "platform/gui/CComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The search for an item by the start of its text, in the boxes Qt draws and
// in those this layer draws.
TEST(ComboSelectString, FindsTheFirstPrefixAfterTheStartGoingRoundWithoutRegardToCase)
{
    qtTestApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    for (const DWORD drawn : {DWORD{0}, DWORD{CBS_OWNERDRAWFIXED | CBS_HASSTRINGS}}) {
        CComboBox box;
        box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | drawn, CRect(10, 10, 210, 150), &parent, 3);
        for (const wchar_t* text : {L"Right", L"Rear", L"left", L"Left lower"})
            box.AddString(text);
        struct Case {
            int startAfter;
            const wchar_t* text;
            int found;
        };
        // The search begins one past startAfter and wraps. After 0, "r" finds Rear at 1; after 1,
        // "RIGHT" passes 2 and 3 and comes round to 0. A start of 9, beyond the four items,
        // searches from the top and finds Rear for "rea".
        const Case cases[] = {{-1, L"r", 0}, {0, L"r", 1}, {1, L"RIGHT", 0}, {0, L"LEFT", 2},
                              {2, L"left", 3}, {9, L"rea", 1}, {-1, L"", 0}};
        for (const Case& c : cases) {
            EXPECT_EQ(box.SelectString(c.startAfter, c.text), c.found) << drawn << " " << c.startAfter;
            EXPECT_EQ(box.GetCurSel(), c.found) << drawn << " " << c.startAfter;
        }
        // No match: the selection stays.
        EXPECT_EQ(box.SelectString(-1, L"up"), CB_ERR) << drawn;
        EXPECT_EQ(box.GetCurSel(), 0) << drawn;
        CComboBox empty;
        empty.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | drawn, CRect(10, 160, 210, 190), &parent, 4);
        EXPECT_EQ(empty.SelectString(-1, L"r"), CB_ERR) << drawn;
    }
}

TEST(ComboSelectString, ASortedBoxPlacesEachNewEntryByItsTextWithoutRegardToCase)
{
    qtTestApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    CComboBox box;
    box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 210, 150), &parent, 3);
    std::vector<int> places;
    for (const wchar_t* text : {L"Urology", L"abdomen", L"Obstetrics", L"Breast", L"Obstetrics"})
        places.push_back(box.AddString(text));
    std::vector<std::wstring> texts;
    for (int i = 0; i < box.GetCount(); ++i)
        texts.push_back(box.GetLBText(i));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"abdomen", L"Breast", L"Obstetrics", L"Obstetrics", L"Urology"}));
    // Each index holds at the moment of insertion, not in the final list. Breast goes in at 1 and
    // moves Obstetrics to 2, so the second Obstetrics lands at 3, behind its equal.
    EXPECT_EQ(places, (std::vector<int>{0, 0, 1, 1, 3})) << "the index of the new entry";
}
