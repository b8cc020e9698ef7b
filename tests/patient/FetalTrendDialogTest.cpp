/*
 * Tests the fetal trend dialog by running it modally against real study files in a scratch folder.
 * The fixture writes the package and formula settings, loads them into a measurement collection
 * and records message boxes instead of showing them. A test saves exams, opens the dialog on a
 * study record, and passes run() a set of steps that act on the controls while the modal loop is
 * alive; the results are checked after the dialog closes, or in the steps themselves. Some tests
 * use the dialog's exam and measurement providers directly. The measurement stack and the clock
 * are static state shared with the dialog, so the order of steps matters.
 */
#include "IndexFixture.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"
#include "Patient/CFetalTrendDlg.h"
#include "Patient/CFetalTrendExamDateDlg.h"
#include "Patient/FetalTrendExams.h"
#include "Patient/FetalTrendMeasurements.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/FindData.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QTimer>

#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The items cover the cases of the trend list: BPD is a trend item in two packages with different
// units, ANGLE has no trend attribute and CRL has trend="0". HC is the one with a precision of 1,
// which the unit conversion test relies on.
constexpr const char* kTrendPackages = R"(<measurements><application id="5" name="Obstetrics">
  <package name="Fetal Biometry">
    <measurement id="OB_FETAL_BIOMETRY_BPD" name="BPD" type="21"><item id="BPD" name="BPD" unit="mm" trend="1"/></measurement>
    <measurement id="OB_FETAL_BIOMETRY_AC" name="AC" type="21"><item id="AC" name="AC" unit="mm" trend="1"/></measurement>
    <measurement id="OB_FETAL_BIOMETRY_HC" name="HC" type="21"><item id="HC" name="HC" unit="cm" precision="1" trend="1"/>
      <item id="ANGLE" name="Angle" unit="deg"/></measurement>
  </package>
  <package name="Early OB">
    <measurement id="EARLY_BPD" name="BPD" type="21"><item id="BPD" name="BPD" unit="cm" trend="1"/></measurement>
    <measurement id="CRL" name="CRL" type="21"><item id="CRL" name="CRL" unit="mm" trend="0"/></measurement>
  </package></application></measurements>)";

// Two EFW formulas and the default one: id order A, B, then the default.
constexpr const char* kTrendFormulas = R"x(<calculations>
  <calc id="A_EFW" name="EFW(Zero)" unit="g"><formula>[OB_FETAL_BIOMETRY_BPD.BPD{mm}]*0</formula></calc>
  <calc id="B_EFW" name="EFW(Ten)" unit="g"><formula>[OB_FETAL_BIOMETRY_BPD.BPD{mm}]*10</formula></calc>
  <calc id="OBSTETRICS_EFW_HADLOCK_AC_BPD_FL" name="EFW(Hadlock)" unit="g">
    <formula>[OB_FETAL_BIOMETRY_BPD.BPD{mm}]*100+[OB_FETAL_BIOMETRY_AC.AC{mm}]</formula></calc>
</calculations>)x";

// The clock hook is installed as a plain function, which can't capture a test's locals, so the
// time it reports is kept at namespace scope.
SYSTEMTIME gTrendClock{};
SYSTEMTIME trendClock()
{
    return gTrendClock;
}

// The file's creation time as the local clock would read it.
// The file's creation time, rounded up to whole seconds since the epoch: a
// clock set that many seconds after it is never short of them.
std::time_t createdAt(const std::wstring& file)
{
    // File times count 100 ns ticks from an earlier epoch, so the Unix epoch offset is subtracted
    // before dividing. Adding one tick less than a second rounds up: 10000001 ticks after the
    // epoch gives 2 seconds, while exactly 10000000 gives 1.
    WIN32_FIND_DATAW data{};
    EXPECT_TRUE(utilsOrvena::GetFileData(file.c_str(), &data));
    ULARGE_INTEGER ticks{};
    ticks.u.LowPart = data.ftCreationTime.dwLowDateTime;
    ticks.u.HighPart = data.ftCreationTime.dwHighDateTime;
    constexpr unsigned long long kTicksPerSecond = 10000000ull;
    return static_cast<std::time_t>((ticks.QuadPart - platform::kFileTimeUnixEpoch + kTicksPerSecond - 1) /
                                    kTicksPerSecond);
}

// Reads the whole file as raw text, so a test can look for an element without going through the
// entity parser.
std::string fileText(const std::wstring& path)
{
    std::ifstream in{std::filesystem::path(path)};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A patient "MixedCase" with studies, a measurement framework of two
// packages and the EFW formulas, the dialog run modally with steps.
class FetalTrend : public IndexTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the scratch folder is used right after it. The
        // settings path and both XML files must then be in place before the two Load() calls.
        IndexTest::SetUp();
        std::filesystem::create_directories(scratch.path() / "settings");
        kvzPath::setPath(kvzPath::Settings, scratch.wide(L"/settings/"));
        scratch.write("settings/measurements.xml", kTrendPackages);
        scratch.write("settings/calculations.xml", kTrendFormulas);
        collection = std::make_unique<CMeasurementCollection>();
        collection->m_packages.Load();
        collection->m_calculations.Load();
        patient = savePatient(L"MixedCase", L"MC1", L"Case", L"Mixed");
        // Each box is recorded and answered with OK, so no test blocks on one. The previous
        // answerer is kept in order to put it back in TearDown.
        answerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The installed answerer captures this fixture, so it has to be replaced before the
        // fixture is destroyed.
        platform::gui::setMessageBoxAnswerer(answerer);
        // The collection is cleared and destroyed while the packages still exist; the shared
        // packages go after it, and the base fixture is torn down last.
        collection->Clear();
        collection.reset();
        CPackage::DeleteAll();
        kvzPath::setPath(kvzPath::Settings, L"");
        IndexTest::TearDown();
    }

    std::wstring folder() const { return root() + L"MixedCase"; }
    // A study of the patient; imported ones carry the root attribute.
    std::wstring exam(const COleDateTime& time, bool imported, const std::wstring& type = L"OB 1st Trimester")
    {
        const std::wstring path = saveStudy(folder(), time, type) + L"/study.xml";
        if (imported) {
            // The study is reopened from disk, marked on its root element and saved, so the dialog
            // finds the mark in the file itself.
            CEntity study(path.c_str(), 0);
            study.GetRoot().SetAttribute(L"imported", L"true");
            study.Save();
        }
        return path;
    }

    // Runs the steps inside the modal loop and returns DoModal's result. The zero timer can't fire
    // until DoModal starts handling events, so the dialog's controls exist by then. The OK click
    // after the steps ends the loop; capturing by reference works because run() doesn't return
    // before that.
    int run(CFetalTrendDlg& dialog, const std::function<void()>& steps)
    {
        QTimer::singleShot(0, [&] {
            steps();
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        return dialog.DoModal();
    }
    // The dialog on the patient's first study, or on a study record in the
    // patient folder that lists no exam.
    std::unique_ptr<CFetalTrendDlg> dialogOn(const std::wstring& studyFile, int fetuses = 1)
    {
        // The dialog gets a pointer to this member, so the record must outlive the dialog. A
        // further call overwrites the record, which is why a test finishes with one dialog before
        // it opens the next.
        record = CEntity(studyFile.c_str(), 0);
        // A missing or unreadable file is replaced with a bare study record saved at the same
        // path.
        if (!record.IsValid()) {
            record = CEntity(L"study");
            record.Save(studyFile.c_str());
        }
        return std::make_unique<CFetalTrendDlg>(&record, fetuses);
    }
    // Answers the date picker that the next step opens.
    static void pickDate(CWnd& owner, const COleDateTime& day, UINT button)
    {
        // Must be called before the click that opens the picker: that click doesn't return until
        // the picker closes, so the answer has to be queued already. The day and button are copied
        // because pickDate() has returned by the time the timer fires.
        QTimer::singleShot(0, [&owner, day, button] {
            const auto popup = platform::gui::enabledPopup(owner.GetSafeHwnd());
            // The cast checks that the popup which disabled the owner really is the date picker,
            // before its calendar is touched.
            auto* picker = popup ? dynamic_cast<CFetalTrendExamDateDlg*>(CWnd::FromHandle(popup->window)) : nullptr;
            ASSERT_NE(picker, nullptr);
            picker->m_calendar.SetCurSel(day);
            picker->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        });
    }
    static void click(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static void select(CListCtrl& list, int row)
    {
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static bool enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled(); }
    // Returns the first row whose first column equals the name, or -1 if there is none.
    static int rowNamed(CListCtrl& list, const std::wstring& name)
    {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 0) == name)
                return row;
        return -1;
    }
    // Types the value with its unit into the row and sets it.
    static void type(CFetalTrendDlg& dialog, const std::wstring& row, const std::wstring& value, const wchar_t* unit)
    {
        // The row is selected first, since the value and unit fields belong to the selected
        // measurement. Choosing the unit with SelectString sends no CBN_SELCHANGE, so the typed
        // number is not converted: "2.5" with "cm" is set as 2.5 cm.
        select(dialog.m_measurements, rowNamed(dialog.m_measurements, row));
        dialog.GetDlgItem(CFetalTrendDlg::kValueId)->SetWindowText(value.c_str());
        dialog.m_units.SelectString(-1, unit);
        click(dialog, CFetalTrendDlg::kSetId);
    }
    std::vector<std::wstring> column(CListCtrl& list, int sub) const
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.GetItemText(row, sub));
        return texts;
    }
    // Puts a value straight on the shared measurement stack, bypassing the dialog, and returns the
    // pointer so a test can check its identity later. Values made here share the key "key".
    static CMeasurementValue* stacked(const std::wstring& id, const wchar_t* item, double value, CValue::UnitType unit,
                                      unsigned fetus = 0)
    {
        const CMeasurementDescriptor descriptor(id, id, static_cast<eMmtType>(21), true);
        auto* made = new CMeasurementValue(id, CValueVariant(CValue(value, unit)), CToolItem(item, true), descriptor, 0,
                                           fetus);
        CMeasurementCollection::GetStack().emplace_back(L"key", made);
        return made;
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment, before the packages.
    std::unique_ptr<CMeasurementCollection> collection;
    CEntity patient;
    CEntity record;
    std::vector<platform::gui::MessageBoxRequest> boxes;
    platform::gui::MessageBoxAnswerer answerer;
};

TEST_F(FetalTrend, ExamsAscendWithTheirImportedStateInAFolderOfMixedCase)
{
    // Saved out of date order, so the ascending list has to come from sorting: February 2011, May
    // 2012, September 2012.
    exam(COleDateTime(2012, 5, 1, 10, 30, 0), true);
    exam(COleDateTime(2011, 2, 3, 8, 0, 0), false, L"Pelvic");
    const std::wstring damaged = exam(COleDateTime(2012, 9, 9, 9, 0, 0), false);

    // The dialog's list, on a study record of that folder; a file damaged
    // while it is listed.
    auto dialog = dialogOn(damaged);
    std::vector<std::wstring> imported;
    run(*dialog, [&] {
        std::ofstream(std::filesystem::path(damaged)) << "<study><time>";
        imported = column(dialog->m_exams, 1);
    });
    EXPECT_EQ(imported, (std::vector<std::wstring>{L"No", L"Yes", L"Corrupted Exam"}));

    // Saving the same study again makes the file readable before the provider lists it, so the
    // provider starts with three good exams.
    exam(COleDateTime(2012, 9, 9, 9, 0, 0), false);
    CFetalTrendDlg::CExamsProvider exams;
    // The provider is given the path of a file in the folder, and must return the folder with its
    // mixed case unchanged.
    exams.SetPatientFolder(folder() + L"/Patient.XML");
    EXPECT_EQ(exams.GetPatientFolder(), folder());
    ASSERT_EQ(exams.GetCount(), 3);
    // The date column drops the time of day: 8:00 on 3 February 2011 is expected as midnight of
    // that day.
    EXPECT_EQ(exams.GetValue(0, 0).date(), COleDateTime(2011, 2, 3, 0, 0, 0));
    EXPECT_EQ(exams.GetValue(1, 0).date(), COleDateTime(2012, 5, 1, 0, 0, 0));
    // Damaged only after the count was taken: the row stays in the list and keeps its path, and
    // just its imported state changes.
    std::ofstream(std::filesystem::path(damaged)) << "<study><time>";
    EXPECT_EQ(exams.GetValue(0, 1).text(), L"No");
    EXPECT_EQ(exams.GetValue(1, 1).text(), L"Yes");
    EXPECT_EQ(exams.GetValue(2, 1).text(), L"Corrupted Exam");
    EXPECT_TRUE(exams.GetValue(0, 2).isEmpty());
    EXPECT_EQ(exams.GetExamPath(2), damaged);
    // Rows outside 0 to 2 give an empty path, both past the end and negative.
    EXPECT_EQ(exams.GetExamPath(3), L"");
    EXPECT_EQ(exams.GetExamPath(-1), L"");

    EXPECT_EQ(exams.GetFieldName(0), FetalTrendDayFirst() ? L"Exam Date (dd/mm/yyyy)" : L"Exam Date (mm/dd/yyyy)");
    EXPECT_EQ(exams.GetFieldOrdinal(L"Imported Exam"), 1);
    EXPECT_EQ(exams.GetFieldOrdinal(exams.GetFieldName(0)), 0);
    // "Value" is a column of the measurements list, so the exams provider answers -1.
    EXPECT_EQ(exams.GetFieldOrdinal(L"Value"), -1);
}

TEST_F(FetalTrend, APatientWithoutExamsShowsTheEmptyTextAndDisablesTheExamControls)
{
    struct Case {
        int fetuses;
        std::vector<std::wstring> tabs;
    };
    // Three fetuses give tabs A to C. A count of zero still gives one tab, so there is always a
    // current fetus.
    for (const Case& c : {Case{3, {L"Fetus A", L"Fetus B", L"Fetus C"}}, Case{0, {L"Fetus A"}}}) {
        auto dialog = dialogOn(folder() + L"/draft/study.xml", c.fetuses);
        std::wstring empty;
        CRect where;
        std::vector<std::wstring> tabs;
        // The flags start as true, so the checks for false fail if the steps never run.
        bool tabsOn = true, listOn = true, removeOn = true;
        EXPECT_EQ(IDOK, run(*dialog, [&] {
            EXPECT_TRUE(dialog->m_exams.EmptyListMessage(&empty, &where));
            for (int tab = 0; tab < dialog->m_tabs.GetItemCount(); ++tab)
                tabs.push_back(dialog->m_tabs.GetItemText(tab));
            tabsOn = enabled(*dialog, CFetalTrendDlg::kTabsId);
            listOn = enabled(*dialog, CFetalTrendDlg::kMeasurementsListId);
            removeOn = enabled(*dialog, CFetalTrendDlg::kRemoveId);
        }));
        EXPECT_EQ(empty, GetStr("patient.importexportdlg.noexamsfound").str());
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_FALSE(tabsOn);
        EXPECT_FALSE(listOn);
        EXPECT_FALSE(removeOn);
    }
}

TEST_F(FetalTrend, AnImportedExamIsEditableForTwentyFourWholeHours)
{
    const std::wstring file = exam(COleDateTime(2012, 5, 1, 10, 0, 0), true);
    const std::time_t created = createdAt(file);
    struct Case {
        int minutes;
        bool editable;
    };
    // Elapsed time counts in whole hours: 24 h 59 min still counts as 24 and is editable, while 25
    // h is not. At two hours before the creation time, as with a clock set back, the exam stays
    // editable.
    for (const Case& c : {Case{24 * 60 + 59, true}, Case{25 * 60, false}, Case{-2 * 60, true}}) {
        const std::time_t now = created + c.minutes * 60;
        std::tm local{};
        // The creation time is in seconds since the epoch, but the dialog's clock reads local
        // time, so the moment is converted before its fields are copied.
        localtime_r(&now, &local);
        gTrendClock = SYSTEMTIME{};
        gTrendClock.wYear = static_cast<WORD>(local.tm_year + 1900);
        gTrendClock.wMonth = static_cast<WORD>(local.tm_mon + 1);
        gTrendClock.wDay = static_cast<WORD>(local.tm_mday);
        gTrendClock.wHour = static_cast<WORD>(local.tm_hour);
        gTrendClock.wMinute = static_cast<WORD>(local.tm_min);
        gTrendClock.wSecond = static_cast<WORD>(local.tm_sec);
        COleDateTime::SetClock(trendClock);
        auto dialog = dialogOn(file);
        // Both flags start as the opposite of the expected result, so a step that never ran can't
        // pass. The measurements list must be enabled in all three cases: an expired exam can
        // still be read.
        bool editable = !c.editable, removable = !c.editable, listed = false;
        run(*dialog, [&] {
            editable = dialog->IsEditable();
            removable = enabled(*dialog, CFetalTrendDlg::kRemoveId);
            listed = enabled(*dialog, CFetalTrendDlg::kMeasurementsListId);
        });
        EXPECT_EQ(editable, c.editable) << c.minutes;
        EXPECT_EQ(removable, c.editable) << c.minutes;
        EXPECT_TRUE(listed) << c.minutes;
    }
    // The clock hook is static and would otherwise keep giving the last case's time to whatever
    // runs next.
    COleDateTime::SetClock(nullptr);

    // An exam done here is never editable, however new.
    const std::wstring own = exam(COleDateTime(2012, 6, 1, 10, 0, 0), false, L"Pelvic");
    auto dialog = dialogOn(own);
    bool editable = true;
    run(*dialog, [&] {
        // Row 1 is the June exam done here; the imported May exam sorts before it.
        select(dialog->m_exams, 1);
        editable = dialog->IsEditable() || enabled(*dialog, CFetalTrendDlg::kRemoveId);
    });
    EXPECT_FALSE(editable);
}

TEST_F(FetalTrend, AddMakesAnImportedExamOnceAndRemoveDeletesIt)
{
    const std::wstring first = exam(COleDateTime(2012, 5, 1, 10, 0, 0), false, L"Pelvic");
    // The store's index is open before the exam is made.
    ASSERT_TRUE(CStudyLUT::getInstance());
    auto dialog = dialogOn(first);
    const COleDateTime day(2012, 6, 15, 0, 0, 0);
    // The folder name is built from the date as month-day-year plus the exam type, so 15 June 2012
    // gives "06-15-2012-OB 1st Trimester".
    const std::wstring added = folder() + L"/06-15-2012-OB 1st Trimester/study.xml";
    int rows = 0, selected = -1, measurement = -1;
    bool focused = false;
    std::string before;
    run(*dialog, [&] {
        // Cancelling the picker must leave the list at one exam, even though a date was chosen in
        // it.
        pickDate(*dialog, COleDateTime(2013, 1, 2, 0, 0, 0), IDCANCEL);
        click(*dialog, CFetalTrendDlg::kAddId);
        EXPECT_EQ(dialog->m_exams.GetItemCount(), 1);

        pickDate(*dialog, day, IDOK);
        click(*dialog, CFetalTrendDlg::kAddId);
        rows = dialog->m_exams.GetItemCount();
        // The new June exam sorts after the May one, so it should be selected as row 1, with the
        // first measurement selected and the value field focused, ready for typing.
        selected = dialog->m_exams.GetNextItem(-1, LVNI_SELECTED);
        measurement = dialog->m_measurements.GetNextItem(-1, LVNI_SELECTED);
        // Offscreen the dialog is active only when told so.
        QApplication::setActiveWindow(dialog->widget());
        focused = CWnd::GetFocus() == dialog->GetDlgItem(CFetalTrendDlg::kValueId);
        // Read while the dialog is still open, to show that the obstetric values are not in the
        // file until the dialog closes.
        before = fileText(added);

        // The same day a second time: the list stays at two rows, and one warning is the only box
        // of the whole run.
        pickDate(*dialog, day, IDOK);
        click(*dialog, CFetalTrendDlg::kAddId);
        EXPECT_EQ(dialog->m_exams.GetItemCount(), 2);
    });
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(measurement, 0);
    EXPECT_TRUE(focused);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetStr("patient.fetaltrenddlg.duplicateExam").str());
    EXPECT_EQ(boxes[0].type & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));

    const CEntity study(added.c_str(), 0);
    ASSERT_TRUE(study.IsValid());
    EXPECT_EQ(study.GetRoot().GetAttribute(L"imported"), L"true");
    EXPECT_EQ(study.GetValueString(L"exam_type"), L"OB 1st Trimester");
    EXPECT_EQ(study.GetValueString(L"selected_application"), L"OB 1st Trimester");
    EXPECT_EQ(study.GetValueDateTime(L"time"), day);
    // The duplicate changed nothing; closing stored the new exam's values.
    EXPECT_NE(fileText(added).find("<ob_info>"), std::string::npos);
    EXPECT_EQ(before.find("<ob_info>"), std::string::npos);
    // The new exam is also in the store's index, with its folder name as the study id and the
    // patient's id beside it.
    EXPECT_EQ("06-15-2012-OB 1st Trimester|MC1\n", sqlite("SELECT sid,pid FROM Study_Index WHERE sid LIKE '06-15%'"));

    // A second dialog removes the exam, which shows that it was stored and listed again. Removal
    // takes the whole study folder, not just study.xml.
    auto again = dialogOn(first);
    run(*again, [&] {
        select(again->m_exams, 1);
        click(*again, CFetalTrendDlg::kRemoveId);
        rows = again->m_exams.GetItemCount();
    });
    EXPECT_EQ(rows, 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(added).parent_path()));
}

TEST_F(FetalTrend, TheCollectionGetsItsValuesBackAndTypedAgesGoIntoTheExams)
{
    const std::wstring older = exam(COleDateTime(2012, 5, 1, 10, 0, 0), true);
    const std::wstring newer = exam(COleDateTime(2012, 6, 1, 10, 0, 0), true);
    // A value of the live study, stacked before the dialog opens. The dialog must hide it while it
    // runs and return the very same object, so the pointer is compared and not just the value.
    CMeasurementValue* own = stacked(L"OB_FETAL_BIOMETRY_BPD", L"BPD", 42, CValue::UNIT_MM);
    auto dialog = dialogOn(older);
    run(*dialog, [&] {
        EXPECT_TRUE(CMeasurementCollection::GetStack().empty());
        type(*dialog, L"GA", L"84", L"d");
        type(*dialog, L"BPD", L"2.5", L"cm");
        // Changing the selected exam while the dialog is open must keep the two exams' values
        // apart: 84 days goes to the older one and 100 to the newer.
        select(dialog->m_exams, 1);
        // The newer exam shows none of the older one's values.
        EXPECT_EQ(dialog->m_measurements.GetItemText(rowNamed(dialog->m_measurements, L"GA"), 1), L"0days");
        type(*dialog, L"GA", L"100", L"d");
    });
    ASSERT_EQ(CMeasurementCollection::GetStack().size(), 1u);
    EXPECT_EQ(CMeasurementCollection::GetStack()[0].second, own);

    struct Case {
        std::wstring file;
        int ga;
    };
    for (const Case& c : {Case{older, 84}, Case{newer, 100}}) {
        const CEntity study(c.file.c_str(), 0);
        // The age is stored in days under ob_info and must not appear a second time among the
        // measurements, unlike BPD, which is stored there.
        EXPECT_EQ(study.Query(L"ob_info/ga").GetText(), std::to_wstring(c.ga));
        EXPECT_FALSE(study.Query(L"measurements/mv[@id='OB_GA']").IsValid());
    }
    const CEntity study(older.c_str(), 0);
    EXPECT_TRUE(study.Query(L"measurements/mv[@id='OB_FETAL_BIOMETRY_BPD']").IsValid());

    // Reopened, the stored age shows again.
    auto reopened = dialogOn(older);
    std::wstring ga;
    run(*reopened, [&] { ga = reopened->m_measurements.GetItemText(rowNamed(reopened->m_measurements, L"GA"), 1); });
    EXPECT_EQ(ga, L"84days");
}

TEST_F(FetalTrend, OnlyTrendItemsAreListedOnceWithTheirOwnTwoRows)
{
    CFetalTrendDlg::CMeasurementsProvider rows;
    std::vector<std::wstring> names;
    for (int row = 0; row < rows.GetCount(); ++row)
        names.push_back(rows.GetValue(row, 0).text());
    // Five rows in name order: the two BPD items share one row, ANGLE and CRL are left out, and
    // EFW and GA are added without being in the packages.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"AC", L"BPD", L"EFW", L"GA", L"HC"}));
    EXPECT_EQ(rows.GetFieldName(0), L"Measurement");
    EXPECT_EQ(rows.GetFieldOrdinal(L"Value"), 1);
    EXPECT_EQ(rows.GetFieldOrdinal(L""), -1);

    // BPD is the first package's: its values belong to that tool, in mm.
    CMeasurementCollection::GetStack().clear();
    // Row 1 is BPD. For fetus 1 the 3 cm replaces the 20 mm and shows as 30.00mm; the 7 mm for
    // fetus 0 is a separate value. Three calls therefore leave two entries on the stack, each with
    // its own 36-character key.
    rows.SetFetus(1);
    rows.SetValue(1, CValue(20.0, CValue::UNIT_MM));
    rows.SetValue(1, CValue(3.0, CValue::UNIT_CM));
    rows.SetFetus(0);
    rows.SetValue(1, CValue(7.0, CValue::UNIT_MM));
    auto& stack = CMeasurementCollection::GetStack();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0].second->getId(), L"OB_FETAL_BIOMETRY_BPD");
    EXPECT_EQ(stack[0].second->getFetus(), 1u);
    EXPECT_EQ(stack[0].first.size(), 36u);
    EXPECT_NE(stack[0].first, stack[1].first);
    EXPECT_EQ(rows.GetValue(1, 1).text(), L"7.00mm");
    rows.SetFetus(1);
    EXPECT_EQ(rows.GetValue(1, 1).text(), L"30.00mm");
    std::wstring text;
    // AC has no value for this fetus, so the result is zero in the item's own unit rather than an
    // empty value. A row past the end, such as 9, does give an empty one.
    const CValue none = rows.GetMeasurementValue(0, text);
    EXPECT_EQ(none.getUnit(), CValue::UNIT_MM);
    EXPECT_EQ(none.getValue(), 0.0);
    EXPECT_EQ(rows.GetValue(0, 1).text(), L"0.00mm");
    EXPECT_TRUE(rows.GetValue(9, 0).isEmpty());
}

TEST_F(FetalTrend, ACalculationWaitingForAnInputShowsNoValue)
{
    CFetalTrendDlg::CMeasurementsProvider rows;
    // A tool id that reads a study input nobody entered.
    stacked(L"$[NOINPUT{cm}]", L"AC", 12, CValue::UNIT_MM);
    std::wstring text;
    rows.GetMeasurementValue(0, text);
    // The raw text carries an "INF:" marker while the input is missing; the value column must turn
    // that into an empty cell instead of showing the marker.
    EXPECT_NE(text.find(L"INF:"), std::wstring::npos);
    EXPECT_EQ(rows.GetValue(0, 1).text(), L"");
}

TEST_F(FetalTrend, TheValueFieldConvertsBetweenUnitsAndEnterSetsAndSteps)
{
    const std::wstring file = exam(COleDateTime(2012, 5, 1, 10, 0, 0), true);
    auto dialog = dialogOn(file);
    std::wstring converted, stepped, stored;
    std::vector<std::wstring> units;
    // The two start values differ, so they can't compare equal if the steps never run.
    int next = -1, efw = -2;
    run(*dialog, [&] {
        CWnd* value = dialog->GetDlgItem(CFetalTrendDlg::kValueId);
        select(dialog->m_measurements, rowNamed(dialog->m_measurements, L"HC"));
        for (int entry = 0; entry < dialog->m_units.GetCount(); ++entry)
            units.push_back(dialog->m_units.GetLBText(entry));
        value->SetWindowText(L"12.5");
        dialog->m_units.SelectString(-1, L"mm");
        // SelectString changes the unit silently, so the notification a user's choice would cause
        // is sent by hand. It converts 12.5 cm to 125.0 mm, with HC's precision of one decimal.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CFetalTrendDlg::kUnitId, CBN_SELCHANGE), 0);
        converted = value->GetWindowText();

        select(dialog->m_measurements, rowNamed(dialog->m_measurements, L"BPD"));
        value->SetWindowText(L"31");
        dialog->m_units.SelectString(-1, L"mm");
        MSG enter{value->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
        // TRUE means the key was consumed, so Enter sets the value and moves on instead of
        // reaching the dialog's default handling. The selection goes from BPD to EFW, the next row
        // by name, whose field reads 0.00.
        EXPECT_TRUE(dialog->PreTranslateMessage(&enter));
        next = dialog->m_measurements.GetNextItem(-1, LVNI_SELECTED);
        efw = rowNamed(dialog->m_measurements, L"EFW");
        stored = dialog->m_measurements.GetItemText(rowNamed(dialog->m_measurements, L"BPD"), 1);
        stepped = value->GetWindowText();
    });
    EXPECT_EQ(converted, L"125.0");
    EXPECT_NE(std::find(units.begin(), units.end(), L"mm"), units.end());
    EXPECT_NE(std::find(units.begin(), units.end(), L"cm"), units.end());
    EXPECT_EQ(next, efw);
    EXPECT_EQ(stored, L"31.00mm");
    EXPECT_EQ(stepped, L"0.00");
}

TEST_F(FetalTrend, TheEstimatedWeightComesFromTheChosenFormulaOrTheFirstPositiveOne)
{
    const std::wstring own = exam(COleDateTime(2012, 5, 1, 10, 0, 0), false, L"Pelvic");
    const std::wstring imported = exam(COleDateTime(2012, 6, 1, 10, 0, 0), true);
    struct Case {
        const char* tables;
        double grams;
    };
    // The average of 10 mm and 2 cm is a BPD of 15 mm, with an AC of 50 mm. With no formula chosen
    // the default gives 15*100+50 = 1550. B_EFW gives 15*10 = 150. The id GONE matches no formula,
    // so they are tried in id order: A_EFW gives 0 and is passed over, and B_EFW gives 150.
    const Case cases[] = {
        {nullptr, 1550},
        {R"(<settings><author name="OB_EFW_ID">B_EFW</author></settings>)", 150},
        {R"(<settings><author name="OB_EFW_ID">GONE</author></settings>)", 150},
    };
    for (const Case& c : cases) {
        // Removes the previous case's choice, so a case without tables really runs with no formula
        // chosen.
        std::filesystem::remove(scratch.path() / "settings/tables.xml");
        if (c.tables)
            scratch.write("settings/tables.xml", c.tables);
        auto dialog = dialogOn(own);
        double grams = -1, importedGrams = -1;
        std::wstring shown;
        run(*dialog, [&] {
            // Two BPD values are averaged, whatever the formula asks.
            stacked(L"OB_FETAL_BIOMETRY_BPD", L"BPD", 10, CValue::UNIT_MM);
            stacked(L"OB_FETAL_BIOMETRY_BPD", L"BPD", 2, CValue::UNIT_CM);
            stacked(L"OB_FETAL_BIOMETRY_AC", L"AC", 50, CValue::UNIT_MM);
            grams = dialog->ComputeEFW().getValue();
            dialog->m_tabs.SetCurSel(0);
            // SetCurSel sends no TCN_SELCHANGE, so the notification is sent by hand to make the
            // list show the values just stacked.
            NMHDR changed{dialog->m_tabs.GetSafeHwnd(), CFetalTrendDlg::kTabsId, TCN_SELCHANGE};
            dialog->SendMessage(WM_NOTIFY, CFetalTrendDlg::kTabsId, reinterpret_cast<LPARAM>(&changed));
            shown = dialog->m_measurements.GetItemText(rowNamed(dialog->m_measurements, L"EFW"), 1);
            select(dialog->m_exams, 1);
            // Row 1 is the imported exam. Even with a BPD on the stack its weight must stay 0,
            // since it is not computed from formulas there.
            stacked(L"OB_FETAL_BIOMETRY_BPD", L"BPD", 10, CValue::UNIT_MM);
            importedGrams = dialog->ComputeEFW().getValue();
        });
        EXPECT_NEAR(grams, c.grams, 1e-6);
        // The cell holds the weight without the formula's name.
        EXPECT_EQ(shown.find(L"EFW"), std::wstring::npos);
        EXPECT_NE(shown.find(std::to_wstring(static_cast<int>(c.grams))), std::wstring::npos) << shown;
        EXPECT_EQ(importedGrams, 0.0);
    }
}

} // namespace
