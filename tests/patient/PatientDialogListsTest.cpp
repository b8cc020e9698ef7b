/*
 * Tests the list, the tabs and the search of the patient dialog, the review and delete commands
 * that act on list rows, and the control menu that leads to the dialog. Patients, studies and
 * queue entries are put into the temporary store first; then run() opens the dialog, and a
 * callback picks tabs, presses rows or types into fields. The list fills while the event loop
 * runs, so a search is followed by a bounded wait and not by an immediate check. Review calls land
 * in a static list through a callback that is put back afterwards.
 */
#include "PatientCreateDialogFixture.h"

#include "Patient/CPatientControlDlg.h"
#include "Patient/CPatientLUT.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientDlgControl.h"
#include "Patient/CWorklistDlg.h"
#include "Patient/PatientExports.h"
#include "Patient/WorklistSearchKeys.h"
#include "dicom/DicomQueueFile.h"
#include "platform/CStringArray.h"
#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CHeaderCtrl.h"
#include "sysutil/sysutil.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using CreateDlg = CPatientCreateDlg;

// The patient dialog's list, tabs and search on the temporary store.
class PatientDialogListsTest : public PatientCreateDialogTest {
protected:
    // The recorded Backspace state is not part of the fixture, so it is released here; otherwise a
    // later test would open its dialog with the key still down.
    void TearDown() override
    {
        platform::gui::recordBackspace(false);
        PatientCreateDialogTest::TearDown();
    }

    // Name, host and port go together: on gives the service a complete peer, off empties all
    // three, which takes its tabs away again.
    static void configurePeer(const wchar_t* service, bool on)
    {
        const std::wstring section = std::wstring(L"Settings\\DICOM\\") + service;
        sysutil::WriteProfileStringW(section.c_str(), L"AETitle", on ? L"PEER" : L"");
        sysutil::WriteProfileStringW(section.c_str(), L"Host", on ? L"127.0.0.1" : L"");
        sysutil::WriteProfileInt(section.c_str(), L"Port", on ? 11112 : 0);
    }
    static std::vector<std::wstring> tabs(CreateDlg& dialog)
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < dialog.m_tabs.GetItemCount(); ++i)
            texts.push_back(dialog.m_tabs.GetItemText(i));
        return texts;
    }
    // SetCurSel alone changes the tab without telling the dialog, so the handler is called as a
    // click would have it called.
    static void selectTab(CreateDlg& dialog, int index)
    {
        dialog.m_tabs.SetCurSel(index);
        dialog.OnSelectTab();
    }
    static int columns(CreateDlg& dialog)
    {
        CHeaderCtrl* header = dialog.m_list.GetHeaderCtrl();
        return header ? header->GetItemCount() : -1;
    }
    // A press on a row of the list, as the operator's mouse gives it.
    static void pressRow(CreateDlg& dialog, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The rectangle gives the height of the click only, x stays near the left edge. A row that
        // does not exist fails the assertion, which leaves this helper but not the test that
        // called it.
        CRect rect;
        ASSERT_TRUE(dialog.m_list.GetItemRect(row, &rect, LVIR_BOUNDS));
        QTest::mouseClick(dialog.m_list.widget(), Qt::LeftButton, modifiers, QPoint(10, rect.CenterPoint().y));
    }
    static std::vector<std::wstring> rowTexts(CreateDlg& dialog)
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < dialog.m_list.GetItemCount(); ++row)
            texts.push_back(dialog.m_list.GetItemText(row, 0));
        return texts;
    }
    // The index is built from the patient folders when the dialog opens it.
    void indexPatient(const std::wstring& id, const std::wstring& last) { savePatient(id, id, last); }
    // Sorted here because the list's own order follows its sort column; expected lists are
    // therefore written in ascending order of ID.
    static std::vector<std::wstring> sortedRows(CreateDlg& dialog)
    {
        std::vector<std::wstring> ids;
        for (int row = 0; row < dialog.m_list.GetItemCount(); ++row)
            ids.push_back(dialog.m_list.GetItemText(row, 0));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The patient IDs the list shows (sorted) once they are the expected
    // ones, or when the wait ends.
    static std::vector<std::wstring> listed(CreateDlg& dialog, const std::vector<std::wstring>& expected)
    {
        std::vector<std::wstring> rows;
        // rows is filled by the condition itself, so after a wait that ran out it holds the last
        // state of the list, and the caller's comparison shows what was there.
        runQtUntil([&] {
            rows = sortedRows(dialog);
            return rows == expected;
        });
        return rows;
    }
};

TEST_F(PatientDialogListsTest, TheTabsFollowTheServicesInTheirOrder)
{
    struct Case {
        bool worklist, store, print;
        std::vector<std::wstring> tabs;
    };
    // Store brings two tabs, its queue and Failed items, while Worklist and Print bring one each.
    // Failed items follows the store queue directly, except with all three services on, where
    // Print queue comes between them.
    const std::vector<Case> cases = {
        {false, false, false, {L"Patients", L"Hide"}},
        {true, false, false, {L"Patients", L"Worklist", L"Hide"}},
        {false, true, false, {L"Patients", L"Store queue", L"Failed items", L"Hide"}},
        {false, false, true, {L"Patients", L"Print queue", L"Hide"}},
        {true, true, false, {L"Patients", L"Worklist", L"Store queue", L"Failed items", L"Hide"}},
        {true, false, true, {L"Patients", L"Worklist", L"Print queue", L"Hide"}},
        {false, true, true, {L"Patients", L"Store queue", L"Failed items", L"Print queue", L"Hide"}},
        {true, true, true, {L"Patients", L"Worklist", L"Store queue", L"Print queue", L"Failed items", L"Hide"}},
    };
    for (const Case& c : cases) {
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableTolvane", c.worklist ? 1 : 0);
        configurePeer(L"Store", c.store);
        configurePeer(L"Print", c.print);
        std::vector<std::wstring> shownTabs;
        std::vector<int> images;
        DWORD style = 0;
        run([&](CreateDlg& dialog) {
            shownTabs = tabs(dialog);
            for (int i = 0; i < dialog.m_tabs.GetItemCount(); ++i)
                images.push_back(dialog.m_tabs.GetItemImage(i));
            style = dialog.m_tabs.GetStyle();
            return IDCANCEL;
        });
        EXPECT_EQ(c.tabs, shownTabs) << c.worklist << c.store << c.print;
        EXPECT_EQ(0, images.front());
        EXPECT_EQ(2, images.back());
        EXPECT_EQ(0x282u, style & 0x282u);
    }
}

TEST_F(PatientDialogListsTest, HideHidesTheListAndPatientsShowsItsColumnsAgain)
{
    // With no service configured the tabs are Patients at 0 and Hide at 1, so the dialog opens
    // with the list hidden.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"LastListTab", 1);
    bool hidden = false, shownAgain = false;
    int patientColumns = 0;
    run([&](CreateDlg& dialog) {
        // The last tab chosen is chosen again: Hide.
        hidden = dialog.m_tabs.GetCurSel() == 1 && !dialog.m_list.IsWindowVisible();
        selectTab(dialog, 0);
        shownAgain = dialog.m_list.IsWindowVisible();
        patientColumns = columns(dialog);
        return IDCANCEL;
    });
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(8, patientColumns);
    // Read after run() because closing stores the tab. If nothing were stored, the 1 written at
    // the start would still be there.
    EXPECT_EQ(0, sysutil::GetProfileIntW(Patient::kSettingsSection, L"LastListTab", -1)) << "stored at closing";
}

TEST_F(PatientDialogListsTest, ThePatientColumnsFollowTheFieldSwitches)
{
    struct Case {
        std::vector<std::pair<const wchar_t*, int>> settings;
        int columns, sortColumn;
    };
    // One more field adds one column and moves the default sort column on by one, from 6 to 7. The
    // third case switches to the preclinical layout without two of the fields, which leaves 3
    // columns sorted by column 1.
    const std::vector<Case> cases = {
        {{}, 8, 6},
        {{{L"Enable_Insurance #", 1}}, 9, 7},
        {{{L"PreclinicalLayout", 1}, {L"Enable_Last Name", 0}, {L"Enable_Sex", 0}}, 3, 1},
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] : c.settings)
            sysutil::WriteProfileInt(Patient::kSettingsSection, name, value);
        int count = 0, sort = -1, ascending = -1;
        run([&](CreateDlg& dialog) {
            count = columns(dialog);
            sort = dialog.m_list.GetSortColumn(false);
            ascending = dialog.m_list.IsSortAscending();
            return IDCANCEL;
        });
        EXPECT_EQ(c.columns, count);
        EXPECT_EQ(c.sortColumn, sort);
        EXPECT_EQ(0, ascending);
        // The next case starts from the defaults again.
        for (const auto& [name, value] : c.settings)
            sysutil::DeleteProfileValue(Patient::kSettingsSection, name);
        // The dialog saves its columns and sorting as well; left in place they would override the
        // defaults that the next case expects.
        for (const wchar_t* saved : {L"SearchColumns", L"SearchColumn", L"SearchDirection"})
            sysutil::DeleteProfileValue(Patient::kSettingsSection, saved);
    }
}

TEST_F(PatientDialogListsTest, ASavedLayoutOfAnotherCountIsIgnoredButItsSortColumnKept)
{
    int first = 0, second = 0, sort = -1;
    run([&](CreateDlg& dialog) {
        dialog.m_list.Sort(2, 1, false);
        first = columns(dialog);
        return IDCANCEL;
    });
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"Enable_Insurance #", 1);
    run([&](CreateDlg& dialog) {
        second = columns(dialog);
        sort = dialog.m_list.GetSortColumn(false);
        return IDCANCEL;
    });
    EXPECT_EQ(8, first);
    EXPECT_EQ(9, second);
    // With nine columns the default would be 7, so a 2 can only be the saved sort column, although
    // the saved layout of eight columns is not applied.
    EXPECT_EQ(2, sort);
}

TEST_F(PatientDialogListsTest, TheSearchRecordCarriesWhatTheFormHolds)
{
    std::wstring typed, cleared, generic, other;
    run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kLastName, L"Do");
        typed = dialog.SearchRecord().ToString(false);
        type(dialog, CreateDlg::kLastName, L"");
        cleared = dialog.SearchRecord().ToString(false);
        return IDCANCEL;
    });
    EXPECT_NE(std::wstring::npos, typed.find(L"<lname>Do</lname>")) << typed;
    // No ID was typed and the element is there all the same, whereas an empty last name leaves no
    // element at all. The tag is left open in the search text because only its start matters.
    EXPECT_NE(std::wstring::npos, typed.find(L"<pid")) << typed;
    EXPECT_EQ(std::wstring::npos, cleared.find(L"lname")) << cleared;
    EXPECT_EQ(std::wstring::npos, cleared.find(L"<sex")) << "sex Unknown: " << cleared;
    // The record counts columns from 1: the list's default sort column 6 is sent as 7.
    EXPECT_NE(std::wstring::npos, cleared.find(L"<sortbycol>7</sortbycol>")) << cleared;
    EXPECT_NE(std::wstring::npos, cleared.find(L"<sortasc>0</sortasc>")) << cleared;
}

TEST_F(PatientDialogListsTest, TypingANameListsOnlyItsLiteralMatches)
{
    for (const auto& [id, last] : {std::pair{L"P1", L"O'Brien"}, std::pair{L"P2", L"OxBrien"}, std::pair{L"P3", L"50%"},
                                   std::pair{L"P4", L"500"}, std::pair{L"P5", L"a_b"}, std::pair{L"P6", L"axb"}})
        indexPatient(id, last);
    // Read as patterns, 50% would also find 500 and a_ would also find axb. O' tries the quote,
    // and the empty text at the end must bring back all six.
    const std::vector<std::pair<const wchar_t*, std::vector<std::wstring>>> searches = {
        {L"O'", {L"P1"}}, {L"50%", {L"P3"}}, {L"a_", {L"P5"}}, {L"", {L"P1", L"P2", L"P3", L"P4", L"P5", L"P6"}}};
    run([&](CreateDlg& dialog) {
        // Typed at once, as the operator does, the first search may come
        // while the opening list is still fetched.
        for (const auto& search : searches) {
            const std::vector<std::wstring>& expected = search.second;
            type(dialog, CreateDlg::kLastName, search.first);
            EXPECT_EQ(expected, listed(dialog, expected)) << search.first;
        }
        return IDCANCEL;
    });
}

TEST_F(PatientDialogListsTest, ASearchTypedWhileTheIndexFetchesRunsWhenTheFetchEnds)
{
    // A few thousand patients whose names nearly all begin alike: each
    // keystroke before the last starts or meets a long fetch.
    constexpr int kPatients = 3000;
    // One patient in 600 has the name searched for, which gives five of 3000: 0, 600, 1200, 1800
    // and 2400. This condition comes first, as these numbers are also multiples of 3 and would
    // otherwise become Maier.
    const auto lastName = [](int i) -> std::wstring {
        if (i % 600 == 0)
            return L"M\u00fclheim";
        return i % 3 == 0 ? L"Maier" : i % 3 == 1 ? L"M\u00fcller" : L"M\u00fcnch";
    };
    // Padding to four digits, 7 to P0007, makes text order the same as number order, so matches
    // below comes out sorted like the rows. The number of zeros is unsigned, so i may have at most
    // four digits.
    const auto pid = [](int i) {
        const std::wstring digits = std::to_wstring(i);
        return L"P" + std::wstring(4 - digits.size(), L'0') + digits;
    };
    // One statement: the rows go in at once.
    IndexStatement insert{L"INSERT INTO Patient_Index (pid,lname,fname,mname,dob,sex,insurance,studydate,source,"
                          L"lastexamtype) VALUES ",
                          {}};
    for (int i = 0; i < kPatients; ++i) {
        // Three placeholders for each patient, in the order pid, last name and source; the
        // parameters below must be added in that order. The other columns are fixed in the text.
        insert.text += std::wstring(i ? L"," : L"") + L"(?,?,'','','1899-12-30','','','1899-12-30',?,'')";
        insert.parameters.insert(insert.parameters.end(),
                                 {pid(i), lastName(i), L"/nowhere/" + pid(i) + L"/patient.xml"});
    }
    ASSERT_TRUE(CPatientLUT::getInstance()->SQL(insert));

    run([&](CreateDlg& dialog) {
        IDataProvider* source = dialog.m_list.GetProvider();
        bool fetchingAtLastKey = false;
        for (const wchar_t* keys : {L"M", L"M\u00fc", L"M\u00fcl", L"M\u00fclh"}) {
            // Overwritten at each key, so after the loop it tells whether a fetch was still
            // running just before the last one. Without that the test would not reach the case it
            // is for.
            fetchingAtLastKey = source->IsProcessing() != 0;
            type(dialog, CreateDlg::kLastName, keys);
        }
        EXPECT_TRUE(fetchingAtLastKey) << "the last keystroke came while a fetch ran";

        const std::wstring typed = text(dialog, CreateDlg::kLastName);
        std::vector<std::wstring> matches;
        // The expected rows are worked out from the text that stands in the field, by the rule the
        // search has to follow: the last name begins with it.
        for (int i = 0; i < kPatients; ++i)
            if (lastName(i).starts_with(typed))
                matches.push_back(pid(i));
        std::vector<std::wstring> rows;
        // Settled: nothing fetches, and the list shows the matches.
        runQtUntil([&] {
            // A matching count during a fetch could be a passing state, so the fetch has to be
            // over first. Comparing counts also spares the sorting of thousands of rows at each
            // poll.
            if (source->IsProcessing() || dialog.m_list.GetItemCount() != static_cast<int>(matches.size()))
                return false;
            rows = sortedRows(dialog);
            return rows == matches;
        });
        EXPECT_EQ(5u, matches.size());
        EXPECT_EQ(static_cast<int>(matches.size()), dialog.m_list.GetItemCount());
        EXPECT_EQ(matches, rows);
        return IDCANCEL;
    });
}

TEST_F(PatientDialogListsTest, OpeningWithASearchTextFillsTheIdAndListsItsPatients)
{
    indexPatient(L"AB1", L"One");
    indexPatient(L"AB2", L"Two");
    indexPatient(L"CD3", L"Three");
    std::wstring id;
    std::vector<std::wstring> rows;
    run(
        [&](CreateDlg& dialog) {
            // The search text may reach the ID field some time after the dialog opens, hence the
            // wait before it is read.
            EXPECT_TRUE(runQtUntil([&] { return text(dialog, CreateDlg::kPatientId) == L"AB"; }));
            id = text(dialog, CreateDlg::kPatientId);
            rows = listed(dialog, {L"AB1", L"AB2"});
            return IDCANCEL;
        },
        false, L"AB");
    EXPECT_EQ(L"AB", id);
    EXPECT_EQ((std::vector<std::wstring>{L"AB1", L"AB2"}), rows);
}

TEST_F(PatientDialogListsTest, AClickLoadsTheRowIntoTheForm)
{
    indexPatient(L"K1", L"Kay");
    std::wstring id, last;
    run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kLastName, L"Ka");
        EXPECT_EQ(std::vector<std::wstring>{L"K1"}, listed(dialog, {L"K1"}));
        // Selecting from code raises no click, so the handler is called by hand, and the selection
        // has to stand before the handler looks at it.
        dialog.m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        dialog.OnListClick();
        id = text(dialog, CreateDlg::kPatientId);
        last = text(dialog, CreateDlg::kLastName);
        return IDCANCEL;
    });
    EXPECT_EQ(L"K1", id);
    EXPECT_EQ(L"Kay", last);
}

TEST_F(PatientDialogListsTest, AClickRefusedByTheRunningExamDeselectsTheRow)
{
    makeCurrent(L"P1", L"Doe", false);
    patient = Patient::GetCurrentPatient();
    study = Patient::GetCurrentStudy();
    answers = {IDNO};
    std::vector<std::wstring> rows;
    std::vector<int> selectedAfter;
    std::wstring id;
    run([&](CreateDlg& dialog) {
        // The form's patient is listed: a press on the row asks to end the exam.
        rows = listed(dialog, {L"P1"});
        pressRow(dialog, 0);
        for (int row = dialog.m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
             row = dialog.m_list.GetNextItem(row, LVNI_SELECTED))
            selectedAfter.push_back(row);
        id = text(dialog, CreateDlg::kPatientId);
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"P1"}), rows);
    EXPECT_EQ((std::vector<std::wstring>{L"patient.createpatientdlg.endexam"}), questions);
    // On No the press is undone in the list as well: no row stays selected, the form keeps P1 and
    // the exam stays current.
    EXPECT_TRUE(selectedAfter.empty());
    EXPECT_EQ(L"P1", id);
    EXPECT_TRUE(Patient::GetCurrentStudy().IsValid());
}

TEST_F(PatientDialogListsTest, ADoubleClickConfirmsTheLoadedRow)
{
    indexPatient(L"K2", L"Kane");
    run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kLastName, L"Kan");
        EXPECT_EQ(std::vector<std::wstring>{L"K2"}, listed(dialog, {L"K2"}));
        dialog.m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // The same order as a mouse gives it: the click loads the row into the form, then the
        // double click confirms what is loaded.
        dialog.OnListClick();
        dialog.OnListDblClick();
        // 0 instead of a command, since the double click has already confirmed the dialog.
        return 0u;
    });
    EXPECT_EQ(L"K2", Patient::GetCurrentPatient().GetValueString(L"MasterID", L""));
    EXPECT_TRUE(Patient::GetCurrentStudy().IsValid()) << "the study was created";
}

TEST_F(PatientDialogListsTest, ProcessQueueShowsWithBackspaceAndToggleTabWraps)
{
    // Store alone gives four tabs: Patients, Store queue, Failed items and Hide.
    configurePeer(L"Store", true);
    platform::gui::recordBackspace(true);
    // Each flag starts with the value that fails its check, so a callback that does not run cannot
    // pass.
    bool queueShown = false, enabledOnQueue = false, enabledOnPatients = true;
    std::vector<int> selections;
    run([&](CreateDlg& dialog) {
        queueShown = visible(dialog, CreateDlg::kProcessQueue);
        enabledOnPatients = enabled(dialog, CreateDlg::kProcessQueue);
        for (int i = 0; i < dialog.m_tabs.GetItemCount(); ++i) {
            // Command 6 moves one tab on. Starting at 0 and sent four times, it gives 1, 2, 3 and
            // then 0 again.
            dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 6);
            selections.push_back(dialog.m_tabs.GetCurSel());
            if (dialog.m_tabs.GetCurSel() == 1)
                enabledOnQueue = enabled(dialog, CreateDlg::kProcessQueue);
        }
        return IDCANCEL;
    });
    EXPECT_TRUE(queueShown);
    EXPECT_FALSE(enabledOnPatients);
    EXPECT_TRUE(enabledOnQueue);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0}), selections);
}

TEST_F(PatientDialogListsTest, SearchWorklistHandsTheTypedIdToTheWorklistDialog)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableTolvane", 1);
    // The pass with the ID comes first, so the second also shows that the remembered W-7 gives way
    // to an empty ID when the setting is off.
    for (const int withId : {1, 0}) {
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"SearchWorklistWithActivePID", withId);
        bool worklistShown = false;
        // The schedule's search asks whether to fetch the schedule anew.
        answers = {IDNO};
        run([&](CreateDlg& dialog) {
            type(dialog, CreateDlg::kPatientId, L"W-7");
            QTimer closer;
            closer.setSingleShot(true);
            // press() does not return while the worklist dialog is open, so this runs from a timer
            // inside that dialog's event loop and closes it there.
            QObject::connect(&closer, &QTimer::timeout, [&] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* worklist = dynamic_cast<CWorklistDlg*>(CWnd::FromWidget(window))) {
                        worklistShown = true;
                        worklist->EndDialog(IDCANCEL);
                    }
            });
            closer.start(0);
            press(dialog, CreateDlg::kSearchWorklist);
            return IDCANCEL;
        });
        EXPECT_TRUE(worklistShown);
        EXPECT_EQ(withId ? L"W-7" : L"", GetWorklistRemembered().patientId) << withId;
    }
    ClearWorklistSearchKeys();
}

TEST_F(PatientDialogListsTest, ShowCompletedStoresItsCheck)
{
    for (const UINT check : {0u, 1u}) {
        run([&](CreateDlg& dialog) {
            dialog.CheckDlgButton(CreateDlg::kShowCompleted, check);
            press(dialog, CreateDlg::kShowCompleted);
            return IDCANCEL;
        });
        EXPECT_EQ(static_cast<int>(check), sysutil::GetProfileIntW(Patient::kSettingsSection, L"ShowScheduledOnly", -1));
    }
}

// The control menu run by ShowPatientControl, its button clicked once it
// shows; the patient dialog it may open notes what is current then.
class PatientControlDialogTest : public LifeCycleTest {
protected:
    // The timer has to be armed before the menu opens, since ShowPatientControl returns only when
    // the menu is done. It then finds the menu among the top-level windows and sends it the
    // button.
    void click(UINT button)
    {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                CWnd* wnd = CWnd::FromWidget(window);
                if (auto* menu = dynamic_cast<CPatientControlDlg*>(wnd)) {
                    // IDCANCEL + 1000 is no button of the menu but this helper's own code for
                    // pressing Escape.
                    if (button == IDCANCEL + 1000)
                        QTest::keyClick(window, Qt::Key_Escape);
                    else
                        menu->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                    // Leaves at once: the button may have closed windows, and the rest of the list
                    // could then point to ones that are gone.
                    return;
                }
            }
            ADD_FAILURE() << "no control menu";
        });
        timer.start(0);
        ShowPatientControl();
    }
};

TEST_F(PatientControlDialogTest, EndExamNewIdEndsTheStudyBeforeThePatientDialogOpens)
{
    makeCurrent(L"P1", L"Doe", false);
    // Both flags start at true, so a patient dialog that does not open fails the test.
    bool studyWhenOpened = true;
    bool menuVisible = true;
    form = [&](CPatientCreateDlg&) {
        studyWhenOpened = Patient::GetCurrentStudy().IsValid();
        // The menu window must still exist while the patient dialog is open, only hidden; if none
        // is found, menuVisible stays true.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (dynamic_cast<CPatientControlDlg*>(CWnd::FromWidget(window)))
                menuVisible = window->isVisible();
        return IDCANCEL;
    };
    click(CPatientControlDlg::kEndExamNewIdId);
    EXPECT_EQ(1, dialogRuns);
    EXPECT_FALSE(studyWhenOpened);
    EXPECT_FALSE(menuVisible);
}

TEST_F(PatientControlDialogTest, ClearExamNewIdDeletesTheImagesBeforeEnding)
{
    makeCurrent(L"P1", L"Doe", true);
    const std::wstring picture = Patient::GetCurrentStudy().GetPath();
    // The study's own path, cut at its last slash, gives the folder that holds the picture.
    const std::wstring folder = picture.substr(0, picture.rfind(L'/'));
    form = [](CPatientCreateDlg&) { return IDCANCEL; };
    answers = {IDYES, IDYES, IDYES};
    click(CPatientControlDlg::kClearExamNewIdId);
    EXPECT_FALSE(exists(folder + L"/09-08-05.jpg"));
    EXPECT_FALSE(Patient::GetCurrentStudy().IsValid());
    EXPECT_EQ(1, dialogRuns);
}

TEST_F(PatientControlDialogTest, EditOpensThePatientDialogOnTheCurrentStudyAndReviewReviewsIt)
{
    makeCurrent(L"P1", L"Doe", false);
    std::wstring edited;
    form = [&](CPatientCreateDlg& dialog) {
        edited = dialog.m_patient.GetValueString(L"MasterID", L"");
        return IDCANCEL;
    };
    click(CPatientControlDlg::kEditId);
    EXPECT_EQ(L"P1", edited);
    EXPECT_TRUE(Patient::GetCurrentStudy().IsValid()) << "editing ends nothing";

    static std::vector<std::wstring> reviewed;
    const ReviewCallback previous = SetReviewCallback([](const CStringArray& folders, const CStringArray&) {
        for (int i = 0; i < folders.GetSize(); ++i)
            reviewed.push_back(folders.GetAt(i).str());
        return 0;
    });
    click(CPatientControlDlg::kReviewId);
    SetReviewCallback(previous);
    EXPECT_EQ((std::vector<std::wstring>{root() + L"P1"}), reviewed);
    EXPECT_EQ(1, dialogRuns);
}

TEST_F(PatientControlDialogTest, CancelAndEscapeDoNothing)
{
    makeCurrent(L"P1", L"Doe", false);
    click(IDCANCEL);
    click(IDCANCEL + 1000);
    EXPECT_TRUE(Patient::GetCurrentStudy().IsValid());
    EXPECT_EQ(0, dialogRuns);
    EXPECT_TRUE(lifeCycleCalls().empty());
}

} // namespace

namespace {

// The review callback is a plain function with no state of its own, so what it was given is kept
// here.
std::vector<std::wstring>& reviewedFolders()
{
    static std::vector<std::wstring> folders;
    return folders;
}

// Empties the list first, so it holds the folders of the last call and not a sum. Answers 1 when
// nothing comes in selected and 0 otherwise; the tests below expect the dialog to close by itself
// after a review.
int reviewTakesOver(const CStringArray& folders, const CStringArray& selected)
{
    reviewedFolders().clear();
    for (int i = 0; i < folders.GetSize(); ++i)
        reviewedFolders().push_back(folders.GetAt(i).str());
    return selected.GetSize() == 0 ? 1 : 0;
}

TEST_F(PatientDialogListsTest, TheDeleteKeyDeletesEverySelectedQueueRow)
{
    configurePeer(L"Store", true);
    std::vector<std::wstring> pictures;
    for (const wchar_t* id : {L"Q1", L"Q2", L"Q3", L"Q4", L"Q5"}) {
        savePatient(id, id, L"Queued");
        const std::wstring folder = saveStudy(root() + id, COleDateTime(2013, 3, 7, 9, 0, 0), L"Generic");
        pictures.push_back(folder + L"/09-00-00.png");
        addFile(folder, L"09-00-00.png");
    }
    // The queue is filled before the dialog opens, with one picture for each of the five patients,
    // so a row stands for one patient.
    ASSERT_TRUE(DicomQueueFile::Storage(root()).Add(pictures));
    answers = {IDYES};
    std::vector<std::wstring> before, left;
    bool deletable = false;
    run([&](CreateDlg& dialog) {
        selectTab(dialog, 1);
        before = rowTexts(dialog);
        // Three rows, the last pressed first: the source gets them in the
        // list's order all the same.
        pressRow(dialog, 3);
        pressRow(dialog, 0, Qt::ControlModifier);
        pressRow(dialog, 1, Qt::ControlModifier);
        deletable = enabled(dialog, CreateDlg::kDelete);
        QTest::keyClick(dialog.m_list.widget(), Qt::Key_Delete);
        left = rowTexts(dialog);
        return IDCANCEL;
    });
    ASSERT_EQ(5u, before.size());
    EXPECT_TRUE(deletable);
    EXPECT_EQ(1u, questions.size()) << "one question for the three rows";
    // Rows 0, 1 and 3 go, so the former rows 2 and 4 remain. Deleting by number from the top would
    // show here: once row 0 is gone, number 1 is the former row 2, and after that there is no
    // number 3 left.
    EXPECT_EQ((std::vector<std::wstring>{before[2], before[4]}), left);
}

TEST_F(PatientDialogListsTest, ReviewHandsOverEachSelectedPatientsFolderOnce)
{
    // The storage queue holds a row for each picture: two of R2, one of R3.
    configurePeer(L"Store", true);
    std::vector<std::wstring> pictures;
    for (const wchar_t* id : {L"R2", L"R3"}) {
        savePatient(id, id, L"Rev");
        const std::wstring folder = saveStudy(root() + id, COleDateTime(2013, 3, 7, 9, 0, 0), L"Generic");
        for (const wchar_t* picture : {L"09-00-00.png", L"09-05-00.png"}) {
            addFile(folder, picture);
            if (std::wstring(id) == L"R2" || std::wstring(picture) == L"09-00-00.png")
                pictures.push_back(folder + L"/" + picture);
        }
    }
    ASSERT_TRUE(DicomQueueFile::Storage(root()).Add(pictures));
    const ReviewCallback previous = SetReviewCallback(&reviewTakesOver);
    reviewedFolders().clear();
    std::vector<std::wstring> rows;
    run([&](CreateDlg& dialog) {
        selectTab(dialog, 1);
        rows = rowTexts(dialog);
        // All three rows: each patient's folder goes once.
        pressRow(dialog, 0);
        // Shift extends the selection from row 0 to row 2, so both rows of R2 are selected.
        pressRow(dialog, 2, Qt::ShiftModifier);
        press(dialog, CreateDlg::kReview);
        return 0u;
    });
    SetReviewCallback(previous);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ((std::vector<std::wstring>{L"R2", L"R2", L"R3"}), rows);
    std::vector<std::wstring> folders = reviewedFolders();
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ((std::vector<std::wstring>{root() + L"R2", root() + L"R3"}), folders);
}

TEST_F(PatientDialogListsTest, ConsoleReviewAndDeleteRunOnlyWhenTheirButtonsAreEnabled)
{
    configurePeer(L"Store", true);
    std::vector<std::wstring> pictures;
    for (const wchar_t* id : {L"C1", L"C2"}) {
        savePatient(id, id, L"Console");
        const std::wstring folder = saveStudy(root() + id, COleDateTime(2013, 3, 7, 9, 0, 0), L"Generic");
        pictures.push_back(folder + L"/09-00-00.png");
        addFile(folder, L"09-00-00.png");
    }
    ASSERT_TRUE(DicomQueueFile::Storage(root()).Add(pictures));
    const ReviewCallback previous = SetReviewCallback(&reviewTakesOver);
    reviewedFolders().clear();
    const int result = run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kLastName, L"Co");
        EXPECT_EQ((std::vector<std::wstring>{L"C1", L"C2"}), listed(dialog, {L"C1", L"C2"}));
        pressRow(dialog, 0);
        // Code 4 is the console's review; the row pressed before it is what enables the button.
        dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 4);
        return 0u;
    });
    // The callback returned 0, so the IDCANCEL comes from the dialog itself, which closed when the
    // review callback answered 1.
    EXPECT_EQ(IDCANCEL, result) << "the review took over";
    EXPECT_EQ(1u, reviewedFolders().size());
    reviewedFolders().clear();

    answers = {IDYES};
    std::vector<std::wstring> before, unselected, left;
    bool reviewedUnselected = true;
    run([&](CreateDlg& dialog) {
        selectTab(dialog, 1);
        before = rowTexts(dialog);
        // Nothing selected: Delete and Review are disabled, and so are the
        // console's codes.
        dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 7);
        dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 4);
        // The same rows as before and no folder handed over show that both codes were dropped
        // without a selection, though a Yes was waiting in answers.
        unselected = rowTexts(dialog);
        reviewedUnselected = !reviewedFolders().empty();
        pressRow(dialog, 0);
        dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 7);
        left = rowTexts(dialog);
        return IDCANCEL;
    });
    SetReviewCallback(previous);
    EXPECT_EQ(before, unselected);
    EXPECT_FALSE(reviewedUnselected);
    ASSERT_EQ(2u, before.size());
    EXPECT_EQ((std::vector<std::wstring>{before[1]}), left);
}

TEST_F(PatientDialogListsTest, ReviewOfAPatientWithoutStudiesFollowsReviewAlwaysActive)
{
    indexPatient(L"N1", L"Nost");
    const ReviewCallback previous = SetReviewCallback(&reviewTakesOver);
    std::vector<bool> reviewable;
    // The patient is saved without a study, so there is no study folder to review. The button then
    // depends on the setting alone: disabled at 0, enabled at 1.
    for (const int always : {0, 1}) {
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"ReviewAlwaysActive", always);
        run([&](CreateDlg& dialog) {
            type(dialog, CreateDlg::kLastName, L"No");
            EXPECT_EQ(std::vector<std::wstring>{L"N1"}, listed(dialog, {L"N1"}));
            pressRow(dialog, 0);
            EXPECT_EQ(L"N1", text(dialog, CreateDlg::kPatientId));
            reviewable.push_back(enabled(dialog, CreateDlg::kReview));
            return IDCANCEL;
        });
    }
    SetReviewCallback(previous);
    EXPECT_EQ((std::vector<bool>{false, true}), reviewable) << "no study folder: only when always active";
}

TEST_F(PatientDialogListsTest, ReviewHandsOverTheRowsFolderAndTheDialogGives)
{
    indexPatient(L"R1", L"Rev");
    saveStudy(root() + L"R1", COleDateTime(2013, 3, 7, 9, 0, 0), L"Generic");
    const ReviewCallback previous = SetReviewCallback(&reviewTakesOver);
    bool reviewEnabled = false;
    const int result = run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kLastName, L"Re");
        EXPECT_EQ(std::vector<std::wstring>{L"R1"}, listed(dialog, {L"R1"}));
        dialog.m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        dialog.OnListClick();
        reviewEnabled = enabled(dialog, CreateDlg::kReview);
        press(dialog, CreateDlg::kReview);
        return 0u;
    });
    SetReviewCallback(previous);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(reviewEnabled);
    EXPECT_EQ((std::vector<std::wstring>{root() + L"R1"}), reviewedFolders());
    EXPECT_NE(IDOK, result);
}

} // namespace

namespace {

TEST_F(PatientDialogListsTest, TheListMakesRoomForWrappedTabColumns)
{
    // How far the list reaches into the leftmost column of tabs.
    const auto reach = [](CreateDlg& dialog, int& rows) {
        CRect list, tabs, firstTab;
        rows = dialog.m_tabs.GetRowCount();
        dialog.m_list.GetWindowRect(&list);
        dialog.m_tabs.GetWindowRect(&tabs);
        dialog.m_tabs.GetItemRect(0, &firstTab);
        // The tabs stand upright at the right edge, so a row of the control is a column on screen
        // and rows * width is the space they take. With tabs.right at 800, two columns of 30 and
        // list.right at 745, the reach is 745 - 740 = 5.
        return list.right - (tabs.right - rows * firstTab.Width());
    };
    int rowsTall = 0, rowsLow = 0, reachTall = 0, reachLow = 0;
    // Patients and Hide take one column.
    run([&](CreateDlg& dialog) {
        reachTall = reach(dialog, rowsTall);
        return IDCANCEL;
    });
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableTolvane", 1);
    configurePeer(L"Store", true);
    configurePeer(L"Print", true);
    run([&](CreateDlg& dialog) {
        // A low dialog: six upright tabs no longer fit in one column.
        CRect window;
        dialog.GetWindowRect(&window);
        dialog.SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - 200, SWP_NOMOVE | SWP_NOZORDER);
        reachLow = reach(dialog, rowsLow);
        return IDCANCEL;
    });
    EXPECT_EQ(1, rowsTall);
    // If the tabs had stayed in one column, the comparison below would prove nothing, so the test
    // stops here.
    ASSERT_GT(rowsLow, 1);
    // A list that ignored the wrapping would reach one tab width further for each extra column: 5
    // would become 35 with tabs 30 wide.
    EXPECT_LE(reachLow, reachTall) << "the extra columns stand beside the list";
}

} // namespace
