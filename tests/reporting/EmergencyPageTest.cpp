#include "MmtDialogRig.h"
#include "ReportExamScreen.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomEdit.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageEmed1Wnd.h"
#include "platform/gui/CButton.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/InputMessages.h"

#include <gtest/gtest.h>

namespace {

// An emergency-medicine page in a report of the type, shown by the test.
class EmergencyPage : public ::testing::Test, protected MmtDialogRig {
protected:
    void make(int type)
    {
        window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        report = std::make_unique<CReportWnd>(kRigColours, &screen);
        report->CreateReport(L"Emergency", type, 3, 1, &window);
        report->ShowWindow(SW_SHOW);
        page = report->AddPage(CReportPageEmed1Wnd::kPageType);
        ASSERT_NE(dynamic_cast<CReportPageEmed1Wnd*>(page), nullptr);
    }
    void show()
    {
        page->ShowWindow(SW_HIDE);
        page->ShowWindow(SW_SHOW);
    }
    _controlData* at(int id) const { return page->GetControlByID(id); }
    CCustomEdit* edit(int id, int top, const wchar_t* text, const wchar_t* tag2 = L"", int editMode = 0,
                      int readOnly = 0)
    {
        return page->AddEdit(id, CRect(300, top, 400, top + 20), text, L"", tag2, editMode, 0, readOnly, 0, 0,
                             kPrintVisible);
    }
    CButton* radio(int id, int top, const wchar_t* tag2 = L"[RADIO_TOGGLE]")
    {
        return page->AddRadio(id, CRect(100 + id, top, 150 + id, top + 20), L"o", L"", tag2, 0, 0, 0, kPrintLinked);
    }
    void parameter(int id, int top, const wchar_t* name)
    {
        page->AddStatic(id, CRect(10, top, 90, top + 20), name, L"parameter", L"", 0, 0, 0, 0, kPrintVisible);
    }

    GuiMessagePump pump;
    ReportExamScreen screen;
    CWnd window;
    std::unique_ptr<CReportWnd> report;
    CReportPageWnd* page = nullptr;
};

TEST_F(EmergencyPage, InAUserTemplateOnlyExamButtonsAndSetupControlsChange)
{
    make(kReportUserTemplate);
    page->AddRadio(1, CRect(0, 0, 50, 20), L"a", L"", L"exam", 0, 1, 0, kPrintVisible);
    page->AddCheckbox(2, CRect(0, 30, 50, 50), L"b", L"", L"[RADIO_TOGGLE]", 0, 1, 0, kPrintVisible);
    page->AddCheckbox(3, CRect(0, 60, 50, 80), L"c", L"", L"other", 0, 0, 0, kPrintVisible);
    edit(4, 90, L"", L"setup", 0, 1);
    edit(5, 120, L"", L"exam");
    show();
    EXPECT_TRUE(at(1)->wnd->IsWindowEnabled());
    EXPECT_TRUE(at(2)->wnd->IsWindowEnabled());
    EXPECT_FALSE(at(3)->wnd->IsWindowEnabled());
    EXPECT_EQ(at(4)->readOnly, 0);
    EXPECT_EQ(at(5)->readOnly, 1) << "exam marks only buttons in a template";
}

TEST_F(EmergencyPage, InAReportFilledFieldsLockAndListsWithItemsBecomeListOnly)
{
    make(kReportDocument);
    edit(1, 0, L"filled");
    edit(2, 30, L"");
    edit(3, 60, L"kept", L"exam", 0, 1);
    edit(4, 90, L"feedback", L"review_feedback");
    edit(5, 120, L"disabled", L"disabled");
    CCustomCombo* items = page->AddCombo(6, CRect(0, 150, 100, 170), L"", L"", 0, 0, 0, 0, kPrintVisible);
    items->AddString(L"one");
    page->AddCombo(7, CRect(0, 180, 100, 200), L"", L"", 0, 0, 0, 0, kPrintVisible);
    page->AddCheckbox(8, CRect(0, 210, 50, 230), L"c", L"", L"", 0, 1, 0, kPrintVisible);
    show();
    EXPECT_EQ(at(1)->readOnly, 1);
    EXPECT_EQ(at(2)->readOnly, 0);
    EXPECT_EQ(at(3)->readOnly, 0);
    EXPECT_EQ(at(4)->readOnly, 0);
    EXPECT_EQ(at(5)->readOnly, 0);
    EXPECT_EQ(at(6)->dropList, 1);
    EXPECT_EQ(at(6)->wnd->GetStyle() & CBS_DROPDOWNLIST, CBS_DROPDOWNLIST);
    EXPECT_EQ(dynamic_cast<CComboBox*>(at(6)->wnd)->GetCount(), 1);
    EXPECT_EQ(at(7)->dropList, 0);
    EXPECT_FALSE(at(8)->wnd->IsWindowEnabled()) << "check boxes are left as they are";
}

TEST_F(EmergencyPage, ParameterRowsBindTheirRadiosAndARepeatedRowStaysHidden)
{
    make(kReportDocument);
    parameter(1, 100, L"Pain");
    radio(2, 100);
    radio(3, 100);
    radio(4, 130);
    parameter(10, 200, L"Pain");
    radio(11, 200);
    edit(12, 200, L"", L"", 1);
    edit(13, 200, L"", L"", 0);
    page->AddStatic(20, CRect(10, 300, 90, 320), L"", L"parameter", L"", 0, 0, 0, 0, kPrintVisible);
    radio(21, 300);
    show();
    for (const int id : {2, 3, 11}) {
        EXPECT_EQ(at(id)->tag.str(), L"Pain") << id;
        EXPECT_EQ(at(id)->tag2.str(), L"exam") << id;
        EXPECT_EQ(at(id)->printSetting, kPrintVisible) << id;
        EXPECT_EQ(dynamic_cast<CButton*>(at(id)->wnd)->GetButtonStyle(), static_cast<UINT>(BS_AUTORADIOBUTTON)) << id;
    }
    EXPECT_EQ(at(4)->tag.str(), L"") << "another row";
    EXPECT_EQ(at(21)->tag2.str(), L"[RADIO_TOGGLE]") << "a parameter without a name binds nothing";
    EXPECT_TRUE(at(1)->wnd->IsWindowVisible());
    EXPECT_FALSE(at(10)->wnd->IsWindowVisible());
    EXPECT_FALSE(at(12)->wnd->IsWindowVisible());
    EXPECT_EQ(at(12)->printSetting, 0);
    EXPECT_TRUE(at(13)->wnd->IsWindowVisible());
    EXPECT_EQ(at(13)->printSetting, kPrintVisible);
    show();
    EXPECT_TRUE(at(1)->wnd->IsWindowVisible());
    EXPECT_FALSE(at(10)->wnd->IsWindowVisible());
    EXPECT_FALSE(at(12)->wnd->IsWindowVisible());
}

TEST_F(EmergencyPage, TheFieldsButtonBindsAMeasurementWhileTheReportsCommandsAreOff)
{
    make(kReportUserTemplate);
    CCustomEdit* field = edit(1, 0, L"", L"", 1);
    field->ShowWindow(SW_SHOW);
    show();
    ASSERT_TRUE(field->GetPickerButton().GetSafeHwnd());
    int commandsDuringDialog = -1;
    CString tagSeen(L"unset");
    whenOpen([&](CMmtDlg& d) {
        commandsDuringDialog = screen.commands;
        tagSeen = d.m_tag;
        choose(d, d.m_nameBox, L"BPD");
        choose(d, d.m_precisionBox, L"2");
        press(d, IDOK);
    });
    field->GetPickerButton().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    field->GetPickerButton().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(runQtUntil([&] { return !at(1)->tag.IsEmpty(); }));
    EXPECT_EQ(commandsDuringDialog, 0);
    EXPECT_EQ(screen.commands, 1);
    EXPECT_EQ(tagSeen.str(), L"");
    EXPECT_EQ(at(1)->tag.str(), L"_MMT[BPD.21.DST.mm.2.0.1]");
    EXPECT_EQ(field->GetWindowText(), L"[BPD] _.__mm");
    EXPECT_EQ(at(1)->readOnly, 1);

    whenOpen([&](CMmtDlg& d) {
        tagSeen = d.m_tag;
        press(d, CMmtDlg::kDeleteId);
    });
    page->PostMessage(WM_APP + 1, reinterpret_cast<WPARAM>(field->GetSafeHwnd()), 0);
    ASSERT_TRUE(runQtUntil([&] { return at(1)->tag.IsEmpty(); }));
    EXPECT_EQ(tagSeen.str(), L"_MMT[BPD.21.DST.mm.2.0.1]");
    EXPECT_EQ(field->GetWindowText(), L"");
    EXPECT_EQ(at(1)->readOnly, 0);

    // A window that is none of the page's controls opens nothing.
    screen.commands = 7;
    EXPECT_EQ(page->SendMessage(WM_APP + 1, reinterpret_cast<WPARAM>(window.GetSafeHwnd()), 0), 0);
    EXPECT_EQ(screen.commands, 7);
}

} // namespace
