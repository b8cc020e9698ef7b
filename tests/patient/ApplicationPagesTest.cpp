/*
 * Exercises the pages shown for a chosen application: how they load from and save to the patient
 * and study records, convert units, derive dates and warn. Tests make one page in a host window,
 * change its controls, send by hand the notifications a user would cause, and compare the fields,
 * the records, the balloon text and the errors the host heard. Dates depend on a replaceable
 * clock, which is set before a page computes with it and put back in TearDown. The last group
 * checks the application list that creates, shows, saves and reloads such pages.
 */
#include "PatientStoreFixture.h"

#include "Patient/CApplicationPages.h"
#include "Patient/CFetalTrendDlg.h"
#include "Patient/CGYNPage.h"
#include "Patient/COBPage.h"
#include "Patient/COtherPage.h"
#include "Patient/CPreclinicalPage.h"
#include "Patient/ObstetricFields.h"
#include "commonui/LocalizedText.h"
#include "foundation/CValue.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/InputMessages.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <functional>

namespace {

// The create dialog's place: it hears what its pages report.
class PageHost : public CWnd {
public:
    // The lParam of the WM_PATIENT_VALUEERROR messages, in order of arrival. The tests read 1 as
    // an unfinished value and 0 as none, and look at the last entry for the present state.
    std::vector<LPARAM> valueErrors;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is recorded and then still handed to CWnd, so the host behaves as a normal
        // window for its children.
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
        // The host is created visible because a child window counts as visible only while its
        // parent is, and several tests ask the controls IsWindowVisible.
        host.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 900, 300), nullptr, 0);
    }
    void TearDown() override
    {
        // The page is a child of the host, so it is destroyed while its parent window still
        // exists.
        page.reset();
        host.DestroyWindow();
        // The obstetric pages fix the clock; the tests after them run on the real one.
        COleDateTime::SetClock(nullptr);
        PatientStoreTest::TearDown();
    }
    template <typename Page, typename... Args>
    Page& make(Args... args)
    {
        // The fixture takes ownership, and the returned reference stays good after the move
        // because the object itself stays where it is on the heap. A second call in the same test
        // would destroy the first page and leave its reference dangling.
        auto made = std::make_unique<Page>(args...);
        Page& ref = *made;
        page = std::move(made);
        EXPECT_TRUE(page->CreatePage(&host));
        return ref;
    }
    std::wstring text(int id) const { return page->GetDlgItem(id)->GetWindowText(); }
    // Replaces the whole text in one step, so a page sees the final string and not single
    // keystrokes. The id has to name a control of the current page.
    void type(int id, const wchar_t* value) { page->GetDlgItem(id)->SetWindowText(value); }
    // Picks the unit list's entry of that kind as the operator would.
    void pick(CComboBox& units, int id, int kind)
    {
        // Entries are found by their item data, not by their place in the list. If no entry has
        // that kind the selection stays as it was, but the notification below is sent all the
        // same.
        for (int entry = 0; entry < units.GetCount(); ++entry)
            if (static_cast<int>(units.GetItemData(entry)) == kind)
                units.SetCurSel(entry);
        // Setting the selection from code sends no CBN_SELCHANGE, so the page would not convert
        // its fields without this message.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
    }
    std::wstring balloon() const
    {
        // Gives an empty string both when no tip window exists and when it is not active, so
        // comparing with an empty string means that no warning is showing.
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
    // Typing before loading shows that Load overwrites the field: the records hold nothing yet, so
    // the typed text has to disappear.
    auto& preclinical = make<CPreclinicalPage>();
    EXPECT_EQ(preclinical.GetTemplateID(), 28);
    type(CPreclinicalPage::kAnesthesiaId, L"Isoflurane 2%");
    preclinical.Load(patient, study);
    EXPECT_EQ(text(CPreclinicalPage::kAnesthesiaId), L"");
    EXPECT_TRUE(preclinical.Save(patient, study));
    const CEntity info = study.GetValueEntity(L"preclin_info", false);
    ASSERT_TRUE(info.IsValid());
    // Asking for the attribute itself shows that the empty value was written; comparing its text
    // alone would not make that plain.
    EXPECT_TRUE(info.HasAttribute(L"anesthesia_type"));
    EXPECT_TRUE(info.HasAttribute(L"notes"));
    EXPECT_EQ(info.GetAttribute(L"notes"), L"");

    type(CPreclinicalPage::kAnesthesiaId, L"Isoflurane 2%");
    // Angle brackets and quotes have to be escaped in XML, so this note checks that they come back
    // unchanged.
    type(CPreclinicalPage::kNotesId, L"<mouse \"7\">");
    preclinical.Save(patient, study);
    // The field is emptied after saving, so the text found after Load can only come from the
    // record.
    type(CPreclinicalPage::kNotesId, L"");
    preclinical.Load(patient, study);
    EXPECT_EQ(text(CPreclinicalPage::kAnesthesiaId), L"Isoflurane 2%");
    EXPECT_EQ(text(CPreclinicalPage::kNotesId), L"<mouse \"7\">");
}

TEST_F(ApplicationPage, EnterMovesOnInsideAPage)
{
    make<CPreclinicalPage>();
    // Keyboard focus goes to a widget of the active window, so the host is activated before
    // SetFocus.
    host.widget()->activateWindow();
    QApplication::setActiveWindow(host.widget());
    CWnd* first = page->GetDlgItem(CPreclinicalPage::kAnesthesiaId);
    first->SetFocus();
    // The key message is built by hand and given straight to PreTranslateMessage, the place where
    // the page takes Enter. A true result means the key was used up and is not passed on.
    MSG enter{first->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(page->PreTranslateMessage(&enter));
    EXPECT_EQ(CWnd::GetFocus(), page->GetDlgItem(CPreclinicalPage::kNotesId));
}

TEST_F(ApplicationPage, HeightAndWeightSplitConvertAndGiveTheSurfaceArea)
{
    // The constructor argument selects the application: 3 gives the page with template 4, while
    // the tests below use 7 for the heart rate and 12 for the PSA field.
    auto& other = make<COtherPage>(3);
    EXPECT_EQ(other.GetTemplateID(), 4);
    patient.SetValue(L"height", CEntityValue(1.75));
    other.Load(patient, study);
    // The height is split at the decimal point: 1.75 m shows as 1 and 75.
    EXPECT_EQ(text(COtherPage::kHeightId), L"1");
    EXPECT_EQ(text(COtherPage::kHeightSubId), L"75");
    EXPECT_EQ(text(COtherPage::kHeightUnitLabelId), L"m");

    pick(other.m_heightUnits, COtherPage::kHeightUnitId, 1);
    // 1.75 m is 68.9 inches, which is 5 feet and 8.9 inches, rounded to 9.
    EXPECT_EQ(text(COtherPage::kHeightId), L"5");
    EXPECT_EQ(text(COtherPage::kHeightSubId), L"9");
    EXPECT_EQ(text(COtherPage::kHeightSubLabelId), L"in");
    // The choice is stored at once, without a Save. The default passed here is 0 and in the later
    // check 1, the opposite of the expected value each time, so a missing setting cannot pass.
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
    // The value agrees with the square root of height in cm times weight in kg over 3600: 175 x 70
    // / 3600 = 3.4028, whose root is 1.8447. The label shows it cut to two decimals.
    EXPECT_NEAR(other.GetBSA(), 1.8447, 1e-4);
    EXPECT_EQ(text(COtherPage::kBSAId), L"1.84m\u00b2");
    other.Save(patient, study);
    EXPECT_NEAR(patient.GetValueDouble(L"height", 0), 1.75, 1e-9);
    EXPECT_NEAR(patient.GetValueDouble(L"weight", 0), 70, 1e-9);
    // The record keeps the value in metres and notes beside it the unit it was entered in.
    EXPECT_EQ(patient.GetValueEntity(L"height", false).GetAttribute(L"source_unit"), L"m");
    EXPECT_EQ(patient.GetValueEntity(L"BSA", false).GetAttribute(L"unit"), L"m\u00b2");
}

TEST_F(ApplicationPage, EmptyFieldsSaveZeroAndTheUnitsTheyWereTypedIn)
{
    auto& other = make<COtherPage>(3);
    other.Load(patient, study);
    // The weight unit is switched to pounds while the field is empty, so the saved unit and
    // source_unit have to differ although there is nothing to convert.
    pick(other.m_weightUnits, COtherPage::kWeightUnitId, 1);
    other.Save(patient, study);
    // The default of -1 tells a stored zero from a value that was not stored.
    EXPECT_EQ(patient.GetValueDouble(L"height", -1), 0.0);
    EXPECT_EQ(patient.GetValueDouble(L"weight", -1), 0.0);
    EXPECT_EQ(patient.GetValueDouble(L"BSA", -1), 0.0);
    const CEntity weight = patient.GetValueEntity(L"weight", false);
    EXPECT_EQ(weight.GetAttribute(L"unit"), L"kg");
    EXPECT_EQ(weight.GetAttribute(L"source_unit"), L"lbs");
    EXPECT_EQ(patient.GetValueEntity(L"height", false).GetAttribute(L"unit"), L"m");
    // This application does not show a heart rate, so Save must not create an entry for it.
    EXPECT_FALSE(patient.GetValueEntity(L"default_heart_rate", false).IsValid());

    // Stored in kilograms, shown in the pounds the operator used.
    other.Load(patient, study);
    patient.SetValue(L"weight", CEntityValue(10.0));
    other.Load(patient, study);
    // 10 kg x 2.2046 = 22.046 lbs, of which the main field shows the whole 22.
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
    // The limit is 999 kg, which is 2202.4 in pounds, so 2300 is just far enough above it to be
    // warned about in the chosen unit.
    type(COtherPage::kWeightId, L"2300");
    EXPECT_EQ(balloon(), GetStr("patient.createpatientdlg.weighterror", 999 * 2.2046, L"lbs").str());
    const BalloonTipWindow* tip = page->GetToolTipWindow();
    EXPECT_EQ(tip->icon(), CToolTipProvider::eIconWarning);
    EXPECT_EQ(tip->title(), GetStr("patient.createpatientdlg.valueerror").str());
    RECT field{};
    page->GetDlgItem(COtherPage::kWeightId)->GetWindowRect(&field);
    // The stem of the balloon points at the lower right corner of the field in screen coordinates,
    // so the operator sees which field is meant.
    EXPECT_EQ(tip->stemPoint().x, field.right);
    EXPECT_EQ(tip->stemPoint().y, field.bottom);
    EXPECT_TRUE(page->IsTimerRunning());
    // A value within the limit takes the balloon away again, without a Save or a change of focus.
    type(COtherPage::kWeightId, L"70");
    EXPECT_EQ(balloon(), L"");
    type(COtherPage::kHeightId, L"1x");
    // The stray character is cut and the digits before it stay, so "1x" becomes "1".
    EXPECT_EQ(text(COtherPage::kHeightId), L"1");
    EXPECT_EQ(balloon(), GetStr("patient.createpatientdlg.entryeerror").str());
    type(COtherPage::kHeartRateId, L"301");
    EXPECT_EQ(balloon(), GetStr("patient.createpatientdlg.heartrateerror").str());
    other.Save(patient, study);
    // A value over the limit is warned about but not blocked or cut: 301 reaches the record as
    // typed.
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
    // The record holds the number with six decimals, while the field shows it with two after the
    // next Load.
    EXPECT_EQ(psa.GetText(), L"4.500000");
    EXPECT_EQ(psa.GetAttribute(L"unit"), CValue::StringFromUnit(CValue::UNIT_NG_ML));
    other.Load(patient, study);
    EXPECT_EQ(text(COtherPage::kPSAId), L"4.50");

    type(COtherPage::kPSAId, L"");
    other.Save(patient, study);
    // Emptying the field removes the parent entry "input" as well, not just the PSA inside it, so
    // no empty shell stays in the study.
    EXPECT_FALSE(study.GetValueEntity(L"input", false).IsValid());
}

TEST_F(ApplicationPage, TheCycleLengthGivesTheOvulationOnlyFromAPastStartWithinItsRange)
{
    // Whether a start date lies in the past is judged by the clock, so it is fixed before the page
    // is made.
    COleDateTime::SetClock(fixedNow);
    auto& gyn = make<CGYNPage>();
    EXPECT_EQ(gyn.GetTemplateID(), 5);
    struct Case {
        COleDateTime start;
        const wchar_t* cycle;
        COleDateTime ovulation;
    };
    // A date that none of the cases computes. Finding it again in the ovulation field shows that
    // the page left the field alone.
    const COleDateTime typed(2013, 2, 2, 0, 0, 0);
    // Lengths 28 and 29 both give an ovulation 14 days after the start, half the length rounded
    // down: 1 March becomes 15 March, 1 February becomes 15 February. Lengths 20 and 38 fall
    // outside the accepted range, and the last start lies after the fixed clock.
    const Case cases[] = {
        {COleDateTime(2013, 3, 1, 0, 0, 0), L"28", COleDateTime(2013, 3, 15, 0, 0, 0)},
        {COleDateTime(2013, 2, 1, 0, 0, 0), L"29", COleDateTime(2013, 2, 15, 0, 0, 0)},
        {COleDateTime(2013, 3, 1, 0, 0, 0), L"20", typed},
        {COleDateTime(2013, 3, 1, 0, 0, 0), L"38", typed},
        {COleDateTime(2013, 3, 20, 0, 0, 0), L"28", typed},
    };
    for (const Case& c : cases) {
        // The length is emptied first so that the one from the previous case cannot take part
        // while the dates are set. Typing the new length last is the change under test.
        gyn.m_counts[0].SetWindowText(L"");
        gyn.m_ovulation.SetDate(typed);
        gyn.m_startDate.SetDate(c.start);
        gyn.m_counts[0].SetWindowText(c.cycle);
        EXPECT_EQ(gyn.m_ovulation.GetOleDate(), c.ovulation) << c.cycle;
    }
    EXPECT_EQ(balloon(), GetStr("patient.apppage.gyn.futurelmp").str());
    ASSERT_FALSE(host.valueErrors.empty());
    // A start in the future brings up a balloon but is not reported to the host as an error, for
    // the date itself is whole.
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
    // Save writes into the same entry that this object refers to, so the checks below read the
    // results through info without fetching it again.
    CEntity info = study.GetValueEntity(L"ob_info", true);
    info.SetValueDateTime(L"lmp", COleDateTime(2013, 2, 1, 0, 0, 0), 1, 0, 1);
    info.SetValueDateTime(L"exp_ovulation", COleDateTime(2013, 2, 20, 0, 0, 0), 1, 0, 1);
    info.SetValue(L"day_of_cycles", CEntityValue(28));
    info.SetValue(L"gravida", CEntityValue(3));
    info.SetValue(L"ga_and_edd_derived_from", CEntityValue(L"GA"));
    info.SetValue(L"start_date_type", CEntityValue(L"Day 3 Transfer"));
    gyn.Load(patient, study);
    // The stored lmp is shown as the date of the stored kind: a day 3 transfer falls 17 days after
    // it, so 1 February becomes 18 February.
    EXPECT_EQ(gyn.m_startDate.GetOleDate(), COleDateTime(2013, 2, 18, 0, 0, 0));
    // The stored ovulation of 20 February is replaced on Load by the one computed from the cycle:
    // 1 February plus 28 / 2 days.
    EXPECT_EQ(gyn.m_ovulation.GetOleDate(), COleDateTime(2013, 2, 15, 0, 0, 0));
    EXPECT_EQ(gyn.m_counts[1].GetWindowText(), L"3");
    EXPECT_EQ(gyn.m_counts[2].GetWindowText(), L"");

    // Emptying a count does not delete it: Save leaves the stored 3 in place. The source stays GA
    // too, as long as the start date was not changed.
    gyn.m_counts[1].SetWindowText(L"");
    gyn.Save(patient, study);
    EXPECT_EQ(info.GetValueString(L"ga_and_edd_derived_from"), L"GA");
    EXPECT_EQ(info.GetValueInt(L"gravida", 0), 3);
    EXPECT_EQ(info.GetValueString(L"start_date_type"), L"Day 3 Transfer");
    EXPECT_EQ(info.GetValueDateTime(L"exp_ovulation"), COleDateTime(2013, 2, 15, 0, 0, 0));

    // Changing the start makes it the source. The transfer date 20 February less 17 days gives the
    // lmp of 3 February.
    gyn.m_startDate.SetDate(COleDateTime(2013, 2, 20, 0, 0, 0));
    gyn.Save(patient, study);
    EXPECT_EQ(info.GetValueString(L"ga_and_edd_derived_from"), L"LMP");
    EXPECT_EQ(info.GetValueDateTime(L"lmp"), COleDateTime(2013, 2, 3, 0, 0, 0));

    // The kind shows the same cycle's date of another kind.
    ObstetricFields::SelectStartKind(gyn.m_startKind, LMP);
    gyn.SendMessage(WM_COMMAND, MAKEWPARAM(CGYNPage::kStartKindId, CBN_SELCHANGE), 0);
    EXPECT_EQ(gyn.m_startDate.GetOleDate(), COleDateTime(2013, 2, 3, 0, 0, 0));
}

// Kept outside any class because the clock is a plain function without parameters and has no other
// way to learn the day.
SYSTEMTIME gPageClock{};
SYSTEMTIME pageClock()
{
    return gPageClock;
}

// The clock at 09:00 of that day.
void setPageDay(int year, int month, int day)
{
    // Clears the minutes, seconds and milliseconds too, so nothing from an earlier day remains.
    gPageClock = SYSTEMTIME{};
    gPageClock.wYear = static_cast<WORD>(year);
    gPageClock.wMonth = static_cast<WORD>(month);
    gPageClock.wDay = static_cast<WORD>(day);
    gPageClock.wHour = 9;
    COleDateTime::SetClock(pageClock);
}

class ObstetricPage : public ApplicationPage {
protected:
    COBPage& makeOb(bool bbt = false)
    {
        // The clock and the temperature setting are in place before the page is made, so it starts
        // out from them. The setting is written in both cases, which keeps a value from another
        // test out.
        setPageDay(2013, 3, 7);
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"Enable_BBT", bbt ? 1 : 0);
        return make<COBPage>();
    }
    // The age reads as two digits of weeks followed by one of days: 65 days are 9 weeks and 2
    // days, "092".
    std::wstring ga(COBPage& ob) const { return ob.m_ga.GetText().str(); }
    std::wstring label(int id) const { return text(id); }
};

TEST_F(ObstetricPage, AStartDateGivesAgeAndDueDateAndAnotherKindShowsTheSamePregnancy)
{
    auto& ob = makeOb();
    EXPECT_EQ(ob.GetTemplateID(), 3);
    // From 1 January to the clock's 7 March are 65 days, and 280 days after the start is 8
    // October.
    ob.m_startDate.SetDate(COleDateTime(2013, 1, 1, 0, 0, 0));
    EXPECT_EQ(ga(ob), L"092");
    EXPECT_EQ(ob.m_edd.GetOleDate(), COleDateTime(2013, 10, 8, 0, 0, 0));
    EXPECT_EQ(label(COBPage::kGALabelId), GetStr("patient.apppage.ob.galmp").str());
    EXPECT_EQ(label(COBPage::kEDDLabelId), GetStr("patient.apppage.ob.eddlmp").str());

    ObstetricFields::SelectStartKind(ob.m_startKind, Day5Transfer);
    ob.SendMessage(WM_COMMAND, MAKEWPARAM(COBPage::kStartKindId, CBN_SELCHANGE), 0);
    // A day 5 transfer lies 19 days after the lmp, so the same pregnancy now starts on 20 January.
    // Age and due date must not move, and Save still writes the lmp of 1 January.
    EXPECT_EQ(ob.m_startDate.GetOleDate(), COleDateTime(2013, 1, 20, 0, 0, 0));
    EXPECT_EQ(ga(ob), L"092");
    EXPECT_EQ(ob.m_edd.GetOleDate(), COleDateTime(2013, 10, 8, 0, 0, 0));
    ob.Save(patient, study);
    const CEntity info = study.GetValueEntity(L"ob_info", false);
    EXPECT_EQ(info.GetValueDateTime(L"lmp"), COleDateTime(2013, 1, 1, 0, 0, 0));
    EXPECT_EQ(info.GetValueString(L"start_date_type"), L"Day 5 Transfer");
    EXPECT_EQ(info.GetValueString(L"ga_and_edd_derived_from"), L"LMP");
    // The record holds the age in days, not in the weeks and days of the field.
    EXPECT_EQ(info.GetValueInt(L"ga", 0), 65);
    // No fetus count was typed; an empty one is saved as 1.
    EXPECT_EQ(info.GetValueInt(L"fetuses", 0), 1);

    // A day later the record derived from the LMP is a day older.
    setPageDay(2013, 3, 8);
    ob.Load(patient, study);
    EXPECT_EQ(ga(ob), L"093");
    EXPECT_EQ(ob.m_startDate.GetOleDate(), COleDateTime(2013, 1, 20, 0, 0, 0));
}

TEST_F(ObstetricPage, ADueDateEmptiesTheStartAndARecordFromTheAgeKeepsItsAge)
{
    auto& ob = makeOb();
    ob.m_startDate.SetDate(COleDateTime(2013, 1, 1, 0, 0, 0));
    ob.m_edd.SetDate(COleDateTime(2013, 10, 1, 0, 0, 0));
    EXPECT_TRUE(ob.m_startDate.GetWindowText().empty() || ob.m_startDate.IsFormatVisible());
    // 280 days before 1 October is 25 December, and 72 days later, on 7 March, the age is 10 weeks
    // and 2 days.
    EXPECT_EQ(ga(ob), L"102");
    EXPECT_EQ(label(COBPage::kGALabelId), GetStr("patient.apppage.ob.gaedd").str());
    // An older lmp is planted in the record so that the check after Save proves its removal. Left
    // there, it would contradict the due date.
    study.GetValueEntity(L"ob_info", true).SetValueDateTime(L"lmp", COleDateTime(2012, 1, 1, 0, 0, 0), 1, 0, 1);
    ob.Save(patient, study);
    CEntity info = study.GetValueEntity(L"ob_info", false);
    EXPECT_FALSE(info.GetValueEntity(L"lmp", false).IsValid());
    EXPECT_EQ(info.GetValueString(L"ga_and_edd_derived_from"), L"EDD");

    info.SetValue(L"ga_and_edd_derived_from", CEntityValue(L"GA"));
    info.SetValue(L"ga", CEntityValue(100));
    // A month passes, yet a record whose source is the age keeps its 100 days, 14 weeks and 2
    // days. Counted on from 25 December the age would be 103 days.
    setPageDay(2013, 4, 7);
    ob.Load(patient, study);
    EXPECT_EQ(ga(ob), L"142");
    // The stored due date is kept as well. Computed from an age of 100 days on 7 April it would be
    // 4 October.
    EXPECT_EQ(ob.m_edd.GetOleDate(), COleDateTime(2013, 10, 1, 0, 0, 0));
}

TEST_F(ObstetricPage, QuestionableDatesAndCountsAreWarnedOncePerPass)
{
    auto& ob = makeOb();
    struct Case {
        std::function<void()> type;
        const char* message;
    };
    // A stored age of 46 weeks, without a due date.
    const auto storedAge = [&] {
        // Uses a study record of its own, so the fixture's study stays without this age. 322 days
        // are 46 weeks.
        CEntity aged(L"study");
        CEntity info = aged.GetValueEntity(L"ob_info", true);
        info.SetValue(L"ga_and_edd_derived_from", CEntityValue(L"GA"));
        info.SetValue(L"ga", CEntityValue(322));
        ob.Load(patient, aged);
    };
    // With the clock on 7 March 2013, the four cases are a start three days ahead, an age of 46
    // weeks, a due date 359 days away, which is more than a pregnancy lasts, and one six days
    // past.
    const Case cases[] = {
        {[&] { ob.m_startDate.SetDate(COleDateTime(2013, 3, 10, 0, 0, 0)); }, "patient.apppage.ob.validate.msg.futurelmp"},
        {storedAge, "patient.apppage.ob.validate.msg.largega"},
        {[&] { ob.m_edd.SetDate(COleDateTime(2014, 3, 1, 0, 0, 0)); }, "patient.apppage.ob.validate.msg.wrongedd"},
        {[&] { ob.m_edd.SetDate(COleDateTime(2013, 3, 1, 0, 0, 0)); }, "patient.apppage.ob.validate.msg.pastedd"},
    };
    for (const Case& c : cases) {
        // Loading an empty record first gives the case fresh fields, without dates left from the
        // one before.
        CEntity empty(L"study");
        ob.Load(patient, empty);
        c.type();
        EXPECT_EQ(balloon(), GetStr(c.message).str()) << c.message;
    }
    // Typed, a large age gives a due date in the past, which is found last.
    ob.m_ga.SetText(CString(L"460"));
    // 46 weeks on 7 March put the due date 42 days back, on 24 January, and the warning about it
    // replaces the one about the large age.
    EXPECT_EQ(balloon(), GetStr("patient.apppage.ob.validate.msg.pastedd").str());
    // One value above the largest count of 8 and one below the smallest; both are warned about and
    // the field is emptied.
    for (const wchar_t* count : {L"9", L"0"}) {
        ob.m_counts[3].SetWindowText(count);
        EXPECT_EQ(ob.m_counts[3].GetWindowText(), L"");
        EXPECT_EQ(balloon(), GetStr("patient.apppage.ob.validate.msg.fetuscount", 8, 8).str());
    }
    ob.Save(patient, study);
    // The rejected count does not reach the record: the field is empty, which is saved as 1.
    EXPECT_EQ(study.GetValueEntity(L"ob_info", false).GetValueInt(L"fetuses", 0), 1);
    // A due date 147 days ahead is plausible and gives an age of 19 weeks, so the pass finds
    // nothing and the balloon goes.
    ob.m_edd.SetDate(COleDateTime(2013, 8, 1, 0, 0, 0));
    EXPECT_EQ(balloon(), L"");
}

TEST_F(ObstetricPage, AnUnfinishedDateIsReportedToTheHostUntilItIsWhole)
{
    auto& ob = makeOb();
    ob.m_startDate.SetDate(COleDateTime(2013, 1, 1, 0, 0, 0));
    ASSERT_FALSE(host.valueErrors.empty());
    EXPECT_EQ(host.valueErrors.back(), 0);
    QApplication::setActiveWindow(host.widget());
    ob.m_startDate.SetFocus();
    // Puts the caret behind the ten characters of the date, so that Backspace takes off its last
    // digit. A real key press is needed because SetDate can only fill in a whole date.
    ob.m_startDate.SetSel(10, 10);
    QTest::keyClick(ob.m_startDate.widget(), Qt::Key_Backspace);
    EXPECT_FALSE(ob.m_startDate.IsValid());
    EXPECT_EQ(host.valueErrors.back(), 1);
    ob.m_startDate.SetDate(COleDateTime(2013, 1, 1, 0, 0, 0));
    EXPECT_EQ(host.valueErrors.back(), 0);
}

TEST_F(ObstetricPage, TheBodyTemperatureConvertsIsCutToDigitsAndIsWarnedOutsideItsRange)
{
    auto& ob = makeOb(true);
    ASSERT_EQ(ob.m_bbtUnit.GetCount(), 2);
    // The unit is chosen explicitly, so the typed 37.5 counts as Celsius whatever the setting held
    // before.
    ob.m_bbtUnit.SetCurSel(0);
    ob.SendMessage(WM_COMMAND, MAKEWPARAM(COBPage::kBBTUnitId, CBN_SELCHANGE), 0);
    ob.m_bbt.SetWindowText(L"37.5");
    ob.m_bbtUnit.SetCurSel(1);
    ob.SendMessage(WM_COMMAND, MAKEWPARAM(COBPage::kBBTUnitId, CBN_SELCHANGE), 0);
    // 37.5 x 9 / 5 + 32 = 99.5.
    EXPECT_EQ(ob.m_bbt.GetWindowText(), L"99.50");
    EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"BBTUnit", 0), 1);
    ob.Save(patient, study);
    const CEntity bbt = study.GetValueEntity(L"ob_info/bbt", false);
    // Unlike height and weight, the temperature is stored in the unit it was entered in, with that
    // unit beside it.
    EXPECT_EQ(bbt.GetAttribute(L"unit"), L"fahrenheit");
    EXPECT_NEAR(bbt.GetAttributeDouble(L"value", 0), 99.5, 1e-9);

    ob.m_bbt.SetWindowText(L"98.6x");
    EXPECT_EQ(ob.m_bbt.GetWindowText(), L"98.6");
    EXPECT_EQ(balloon(), GetStr("patient.apppage.ob.validate.msg.numericonly").str());
    ob.m_bbt.SetWindowText(L"110");
    // The range is checked when the field loses the focus, since a number may pass through values
    // out of range while it is typed. The notification is sent by hand here.
    ob.SendMessage(WM_COMMAND, MAKEWPARAM(COBPage::kBBTId, EN_KILLFOCUS), 0);
    EXPECT_EQ(balloon(), GetStr("patient.apppage.ob.validate.msg.bbtrangefahrenheit").str());
    ob.Load(patient, study);
    // Neither 98.6 nor 110 was saved, so Load brings back the earlier value.
    EXPECT_EQ(ob.m_bbt.GetWindowText(), L"99.50");
}

TEST_F(ObstetricPage, PreviousExamOpensTheTrendOnTheLoadedStudyWithTheFetusCount)
{
    auto& ob = makeOb();
    savePatient(L"P7", L"P7");
    // Two exams are stored for the patient, and the page is loaded from the older one's file,
    // since the trend needs a study that lies in the store.
    const std::wstring older = saveStudy(root() + L"P7", COleDateTime(2012, 5, 1, 10, 0, 0), L"OB 1st Trimester");
    saveStudy(root() + L"P7", COleDateTime(2012, 6, 1, 10, 0, 0), L"OB 1st Trimester");
    CEntity loaded((older + L"/study.xml").c_str(), 0);
    ASSERT_TRUE(loaded.IsValid());
    ob.Load(patient, loaded);
    ob.m_counts[3].SetWindowText(L"3");
    int tabs = 0, exams = 0;
    // The trend dialog is modal, so the SendMessage below returns only after it closes. The timer
    // is started beforehand and fires inside the dialog's own loop, where it reads the counts and
    // presses OK.
    QTimer::singleShot(0, [&] {
        const auto popup = platform::gui::enabledPopup(ob.GetSafeHwnd());
        auto* trend = popup ? dynamic_cast<CFetalTrendDlg*>(CWnd::FromHandle(popup->window)) : nullptr;
        ASSERT_NE(trend, nullptr);
        tabs = trend->m_tabs.GetItemCount();
        exams = trend->m_exams.GetItemCount();
        trend->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ob.SendMessage(WM_COMMAND, MAKEWPARAM(COBPage::kPreviousExamId, BN_CLICKED), 0);
    // One tab for each of the three fetuses typed above, and both stored exams in the list.
    EXPECT_EQ(tabs, 3);
    EXPECT_EQ(exams, 2);
}

TEST_F(ObstetricPage, WithoutTheTemperatureSavingRemovesIt)
{
    auto& ob = makeOb(false);
    // A temperature from earlier is in the record. With the setting off the field is hidden, and
    // Save removes the entry instead of keeping a value nobody can see.
    study.GetValueEntity(L"ob_info", true).GetValueEntity(L"bbt", true).SetAttribute(L"value", 36.6);
    ob.Load(patient, study);
    EXPECT_FALSE(ob.m_bbt.IsWindowVisible());
    ob.Save(patient, study);
    EXPECT_FALSE(study.GetValueEntity(L"ob_info/bbt", false).IsValid());
}

// The create dialog's side: an application list and a placeholder.
class PageSet : public ApplicationPage {
protected:
    void SetUp() override
    {
        // The base makes the host window, which both controls below need as their parent.
        ApplicationPage::SetUp();
        placeholder.Create(L"", WS_CHILD | WS_VISIBLE, CRect(20, 150, 720, 260), &host, CApplicationPages::kPlaceholderId);
        applications.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(20, 20, 220, 200), &host, 1006);
        // The filter decides which applications the list offers. Accepting 1 and 20 to 24 gives
        // the six entries the next test names.
        pages.Build(applications, [](clinicalApps id) { return id == 1 || (id >= 20 && id <= 24); });
    }
    void TearDown() override
    {
        // The page set goes before the base destroys the host, so its pages end while their parent
        // window still exists.
        owned.reset();
        ApplicationPage::TearDown();
    }
    int entryOf(const wchar_t* name) const
    {
        for (int entry = 0; entry < applications.GetCount(); ++entry)
            if (applications.GetLBText(entry) == name)
                return entry;
        // A name that is not in the list gives -1, which is no valid entry.
        return -1;
    }

    CStatic placeholder;
    CComboBox applications;
    // Held by pointer so that TearDown can end the set at a chosen moment. The reference below is
    // bound to it, so it has to be declared after it and must not be used once TearDown has reset
    // the pointer.
    std::unique_ptr<CApplicationPages> owned = std::make_unique<CApplicationPages>();
    CApplicationPages& pages = *owned;
};

TEST_F(PageSet, EveryVisibleApplicationGetsThePageOfItsKindInOrder)
{
    std::vector<std::wstring> names;
    for (int entry = 0; entry < applications.GetCount(); ++entry)
        names.push_back(applications.GetLBText(entry));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Abdomen", L"Gynecology", L"Early OB", L"Mouse", L"Urology", L"Research"}));
    EXPECT_NE(dynamic_cast<COtherPage*>(CApplicationPages::PageOf(applications, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CGYNPage*>(CApplicationPages::PageOf(applications, 1)), nullptr);
    EXPECT_NE(dynamic_cast<COBPage*>(CApplicationPages::PageOf(applications, 2)), nullptr);
    EXPECT_NE(dynamic_cast<CPreclinicalPage*>(CApplicationPages::PageOf(applications, 3)), nullptr);
    EXPECT_NE(dynamic_cast<COtherPage*>(CApplicationPages::PageOf(applications, 4)), nullptr);
    EXPECT_NE(dynamic_cast<COtherPage*>(CApplicationPages::PageOf(applications, 5)), nullptr);
    // An index just past the last entry gives null instead of a page.
    EXPECT_EQ(CApplicationPages::PageOf(applications, 6), nullptr);
    for (int entry = 0; entry < applications.GetCount(); ++entry)
        EXPECT_EQ(CApplicationPages::PageOf(applications, entry)->GetSafeHwnd(), nullptr) << "made on first show";
}

TEST_F(PageSet, APageTakesThePlaceholdersPlaceAndIsLoadedOnEveryShow)
{
    const int mouse = entryOf(L"Mouse");
    const int urology = entryOf(L"Urology");
    study.GetValueEntity(L"preclin_info", true).SetAttribute(L"notes", L"first");
    pages.SelectApplication(host, applications, mouse, patient, study);
    IApplicationPage* page = CApplicationPages::PageOf(applications, mouse);
    ASSERT_NE(page->GetSafeHwnd(), nullptr);
    // The page takes over the placeholder's control id as well as its rectangle, while the
    // placeholder stays hidden and keeps the place for the next page.
    EXPECT_EQ(page->GetDlgCtrlID(), CApplicationPages::kPlaceholderId);
    EXPECT_EQ(page->GetWindowPlacementRect(), placeholder.GetWindowPlacementRect());
    EXPECT_FALSE(placeholder.IsWindowVisible());
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(page->GetDlgItem(CPreclinicalPage::kNotesId)->GetWindowText(), L"first");
    EXPECT_EQ(applications.GetCurSel(), mouse);
    EXPECT_EQ(pages.GetCurrent(), mouse);

    // Left for another page, it is saved; shown again, it is read back.
    page->GetDlgItem(CPreclinicalPage::kNotesId)->SetWindowText(L"second");
    // Leaving saves the page and hides it; showing the next one is a separate call.
    pages.LeaveApplication(applications, mouse, urology, patient, study);
    EXPECT_FALSE(page->IsWindowVisible());
    pages.SelectApplication(host, applications, urology, patient, study);
    IApplicationPage* other = CApplicationPages::PageOf(applications, urology);
    EXPECT_EQ(other->GetWindowPlacementRect(), placeholder.GetWindowPlacementRect());
    pages.LeaveApplication(applications, urology, mouse, patient, study);
    // This text is typed after the page was saved and left. Selecting the page loads it again, so
    // the text is lost and "second" comes back.
    page->GetDlgItem(CPreclinicalPage::kNotesId)->SetWindowText(L"typed, never saved");
    pages.SelectApplication(host, applications, mouse, patient, study);
    EXPECT_EQ(page->GetDlgItem(CPreclinicalPage::kNotesId)->GetWindowText(), L"second");

    // Without a study record nothing is written.
    CEntity none;
    page->GetDlgItem(CPreclinicalPage::kNotesId)->SetWindowText(L"third");
    // Leaving an entry for itself does not hide the page, and the invalid study record keeps
    // "third" from being written.
    pages.LeaveApplication(applications, mouse, mouse, patient, none);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(study.GetValueEntity(L"preclin_info", false).GetAttribute(L"notes"), L"second");

    // An index without an entry shows the first entry's page.
    pages.SelectApplication(host, applications, 17, patient, study);
    EXPECT_EQ(pages.GetCurrent(), 0);
    EXPECT_TRUE(CApplicationPages::PageOf(applications, 0)->IsWindowVisible());
}

} // namespace
