/*
 * Drives the controls that sit inside list cells and checks the pixels they draw and the messages
 * they send to their owner. Each test starts from a CellRig, whose owner window records the
 * registered messages instead of acting on them. Controls without a window of their own draw into
 * a DrawingProbe, and the tests read back single pixels or counts of a colour. The edit and the
 * two combo controls are real child or popup windows, fed with QTest input or raw messages. The
 * theme test depends on its order of construction, drawing and destruction, because the controls
 * share one theme.
 */
#include "TestData.h"
#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"

#include "FakeThemeColors.h"
#include "platform/DynamicModules.h"

#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "widgets/CXButton.h"
#include "widgets/CXCheckbox.h"
#include "widgets/CXCombo.h"
#include "widgets/CXComboList.h"
#include "widgets/CXEdit.h"
#include "widgets/CXRadioButton.h"
#include "widgets/WidgetsMessages.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The flat, unthemed drawing uses this for the box frame, the radio ring and the centre of an
// unchecked radio button.
constexpr COLORREF kCellFrame = RGB(51, 102, 153);
constexpr COLORREF kCellTick = RGB(51, 153, 51);
// Three different, nearly black channels, so that an untouched pixel is not taken for one a
// control has painted.
constexpr COLORREF kCellBackground = RGB(1, 2, 3);

// An owner list stand-in that keeps the registered messages sent to it.
class CellOwner : public CWnd {
public:
    // Kept in order of arrival with duplicates, so that a message sent twice counts as two.
    std::vector<UINT> received;

    int count(UINT message) const { return static_cast<int>(std::count(received.begin(), received.end(), message)); }

protected:
    // The ids are compared in a loop because registered messages get their numbers at run time. An
    // id of 0 is skipped: 0 is also WM_NULL, and a message whose registration failed would
    // otherwise match it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (UINT known : {WM_XEDIT_VK_ESCAPE, WM_XEDIT_KILL_FOCUS, WM_XCOMBOLIST_COMPLETE, WM_XCOMBOLIST_VK_ESCAPE,
                           WM_XCOMBOLIST_VK_RETURN, WM_XCOMBOLIST_KEYDOWN, WM_XCOMBOLIST_LBUTTONUP})
            if (message == known && known != 0) {
                received.push_back(message);
                return 0;
            }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The pump is declared first and so outlives both windows; elsewhere, a child of owner, is
// destroyed before its parent.
struct CellRig {
    GuiMessagePump pump;
    CellOwner owner;
    CWnd elsewhere;

    CellRig()
    {
        // The members are already constructed here, but their widgets appear only with CreateEx,
        // which has to follow because Qt needs its application object first.
        qtTestApp();
        owner.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0);
        // A place for the focus to go. It lies at y 250 to 270, below the controls the tests
        // create.
        elsewhere.CreateEx(0, L"Edit", nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 250, 100, 270), &owner, 5);
        QApplication::setActiveWindow(owner.widget());
        // Keyboard focus counts only in the active window, and activation arrives through the
        // event loop, so the focus tests would be unreliable without this wait.
        runQtUntil([&] { return owner.widget()->isActiveWindow(); });
    }
};

// Draw puts the box 3 pixels from the left and centres it vertically. With a size of 13 in this 40
// pixel cell the top is (40 - 13) / 2 = 13, the bottom 26, and the width reported as used is 17.
TEST(InCellControls, TheCheckBoxDrawsItsFrameAndTickAtTheirOffsets)
{
    CellRig rig;
    CXCheckbox box(&rig.owner);
    box.SetCheck(1);
    DrawingProbe probe(60, 40, kCellBackground);
    const int used = box.Draw(&probe.dc, CRect(0, 0, 60, 40));
    const int size = CXCheckbox::BoxSize();
    // The strokes reach x 9 and y 7 + 2 = 9. With a frame one pixel wide, 11 is the smallest box
    // that keeps them inside.
    ASSERT_GE(size, 11) << "a box that holds the tick";
    EXPECT_EQ(used, size + 4);
    const CRect r = box.GetRect();
    EXPECT_EQ(r, CRect(3, (40 - size) / 2, 3 + size, (40 - size) / 2 + size));
    EXPECT_EQ(probe.at(r.left, r.top), kCellFrame);
    EXPECT_EQ(probe.at(r.right - 1, r.bottom - 1), kCellFrame);
    EXPECT_EQ(probe.at(r.left + 1, r.top + 1), GetSysColor(COLOR_WINDOW));
    // The seven strokes, three pixels each, and nothing below them.
    const int strokes[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
    // Each pair is the x offset and the top y offset of one vertical stroke, measured from the
    // corner of the box.
    for (const auto& s : strokes) {
        for (int dy = 0; dy < 3; ++dy)
            EXPECT_EQ(probe.at(r.left + s[0], r.top + s[1] + dy), kCellTick) << s[0] << ", " << s[1] + dy;
        EXPECT_NE(probe.at(r.left + s[0], r.top + s[1] + 3), kCellTick) << s[0];
    }
    // Seven strokes of three pixels make 21, so no tick pixel lies anywhere else, above a stroke
    // for instance.
    EXPECT_EQ(probe.count(kCellTick), 21);

    box.SetCheck(0);
    DrawingProbe unchecked(60, 40, kCellBackground);
    box.Draw(&unchecked.dc, CRect(0, 0, 60, 40));
    EXPECT_EQ(unchecked.count(kCellTick), 0);
}

// Each case spoils one condition of a drawing that otherwise works: check state 2, a rect of zero
// width, an owner whose window was never created, and no owner at all. Draw then reports 0 pixels
// used.
TEST(InCellControls, ABoxWithoutStateWidthOrOwnerWindowDrawsNothing)
{
    CellRig rig;
    CWnd gone;
    struct Case {
        CWnd* owner;
        int state;
        CRect rect;
    };
    for (const Case& c : {Case{&rig.owner, 2, CRect(0, 0, 60, 40)}, Case{&rig.owner, 1, CRect(10, 0, 10, 40)},
                          Case{&gone, 1, CRect(0, 0, 60, 40)}, Case{nullptr, 1, CRect(0, 0, 60, 40)}}) {
        CXCheckbox box(c.owner);
        box.SetCheck(c.state);
        DrawingProbe probe(60, 40, kCellBackground);
        EXPECT_EQ(box.Draw(&probe.dc, c.rect), 0);
        EXPECT_EQ(probe.drawnCount(), 0);
    }
}

TEST(InCellControls, TheRadioButtonDrawsARingAndWhenCheckedADotThreePixelsIn)
{
    CellRig rig;
    CXRadioButton radio(&rig.owner);
    EXPECT_EQ(radio.GetCheck(), 0) << "made unchecked";
    DrawingProbe off(60, 40, kCellBackground);
    radio.Draw(&off.dc, CRect(0, 0, 60, 40));
    // Read after Draw, which places the control in its cell. The second drawing uses the same
    // cell, so the rect and its centre serve for both.
    const CRect r = radio.GetRect();
    const CPoint centre = r.CenterPoint();
    EXPECT_EQ(off.at(centre.x, centre.y), kCellFrame);
    EXPECT_EQ(off.at(r.left, r.top), GetSysColor(COLOR_WINDOW)) << "the corner lies outside the ring";
    EXPECT_EQ(off.count(kCellTick), 0);

    radio.SetCheck(1);
    DrawingProbe on(60, 40, kCellBackground);
    radio.Draw(&on.dc, CRect(0, 0, 60, 40));
    EXPECT_EQ(on.at(centre.x, centre.y), kCellTick);
    EXPECT_EQ(on.at(r.left + 1, centre.y), kCellFrame) << "the ring outside the dot";
    EXPECT_EQ(on.at(r.left + 3, centre.y), kCellTick) << "the dot starts three pixels in";
    EXPECT_EQ(on.at(r.left + 2, centre.y), kCellFrame);
}

TEST(InCellControls, ADisabledButtonEmbossesItsText)
{
    CellRig rig;
    CXButton button(&rig.owner, L"IIII", 0);
    const CRect face(0, 0, 80, 30);
    // Counts one colour at least 3 pixels in from the edges of the 80 x 30 face. The frame uses
    // the same highlight and shadow colours as the embossed text and would otherwise be counted
    // with it.
    auto inside = [&](const DrawingProbe& probe, COLORREF color) {
        int n = 0;
        for (int y = 3; y < 27; ++y)
            for (int x = 3; x < 77; ++x)
                n += probe.at(x, y) == color;
        return n;
    };
    DrawingProbe enabled(80, 30, kCellBackground);
    button.Draw(&enabled.dc, face);
    EXPECT_EQ(enabled.at(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the raised frame";
    EXPECT_GT(inside(enabled, GetSysColor(COLOR_BTNTEXT)), 0);
    EXPECT_EQ(inside(enabled, GetSysColor(COLOR_BTNHIGHLIGHT)), 0);
    EXPECT_EQ(button.GetRect(), face);

    button.SetEnabled(false);
    DrawingProbe disabled(80, 30, kCellBackground);
    button.Draw(&disabled.dc, face);
    EXPECT_EQ(inside(disabled, GetSysColor(COLOR_BTNTEXT)), 0);
    const int shadow = inside(disabled, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_GT(shadow, 0);
    EXPECT_GT(inside(disabled, GetSysColor(COLOR_BTNHIGHLIGHT)), 0) << "the highlight shows right of the shadow";
    // The highlight copy lies one pixel right of and below the shadow text.
    auto extent = [&](COLORREF color) {
        // Starts inside out, so the first matching pixel sets all four sides. Right and bottom are
        // the last matching pixels themselves, not one past them as is usual for a CRect.
        CRect box(80, 30, 0, 0);
        for (int y = 3; y < 27; ++y)
            for (int x = 3; x < 77; ++x)
                if (disabled.at(x, y) == color)
                    box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x),
                                std::max<int>(box.bottom, y));
        return box;
    };
    const CRect dark = extent(GetSysColor(COLOR_BTNSHADOW));
    const CRect light = extent(GetSysColor(COLOR_BTNHIGHLIGHT));
    // Only the right and bottom edges are compared, because where the two copies overlap one hides
    // the other and the highlight's left and top edges may be covered.
    EXPECT_EQ(light.right, dark.right + 1);
    EXPECT_EQ(light.bottom, dark.bottom + 1);

    button.SetEnabled(true);
    button.SetPressed(true);
    DrawingProbe pressed(80, 30, kCellBackground);
    button.Draw(&pressed.dc, face);
    // The top left corner was highlight in the raised state; pressing turns it to shadow.
    EXPECT_EQ(pressed.at(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pressed.at(79, 29), GetSysColor(COLOR_BTNSHADOW));
}

TEST(InCellControls, EscapeInTheEditTellsTheOwnerExactlyOnce)
{
    CellRig rig;
    CXEdit edit(&rig.owner, L"liver", RGB(0, 0, 0), RGB(255, 255, 255), false);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 40), &rig.owner, CXEdit::kControlId));
    EXPECT_EQ(edit.GetWindowText(), L"liver");
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5) << "the text starts all selected";
    // Nothing here called SetFocus: creating the edit gives it the focus.
    EXPECT_EQ(CWnd::GetFocus(), &edit);

    // Escape arrives twice, as a key and as a character, and only the first is reported.
    QTest::keyClick(edit.widget(), Qt::Key_Escape);
    edit.SendMessage(WM_CHAR, VK_ESCAPE);
    EXPECT_EQ(rig.owner.count(WM_XEDIT_VK_ESCAPE), 1);
    rig.elsewhere.SetFocus();
    EXPECT_EQ(rig.owner.count(WM_XEDIT_KILL_FOCUS), 0) << "the first notification wins";

    // A fresh edit is needed because the first has already sent its one notification and stays
    // silent when it loses the focus.
    CXEdit second(&rig.owner, L"", RGB(0, 0, 0), RGB(255, 255, 255), false);
    second.Create(WS_CHILD | WS_VISIBLE, CRect(10, 50, 200, 80), &rig.owner, CXEdit::kControlId);
    QTest::keyClicks(second.widget(), "a");
    EXPECT_EQ(second.GetWindowText(), L"a") << "other characters are typed";
    rig.elsewhere.SetFocus();
    EXPECT_EQ(rig.owner.count(WM_XEDIT_KILL_FOCUS), 1);
    EXPECT_EQ(rig.owner.count(WM_XEDIT_VK_ESCAPE), 1);
}

TEST(InCellControls, KeepFocusTakesTheFocusBackAndLinesBreakWithCarriageReturns)
{
    CellRig rig;
    CXEdit edit(&rig.owner, L"", RGB(0, 0, 0), RGB(255, 255, 255), true);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(10, 10, 200, 80), &rig.owner,
                            CXEdit::kControlId));
    QTest::mouseClick(rig.elsewhere.widget(), Qt::LeftButton);
    rig.elsewhere.SetFocus();
    // The condition never holds, so this merely runs events for a while and lets a delayed return
    // of the focus happen.
    runQtUntil([] { return false; }, 30);
    EXPECT_EQ(CWnd::GetFocus(), &edit);
    EXPECT_EQ(rig.owner.count(WM_XEDIT_KILL_FOCUS), 0);

    // An existing "\r\n" stays a single break, while the lone "\n" before c gains its carriage
    // return.
    edit.SetWindowText(L"a\r\nb\nc");
    EXPECT_EQ(edit.GetWindowText(), L"a\r\nb\r\nc");
    edit.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x\n\ny"));
    EXPECT_EQ(edit.GetWindowText(), L"x\r\n\r\ny");
    // One text however it is asked: through the window layer's class, or
    // by message, where a short buffer takes what fits.
    const CWnd& window = edit;
    EXPECT_EQ(window.GetWindowText(), L"x\r\n\r\ny");
    wchar_t buffer[16] = {};
    // The carriage returns count: x, two breaks of two characters each, and y make 6.
    EXPECT_EQ(edit.SendMessage(WM_GETTEXTLENGTH), 6);
    EXPECT_EQ(edit.SendMessage(WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_EQ(std::wstring(buffer), L"x\r\n\r\ny");
    // The size includes the terminating null, so a buffer of 4 takes three characters: x, "\r" and
    // "\n".
    EXPECT_EQ(edit.SendMessage(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::wstring(buffer), L"x\r\n");

    CXEdit single(&rig.owner, L"", RGB(0, 0, 0), RGB(255, 255, 255), false);
    single.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 200, 120), &rig.owner, CXEdit::kControlId);
    single.SetWindowText(L"p q");
    EXPECT_EQ(single.GetWindowText(), L"p q");
    EXPECT_EQ(single.SendMessage(WM_GETTEXTLENGTH), 3);
}

TEST(InCellControls, TheComboListSizesToWholeRowsAndReportsKeysAndReleases)
{
    CellRig rig;
    CXComboList drop(&rig.owner);
    ASSERT_TRUE(drop.CreateEx(0, nullptr, L"", WS_CHILD, CRect(20, 20, 140, 95), &rig.owner, 9));
    CListBox* list = drop.GetListBox();
    for (const wchar_t* name : {L"apex", L"base", L"crest", L"dome", L"edge", L"flank", L"groove", L"hilum"})
        list->AddString(name);
    // Set before Show, which fits the window to whole rows: (75 - 4) / 20 gives 3 rows, hence a
    // height of 64.
    list->SetItemHeight(0, 20);
    list->SetCurSel(4);
    drop.Show(16);
    CRect placed;
    drop.GetWindowRect(&placed);
    EXPECT_EQ(placed.Height(), 3 * 20 + 4) << "three whole rows of the 75 pixels asked";
    EXPECT_EQ(list->GetTopIndex(), 3) << "the row before the selection at the top";
    // The scroll bar follows the selection, 4, and not the top row, 3.
    EXPECT_EQ(drop.GetScrollBar()->GetScrollPos(), 4);
    EXPECT_EQ(CWnd::GetFocus(), list);

    QWidget* keys = list->widget();
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(list->GetCurSel(), 5);
    EXPECT_EQ(drop.GetScrollBar()->GetScrollPos(), 5);
    // The search runs forward from flank at 5 and does not wrap round to base at 1.
    QTest::keyClick(keys, Qt::Key_B);
    EXPECT_EQ(list->GetCurSel(), 5) << "no entry from the selection on starts with b";
    QTest::keyClick(keys, Qt::Key_H);
    EXPECT_EQ(list->GetCurSel(), 7);
    EXPECT_EQ(drop.GetScrollBar()->GetScrollPos(), 7);
    // Down, B and H are each reported, even B, which moved nothing.
    EXPECT_EQ(rig.owner.count(WM_XCOMBOLIST_KEYDOWN), 3);
    QTest::keyClick(keys, Qt::Key_Return);
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_EQ(rig.owner.count(WM_XCOMBOLIST_VK_RETURN), 1);
    EXPECT_EQ(rig.owner.count(WM_XCOMBOLIST_VK_ESCAPE), 1);
    // At rows of 20 pixels, y 30 falls in the second visible row.
    QTest::mouseClick(keys, Qt::LeftButton, {}, QPoint(10, 30));
    EXPECT_EQ(rig.owner.count(WM_XCOMBOLIST_LBUTTONUP), 1);
}

TEST(InCellControls, TheCellComboTellsItsOwnerOfEscapeAndOfAChoice)
{
    CellRig rig;
    CXCombo combo(&rig.owner);
    ASSERT_TRUE(combo.CreateEx(0, CAdvComboBox::kClassName, L"", WS_POPUP | WS_VISIBLE | CBS_DROPDOWNLIST,
                               CRect(20, 20, 140, 40), &rig.owner, 10));
    combo.AddString(L"left");
    combo.AddString(L"right");
    combo.SetFocus();
    // The key and its character each run the box's cancel hook.
    QTest::keyClick(combo.widget(), Qt::Key_Escape);
    EXPECT_EQ(rig.owner.count(WM_XCOMBOLIST_VK_ESCAPE), 2);
    combo.SendMessage(WM_ACB_TOGGLE);
    ASSERT_NE(combo.GetDropWnd(), nullptr);
    // Selects by index, so 1 is "right"; the owner hears of the finished choice once, after the
    // close-up.
    combo.SendMessage(WM_ACB_SELECT, 1);
    combo.SendMessage(WM_ACB_CLOSEUP);
    EXPECT_EQ(combo.GetWindowText(), L"right");
    EXPECT_EQ(rig.owner.count(WM_XCOMBOLIST_COMPLETE), 1);
    // Runs events while the combo and its owner still exist, so that work left queued by the
    // close-up does not outlive them.
    runQtUntil([] { return false; }, 20);
}

TEST(InCellControls, WithTheThemeModuleTheControlsDrawThemedAndReopenTheSharedTheme)
{
    CellRig rig;
    // The module file is changed again before anything is drawn, so the controls have to find the
    // fake module while they are constructed.
    platform::modules::setModuleFile(L"UxTheme.dll", KVZ_FAKE_THEME_PATH);
    // Held by pointer so that it can be destroyed in mid-test, ahead of the other controls.
    auto first = std::make_unique<CXCheckbox>(&rig.owner);
    CXRadioButton second(&rig.owner);
    CXButton button(&rig.owner, L"", 0);
    platform::modules::setModuleFile(L"UxTheme.dll", "");
    first->SetCheck(1);
    struct Case {
        bool hot;
        bool pressed;
        bool enabled;
        int state;
    };
    // Checked states: normal 5, hot 6, pressed 7, disabled 8.
    for (const Case& c : {Case{false, false, true, 5}, Case{true, false, true, 6}, Case{true, true, true, 7},
                          Case{true, true, false, 8}}) {
        // Pressed wins over hot, and disabled over both: the third case is hot and pressed and
        // gives 7, the fourth adds disabled and gives 8.
        first->SetHot(c.hot);
        first->SetPressed(c.pressed);
        first->SetEnabled(c.enabled);
        DrawingProbe probe(60, 40, kCellBackground);
        first->Draw(&probe.dc, CRect(0, 0, 60, 40));
        const CPoint centre = first->GetRect().CenterPoint();
        EXPECT_EQ(probe.at(centre.x, centre.y), fakeThemePartColor(3, c.state)) << c.state;
    }
    // The last box of the shared theme goes: the next drawing opens it again.
    first.reset();
    DrawingProbe radio(60, 40, kCellBackground);
    second.Draw(&radio.dc, CRect(0, 0, 60, 40));
    const CPoint centre = second.GetRect().CenterPoint();
    // Part 2 is the radio button in the Windows button theme; unchecked and neither hot nor
    // pressed, it is in state 1.
    EXPECT_EQ(radio.at(centre.x, centre.y), fakeThemePartColor(2, 1));

    second.SetUseTheme(false);
    DrawingProbe flat(60, 40, kCellBackground);
    second.Draw(&flat.dc, CRect(0, 0, 60, 40));
    EXPECT_EQ(flat.at(centre.x, centre.y), kCellFrame) << "a control told not to use the theme draws flat";

    button.SetHot(true);
    DrawingProbe pushed(40, 20, kCellBackground);
    button.Draw(&pushed.dc, CRect(0, 0, 40, 20));
    // Part 1 is the push button, and 2 is its hot state.
    EXPECT_EQ(pushed.at(20, 10), fakeThemePartColor(1, 2));
}

} // namespace
