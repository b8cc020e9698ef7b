#include "ReportRig.h"

#include "Reporting/CColoredButton.h"
#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/ReportColours.h"
#include "commonui/IStateChangeConsumer.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// The box around the pixels of one colour; none when there are none.
std::optional<CRect> boxOf(const DrawingProbe& probe, int width, int height, COLORREF colour)
{
    std::optional<CRect> box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (probe.at(x, y) != colour)
                continue;
            if (!box)
                box = CRect(x, y, x + 1, y + 1);
            box->left = std::min<int>(box->left, x);
            box->top = std::min<int>(box->top, y);
            box->right = std::max<int>(box->right, x + 1);
            box->bottom = std::max<int>(box->bottom, y + 1);
        }
    return box;
}

void click(CWnd& button)
{
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// A page that keeps the picker requests its fields post.
class RecordingPage : public CReportPageWnd {
public:
    RecordingPage() : CReportPageWnd(kRigColours) {}
    std::vector<std::pair<WPARAM, LPARAM>> picks;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_REPORT_PICK_MEASUREMENT)
            picks.emplace_back(wParam, lParam);
        return CReportPageWnd::WindowProc(message, wParam, lParam);
    }
};

class TextEntryWatch : public ISystemStateConsumer {
public:
    void OnStateChange(ESystemStateChange code, bool value) override { changes.emplace_back(code, value); }
    std::vector<std::pair<ESystemStateChange, bool>> changes;
};

// Gives the page's window the focus on a field other than the one tested.
void focusOther(ReportRig& rig, CWnd& other)
{
    QApplication::setActiveWindow(rig.screen.widget());
    runQtUntil([&] { return rig.screen.widget()->isActiveWindow(); });
    other.SetFocus();
    runQtUntil([&] { return other.widget()->hasFocus(); });
}

} // namespace

TEST(ColoredButton, APressedButtonMovesItsBorderAndTextButNotItsFace)
{
    ReportRig rig;
    CColoredButton* button = rig.page->AddButton(1, CRect(10, 10, 110, 40), L"Default", L"", L"", 0, 0, 1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetButtonStyle(), BS_OWNERDRAW);
    EXPECT_EQ(button->GetColour(), kRigControlColour);
    const COLORREF border = GetSysColor(COLOR_BTNTEXT);

    const auto up = grabbed(*button, kRigControlColour);
    const auto upBorder = boxOf(*up, 100, 30, border);
    const auto upText = boxOf(*up, 100, 30, kReportTextColour);
    ASSERT_TRUE(upBorder && upText);
    EXPECT_EQ(*upBorder, CRect(0, 0, 100, 30));
    EXPECT_EQ(up->at(1, 1), border);
    EXPECT_EQ(up->at(2, 2), kRigControlColour);

    button->SetState(true);
    const auto down = grabbed(*button, kRigControlColour);
    const auto downBorder = boxOf(*down, 100, 30, border);
    const auto downText = boxOf(*down, 100, 30, kReportTextColour);
    ASSERT_TRUE(downBorder && downText);
    EXPECT_EQ(*downBorder, CRect(1, 1, 100, 30));
    CRect moved = *upText;
    moved.OffsetRect(1, 1);
    EXPECT_EQ(*downText, moved);
    // The face is painted from the corner as before.
    EXPECT_EQ(down->at(0, 0), kRigControlColour);
    EXPECT_EQ(down->at(0, 15), kRigControlColour);
    EXPECT_EQ(down->at(3, 3), kRigControlColour);
}

TEST(ColoredButton, AClickTellsThePage)
{
    ReportRig rig;
    struct Page : CReportPageWnd {
        Page() : CReportPageWnd(kRigColours) {}
        std::vector<WPARAM> commands;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_COMMAND)
                commands.push_back(wParam);
            return CReportPageWnd::WindowProc(message, wParam, lParam);
        }
    } page;
    ASSERT_TRUE(page.CreateWnd(&rig.report));
    CColoredButton* button = page.AddButton(9, CRect(0, 0, 80, 20), L"Clear", L"", L"", 0, 0, 1);
    click(*button);
    EXPECT_EQ(page.commands, std::vector<WPARAM>{MAKEWPARAM(9, BN_CLICKED)});
    // A press released outside the button is no click.
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 3));
    EXPECT_EQ(page.commands.size(), 1u);
    EXPECT_EQ(button->GetState(), 0u);
}

TEST(CustomStatic, TheTextIsAlignedUnlessItIsWiderThanTheLabel)
{
    ReportRig rig;
    const int width = 200;
    const int height = 20;
    std::optional<CRect> boxes[3];
    for (int align = 0; align < 3; ++align) {
        CCustomStatic* label = rig.page->AddStatic(10 + align, CRect(0, 30 * align, width, 30 * align + height),
                                                   L"Hi", L"", L"", 0, 0, align, 0, 1);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetBackgroundColor(), kRigPageColour);
        EXPECT_EQ(label->GetTextColor(), kReportTextColour);
        EXPECT_TRUE(label->GetStyle() & SS_NOTIFY);
        const auto probe = grabbed(*label, kRigPageColour);
        if (const auto box = probe->drawnBox())
            boxes[align] = CRect(box->left, box->top, box->right + 1, box->bottom + 1);
        ASSERT_TRUE(boxes[align]) << align;
    }
    EXPECT_LE(boxes[0]->left, 2);
    EXPECT_GE(boxes[1]->right, width - 2);
    EXPECT_LE(std::abs(boxes[2]->left - (width - boxes[2]->right)), 2);

    const wchar_t* longText = L"A text far wider than the small label it is in";
    std::unique_ptr<DrawingProbe> shots[3];
    for (int align = 0; align < 3; ++align) {
        CCustomStatic* label = rig.page->AddStatic(20 + align, CRect(0, 100 + 30 * align, 60, 120 + 30 * align),
                                                   longText, L"", L"", 0, 0, align, 0, 1);
        shots[align] = grabbed(*label, kRigPageColour);
    }
    EXPECT_TRUE(shots[1]->sameAs(*shots[0]));
    EXPECT_TRUE(shots[2]->sameAs(*shots[0]));
}

TEST(CustomStatic, PointSizeZeroTakesTheWindowsFontAndNinetyANinePointArial)
{
    ReportRig rig;
    CFont windowFont;
    windowFont.CreatePointFont(160, L"Courier New");
    CFont arial9;
    arial9.CreatePointFont(90, L"Arial");
    const CRect place(0, 0, 150, 24);
    struct Case {
        int pointSize;
        const CFont* expected;
    };
    const Case cases[] = {{0, &windowFont}, {90, &arial9}};
    std::unique_ptr<DrawingProbe> shots[2];
    for (int i = 0; i < 2; ++i) {
        CCustomStatic* label = rig.page->AddStatic(i + 1, place, L"Fetal", L"", L"", 0, cases[i].pointSize, 0, 0, 1);
        label->SetFont(&windowFont, false);
        shots[i] = grabbed(*label, kRigPageColour);
        DrawingProbe expected(place.Width(), place.Height(), kRigPageColour);
        expected.dc.SelectObject(const_cast<CFont*>(cases[i].expected));
        expected.dc.SetTextColor(kReportTextColour);
        expected.dc.SetBkColor(kRigPageColour);
        expected.dc.DrawText(L"Fetal", CRect(0, 0, place.Width(), place.Height()),
                             DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        EXPECT_TRUE(shots[i]->sameAs(expected)) << cases[i].pointSize;
    }
    EXPECT_FALSE(shots[0]->sameAs(*shots[1]));
}

TEST(CustomStatic, TheToolTipShowsOnlyWhileTheLabelHasATipText)
{
    ReportRig rig;
    CCustomStatic* label = rig.page->AddStatic(1, CRect(10, 10, 110, 30), L"Short", L"", L"", 0, 0, 0, 0, 1);
    CToolTipCtrl& tip = label->GetToolTip();
    ASSERT_TRUE(tip.GetSafeHwnd());
    EXPECT_FALSE(tip.IsActive());
    // The tool takes the text the window was made with; the page sets the
    // caption after.
    EXPECT_EQ(tip.GetToolText(label, CCustomStatic::kToolId), L"");
    EXPECT_EQ(tip.GetTipBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 500);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 60000);
    EXPECT_EQ(tip.GetMaxTipWidth(), 300);
    // Inactive, the pointer resting on the label starts nothing.
    label->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(tip.TimerElapse(CToolTipCtrl::kShowTimer), 0u);

    label->SetToolTipText(L"The whole measurement name");
    EXPECT_TRUE(tip.IsActive());
    label->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(runQtUntil([&] { return !tip.GetShownText().empty(); }));
    EXPECT_EQ(tip.GetShownText(), L"The whole measurement name");
    const auto shown = grabbed(tip, RGB(255, 255, 255));
    EXPECT_GT(shown->drawnCount(), 0);

    label->SetToolTipText(L"");
    EXPECT_FALSE(tip.IsActive());
    EXPECT_EQ(tip.GetShownText(), L"");
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST(CustomCombo, TheDeleteButtonSitsInTheEditFieldAndDeletesTheSelection)
{
    ReportRig rig;
    CCustomCombo* combo = rig.page->AddCombo(1, CRect(10, 10, 210, 34), L"", L"", 1, 0, 0, 0, 1);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->HasDeleteButtonFlag());
    COMBOBOXINFO info;
    ASSERT_TRUE(combo->GetComboBoxInfo(&info));
    ASSERT_NE(info.hwndItem, nullptr);
    CButton& button = combo->GetDeleteButton();
    ASSERT_TRUE(button.GetSafeHwnd());
    EXPECT_EQ(button.GetWindowText(), L"x");
    EXPECT_EQ(button.GetDlgCtrlID(), CCustomCombo::kDeleteButtonId);
    EXPECT_TRUE(button.GetStyle() & BS_FLAT);
    EXPECT_EQ(button.GetWindowPlacementRect(),
              CRect(info.rcItem.right - 15, info.rcItem.top + 1, info.rcItem.right - 2, info.rcItem.top + 14));
    const CRect edit = CWnd::FromHandle(info.hwndItem)->GetWindowPlacementRect();
    EXPECT_EQ(edit.left, info.rcItem.left);
    EXPECT_EQ(edit.Width(), info.rcItem.Width() - 15);

    for (const wchar_t* text : {L"one", L"two", L"three"})
        combo->AddString(text);
    combo->SetCurSel(1);
    EXPECT_EQ(CWnd::FromHandle(info.hwndItem)->GetWindowText(), L"two");
    click(button);
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetLBText(0), L"one");
    EXPECT_EQ(combo->GetLBText(1), L"three");
    // Nothing is selected now: the button changes nothing.
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    click(button);
    EXPECT_EQ(combo->GetCount(), 2);
}

TEST(CustomCombo, OnlyEditableBoxesOfTemplatesMarkedSoGetTheButton)
{
    struct Case {
        int type;
        int editMode;
        int dropList;
    };
    const Case cases[] = {{kReportMasterTemplate, 0, 0}, {kReportDocument, 1, 0}, {kReportUserTemplate, 1, 1}};
    for (const Case& c : cases) {
        ReportRig rig(c.type);
        CCustomCombo* combo = rig.page->AddCombo(1, CRect(10, 10, 210, 34), L"", L"", c.editMode, 0, c.dropList, 0, 1);
        ASSERT_NE(combo, nullptr);
        COMBOBOXINFO info;
        combo->GetComboBoxInfo(&info);
        EXPECT_EQ(info.hwndItem != nullptr, c.dropList == 0);
        EXPECT_FALSE(combo->GetDeleteButton().GetSafeHwnd()) << c.type << " " << c.editMode << " " << c.dropList;
        if (info.hwndItem) {
            EXPECT_EQ(CWnd::FromHandle(info.hwndItem)->GetWindowPlacementRect().Width(), info.rcItem.Width());
        }
    }
}

TEST(CustomCombo, ADropListPaintsItsFrameArrowColourAndSelection)
{
    ReportRig rig;
    CCustomCombo* combo = rig.page->AddCombo(1, CRect(10, 10, 210, 34), L"", L"", 0, 0, 1, 0, 1);
    EXPECT_EQ(rig.page->GetControlByID(1)->fontSize, 90);
    CRect client;
    combo->GetClientRect(&client);
    const auto empty = grabbed(*combo, kRigControlColour);
    EXPECT_EQ(empty->at(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(empty->at(client.right - 1, client.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(empty->at(5, client.Height() / 2), kRigControlColour);
    EXPECT_EQ(empty->at(client.right - 5, client.Height() / 2 - 4), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(empty->count(kReportTextColour), 0);

    combo->AddString(L"Normal");
    combo->SetCurSel(0);
    const auto chosen = grabbed(*combo, kRigControlColour);
    const auto text = boxOf(*chosen, client.Width(), client.Height(), kReportTextColour);
    ASSERT_TRUE(text);
    COMBOBOXINFO info;
    combo->GetComboBoxInfo(&info);
    EXPECT_GE(text->left, info.rcItem.left);
    EXPECT_LE(text->right, info.rcItem.right);
}

TEST(CustomEdit, ThePickerButtonPostsTheFieldToItsPage)
{
    ReportRig rig;
    GuiMessagePump pump;
    RecordingPage page;
    ASSERT_TRUE(page.CreateWnd(&rig.report));
    CCustomEdit* edit = page.AddEdit(3, CRect(10, 10, 210, 34), L"", L"[mmt]", L"", 1, 0, 0, 0, 0, 1);
    ASSERT_NE(edit, nullptr);
    CButton& button = edit->GetPickerButton();
    ASSERT_TRUE(button.GetSafeHwnd());
    CRect client;
    edit->GetClientRect(&client);
    EXPECT_EQ(button.GetWindowPlacementRect(),
              CRect(client.right - 15, client.top + 2, client.right - 2, client.top + 15));
    EXPECT_EQ(button.GetWindowText(), L"");
    click(button);
    ASSERT_TRUE(runQtUntil([&] { return !page.picks.empty(); }));
    EXPECT_EQ(page.picks, (std::vector<std::pair<WPARAM, LPARAM>>{
                              {reinterpret_cast<WPARAM>(edit->GetSafeHwnd()), 0}}));
    // A plain field has none.
    CCustomEdit* plain = page.AddEdit(4, CRect(10, 40, 210, 64), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    EXPECT_FALSE(plain->GetPickerButton().GetSafeHwnd());
}

TEST(CustomEdit, FocusTellsTextEntryUnlessTheFieldIsReadOnly)
{
    ReportRig rig;
    CCustomEdit* editable = rig.page->AddEdit(1, CRect(10, 10, 210, 34), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    CCustomEdit* readOnly = rig.page->AddEdit(2, CRect(10, 40, 210, 64), L"fixed", L"", L"", 0, 0, 1, 0, 0, 1);
    CButton* other = rig.page->AddCheckbox(3, CRect(10, 70, 210, 90), L"other", L"", L"", 0, 0, 0, 1);
    EXPECT_TRUE(readOnly->GetStyle() & ES_READONLY);
    focusOther(rig, *other);
    TextEntryWatch watch;
    editable->SetFocus();
    runQtUntil([&] { return editable->widget()->hasFocus(); });
    other->SetFocus();
    runQtUntil([&] { return other->widget()->hasFocus(); });
    EXPECT_EQ(watch.changes, (std::vector<std::pair<ESystemStateChange, bool>>{{eSystemTextInput, true},
                                                                                {eSystemTextInput, false}}));
    watch.changes.clear();
    readOnly->SetFocus();
    runQtUntil([&] { return readOnly->widget()->hasFocus(); });
    other->SetFocus();
    runQtUntil([&] { return other->widget()->hasFocus(); });
    EXPECT_TRUE(watch.changes.empty());
}

TEST(CustomEdit, SeveralLinesReadBackWithCarriageReturnsAndShowInThePageColours)
{
    ReportRig rig;
    CCustomEdit* notes = rig.page->AddEdit(1, CRect(10, 10, 210, 90), L"", L"", L"", 0, 0, 0, 1, 0, 1);
    EXPECT_TRUE(notes->GetStyle() & ES_MULTILINE);
    EXPECT_TRUE(notes->GetStyle() & ES_WANTRETURN);
    notes->SetWindowText(L"first\nsecond\r\nthird");
    EXPECT_EQ(notes->GetWindowText(), L"first\r\nsecond\r\nthird");
    CCustomEdit* line = rig.page->AddEdit(2, CRect(10, 100, 210, 124), L"Left", L"", L"", 0, 1, 0, 0, 0, 1);
    EXPECT_TRUE(line->GetStyle() & ES_RIGHT);
    EXPECT_TRUE(line->GetStyle() & ES_AUTOHSCROLL);
    const QImage shot = line->widget()->grab().toImage();
    bool light = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            light = light || shot.pixel(x, y) == qRgb(240, 240, 240);
    EXPECT_TRUE(light);
    EXPECT_EQ(shot.pixel(shot.width() / 4, shot.height() / 2), qRgb(40, 60, 120));
}
