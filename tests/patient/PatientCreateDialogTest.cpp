/*
 * Drives the patient creation dialog through its controls and checks what it leaves in the
 * records, the patient folders and the index. A test hands run() a callback that works on the open
 * form and returns the command that closes it. The fixture's patient and study go into the dialog
 * and carry the result out, answers holds the replies to message boxes, and questions collects the
 * text keys of the boxes that came up. Form state is copied into locals inside the callback,
 * because the dialog is gone when the later checks run.
 */
#include "PatientCreateDialogFixture.h"

#include <QTest>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace {

using CreateDlg = CPatientCreateDlg;

TEST_F(PatientCreateDialogTest, TheTitleFollowsTheMoveDefaultFlag)
{
    for (const bool assign : {false, true}) {
        std::wstring title;
        EXPECT_EQ(IDCANCEL, run(
                                [&](CreateDlg& dialog) {
                                    title = dialog.m_titleLabel.GetWindowText();
                                    return IDCANCEL;
                                },
                                assign));
        EXPECT_EQ(assign ? L"patient.movedefaultdlg.title" : L"patient.createpatientdlg.title", title);
    }
}

// With a search text as well as a running exam, the question comes before the form: Yes makes
// run() give 10, No gives 2, which is IDCANCEL.
TEST_F(PatientCreateDialogTest, TheExamInProgressWithASearchTextIsAskedAboutUnseen)
{
    for (const auto& [answer, result] : {std::pair{IDYES, 10}, std::pair{IDNO, 2}}) {
        makeCurrent(L"P1", L"Doe", false);
        patient = Patient::GetCurrentPatient();
        study = Patient::GetCurrentStudy();
        answers = {answer};
        questions.clear();
        EXPECT_EQ(result, run([](CreateDlg&) { return IDCANCEL; }, false, L"P"));
        // The callback returns IDCANCEL too, so the result of the No case alone could not tell a
        // form that stayed away from one that opened and was cancelled.
        EXPECT_FALSE(shown) << "the form never shows";
        EXPECT_EQ((std::vector<std::wstring>{L"patient.createpatientdlg.endexam"}), questions);
    }
}

TEST_F(PatientCreateDialogTest, TheExamInProgressWithoutSearchTextShowsItsRecords)
{
    makeCurrent(L"P1", L"Doe", false);
    patient = Patient::GetCurrentPatient();
    study = Patient::GetCurrentStudy();
    std::wstring id, last;
    bool endExam = false;
    run([&](CreateDlg& dialog) {
        id = text(dialog, CreateDlg::kPatientId);
        last = text(dialog, CreateDlg::kLastName);
        endExam = enabled(dialog, CreateDlg::kEndExam);
        return IDCANCEL;
    });
    EXPECT_EQ(L"P1", id);
    EXPECT_EQ(L"Doe", last);
    EXPECT_TRUE(endExam);
}

TEST_F(PatientCreateDialogTest, AGrowingDialogMovesTheRightColumnAndStretchesListAndFields)
{
    // The checks below pick controls by their place in this list, so a new ID belongs at the end.
    // Places 0 and 1 keep their distance to the right edge, 2 and 3 stretch, 4 and 5 move in
    // proportion, and 6 to 9 are checked one by one.
    const std::vector<UINT> ids = {IDOK, CreateDlg::kShowCompleted, CreateDlg::kList, CreateDlg::kTabs, CreateDlg::kDobLabel, CreateDlg::kCustom1Label,
                                   CreateDlg::kPatientId, CreateDlg::kAccession, CreateDlg::kPatientIdLabel, CreateDlg::kDob};
    std::vector<CRect> before, after;
    CRect client;
    run([&](CreateDlg& dialog) {
        for (UINT id : ids)
            before.push_back(dialog.GetDlgItem(static_cast<int>(id))->GetWindowPlacementRect());
        CRect window;
        dialog.GetWindowRect(&window);
        dialog.GetClientRect(&client);
        // SWP_NOMOVE makes the two zeros count for nothing, so the window grows by 100 by 50 with
        // its corner in place.
        dialog.SetWindowPos(nullptr, 0, 0, window.Width() + 100, window.Height() + 50, SWP_NOMOVE | SWP_NOZORDER);
        for (UINT id : ids)
            after.push_back(dialog.GetDlgItem(static_cast<int>(id))->GetWindowPlacementRect());
        return IDCANCEL;
    });
    ASSERT_EQ(ids.size(), after.size());
    for (int i : {0, 1}) {
        EXPECT_EQ(before[i].left + 100, after[i].left) << ids[i];
        EXPECT_EQ(before[i].Size(), after[i].Size()) << ids[i];
    }
    for (int i : {2, 3}) {
        EXPECT_EQ(before[i].TopLeft(), after[i].TopLeft()) << ids[i];
        EXPECT_EQ(before[i].Width() + 100, after[i].Width()) << ids[i];
        EXPECT_EQ(before[i].Height() + 50, after[i].Height()) << ids[i];
    }
    for (int i : {4, 5}) {
        // The left edge scales with the client width: at 400 in a client 800 wide it goes to 400 *
        // 900 / 800 = 450, a shift of 50. One pixel is allowed for rounding.
        const int proportional = before[i].left * (client.Width() + 100) / client.Width();
        EXPECT_NEAR(proportional, after[i].left, 1) << ids[i];
        EXPECT_GT(after[i].left - before[i].left, 0);
        EXPECT_LT(after[i].left - before[i].left, 100);
        EXPECT_EQ(before[i].Size(), after[i].Size()) << ids[i];
    }
    // The label's own shift sets the fields next to it: the patient ID field grows by this amount
    // and the date field moves by it.
    const int labelShift = after[4].left - before[4].left;
    EXPECT_EQ(before[6].Width() + labelShift, after[6].Width()) << "the ID field reaches to the moved label";
    EXPECT_EQ(before[7].right + 100, after[7].right) << "the accession field reaches to the right edge";
    EXPECT_EQ(before[8], after[8]);
    EXPECT_EQ(before[9].left + labelShift, after[9].left);
}

TEST_F(PatientCreateDialogTest, OkStopsAtTheFirstEmptyRequiredFieldInTheListsOrder)
{
    // The order of the elements decides which empty field is reported first. custom1 leads and is
    // mandatory, yet its field is hidden, so the first balloon must go to the referring physician.
    writeLists(R"(<custom1 mandatory="1"/><referring_physician mandatory="1"/><last_name mandatory="1"/>)"
               R"(<dob mandatory="1"/><indication mandatory="0"/>)");
    std::vector<Balloon> balloons;
    run([&](CreateDlg& dialog) {
        type(dialog, CreateDlg::kPatientId, L"X1");
        press(dialog, IDOK);
        balloons.push_back(balloon(dialog));
        type(dialog, CreateDlg::kReferring, L"Dr Who");
        press(dialog, IDOK);
        balloons.push_back(balloon(dialog));
        type(dialog, CreateDlg::kLastName, L"Doe");
        // Three digits do not make a full date, so the field still counts as empty and the third
        // balloon points at it.
        QTest::keyClicks(dialog.GetDlgItem(CreateDlg::kDob)->widget(), "122");
        press(dialog, IDOK);
        balloons.push_back(balloon(dialog));
        return IDCANCEL;
    });
    ASSERT_EQ(3u, balloons.size());
    const std::wstring keys = L"patient.inputrequired.title|patient.inputrequired.text";
    const UINT expected[] = {CreateDlg::kReferring, CreateDlg::kLastName, CreateDlg::kDob};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keys, balloons[i].texts);
        EXPECT_TRUE(balloons[i].at(expected[i])) << "the hidden custom field is never required";
        EXPECT_EQ(CToolTipProvider::eIconWarning, balloons[i].icon);
        EXPECT_TRUE(balloons[i].timed);
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "patients/X1"));
}

TEST_F(PatientCreateDialogTest, AnExistingFolderIsAskedAboutAndNoWritesNothing)
{
    savePatient(L"DUP", L"DUP", L"Old");
    answers = {IDNO};
    bool stayed = false;
    EXPECT_EQ(IDCANCEL, run([&](CreateDlg& dialog) {
                  type(dialog, CreateDlg::kPatientId, L"DUP");
                  type(dialog, CreateDlg::kLastName, L"New");
                  press(dialog, IDOK);
                  stayed = dialog.IsWindowVisible() != 0;
                  return IDCANCEL;
              }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ((std::vector<std::wstring>{L"patient.createpatientdlg.duplicatepatienterror"}), questions);
    EXPECT_EQ("Old", xmllintAt(scratch.path() / "patients/DUP/patient.xml", "string(//LastName)"));
    // patient.xml is the one entry in the folder, so a count of 1 shows that no study folder was
    // added either.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(scratch.path() / "patients/DUP"),
                               std::filesystem::directory_iterator{}));
}

TEST_F(PatientCreateDialogTest, ANameWithoutIdGetsAGeneratedId)
{
    EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                  type(dialog, CreateDlg::kLastName, L"Nobody");
                  return IDOK;
              }));
    const std::wstring id = patient.GetValueString(L"MasterID", L"");
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(std::filesystem::exists(platform::toPath(root() + id + L"/patient.xml")));
}

TEST_F(PatientCreateDialogTest, OkWritesTheFormIntoTheRecords)
{
    // ageDays is what the study stores as Age_Days: years * 12 + months, so 3 and 5 give 41. Age
    // takes the years if there are any and the months otherwise, padded to three digits: 003Y,
    // 007M. Blank fields and two zeros both give 0 and an empty text. sex is the index in the
    // combo box: F, M, O and, at 3, unknown.
    struct Case {
        const wchar_t* years;
        const wchar_t* months;
        int sex;
        int ageDays;
        const wchar_t* age;
        const wchar_t* sexCode;
    };
    const Case cases[] = {{L"3", L"5", 0, 41, L"003Y", L"F"},
                          {L"0", L"7", 1, 7, L"007M", L"M"},
                          {L"", L"", 2, 0, L"", L"O"},
                          {L"0", L"0", 3, 0, L"", L""}};
    int n = 0;
    for (const Case& c : cases) {
        // A stored sex that the form changes to unknown does not stay.
        patient = CEntity(L"patient");
        patient.SetValue(L"Sex", CEntityValue(std::wstring(L"F")));
        patient.SetAttribute(L"can_edit_pid", 1);
        study = CEntity();
        // R0 to R3: a repeated ID would bring up the question about an existing folder.
        const std::wstring id = L"R" + std::to_wstring(n++);
        EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                      type(dialog, CreateDlg::kPatientId, id);
                      type(dialog, CreateDlg::kLastName, L"Lee");
                      type(dialog, CreateDlg::kYears, c.years);
                      type(dialog, CreateDlg::kMonths, c.months);
                      dialog.m_sex.SetCurSel(c.sex);
                      dialog.m_applications.SetCurSel(
                          dialog.m_applications.SelectString(-1, L"Carotid > Left"));
                      // Setting a combo box's selection in code sends no CBN_SELCHANGE, so the
                      // dialog is told by hand; otherwise it would not hear of the new
                      // application.
                      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CreateDlg::kApplication, CBN_SELCHANGE), 0);
                      type(dialog, CreateDlg::kOperator, L"ann");
                      type(dialog, CreateDlg::kAttending, L"Dr A");
                      type(dialog, CreateDlg::kAccession, L"ACC9");
                      return IDOK;
                  }));
        // The defaults, -1 here and a dash for the sex, are values no case expects, so a missing
        // entry is not taken for a stored 0 or an empty text.
        EXPECT_EQ(c.ageDays, study.GetValueInt(L"Age_Days", -1)) << id;
        EXPECT_EQ(c.age, study.GetValueString(L"Age", L"")) << id;
        EXPECT_EQ(c.sexCode, patient.GetValueString(L"Sex", L"-")) << id;
        // The application's name is stored without blanks and with gt for the > sign, and the same
        // text goes into all three entries.
        for (const wchar_t* name : {L"exam_type", L"Description", L"selected_application"})
            EXPECT_EQ(L"CarotidgtLeft", study.GetValueString(name, L"")) << name;
        EXPECT_EQ(L"ann", study.GetValueString(L"operator_id", L""));
        EXPECT_EQ(L"ann", study.GetValueString(L"Sonographer", L""));
        EXPECT_EQ(L"Dr A", study.GetValueString(L"diagnosing_physician", L""));
        EXPECT_EQ(L"ACC9", study.GetValueString(L"AccessionID", L""));
        EXPECT_EQ(L"Unreviewed", study.GetValueString(L"status", L""));
        EXPECT_TRUE(std::filesystem::exists(platform::toPath(study.GetPath()))) << "saved";
    }
}

TEST_F(PatientCreateDialogTest, ARefusedOperatorGetsTheForcedBalloonAndOtherFailuresTheErrorBox)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"Carrowlink", 1);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ForceOperator", 1);
    Balloon refused;
    answers = {IDOK};
    bool pageShown = false;
    EXPECT_EQ(IDCANCEL, run([&](CreateDlg& dialog) {
                  type(dialog, CreateDlg::kPatientId, L"OP1");
                  type(dialog, CreateDlg::kOperator, L"nobody");
                  press(dialog, IDOK);
                  refused = balloon(dialog);
                  // Switched off while the form is open, so that the second press gets past the
                  // operator check and fails on the ID instead.
                  sysutil::WriteProfileInt(Patient::kSettingsSection, L"Carrowlink", 0);
                  type(dialog, CreateDlg::kPatientId, L"..");
                  press(dialog, IDOK);
                  IApplicationPage* page =
                      CApplicationPages::PageOf(dialog.m_applications, dialog.m_applications.GetCurSel());
                  pageShown = page && page->IsWindowVisible();
                  return IDCANCEL;
              }));
    EXPECT_EQ(L"patient.inputrequired.title|patient.createpatientdlg.operatormissing", refused.texts);
    EXPECT_TRUE(refused.at(CreateDlg::kOperator)) << "even though the field holds text";
    EXPECT_EQ((std::vector<std::wstring>{L"patient.createpatientdlg.patientcreateerror"}), questions);
    EXPECT_TRUE(pageShown);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "patients/OP1"));
}

TEST_F(PatientCreateDialogTest, NamesAndIdsAreSavedLiterally)
{
    // A quote ends a string in SQL, and % and _ are wildcards in LIKE; each must come through as
    // plain text in the record and in the index.
    const std::wstring texts[] = {L"O'Brien", L"50%", L"a_b"};
    for (const std::wstring& value : texts) {
        patient = CEntity();
        study = CEntity();
        EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                      type(dialog, CreateDlg::kPatientId, value);
                      type(dialog, CreateDlg::kLastName, value);
                      type(dialog, CreateDlg::kFirstName, value);
                      return IDOK;
                  }));
        EXPECT_EQ(value, patient.GetValueString(L"MasterID", L""));
        EXPECT_EQ(value, patient.GetValueString(L"LastName", L""));
    }
    // The order is descending by character code: a is 0x61, O is 0x4F and 5 is 0x35.
    EXPECT_EQ("a_b|a_b\nO'Brien|O'Brien\n50%|50%\n",
              sqlite("select pid, lname from Patient_Index order by pid desc"));
    patient = CEntity();
    study = CEntity();
    EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                  type(dialog, CreateDlg::kPatientId, L"../x");
                  return IDOK;
              }));
    // The record's path ends in folder and file name, so two steps up must be the patients folder.
    // An ID taken as it stands would give patients/../x/patient.xml, which resolves to
    // x/patient.xml beside patients, and two steps up from there is the scratch folder.
    const std::filesystem::path saved = platform::toPath(patient.GetPath());
    EXPECT_EQ(std::filesystem::weakly_canonical(scratch.path() / "patients"),
              std::filesystem::weakly_canonical(saved).parent_path().parent_path());
}

TEST_F(PatientCreateDialogTest, AnotherApplicationDuringTheExamAsksAndNoKeepsIt)
{
    makeCurrent(L"P1", L"Doe", false);
    patient = Patient::GetCurrentPatient();
    study = Patient::GetCurrentStudy();
    answers = {IDNO};
    std::wstring before, after;
    run([&](CreateDlg& dialog) {
        before = dialog.m_applications.GetLBText(dialog.m_applications.GetCurSel());
        dialog.m_applications.SetCurSel(dialog.m_applications.GetCurSel() == 0 ? 1 : 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CreateDlg::kApplication, CBN_SELCHANGE), 0);
        // Read after the question was answered: on No the dialog puts the former selection back.
        after = dialog.m_applications.GetLBText(dialog.m_applications.GetCurSel());
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"patient.createpatientdlg.endexam"}), questions);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(Patient::GetCurrentStudy().IsValid()) << "the exam goes on";
}

TEST_F(PatientCreateDialogTest, TheObstetricDataOfARecentStudyIsCarriedForward)
{
    savePatient(L"OB1", L"OB1", L"Mum");
    // COleDateTime counts in days, so this study is ten days old; saveStudy returns its folder.
    const std::wstring earlier =
        saveStudy(root() + L"OB1", COleDateTime::GetCurrentTime() - 10.0, L"Obstetrics");
    CEntity earlierStudy((earlier + L"/study.xml").c_str(), 0);
    CEntity ob(L"ob_info", earlierStudy);
    ob.SetValue(L"gravida", 2);
    earlierStudy.Save();
    patient = CEntity((root() + L"OB1/patient.xml").c_str(), 0);
    study = CEntity();
    // OK is given with nothing typed, so the 2 found in the new study can only come from the
    // earlier one.
    EXPECT_EQ(1, run([](CreateDlg&) { return IDOK; }));
    EXPECT_EQ(2, study.GetValueInt(L"ob_info/gravida", 0));
}

TEST_F(PatientCreateDialogTest, AfterClearOrEndExamTheNextPatientsIdCanBeTyped)
{
    // Three ways to empty the form: the two buttons and command code 3 sent as a message. The same
    // steps follow each.
    const struct {
        const char* way;
        std::function<void(CreateDlg&)> clear;
    } ways[] = {
        {"&Clear", [](CreateDlg& dialog) { press(dialog, CreateDlg::kClear); }},
        {"&End Exam", [](CreateDlg& dialog) { press(dialog, CreateDlg::kEndExam); }},
        {"the console's Clear", [](CreateDlg& dialog) { dialog.SendMessage(WM_PATIENT_DLG_COMMAND, 0, 3); }},
    };
    int n = 0;
    for (const auto& way : ways) {
        const std::wstring stored = L"OLD" + std::to_wstring(n);
        const std::string next = "NEXT" + std::to_string(n++);
        makeCurrent(stored, L"Doe", false);
        patient = Patient::GetCurrentPatient();
        study = Patient::GetCurrentStudy();
        // Clearing during the exam asks to end it first.
        answers = {IDYES};
        bool lockedBefore = false, editable = false;
        std::wstring typed;
        EXPECT_EQ(1, run([&](CreateDlg& dialog) {
                      lockedBefore = !enabled(dialog, CreateDlg::kPatientId);
                      way.clear(dialog);
                      editable = enabled(dialog, CreateDlg::kPatientId);
                      // Keys go to the widget itself, so a field left locked, or one that still
                      // holds the old ID, shows up in typed.
                      QTest::keyClicks(dialog.GetDlgItem(CreateDlg::kPatientId)->widget(), next.c_str());
                      typed = text(dialog, CreateDlg::kPatientId);
                      QTest::keyClicks(dialog.GetDlgItem(CreateDlg::kLastName)->widget(), "Roe");
                      return IDOK;
                  })) << way.way;
        EXPECT_TRUE(lockedBefore) << way.way << ": a stored patient's ID is locked";
        EXPECT_TRUE(editable) << way.way;
        const std::wstring id(next.begin(), next.end());
        EXPECT_EQ(id, typed) << way.way;
        EXPECT_EQ(id, patient.GetValueString(L"MasterID", L"")) << way.way;
        EXPECT_EQ("Roe", xmllintAt(scratch.path() / "patients" / next / "patient.xml", "string(//LastName)"))
            << way.way;
        // The old record must not get the new name: clearing has to detach the form from the
        // stored patient, not merely blank its fields.
        EXPECT_EQ("Doe", xmllintAt(platform::toPath(root() + stored + L"/patient.xml"), "string(//LastName)"))
            << way.way << ": the stored patient is left as it was";
    }
}

} // namespace
