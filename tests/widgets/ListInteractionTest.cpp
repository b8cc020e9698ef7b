#include "ListRig.h"

#include "commonui/IStateChangeConsumer.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CXCombo.h"
#include "widgets/WidgetsMessages.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

void click(ListRig& rig, int item, int sub)
{
    QTest::mouseClick(rig.list.widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rig.cellCentre(item, sub).x, rig.cellCentre(item, sub).y));
    rig.settle(30);
}

CWnd* editor(CXListCtrl& list)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(list.SendMessage(LVM_GETEDITCONTROL)));
}

CXCombo* dropList(CXListCtrl& list)
{
    for (CWnd* child : list.GetChildren())
        if (auto* combo = dynamic_cast<CXCombo*>(child))
            return combo;
    return nullptr;
}

// Records the text-entry events of the system-state signal.
class TextEntryRecorder : public ISystemStateConsumer {
public:
    std::vector<bool> events;
    void OnStateChange(ESystemStateChange code, bool on) override
    {
        if (code == eSystemTextInput)
            events.push_back(on);
    }
};

TEST(ListInteraction, TheParentHearsOfClicksOnCellsAndOfEveryColumnClick)
{
    ListRig rig;
    rig.addRows(1);
    click(rig, 0, 1);
    QTest::mouseClick(rig.list.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 250));
    CRect heading;
    rig.list.GetXHeaderCtrl()->GetItemRect(2, &heading);
    QTest::mouseClick(rig.list.GetXHeaderCtrl()->widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(heading.CenterPoint().x, heading.CenterPoint().y));
    rig.settle(30);
    // The press selects the row first, which the parent hears of too.
    EXPECT_EQ(rig.parent.notifyCodes, (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK, LVN_COLUMNCLICK}));
    EXPECT_EQ(rig.list.GetLastSel(), -1);
}

TEST(ListInteraction, ACheckedRadioButtonUnchecksOnlyWhenDeselectingIsAllowed)
{
    ListRig rig;
    rig.addRows(2);
    rig.list.SetRadio(0, 1, 1, 1);
    rig.list.SetRadio(1, 1, 1, 0);
    click(rig, 0, 1);
    EXPECT_EQ(rig.list.GetCheckedState(0, 1), 1);
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_RADIO_CLICKED), 0);
    click(rig, 1, 1);
    EXPECT_EQ(rig.list.GetCheckedState(1, 1), 1);
    EXPECT_EQ(rig.list.GetCheckedState(0, 1), 0);
    EXPECT_TRUE(rig.list.GetModified(1, 1));
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_RADIO_CLICKED), 1);
    rig.list.AllowDeselectRadio(true);
    click(rig, 1, 1);
    EXPECT_EQ(rig.list.GetCheckedState(1, 1), 0);
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_RADIO_CLICKED), 2);
}

TEST(ListInteraction, TheHeaderBoxFollowsWhetherTheWholeColumnIsChecked)
{
    ListRig rig(false, 1);
    rig.list.InsertColumn(1, L"Use", LVCFMT_LEFT, 100, -1, 0);
    rig.addRows(2);
    rig.list.SetCheckbox(0, 1, 1);
    rig.list.SetCheckbox(1, 1, 0);
    ASSERT_EQ(rig.list.GetHeaderCheckedState(1), 0);
    click(rig, 1, 1);
    EXPECT_EQ(rig.list.GetCheckedState(1, 1), 1);
    EXPECT_EQ(rig.list.GetHeaderCheckedState(1), 1);
    EXPECT_EQ(rig.list.GetXHeaderCtrl()->GetCheck(1), 1);
    click(rig, 0, 1);
    EXPECT_EQ(rig.list.GetHeaderCheckedState(1), 0);
    ASSERT_EQ(rig.parent.count(WM_XLISTCTRL_CHECKBOX_CLICKED), 2);
    EXPECT_EQ(rig.parent.notices[1].item, 0u);
    EXPECT_EQ(rig.parent.notices[1].param, static_cast<LPARAM>(ListRig::kListId << 16 | 1));
}

TEST(ListInteraction, AHeadingBoxClickSetsEveryBoxOfItsColumn)
{
    ListRig rig(false, 1);
    rig.list.InsertColumn(1, L"Use", LVCFMT_LEFT, 100, -1, 0);
    rig.addRows(3);
    for (int i = 0; i < 3; ++i)
        rig.list.SetCheckbox(i, 1, i == 0 ? 1 : 0);
    rig.list.SendMessage(WM_XHEADERCTRL_CHECKBOX_CLICKED, static_cast<WPARAM>(-1), 1);
    rig.settle(30);
    EXPECT_EQ(rig.list.CountCheckedItems(1), 3);
    EXPECT_EQ(rig.list.GetHeaderCheckedState(1), 1);
    EXPECT_TRUE(rig.list.GetListModified());
    ASSERT_EQ(rig.parent.count(WM_XLISTCTRL_CHECKBOX_CLICKED), 1);
    EXPECT_EQ(static_cast<int>(rig.parent.notices[0].item), -1);
}

TEST(ListInteraction, AParentRefusingTheBeginningOfAnEditPreventsIt)
{
    ListRig rig;
    rig.addRows(1);
    rig.list.SetEdit(0, 1);
    rig.parent.beginEditAnswer = 1;
    click(rig, 0, 1);
    EXPECT_EQ(editor(rig.list), nullptr);
    rig.parent.beginEditAnswer = 0;
    click(rig, 0, 1);
    EXPECT_NE(editor(rig.list), nullptr);
}

TEST(ListInteraction, EscapeRestoresTheTextAndAnUnchangedAcceptLeavesTheFlags)
{
    ListRig rig;
    rig.addRows(1);
    rig.list.SetItemText(0, 1, L"before");
    rig.list.SetEdit(0, 1);
    click(rig, 0, 1);
    CWnd* edit = editor(rig.list);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"typed");
    QTest::keyClick(edit->widget(), Qt::Key_Escape);
    rig.settle(30);
    EXPECT_EQ(editor(rig.list), nullptr);
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"before");
    ASSERT_EQ(rig.parent.endEditHadText.size(), 1u);
    EXPECT_FALSE(rig.parent.endEditHadText[0]);
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_EDIT_END), 0);

    click(rig, 0, 1);
    ASSERT_NE(editor(rig.list), nullptr);
    rig.list.FinishEditing();
    EXPECT_EQ(editor(rig.list), nullptr);
    EXPECT_FALSE(rig.list.GetModified(0, 1));
    EXPECT_FALSE(rig.list.GetListModified());
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_EDIT_END), 1);

    click(rig, 0, 1);
    editor(rig.list)->SetWindowText(L"after");
    rig.list.FinishEditing();
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"after");
    EXPECT_TRUE(rig.list.GetModified(0, 1));
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_EDIT_END), 2);
}

TEST(ListInteraction, ClicksOnBoxCellsDoNotCancelAnEditThatIsNotOpen)
{
    ListRig rig;
    rig.addRows(1);
    rig.list.SetEdit(0, 0);
    rig.list.SetCheckbox(0, 1, 0);
    click(rig, 0, 0);
    ASSERT_NE(editor(rig.list), nullptr);
    rig.list.FinishEditing();
    rig.list.SetItemColors(0, 0, RGB(1, 100, 1), RGB(250, 240, 200));
    const size_t notices = rig.parent.endEditHadText.size();
    click(rig, 0, 1);
    rig.settle(50);
    EXPECT_EQ(rig.list.GetCheckedState(0, 1), 1);
    EXPECT_EQ(rig.parent.endEditHadText.size(), notices);
    COLORREF text = 0;
    COLORREF bk = 0;
    rig.list.GetItemColors(0, 0, text, bk);
    EXPECT_EQ(text, RGB(1, 100, 1));
    EXPECT_EQ(bk, RGB(250, 240, 200));
}

TEST(ListInteraction, UpSkipsADisabledRowAndStaysWhenEveryOtherRowIsDisabled)
{
    ListRig rig;
    rig.addRows(4);
    rig.list.SetEnabled(false, 2, 1);
    rig.list.SetCurSel(3);
    rig.list.SetFocus();
    QTest::keyClick(rig.list.widget(), Qt::Key_Up);
    EXPECT_EQ(rig.list.GetCurSel(), 1);
    rig.list.SetEnabled(false, 0);
    rig.list.SetEnabled(false, 2);
    rig.list.SetEnabled(false, 3);
    QTest::keyClick(rig.list.widget(), Qt::Key_Up);
    EXPECT_EQ(rig.list.GetCurSel(), 1);
    QTest::keyClick(rig.list.widget(), Qt::Key_Down);
    EXPECT_EQ(rig.list.GetCurSel(), 1);
}

struct ListDropRig : ListRig {
    CStringArray entries;
    ListDropRig()
    {
        addRows(1);
        for (const wchar_t* e : {L"liver", L"kidney", L"spleen"})
            entries.Add(e);
        list.SetComboBox(0, 1, true, &entries, 5, 1);
    }
    CXCombo* open()
    {
        click(*this, 0, 1);
        return dropList(list);
    }
    void choose(CXCombo* combo, int entry)
    {
        if (!combo->GetDropWnd())
            combo->SendMessage(WM_ACB_TOGGLE);
        combo->SendMessage(WM_ACB_SELECT, static_cast<WPARAM>(entry));
        combo->SendMessage(WM_ACB_CLOSEUP);
        settle(150);
    }
};

TEST(ListInteraction, ChoosingTheShownEntryNotifiesWithoutMarking)
{
    ListDropRig rig;
    CXCombo* combo = rig.open();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCurSel(), 1);
    rig.choose(combo, 1);
    EXPECT_EQ(dropList(rig.list), nullptr);
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"kidney");
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_COMBO_SELECTION), 1);
    EXPECT_FALSE(rig.list.GetModified(0, 1));
    combo = rig.open();
    ASSERT_NE(combo, nullptr);
    rig.choose(combo, 2);
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"spleen");
    EXPECT_TRUE(rig.list.GetModified(0, 1));
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_COMBO_SELECTION), 2);
}

TEST(ListInteraction, EscapeInTheDropListClosesItOnceWithoutChange)
{
    ListDropRig rig;
    CXCombo* combo = rig.open();
    ASSERT_NE(combo, nullptr);
    if (combo->GetDropWnd())
        combo->SendMessage(WM_ACB_TOGGLE);
    rig.settle(30);
    ASSERT_NE(dropList(rig.list), nullptr);
    combo->SetCurSel(2);
    combo->SetFocus();
    // The box tells Escape twice: on the key and on its character.
    QTest::keyClick(combo->widget(), Qt::Key_Escape);
    rig.settle(150);
    EXPECT_EQ(dropList(rig.list), nullptr);
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"kidney");
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_COMBO_SELECTION), 0);
}

TEST(ListInteraction, AWheelTurnCompletesAnOpenDropList)
{
    ListDropRig rig;
    CXCombo* combo = rig.open();
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(0);
    const QPoint at(rig.cellCentre(0, 0).x, rig.cellCentre(0, 0).y);
    QWheelEvent wheel(at, rig.list.widget()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(rig.list.widget(), &wheel);
    rig.settle(100);
    EXPECT_EQ(dropList(rig.list), nullptr);
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"liver");
    EXPECT_EQ(rig.parent.count(WM_XLISTCTRL_COMBO_SELECTION), 1);
}

TEST(ListInteraction, TextEntryIsRaisedWhileAnEditorIsOpen)
{
    TextEntryRecorder recorder;
    ListRig rig(true);
    rig.addRows(1);
    rig.list.SetEdit(0, 2);
    click(rig, 0, 2);
    ASSERT_NE(editor(rig.list), nullptr);
    EXPECT_EQ(recorder.events, std::vector<bool>{true});
    rig.list.FinishEditing();
    EXPECT_EQ(recorder.events, (std::vector<bool>{true, false}));
}

TEST(ListInteraction, HidingTheListClosesEditorAndDropListSilently)
{
    ListDropRig rig;
    rig.list.SetEdit(0, 2);
    click(rig, 0, 2);
    ASSERT_NE(editor(rig.list), nullptr);
    const size_t codes = rig.parent.notifyCodes.size();
    rig.list.ShowWindow(SW_HIDE);
    rig.settle(100);
    EXPECT_EQ(editor(rig.list), nullptr);
    EXPECT_EQ(rig.parent.notifyCodes.size(), codes);

    rig.list.ShowWindow(SW_SHOW);
    ASSERT_NE(rig.open(), nullptr);
    rig.list.ShowWindow(SW_HIDE);
    rig.settle(150);
    EXPECT_EQ(dropList(rig.list), nullptr);
    EXPECT_EQ(rig.parent.notices.size(), 0u);
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"kidney");
}

} // namespace
