#include "PatientStoreFixture.h"

#include "Patient/CGYNPage.h"
#include "Patient/COtherPage.h"
#include "Patient/CPreclinicalPage.h"
#include "Patient/ObstetricFields.h"
#include "commonui/LocalizedText.h"
#include "foundation/CValue.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/InputMessages.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QWidget>

#include <cmath>

namespace {

// The create dialog's place: it hears what its pages report.
class PageHost : public CWnd {
public:
    std::vector<LPARAM> valueErrors;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PATIENT_VALUEERROR)
            valueErrors.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A page made in a host window of its own, with the two records it loads
// and saves.
class ApplicationPage : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        host.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 900, 300), nullptr, 0);
    }
    void TearDown() override
    {
        page.reset();
        host.DestroyWindow();
        PatientStoreTest::TearDown();
    }
    template <typename Page, typename... Args>
    Page& make(Args... args)
    {
        auto made = std::make_unique<Page>(args...);
        Page& ref = *made;
        page = std::move(made);
        EXPECT_TRUE(page->CreatePage(&host));
        return ref;
    }
    std::wstring text(int id) const { return page->GetDlgItem(id)->GetWindowText(); }
    void type(int id, const wchar_t* value) { page->GetDlgItem(id)->SetWindowText(value); }
    // Picks the unit list's entry of that kind as the operator would.
    void pick(CComboBox& units, int id, int kind)
    {
        for (int entry = 0; entry < units.GetCount(); ++entry)
            if (static_cast<int>(units.GetItemData(entry)) == kind)
                units.SetCurSel(entry);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
    }
    std::wstring balloon() const
    {
        const BalloonTipWindow* tip = page->GetToolTipWindow();
        return tip && tip->isActive() ? tip->text() : std::wstring();
    }

    PageHost host;
    std::unique_ptr<IApplicationPage> page;
    CEntity patient{L"patient"};
    CEntity study{L"study"};
};

TEST_F(ApplicationPage, PreclinicalNotesAreWrittenEvenWhenEmptyAndLoadEmptyWithout)
{
    auto& preclinical = make<CPreclinicalPage>();
    EXPECT_EQ(preclinical.GetTemplateID(), 28);
    type(CPreclinicalPage::kAnesthesiaId, L"Isoflurane 2%");
    preclinical.Load(patient, study);
    EXPECT_EQ(text(CPreclinicalPage::kAnesthesiaId), L"");
    EXPECT_TRUE(preclinical.Save(patient, study));
    const CEntity info = study.GetValueEntity(L"preclin_info", false);
    ASSERT_TRUE(info.IsValid());
    EXPECT_TRUE(info.HasAttribute(L"anesthesia_type"));
    EXPECT_TRUE(info.HasAttribute(L"notes"));
    EXPECT_EQ(info.GetAttribute(L"notes"), L"");

    type(CPreclinicalPage::kAnesthesiaId, L"Isoflurane 2%");
    type(CPreclinicalPage::kNotesId, L"<mouse \"7\">");
    preclinical.Save(patient, study);
    type(CPreclinicalPage::kNotesId, L"");
    preclinical.Load(patient, study);
    EXPECT_EQ(text(CPreclinicalPage::kAnesthesiaId), L"Isoflurane 2%");
    EXPECT_EQ(text(CPreclinicalPage::kNotesId), L"<mouse \"7\">");
}

TEST_F(ApplicationPage, EnterMovesOnInsideAPage)
{
    make<CPreclinicalPage>();
    host.widget()->activateWindow();
    QApplication::setActiveWindow(host.widget());
    CWnd* first = page->GetDlgItem(CPreclinicalPage::kAnesthesiaId);
    first->SetFocus();
    MSG enter{first->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(page->PreTranslateMessage(&enter));
    EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(CPreclinicalPage::kNotesId));
}

TEST_F(ApplicationPage, HeightAndWeightSplitConvertAndGiveTheSurfaceArea)
{
    auto& other = make<COtherPage>(3);
    EXPECT_EQ(other.GetTemplateID(), 4);
    patient.SetValue(L"height", CEntityValue(1.75));
    other.Load(patient, study);
    EXPECT_EQ(text(COtherPage::kHeightId), L"1");
    EXPECT_EQ(text(COtherPage::kHeightSubId), L"75");
    EXPECT_EQ(text(COtherPage::kHeightUnitLabelId), L"m");

    pick(other.m_heightUnits, COtherPage::kHeightUnitId, 1);
    EXPECT_EQ(text(COtherPage::kHeightId), L"5");
    EXPECT_EQ(text(COtherPage::kHeightSubId), L"9");
    EXPECT_EQ(text(COtherPage::kHeightSubLabelId), L"in");
    EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"HeightUnit", 0), 1);

    // Enter in a unit list steps on, wrapping, and converts as a choice does.
    MSG enter{other.m_heightUnits.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(other.PreTranslateMessage(&enter));
    EXPECT_EQ(text(COtherPage::kHeightUnitLabelId), L"m");
    EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"HeightUnit", 1), 0);

    type(COtherPage::kHeightId, L"1");
    type(COtherPage::kHeightSubId, L"75");
    type(COtherPage::kWeightId, L"70");
    type(COtherPage::kWeightSubId, L"");
    pick(other.m_weightUnits, COtherPage::kWeightUnitId, 0);
    EXPECT_NEAR(other.GetBSA(), 1.8447, 1e-4);
    EXPECT_EQ(text(COtherPage::kBSAId), L"1.84m\u00b2");
    other.Save(patient, study);
    EXPECT_NEAR(patient.GetValueDouble(L"height", 0), 1.75, 1e-9);
    EXPECT_NEAR(patient.GetValueDouble(L"weight", 0), 70, 1e-9);
    EXPECT_EQ(patient.GetValueEntity(L"height", false).GetAttribute(L"source_unit"), L"m");
    EXPECT_EQ(patient.GetValueEntity(L"BSA", false).GetAttribute(L"unit"), L"m\u00b2");
}

TEST_F(ApplicationPage, EmptyFieldsSaveZeroAndTheUnitsTheyWereTypedIn)
{
    auto& other = make<COtherPage>(3);
    other.Load(patient, study);
    pick(other.m_weightUnits, COtherPage::kWeightUnitId, 1);
    other.Save(patient, study);
    EXPECT_EQ(patient.GetValueDouble(L"height", -1), 0.0);
    EXPECT_EQ(patient.GetValueDouble(L"weight", -1), 0.0);
    EXPECT_EQ(patient.GetValueDouble(L"BSA", -1), 0.0);
    const CEntity weight = patient.GetValueEntity(L"weight", false);
    EXPECT_EQ(weight.GetAttribute(L"unit"), L"kg");
    EXPECT_EQ(weight.GetAttribute(L"source_unit"), L"lbs");
    EXPECT_EQ(patient.GetValueEntity(L"height", false).GetAttribute(L"unit"), L"m");
    EXPECT_FALSE(patient.GetValueEntity(L"default_heart_rate", false).IsValid());

    // Stored in kilograms, shown in the pounds the operator used.
    other.Load(patient, study);
    patient.SetValue(L"weight", CEntityValue(10.0));
    other.Load(patient, study);
    EXPECT_EQ(text(COtherPage::kWeightId), L"22");
    EXPECT_EQ(text(COtherPage::kWeightUnitLabelId), L"lbs");
}

TEST_F(ApplicationPage, LimitsAndStrayCharactersAreWarnedAndCut)
{
    auto& other = make<COtherPage>(7);
    other.Load(patient, study);
    EXPECT_TRUE(other.GetDlgItem(COtherPage::kHeartRateId)->IsWindowVisible());
    EXPECT_FALSE(other.GetDlgItem(COtherPage::kPSAId)->IsWindowVisible());
    pick(other.m_weightUnits, COtherPage::kWeightUnitId, 1);
    type(COtherPage::kWeightId, L"2300");
    EXPECT_EQ(balloon(), GetStr("patient.createpatientdlg.weighterror", 999 * 2.2046, L"lbs").str());
    EXPECT_EQ(page->GetToolTipWindow()->icon(), CToolTipProvider::eIconWarning);
    type(COtherPage::kWeightId, L"70");
    EXPECT_EQ(balloon(), L"");
    type(COtherPage::kHeightId, L"1x");
    EXPECT_EQ(text(COtherPage::kHeightId), L"1");
    EXPECT_EQ(balloon(), GetStr("patient.createpatientdlg.entryeerror").str());
    type(COtherPage::kHeartRateId, L"301");
    EXPECT_EQ(balloon(), GetStr("patient.createpatientdlg.heartrateerror").str());
    other.Save(patient, study);
    EXPECT_EQ(patient.GetValueInt(L"default_heart_rate", 0), 301);
}

TEST_F(ApplicationPage, PSAIsKeptOnlyForItsApplicationAndAnEmptyOneGoes)
{
    auto& other = make<COtherPage>(12);
    other.Load(patient, study);
    ASSERT_TRUE(other.GetDlgItem(COtherPage::kPSAId)->IsWindowVisible());
    EXPECT_FALSE(other.GetDlgItem(COtherPage::kHeartRateId)->IsWindowVisible());
    type(COtherPage::kPSAId, L"4.5");
    other.Save(patient, study);
    const CEntity psa = study.GetValueEntity(L"input/PSA", false);
    ASSERT_TRUE(psa.IsValid());
    EXPECT_EQ(psa.GetText(), L"4.500000");
    EXPECT_EQ(psa.GetAttribute(L"unit"), CValue::StringFromUnit(CValue::UNIT_NG_ML));
    other.Load(patient, study);
    EXPECT_EQ(text(COtherPage::kPSAId), L"4.50");

    type(COtherPage::kPSAId, L"");
    other.Save(patient, study);
    EXPECT_FALSE(study.GetValueEntity(L"input", false).IsValid());
}

TEST_F(ApplicationPage, TheCycleLengthGivesTheOvulationOnlyFromAPastStartWithinItsRange)
{
    COleDateTime::SetClock(fixedNow);
    auto& gyn = make<CGYNPage>();
    EXPECT_EQ(gyn.GetTemplateID(), 5);
    struct Case {
        COleDateTime start;
        const wchar_t* cycle;
        COleDateTime ovulation;
    };
    const COleDateTime typed(2013, 2, 2, 0, 0, 0);
    const Case cases[] = {
        {COleDateTime(2013, 3, 1, 0, 0, 0), L"28", COleDateTime(2013, 3, 15, 0, 0, 0)},
        {COleDateTime(2013, 2, 1, 0, 0, 0), L"29", COleDateTime(2013, 2, 15, 0, 0, 0)},
        {COleDateTime(2013, 3, 1, 0, 0, 0), L"20", typed},
        {COleDateTime(2013, 3, 1, 0, 0, 0), L"38", typed},
        {COleDateTime(2013, 3, 20, 0, 0, 0), L"28", typed},
    };
    for (const Case& c : cases) {
        gyn.m_counts[0].SetWindowText(L"");
        gyn.m_ovulation.SetDate(typed);
        gyn.m_startDate.SetDate(c.start);
        gyn.m_counts[0].SetWindowText(c.cycle);
        EXPECT_EQ(gyn.m_ovulation.GetOleDate(), c.ovulation) << c.cycle;
    }
    EXPECT_EQ(balloon(), GetStr("patient.apppage.gyn.futurelmp").str());
    ASSERT_FALSE(host.valueErrors.empty());
    EXPECT_EQ(host.valueErrors.back(), 0);

    // Without a start date a cycle length changes nothing.
    gyn.m_startDate.SetDate(COleDateTime::GetCurrentTime() + 1e6);
    gyn.m_ovulation.SetDate(typed);
    gyn.m_counts[0].SetWindowText(L"30");
    EXPECT_EQ(gyn.m_ovulation.GetOleDate(), typed);
}

TEST_F(ApplicationPage, TheCyclePageLoadsRecomputesAndKeepsWhatItDidNotChange)
{
    COleDateTime::SetClock(fixedNow);
    auto& gyn = make<CGYNPage>();
    CEntity info = study.GetValueEntity(L"ob_info", true);
    info.SetValueDateTime(L"lmp", COleDateTime(2013, 2, 1, 0, 0, 0), 1, 0, 1);
    info.SetValueDateTime(L"exp_ovulation", COleDateTime(2013, 2, 20, 0, 0, 0), 1, 0, 1);
    info.SetValue(L"day_of_cycles", CEntityValue(28));
    info.SetValue(L"gravida", CEntityValue(3));
    info.SetValue(L"ga_and_edd_derived_from", CEntityValue(L"GA"));
    info.SetValue(L"start_date_type", CEntityValue(L"Day 3 Transfer"));
    gyn.Load(patient, study);
    EXPECT_EQ(gyn.m_startDate.GetOleDate(), COleDateTime(2013, 2, 18, 0, 0, 0));
    EXPECT_EQ(gyn.m_ovulation.GetOleDate(), COleDateTime(2013, 2, 15, 0, 0, 0));
    EXPECT_EQ(gyn.m_counts[1].GetWindowText(), L"3");
    EXPECT_EQ(gyn.m_counts[2].GetWindowText(), L"");

    gyn.m_counts[1].SetWindowText(L"");
    gyn.Save(patient, study);
    EXPECT_EQ(info.GetValueString(L"ga_and_edd_derived_from"), L"GA");
    EXPECT_EQ(info.GetValueInt(L"gravida", 0), 3);
    EXPECT_EQ(info.GetValueString(L"start_date_type"), L"Day 3 Transfer");
    EXPECT_EQ(info.GetValueDateTime(L"exp_ovulation"), COleDateTime(2013, 2, 15, 0, 0, 0));

    gyn.m_startDate.SetDate(COleDateTime(2013, 2, 20, 0, 0, 0));
    gyn.Save(patient, study);
    EXPECT_EQ(info.GetValueString(L"ga_and_edd_derived_from"), L"LMP");
    EXPECT_EQ(info.GetValueDateTime(L"lmp"), COleDateTime(2013, 2, 3, 0, 0, 0));

    // The kind shows the same cycle's date of another kind.
    ObstetricFields::SelectStartKind(gyn.m_startKind, LMP);
    gyn.SendMessage(WM_COMMAND, MAKEWPARAM(CGYNPage::kStartKindId, CBN_SELCHANGE), 0);
    EXPECT_EQ(gyn.m_startDate.GetOleDate(), COleDateTime(2013, 2, 3, 0, 0, 0));
}

} // namespace
