/*
 * Checks report pages as live windows: what the adds set up in their controls, how clicks, keys
 * and focus changes are acted on, and what gets painted. Input goes in either as window messages
 * or as Qt mouse and key events on a control's widget, and results are read from the controls,
 * their _controlData records or grabbed pixels. Tests that depend on focus first make the rig's
 * screen the active window and then pump events until the focus has moved. The print flag
 * conversions are static calls and need no window.
 */
#include "ReportRig.h"

#include "Reporting/CColoredButton.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CReportBitmap.h"
#include "Reporting/CVxgGraph.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Sends both halves of a click at the point 3, 3 of the button. SendMessage returns only after the
// message has been handled, so callers can check the outcome at once.
void pressAndRelease(CWnd& button)
{
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

CCustomCombo* comboWith(CReportPageWnd& page, int id, int top, const wchar_t* tag,
                        std::initializer_list<const wchar_t*> items, int dropList = 1)
{
    CCustomCombo* combo = page.AddCombo(id, CRect(10, top, 200, top + 24), tag, L"", 0, 0, dropList, 0, 1);
    for (const wchar_t* item : items)
        combo->AddString(item);
    // Leaves the last item selected, so a later move to index 0 or to an earlier entry is a
    // visible change. The size is cast before the subtraction, so an empty list gives -1, which
    // selects nothing, instead of wrapping round.
    combo->SetCurSel(static_cast<int>(items.size()) - 1);
    return combo;
}

struct PrintFlagCase {
    int flags;
    const wchar_t* visibility;
    const wchar_t* font;
};

} // namespace

TEST(ReportPagePrintFlags, FlagsAndTextsConvertBothWays)
{
    // Where several bits are set, one wins. 5 holds 1 and 4 and reads as visible, while 6 holds 4
    // and 2 and reads as linked. Among the font bits, 0x50 holds 0x40 and 0x10 and reads as
    // regular, and 0xC0 holds 0x80 and 0x40 and reads as heading1. With none of the three low bits
    // set, the control is not visible.
    const PrintFlagCase toText[] = {
        {0x21, L"visible", L"bold"},        {5, L"visible", L""},
        {0x82, L"visible if contains data", L"heading2"}, {0x06, L"linked to other control", L""},
        {0x50, L"not visible", L"regular"}, {0xC0, L"not visible", L"heading1"},
    };
    for (const PrintFlagCase& c : toText) {
        // Both strings are made afresh for each case. A font string kept from the case before
        // would still say bold when 5, which has no font bit, is parsed.
        CString visibility;
        CString font;
        CReportPageWnd::ParsePrintSetting(c.flags, visibility, font);
        EXPECT_EQ(visibility.str(), c.visibility) << c.flags;
        EXPECT_EQ(font.str(), c.font) << c.flags;
    }
    // Without a font bit the font text stays as it was.
    CString visibility;
    CString font = L"heading1";
    CReportPageWnd::ParsePrintSetting(1, visibility, font);
    EXPECT_EQ(font, L"heading1");

    // The texts are matched without regard to case. The text not visible gives 0 and drops the
    // font as well, while an unknown visibility keeps the font bit, 0x10 for regular, and an
    // unknown font keeps the visibility bit.
    const PrintFlagCase toFlags[] = {
        {0x21, L"visible", L"bold"},
        {0, L"not visible", L"bold"},
        {0x82, L"visible if contains data", L"heading2"},
        {0x44, L"Linked To Other Control", L"HEADING1"},
        {0x10, L"shown", L"regular"},
        {1, L"visible", L"fancy"},
    };
    for (const PrintFlagCase& c : toFlags)
        EXPECT_EQ(CReportPageWnd::ParsePrintSetting(c.visibility, c.font), c.flags) << c.visibility << c.font;
}

TEST(ReportPageControls, LinesListsChartsAndPicturesAreAddedAndCopied)
{
    ReportRig rig;
    ScratchFolder scratch;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::filesystem::path picture = scratch.path() / "logo.png";
    // AddBitmap is given a path, so a real picture has to be on disk before the page is filled.
    ASSERT_TRUE(red.save(QString::fromStdString(picture.string())));

    CReportPageWnd& page = *rig.page;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.AddLine(CPoint(0, 10 * i), CPoint(800, 10 * i), 0, 1)->id, 301 + i);
    CListCtrl* list = page.AddListbox(5, CRect(10, 100, 300, 200), L"[list]", L"", 0, 1, 0, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_CHECKBOXES);
    EXPECT_EQ(list->GetTextColor(), 0xF0F0F0u);
    EXPECT_EQ(list->GetTextBkColor(), kRigControlColour);
    EXPECT_FALSE(list->IsWindowEnabled());
    list->InsertItem(0, L"row");
    // The call passes no texts or colours, so the title, the caption and the colours checked below
    // are ones the page supplies.
    CVxgGraph* chart = page.AddChart(6, CRect(300, 100, 600, 300), 0, 1);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetWindowText(), L"graph title");
    EXPECT_EQ(chart->GetXCaption(), L"X axis");
    EXPECT_EQ(chart->GetGridColor(), kRigChartColour);
    EXPECT_EQ(chart->GetPlotAreaColor(), kRigSecondChartColour);
    EXPECT_EQ(chart->GetFrameColor(), kRigPageColour);
    EXPECT_EQ(chart->GetAxesColor(), 0xFAFAFAu);
    EXPECT_TRUE(chart->GetProperty7());
    ASSERT_NE(page.AddBitmap(7, CRect(10, 300, 110, 360), CString(picture.wstring()), 0, 1), nullptr);
    EXPECT_EQ(page.AddBitmap(7, CRect(10, 300, 110, 360), L"", 0, 1), nullptr);
    // A combo box's window has room for its list; its record does not.
    CCustomCombo* combo = page.AddCombo(8, CRect(10, 400, 200, 424), L"", L"", 0, 0, 1, 0, 1);
    CRect dropped;
    combo->GetDroppedControlRect(&dropped);
    // The box is added 24 high and its window gets another 150 for the open list, which makes 174;
    // the record keeps the 24.
    EXPECT_EQ(dropped.Height(), 174);
    EXPECT_EQ(page.GetControlByID(8)->rect.Height(), 24);

    CReportPageWnd* copy = rig.report.AddPage(0);
    // The target page gets a line of its own first, so that 301 is taken when the copy arrives.
    // CopyPage adds to what is there: the old line stays at index 0 and the three copied ones
    // follow as 302, 303 and 304.
    copy->AddLine(CPoint(0, 0), CPoint(10, 0), 0, 1);
    ASSERT_TRUE(copy->CopyPage(&page));
    // The copied lines take the next free ids.
    EXPECT_EQ(copy->GetControl(1)->id, 302);
    EXPECT_EQ(copy->GetControl(3)->id, 304);
    auto* copiedList = dynamic_cast<CListCtrl*>(copy->GetControlByID(5)->wnd);
    ASSERT_NE(copiedList, nullptr);
    // The source list has one row, but the rows stay behind, unlike the entries of a combo box,
    // which are copied.
    EXPECT_EQ(copiedList->GetItemCount(), 0);
    EXPECT_NE(dynamic_cast<CVxgGraph*>(copy->GetControlByID(6)->wnd), nullptr);
    auto* copiedPicture = dynamic_cast<CReportBitmap*>(copy->GetControlByID(7)->wnd);
    ASSERT_NE(copiedPicture, nullptr);
    ASSERT_NE(copiedPicture->GetPicture(), nullptr);
    // The record keeps the picture's path in its tag, and the copied control has a picture loaded
    // as well.
    EXPECT_EQ(copy->GetControlByID(7)->tag.str(), picture.wstring());
    // Lookup by index throws outside the range, whereas lookup by id or by window answers null.
    EXPECT_THROW(copy->GetControl(copy->GetControlCount()), std::invalid_argument);
    EXPECT_THROW(copy->GetControl(-1), std::invalid_argument);
}

TEST(ReportPageControls, SortingOrdersByTopThenLeft)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    // The tops are 120, 100, 100 and 100 and the lefts 5, 10, 5 and 5, so the order has to become
    // 3, 4, 2, 1. Controls 3 and 4 share a corner and are expected in the order they were added.
    page.AddStatic(1, CRect(5, 120, 50, 140), L"c", L"", L"", 0, 0, 0, 0, 1);
    page.AddStatic(2, CRect(10, 100, 50, 120), L"b", L"", L"", 0, 0, 0, 0, 1);
    page.AddStatic(3, CRect(5, 100, 50, 120), L"a", L"", L"", 0, 0, 0, 0, 1);
    page.AddStatic(4, CRect(5, 100, 50, 120), L"a2", L"", L"", 0, 0, 0, 0, 1);
    page.SortControls();
    std::vector<int> ids;
    for (int i = 0; i < page.GetControlCount(); ++i)
        ids.push_back(page.GetControl(i)->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(CReportPageWnd::GetControlText(*page.GetControl(0)), L"a");
}

TEST(ReportPageControls, TheTitleFollowsTheInstitutionSettings)
{
    ScratchFolder scratch;
    // The folder is set by a static call and so would outlast this test; the last line sets it to
    // an empty path.
    platform::ProfileStore::setFolder(scratch.path());
    // Mode 0 shows the institution's name, mode 1 the report title, and mode 2 both, joined by a
    // dash. Without a stored name, modes 0 and 2 show the title alone.
    struct Case {
        int mode;
        const wchar_t* institution;
        const wchar_t* shown;
    } cases[] = {
        {0, nullptr, L"Ultrasound Report"},
        {0, L"City Clinic", L"City Clinic"},
        {1, L"City Clinic", L"Ultrasound Report"},
        {2, L"City Clinic", L"City Clinic - Ultrasound Report"},
        {2, nullptr, L"Ultrasound Report"},
    };
    for (const Case& c : cases) {
        ReportRig rig;
        sysutil::WriteProfileInt(L"Settings", L"ReportTitleFrom", c.mode);
        sysutil::WriteProfileStringW(L"Settings", L"InstitutionName", c.institution ? c.institution : L"");
        // A null name stands for a value that is absent, not for an empty text, so the entry just
        // written is removed again.
        if (!c.institution)
            sysutil::DeleteProfileValue(L"Settings", L"InstitutionName");
        rig.page->AddStatic(1, CRect(0, 0, 300, 20), L"", L"[TITLE]", L"", 0, 0, 0, 0, 1);
        // The settings take effect when the [TITLE] tag is replaced, so they have to be written
        // before this call.
        rig.page->ReplaceTag(L"[TITLE]", L"Ultrasound Report", 0);
        EXPECT_EQ(CReportPageWnd::GetControlText(*rig.page->GetControl(0)), c.shown) << c.mode;
    }
    platform::ProfileStore::setFolder({});
}

TEST(ReportPageRouting, DefaultAndClearButtonsSetTheirComboGroup)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    CCustomCombo* withNormal = comboWith(page, 1, 10, L"grp", {L"Abnormal", L"Normal", L"Other"});
    CCustomCombo* without = comboWith(page, 2, 40, L"grp", {L"Left", L"Right"});
    CCustomCombo* elsewhere = comboWith(page, 3, 70, L"other", {L"One", L"Normal"});
    CColoredButton* defaults = page.AddButton(4, CRect(10, 100, 90, 120), L"Default", L"grp", L"", 0, 0, 1);
    CColoredButton* clear = page.AddButton(5, CRect(100, 100, 190, 120), L"Clear", L"grp", L"", 0, 0, 1);
    CColoredButton* locked = page.AddButton(6, CRect(200, 100, 290, 120), L"Default", L"other", L"", 0, 0, 1);
    // Moved off Normal, which sits at index 1 here, so that a Default press reaching this box
    // would show as a change.
    elsewhere->SetCurSel(0);

    // Default selects the entry Normal where a box has one, index 1 in the first box, and the
    // first entry where it has none. The box tagged other does not belong to the button's group
    // and stays put.
    pressAndRelease(*defaults);
    EXPECT_EQ(withNormal->GetCurSel(), 1);
    EXPECT_EQ(without->GetCurSel(), 0);
    EXPECT_EQ(elsewhere->GetCurSel(), 0);
    // Puts the second box back on Right, so that Clear has something to change in both boxes: the
    // first goes from 1 to 0 and so does this one.
    without->SetCurSel(1);
    pressAndRelease(*clear);
    EXPECT_EQ(withNormal->GetCurSel(), 0);
    EXPECT_EQ(without->GetCurSel(), 0);
    // The flag is set straight on the record. This button shares its tag with the third box, so
    // without the flag the press would move that box to Normal.
    page.GetControlByID(6)->readOnly = 1;
    pressAndRelease(*locked);
    EXPECT_EQ(elsewhere->GetCurSel(), 0);
}

TEST(ReportPageRouting, RadioGroupsSpanThePageByTagAndToggleRadiosFlip)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    // The two radios tagged side are far apart and the one tagged mood is added between them, so
    // neither position nor order of adding can form the group, only the tag.
    CButton* first = page.AddRadio(1, CRect(10, 10, 100, 30), L"Yes", L"side", L"", 0, 0, 0, 1);
    CButton* other = page.AddRadio(2, CRect(10, 300, 100, 320), L"Maybe", L"mood", L"", 0, 0, 0, 1);
    CButton* second = page.AddRadio(3, CRect(300, 10, 400, 30), L"No", L"side", L"", 0, 0, 0, 1);
    CButton* toggle = page.AddRadio(4, CRect(10, 400, 100, 420), L"Flag", L"flag", L"[RADIO_TOGGLE]", 0, 0, 0, 1);

    QTest::mouseClick(first->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(other->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(first->GetCheck(), BST_CHECKED);
    EXPECT_EQ(other->GetCheck(), BST_CHECKED);
    QTest::mouseClick(second->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(second->GetCheck(), BST_CHECKED);
    EXPECT_EQ(first->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(other->GetCheck(), BST_CHECKED);

    // An ordinary radio stays checked when it is clicked again. The second tag [RADIO_TOGGLE]
    // makes this one flip, so three clicks give checked, unchecked, checked.
    for (int expected : {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}) {
        QTest::mouseClick(toggle->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(toggle->GetCheck(), expected);
    }
    // The toggle has a tag of its own, so its clicks must not clear the choice in the side group.
    EXPECT_EQ(second->GetCheck(), BST_CHECKED);
}

TEST(ReportPageRouting, ANewComboTextIsAddedOnceOnLeaving)
{
    ReportRig rig;
    GuiMessagePump pump;
    // The closing 0 makes the box editable instead of list-only, which gives it a text field to
    // type into.
    CCustomCombo* combo = comboWith(*rig.page, 1, 10, L"", {L"Left"}, 0);
    CCustomEdit* other = rig.page->AddEdit(2, CRect(10, 100, 200, 124), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    COMBOBOXINFO info;
    ASSERT_TRUE(combo->GetComboBoxInfo(&info));
    // The text field is a window of its own inside the combo box, and hwndItem is its handle.
    // Focus and typing have to go there, not to the box.
    CWnd* field = CWnd::FromHandle(info.hwndItem);
    // Qt gives a widget the keyboard focus only while its window is active, so the activation is
    // awaited before a field is focused.
    QApplication::setActiveWindow(rig.screen.widget());
    runQtUntil([&] { return rig.screen.widget()->isActiveWindow(); });

    // The new text is taken over when the focus leaves the field, so each round ends by focusing
    // the other edit. Both focus changes are waited for, since they may arrive only once events
    // are pumped.
    const auto typeAndLeave = [&](const char* text) {
        field->SetFocus();
        runQtUntil([&] { return field->widget()->hasFocus(); });
        auto* line = qobject_cast<QLineEdit*>(field->widget());
        // ASSERT_NE needs a function that returns nothing, as this lambda does, and a failure here
        // leaves the lambda but not the test.
        ASSERT_NE(line, nullptr);
        line->clear();
        QTest::keyClicks(line, text);
        other->SetFocus();
        runQtUntil([&] { return other->widget()->hasFocus(); });
    };
    // Both is not in the list yet, so leaving the field appends it at index 1 and selects it.
    typeAndLeave("Both");
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetLBText(1), L"Both");
    EXPECT_EQ(combo->GetCurSel(), 1);
    // The text is in the list by now, so typing it a second time must leave the count at 2, as
    // must Left, which was there from the start.
    typeAndLeave("Both");
    EXPECT_EQ(combo->GetCount(), 2);
    typeAndLeave("Left");
    EXPECT_EQ(combo->GetCount(), 2);
}

TEST(ReportPageRouting, LinesPaintBlackWithAGreyShadow)
{
    ReportRig rig;
    rig.page->AddLine(CPoint(20, 50), CPoint(300, 50), 0, 1);
    rig.page->AddLine(CPoint(400, 100), CPoint(400, 200), 0, 1);
    auto probe = grabbed(*rig.page, kRigPageColour);
    // The shadow lies one pixel down and to the right. For the level line y 50 is black, y 51
    // grey, and y 49 and 52 keep the page colour; for the upright line x 400 is black and x 401
    // grey.
    EXPECT_EQ(probe->at(100, 50), RGB(0, 0, 0));
    EXPECT_EQ(probe->at(101, 51), 0x808080u);
    EXPECT_EQ(probe->at(100, 52), kRigPageColour);
    EXPECT_EQ(probe->at(400, 150), RGB(0, 0, 0));
    EXPECT_EQ(probe->at(401, 151), 0x808080u);
    EXPECT_EQ(probe->at(100, 49), kRigPageColour);
}

TEST(ReportPageControls, ReadOnlyAndListOnlyChangeTheControls)
{
    ReportRig rig;
    CReportPageWnd& page = *rig.page;
    CCustomEdit* edit = page.AddEdit(1, CRect(10, 10, 200, 30), L"text", L"", L"", 0, 0, 0, 0, 0, 1);
    page.AddCheckbox(2, CRect(10, 40, 200, 60), L"Check", L"", L"", 0, 0, 0, 1);
    page.SetReadOnly(page.GetControlByID(1), 1);
    page.SetReadOnly(page.GetControlByID(2), 1);
    // Read-only takes two forms: an edit gets the ES_READONLY style, while a checkbox has its
    // window disabled and enabled again when the setting is taken back.
    EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
    EXPECT_EQ(page.GetControlByID(1)->readOnly, 1);
    EXPECT_FALSE(page.GetControlByID(2)->wnd->IsWindowEnabled());
    page.SetReadOnly(page.GetControlByID(2), 0);
    EXPECT_TRUE(page.GetControlByID(2)->wnd->IsWindowEnabled());

    CCustomCombo* combo = comboWith(page, 3, 80, L"[side]", {L"Left", L"Right"}, 1);
    combo->SendMessage(CB_SETITEMDATA, 1, 42);
    // Set on the record beforehand to show that the remake does not carry it over: readOnly is 1
    // before the call and 0 after it.
    page.GetControlByID(3)->readOnly = 1;
    page.SetListOnlyCombo(page.GetControlByID(3), 0);
    const _controlData* again = page.GetControlByID(3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(page.GetControlCount(), 3);
    EXPECT_EQ(again->dropList, 0);
    EXPECT_EQ(again->readOnly, 0);
    auto* made = dynamic_cast<CComboBox*>(again->wnd);
    ASSERT_NE(made, nullptr);
    // The old pointer is only compared here and must not be used any more, since its window has
    // been replaced.
    EXPECT_NE(made, combo);
    // CBS_DROPDOWNLIST has the bits of both CBS_DROPDOWN and CBS_SIMPLE, so it serves as the mask
    // for the box's kind.
    EXPECT_EQ((made->GetStyle() & CBS_DROPDOWNLIST), CBS_DROPDOWN);
    EXPECT_EQ(made->GetCount(), 2);
    // The selection and the item data survive the remake, so the entries have to be carried over
    // under their old indexes.
    EXPECT_EQ(made->GetCurSel(), 1);
    EXPECT_EQ(made->SendMessage(CB_GETITEMDATA, 1), 42);
}

TEST(ReportPageRouting, ACheckListRowIsTickedByAClickOnItsBox)
{
    ReportRig rig;
    CListCtrl* list = rig.page->AddListbox(5, CRect(10, 10, 310, 200), L"", L"", 0, 0, 0, 1);
    LVCOLUMNW column;
    // The mask says which members of the structure count; the others are not set here.
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 150;
    column.pszText = L"Print";
    list->InsertColumn(0, &column);
    list->InsertItem(0, L"BPD");
    list->InsertItem(1, L"HC");
    // Worked out from the list's own measures, so the click hits the first row whatever the height
    // of the header or the font. At x 8 it falls on the box, and at x 100 on the text inside the
    // 150 wide column.
    const int rowMiddle = list->RowsTop() + list->RowHeight() / 2;
    QTest::mouseClick(list->widget(), Qt::LeftButton, {}, QPoint(8, rowMiddle));
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_FALSE(list->GetCheck(1));
    // A click on the text selects the row and leaves the box alone.
    QTest::mouseClick(list->widget(), Qt::LeftButton, {}, QPoint(100, rowMiddle + list->RowHeight()));
    EXPECT_FALSE(list->GetCheck(1));
    // A second click on the same box takes the tick away again.
    QTest::mouseClick(list->widget(), Qt::LeftButton, {}, QPoint(8, rowMiddle));
    EXPECT_FALSE(list->GetCheck(0));
}

TEST(ReportPageRouting, EnterInAMeasurementFieldHandsTheFocusToThePage)
{
    ReportRig rig;
    // The two edits differ in their id and in the next to last argument, and only this one gives
    // up the focus on Enter.
    CCustomEdit* field = rig.page->AddEdit(500, CRect(10, 10, 200, 30), L"4.2", L"", L"", 0, 0, 0, 0, 1, 1);
    CCustomEdit* plain = rig.page->AddEdit(7, CRect(10, 40, 200, 60), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    QApplication::setActiveWindow(rig.screen.widget());
    runQtUntil([&] { return rig.screen.widget()->isActiveWindow(); });
    // The message carries no window handle, so the page has to tell from the focus which field the
    // Enter belongs to.
    MSG enter{};
    enter.message = WM_CHAR;
    enter.wParam = 13;

    plain->SetFocus();
    runQtUntil([&] { return plain->widget()->hasFocus(); });
    // Called directly, without going through the message loop. The plain edit must still have the
    // focus afterwards.
    rig.page->PreTranslateMessage(&enter);
    EXPECT_EQ(CWnd::GetFocus(), plain);
    field->SetFocus();
    runQtUntil([&] { return field->widget()->hasFocus(); });
    rig.page->PreTranslateMessage(&enter);
    // The focus may move only once events are pumped, so the check waits for it.
    EXPECT_TRUE(runQtUntil([&] { return CWnd::GetFocus() == rig.page; }));
}
