/*
 * Checks how the patient dialog fills, checks, locks and saves its form, with no DICOM peer
 * involved. A test sets the fixture's patient and study records, plus lists or profile settings
 * where needed, and then opens the dialog with run(). The callback types, presses or sends
 * messages and copies control states into locals, since the controls belong to the open dialog. It
 * returns the button that ends the dialog, or 0 when a press or command inside it has already done
 * so. After OK the same two records hold the result. No strings are loaded here, so messages
 * appear as their keys.
 */
#include "PatientCreateDialogFixture.h"

#include "platform/gui/InputMessages.h"
#include "sysutil/LogLineCapture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <vector>

namespace {

using CreateDlg = CPatientCreateDlg;

// QTest sends its key events to a Qt widget, so the dialog's control is unwrapped to the one
// behind it. The id must name an existing control, as the result is used unchecked.
QWidget* widgetOf(CreateDlg& dialog, UINT id)
{
    return dialog.GetDlgItem(static_cast<int>(id))->widget();
}

CEntity patientBornOn(const COleDateTime& dob)
{
    CEntity record(L"patient");
    record.SetValue(L"MasterID", CEntityValue(std::wstring(L"B1")));
    record.SetValueDateTime(L"DOB", dob, 1, 0, 1);
    return record;
}

// Keeps the order of the box, so comparing the result also checks the sorting and any double
// entries.
std::vector<std::wstring> entries(const CComboBox& box)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < box.GetCount(); ++i)
        texts.push_back(box.GetLBText(i));
    return texts;
}

TEST_F(PatientCreateDialogTest, TheAgeShownFollowsTheBirthDateElseTheStudysAge)
{
    struct Case {
        CEntity patientRecord;
        const wchar_t* age;
        const wchar_t* years;
        const wchar_t* months;
    };
    // Born on 8 January 2012, a patient reaches 14 months on 8 March 2013, so the day counted from
    // is 7 March 2013. The second patient is then two and a half years old, yet only the years are
    // expected. The last two rows have no patient record and take the age from the study, written
    // as three digits and a unit: 011M is 11 months.
    const Case cases[] = {
        // The month under way counts: a day short of 14 months shows 2.
        {patientBornOn(COleDateTime(2012, 1, 8, 0, 0, 0)), L"", L"1", L"2"},
        {patientBornOn(COleDateTime(2010, 9, 7, 0, 0, 0)), L"", L"2", L""},
        {CEntity(), L"011M", L"", L"11"},
        {CEntity(), L"002Y", L"2", L""},
    };
    for (const Case& c : cases) {
        patient = c.patientRecord;
        // A new study for each case, so nothing the dialog stored in the last round carries over.
        study = CEntity(L"study");
        study.SetValue(L"Age", CEntityValue(std::wstring(c.age)));
        std::wstring years, months;
        run([&](CreateDlg& dialog) {
            years = text(dialog, CreateDlg::kYears);
            months = text(dialog, CreateDlg::kMonths);
            return IDCANCEL;
        });
        EXPECT_EQ(c.years, years) << c.age;
        EXPECT_EQ(c.months, months) << c.age;
    }
}

TEST_F(PatientCreateDialogTest, StoredRecordsLockTheirIdAndAFixedAccession)
{
    struct Case {
        bool element;
        int canEdit;
        int fixed;
        bool idEditable;
        bool accessionEditable;
    };
    // The first case has a fixed accession but no patient element, and both fields stay open: the
    // lock needs a stored record. The second locks the id because the patient does not allow
    // editing it. The third allows that, but its fixed accession is locked.
    for (const Case& c : {Case{false, 0, 1, true, true}, Case{true, 0, 0, false, true}, Case{true, 1, 1, true, false}}) {
        patient = c.element ? CEntity(L"patient") : CEntity();
        // When editing is not allowed the attribute is left out instead of set to 0, so the case
        // checks the default.
        if (c.element && c.canEdit)
            patient.SetAttribute(L"can_edit_pid", c.canEdit);
        study = CEntity(L"study");
        study.SetValue(L"AccessionID", CEntityValue(std::wstring(L"A7")));
        // The mark sits on the AccessionID element, not on the study itself.
        study.Query(L"AccessionID").SetAttribute(L"fixed", c.fixed);
        bool id = false, accession = false;
        run([&](CreateDlg& dialog) {
            id = enabled(dialog, CreateDlg::kPatientId);
            accession = enabled(dialog, CreateDlg::kAccession);
            return IDCANCEL;
        });
        EXPECT_EQ(c.idEditable, id);
        EXPECT_EQ(c.accessionEditable, accession);
    }
}

TEST_F(PatientCreateDialogTest, OperatorStatusAndApplicationComeFromTheStudy)
{
    // The study's operator, bob, is the second item, so a box that merely selects its first entry
    // would fail.
    writeLists(R"(<operator_id><item value="ann" type="sono"/><item value="bob"/></operator_id>)");
    patient = CEntity(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(std::wstring(L"S1")));
    study = CEntity(L"study");
    study.SetValue(L"operator_id", CEntityValue(std::wstring(L"bob")));
    study.SetValue(L"status", CEntityValue(std::wstring(L"Reviewed")));
    study.SetValue(L"selected_application", CEntityValue(std::wstring(L"Urology")));
    std::wstring chosenOperator, application;
    std::vector<std::wstring> applications;
    // IDOK has the value 1, which is what run() gives back for a dialog closed with OK.
    EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                  applications = entries(dialog.m_applications);
                  chosenOperator = dialog.m_operator.GetLBText(dialog.m_operator.GetCurSel());
                  application = dialog.m_applications.GetLBText(dialog.m_applications.GetCurSel());
                  return IDOK;
              }));
    EXPECT_EQ((std::vector<std::wstring>{L"Abdomen", L"Carotid > Left", L"Obstetrics", L"Urology"}), applications)
        << "in order of their names";
    EXPECT_EQ(L"bob", chosenOperator);
    EXPECT_EQ(L"Urology", application);
    EXPECT_EQ(L"Reviewed", study.GetValueString(L"status", L""));

    // Starts over with a study that has an exam type but no selected application, to reach the
    // fallback.
    patient = CEntity();
    study = CEntity(L"study");
    study.SetValue(L"exam_type", CEntityValue(std::wstring(L"Obstetrics")));
    run([&](CreateDlg& dialog) {
        application = dialog.m_applications.GetLBText(dialog.m_applications.GetCurSel());
        return IDCANCEL;
    });
    EXPECT_EQ(L"Obstetrics", application) << "the caller's exam type when the study chose none";
}

TEST_F(PatientCreateDialogTest, TypingChecksTheBirthDateAndTheAge)
{
    std::vector<Balloon> balloons;
    bool applicationsWhileTyping = true, okWhileTyping = true, okAfter = false;
    run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kPatientId, L"T1");
        // A complete date that lies after the day the ages are counted from, so it is refused as a
        // birth date.
        type(dialog, CreateDlg::kDob, L"12/25/2013");
        balloons.push_back(balloon(dialog));
        type(dialog, CreateDlg::kDob, L"");
        dialog.m_dob.SetFocus();
        // Keys are sent one by one to leave the date unfinished at three digits. While it is so,
        // OK and the application box must be disabled.
        QTest::keyClicks(widgetOf(dialog, CreateDlg::kDob), "122");
        applicationsWhileTyping = enabled(dialog, CreateDlg::kApplication);
        okWhileTyping = enabled(dialog, IDOK);
        type(dialog, CreateDlg::kDob, L"12/25/2012");
        okAfter = enabled(dialog, IDOK);
        // Each limit is tried from both sides: 13 months and 151 years raise a balloon, 12 months
        // and 150 years do not.
        for (const auto& [field, value] : {std::pair{CreateDlg::kMonths, L"13"}, std::pair{CreateDlg::kMonths, L"12"},
                                           std::pair{CreateDlg::kYears, L"151"}, std::pair{CreateDlg::kYears, L"150"}}) {
            dialog.CancelToolTip();
            type(dialog, CreateDlg::kMonths, L"");
            type(dialog, CreateDlg::kYears, L"");
            // Called again after the fields are emptied, so the balloon read below can only come
            // from the value typed next.
            dialog.CancelToolTip();
            type(dialog, field, value);
            balloons.push_back(balloon(dialog));
        }
        return IDCANCEL;
    });
    // One balloon from the date and four from the loop. This is an ASSERT because the checks below
    // index the vector. Each text is the title and the message joined by a bar.
    ASSERT_EQ(5u, balloons.size());
    EXPECT_EQ(L"patient.createpatientdlg.dateerror|patient.createpatientdlg.doberror", balloons[0].texts);
    EXPECT_TRUE(balloons[0].at(CreateDlg::kDob));
    EXPECT_FALSE(applicationsWhileTyping);
    EXPECT_FALSE(okWhileTyping);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(L"patient.createpatientdlg.ageerror|patient.createpatientdlg.monthserror", balloons[1].texts);
    EXPECT_TRUE(balloons[1].at(CreateDlg::kMonths));
    EXPECT_EQ(L"", balloons[2].texts);
    EXPECT_EQ(L"patient.createpatientdlg.ageerror|patient.createpatientdlg.ageovererror", balloons[3].texts);
    EXPECT_TRUE(balloons[3].at(CreateDlg::kYears));
    EXPECT_EQ(L"", balloons[4].texts);
}

TEST_F(PatientCreateDialogTest, TypingAnIdDuringTheExamAsksAndNoUndoesIt)
{
    makeCurrent(L"P1", L"Doe", false);
    patient = Patient::GetCurrentPatient();
    study = Patient::GetCurrentStudy();
    // Without this the id of a stored patient is locked and the key would change nothing.
    patient.SetAttribute(L"can_edit_pid", 1);
    answers = {IDNO};
    std::wstring id;
    run([&](CreateDlg& dialog) {
        QWidget* field = widgetOf(dialog, CreateDlg::kPatientId);
        // End moves the caret behind P1, so the 9 would make it P19. Answering No has to bring
        // back P1 and keep the exam running.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_9);
        id = text(dialog, CreateDlg::kPatientId);
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"patient.createpatientdlg.endexam"}), questions);
    EXPECT_EQ(L"P1", id);
    EXPECT_TRUE(Patient::GetCurrentStudy().IsValid()) << "the exam goes on";
}

TEST_F(PatientCreateDialogTest, OkAddsNewEntriesToTheExamLists)
{
    writeLists(R"(<diagnosing_physician><item value="Dr A"/><item value="Dr Gone"/></diagnosing_physician>)");
    scratch.write("user/operators.xml", R"(<operators><operator id="carl"/><operator id="dee"/></operators>)");
    std::vector<std::wstring> physicians, operators;
    run([&](CreateDlg& dialog) {
        // Takes Dr Gone out of the box but not out of the file. Saving must therefore add to the
        // file's list; writing the box over it would lose him.
        dialog.m_attending.DeleteString(1);
        type(dialog, CreateDlg::kPatientId, L"L1");
        type(dialog, CreateDlg::kAttending, L"Dr New");
        type(dialog, CreateDlg::kOperator, L"bob");
        press(dialog, IDOK);
        // Read after OK but still inside the callback, while the controls exist. The new physician
        // is in his box by now, but bob is not yet in the operator box.
        physicians = entries(dialog.m_attending);
        operators = entries(dialog.m_operator);
        return 0;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Dr A", L"Dr New"}), physicians);
    EXPECT_EQ((std::vector<std::wstring>{L"carl", L"dee"}), operators) << "operators.xml after the file's";
    EXPECT_EQ(" value=\"Dr A\" value=\"Dr Gone\" value=\"Dr New\"", lists("//diagnosing_physician/item/@value"))
        << "entries of the file not in the list stay";
    // The file written above has no operator_id element, so saving has to create it. The new item
    // also gets a type attribute, which is empty.
    EXPECT_EQ(" value=\"bob\"", lists("//operator_id/item/@value")) << "a file without the element gets one";
    EXPECT_EQ(" type=\"\"", lists("//operator_id/item/@type"));

    // Opens the dialog again with empty records. Now bob comes from the saved list and stands
    // before the two from operators.xml.
    patient = CEntity();
    study = CEntity();
    run([&](CreateDlg& dialog) {
        operators = entries(dialog.m_operator);
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"bob", L"carl", L"dee"}), operators);
}

TEST_F(PatientCreateDialogTest, SymbolsGoIntoTheLastFocusedFieldAndTheChoiceStays)
{
    std::vector<std::wstring> symbols;
    std::wstring last;
    run([&](CreateDlg& dialog) {
        symbols = entries(dialog.m_symbols);
        type(dialog, CreateDlg::kLastName, L"Gr");
        dialog.GetDlgItem(CreateDlg::kLastName)->SetFocus();
        // SetCurSel sends no notification of its own, so the selection change is sent by hand, as
        // a user's choice would do.
        dialog.m_symbols.SetCurSel(12);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CreateDlg::kSymbol, CBN_SELCHANGE), 0);
        // The press must not make the button count as the last focused field, or the symbol would
        // have nowhere to go.
        press(dialog, CreateDlg::kInsert);
        last = text(dialog, CreateDlg::kLastName);
        dialog.m_symbols.SetCurSel(30);
        return IDCANCEL;
    });
    ASSERT_EQ(40u, symbols.size());
    // Entries 2 and 5 have the same text, so a symbol is identified by its index and not by its
    // text.
    EXPECT_EQ(L"  \\", symbols[2]);
    EXPECT_EQ(L"  \\", symbols[5]);
    EXPECT_EQ(L"  \xE6", symbols[12]);
    EXPECT_EQ(L"  \xF5", symbols[39]);
    // Looks for the letter anywhere in the name, so the test does not depend on where the caret
    // stood.
    EXPECT_NE(std::wstring::npos, last.find(L'\xE6')) << "last name: " << last;
    int reopened = -1;
    run([&](CreateDlg& dialog) {
        reopened = dialog.m_symbols.GetCurSel();
        return IDCANCEL;
    });
    // The index chosen before Cancel comes back in a new dialog, so the choice is kept without
    // pressing OK.
    EXPECT_EQ(30, reopened);
}

TEST_F(PatientCreateDialogTest, EnterStepsDropListsAndTabLeavesAValidBirthDateForTheSex)
{
    // The page result starts at -2 because -1 already means that the first page is missing or
    // hidden.
    int sexAfterEnter = -1, sexAfterWrap = -1, applicationAfterWrap = -1, pageAfterWrap = -2;
    UINT focusAfterTab = 0;
    run([&](CreateDlg& dialog) {
        dialog.m_sex.SetCurSel(1);
        dialog.m_sex.SetFocus();
        QTest::keyClick(widgetOf(dialog, CreateDlg::kSex), Qt::Key_Return);
        sexAfterEnter = dialog.m_sex.GetCurSel();
        // Entry 3 is the last one, so Enter goes round to 0, whereas from 1 it went on to 2.
        dialog.m_sex.SetCurSel(3);
        QTest::keyClick(widgetOf(dialog, CreateDlg::kSex), Qt::Key_Return);
        sexAfterWrap = dialog.m_sex.GetCurSel();
        const int last = dialog.m_applications.GetCount() - 1;
        dialog.m_applications.SetCurSel(last);
        // Tells the dialog about the last application, so its page is shown first. The Enter key
        // then has to change both the selection and the page without help.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CreateDlg::kApplication, CBN_SELCHANGE), 0);
        dialog.m_applications.SetFocus();
        QTest::keyClick(widgetOf(dialog, CreateDlg::kApplication), Qt::Key_Return);
        applicationAfterWrap = dialog.m_applications.GetCurSel();
        IApplicationPage* page = CApplicationPages::PageOf(dialog.m_applications, 0);
        pageAfterWrap = page && page->IsWindowVisible() ? 0 : -1;
        type(dialog, CreateDlg::kDob, L"05/06/2001");
        dialog.m_dob.SetFocus();
        QTest::keyClick(widgetOf(dialog, CreateDlg::kDob), Qt::Key_Tab);
        // GetFocus() can return null; the id then stays 0 and the check fails instead of crashing.
        if (CWnd* focus = CWnd::GetFocus())
            focusAfterTab = focus->GetDlgCtrlID();
        return IDCANCEL;
    });
    EXPECT_EQ(2, sexAfterEnter);
    EXPECT_EQ(0, sexAfterWrap);
    EXPECT_EQ(0, applicationAfterWrap);
    EXPECT_EQ(0, pageAfterWrap);
    EXPECT_EQ(CreateDlg::kSex, focusAfterTab);
}

TEST_F(PatientCreateDialogTest, AlwaysCapslockCapitalisesIdAndNames)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"AlwaysCapslock", 1);
    std::wstring id, last;
    run([&](CreateDlg& dialog) {
        // Lower-case keys go in through the widget, so the capitals must come from the dialog. The
        // digit is left as it is.
        QTest::keyClicks(widgetOf(dialog, CreateDlg::kPatientId), "ab1");
        QTest::keyClicks(widgetOf(dialog, CreateDlg::kLastName), "doe");
        id = text(dialog, CreateDlg::kPatientId);
        last = text(dialog, CreateDlg::kLastName);
        return IDCANCEL;
    });
    EXPECT_EQ(L"AB1", id);
    EXPECT_EQ(L"DOE", last);
}

TEST_F(PatientCreateDialogTest, ConsoleCommandsRunOrAreRefused)
{
    bool cleared = false;
    std::vector<std::wstring> lines;
    int result = run([&](CreateDlg& dialog) {
        // The last argument picks the command. 0 acts as OK, and with an empty form it is refused
        // with a single log line; 3 clears the form and 2 cancels.
        lines = LogLineCapture::during([&] { dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 0); });
        type(dialog, CreateDlg::kLastName, L"Kay");
        dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 3);
        cleared = text(dialog, CreateDlg::kLastName).empty();
        dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 2);
        // Returns 0, so the IDCANCEL checked below comes from the command and not from this
        // callback.
        return 0;
    });
    EXPECT_EQ(IDCANCEL, result);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::wstring::npos, lines[0].find(L"balloon.missingpatientdata.msg"));
    EXPECT_TRUE(cleared);
    // Only the .~default folder may hold a patient.xml here; one in any other folder would mean
    // that the refused or cancelled form was saved.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() / "patients"))
        if (entry.path().parent_path().filename() != ".~default") {
            EXPECT_NE("patient.xml", entry.path().filename()) << "nothing saved: " << entry.path();
        }

    // With an id typed, the same command 0 is accepted: the dialog ends with 1 and the id reaches
    // the patient record.
    EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                  type(dialog, CreateDlg::kPatientId, L"C0");
                  dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 0);
                  return 0;
              }));
    EXPECT_EQ(L"C0", patient.GetValueString(L"MasterID", L""));
}

TEST_F(PatientCreateDialogTest, ThePreclinicalLayoutRelabelsAndHides)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"PreclinicalLayout", 1);
    std::vector<std::wstring> labels;
    std::vector<bool> shown;
    run([&](CreateDlg& dialog) {
        for (UINT id : {CreateDlg::kPatientGroup, CreateDlg::kPatientIdLabel, CreateDlg::kLastNameLabel, CreateDlg::kAttendingLabel})
            labels.push_back(text(dialog, id));
        // Same order as the flags checked below: the id, last name and attending fields stay
        // visible under their new labels, and the five after them are hidden.
        for (UINT id : {CreateDlg::kPatientId, CreateDlg::kLastName, CreateDlg::kAttending, CreateDlg::kFirstName, CreateDlg::kDob, CreateDlg::kYears, CreateDlg::kOperator,
                        CreateDlg::kCustom1})
            shown.push_back(visible(dialog, id));
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"patient.patientinfo.preclinical.animalinfo",
                                         L"patient.patientinfo.preclinical.id",
                                         L"patient.patientinfo.preclinical.strain",
                                         L"patient.patientinfo.preclinical.investigator"}),
              labels);
    EXPECT_EQ((std::vector<bool>{true, true, true, false, false, false, false, false}), shown);
}

} // namespace
