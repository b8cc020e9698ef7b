/*
 * Ends studies and handles the unassigned exam, and checks what remains on disk, in the index and
 * in the settings. saveCurrent prepares a named patient's study and recordUnassigned an exam that
 * belongs to nobody; both clear the noted calls last, so a test sees only what its own step
 * caused. The operator is played by the fixture's scripted answers, and the questions asked are
 * noted for comparison. StudyEndWorklist records which ended studies are reported to the worklist
 * source.
 */
#include "LifeCycleFixture.h"

#include "Patient/CPatientApp.h"
#include "Patient/CTolvaneWorklistProvider.h"
#include "Patient/PatientItemCount.h"
#include "Patient/WorklistSources.h"
#include "commonui/utilsOrvena.h"

namespace {

// A worklist source that notes the studies it is told ended.
class StudyEndWorklist : public IWorklistProvider {
public:
    int Sort(int, int) override { return 0; }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return 0; }
    IndexValue GetValue(int, const IndexValue&) const override { return {}; }
    int IsProcessing() const override { return 0; }
    void FillRecords(int, CEntity&, CEntity&, int) const override {}
    std::wstring GetFieldName(unsigned) const override { return {}; }
    int GetFieldOrdinal(const std::wstring&) const override { return -1; }
    int Query(const CEntity&) override { return 0; }
    // Notes patient and study ID as one string, so a single comparison covers both and their
    // order.
    void OnStudyEnded(const CEntity& patient, const CEntity& study) override
    {
        ended.push_back(patient.GetValueString(L"MasterID", L"") + L" " + study.GetValueString(L"ID", L""));
    }
    void Refresh() override {}
    std::wstring GetName() override { return L"Tolvane"; }
    int GetType() override { return 2; }

    std::vector<std::wstring> ended;
};

// Holds the worklist where both the test and the free function registered as the source can reach
// it. It is empty until a test fills it.
std::shared_ptr<StudyEndWorklist>& studyEndWorklist()
{
    static std::shared_ptr<StudyEndWorklist> worklist;
    return worklist;
}

std::shared_ptr<IWorklistProvider> studyEndGetWorklist()
{
    return studyEndWorklist();
}

class StudyEndTest : public LifeCycleTest {
protected:
    void TearDown() override
    {
        // The exam-sharing provider takes its place again.
        RegisterWorklistSource(
            2, []() -> std::shared_ptr<IWorklistProvider> { return GetTolvaneWorklistProvider(); },
            &ReleaseTolvaneWorklistProvider);
        // Dropped after the registration has been changed back, so the registered getter never
        // hands out an empty pointer in between.
        studyEndWorklist().reset();
        // A program-wide flag; left on, it would keep later tests from being asked the question
        // they expect.
        utilsOrvena::AppExiting = false;
        LifeCycleTest::TearDown();
    }

    // Saves and indexes the patient with today's study and makes them current.
    CEntity saveCurrent(const std::wstring& masterId, const std::wstring& last)
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(masterId));
        patient.SetValue(L"LastName", CEntityValue(last));
        CEntity study(L"study");
        study.SetValueDateTime(L"time", COleDateTime::GetCurrentTime(), 1, 1, 0);
        study.SetValue(L"exam_type", CEntityValue(L"Generic"));
        EXPECT_EQ(0, Patient::CreatePatientStudy(patient, study));
        // The study is made current after its creation, when its ID and path are known.
        Patient::SetPatientStudy(patient, study, false);
        lifeCycleCalls().clear();
        // The copy handed back still gives the path after the study has been ended.
        return study;
    }

    // A picture in today's unassigned study, with nothing current.
    void recordUnassigned()
    {
        // Passing empty entities does not leave the study empty: the unassigned one becomes
        // current, as the next check shows.
        Patient::SetPatientStudy(CEntity(), CEntity(), false);
        // A failure here leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Patient::GetStudy().IsValid());
        addFile(unassignedStudy(), L"09-08-05.jpg");
        // The picture has a companion record, so a discard can be checked to take both.
        addFile(unassignedStudy(), L"09-08-05.jpg.xml");
        lifeCycleCalls().clear();
    }
};

} // namespace

TEST_F(StudyEndTest, AWorksheetReviewReminderEndsNothingAndAskedOnceMoreAtTheNextEnd)
{
    const CEntity study = saveCurrent(L"P1", L"One");
    // With 1 the reminder is due and the study stays open; 2 lets the next end go through.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ForceWorksheetReview", 1);
    EndPatientStudy();
    EXPECT_TRUE(lifeCycleCalls().empty());
    EXPECT_TRUE(Patient::IsExamValid());

    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ForceWorksheetReview", 2);
    EndPatientStudy();
    EXPECT_EQ(L"EndStudy", lifeCycleCalls().front());
    EXPECT_FALSE(Patient::IsExamValid());
    // The value falls back from 2 to 1, so the reminder is due again for the next study.
    EXPECT_EQ(1, sysutil::GetProfileIntW(Patient::kSettingsSection, L"ForceWorksheetReview", 0));
}

TEST_F(StudyEndTest, AStudyWithoutItemsGoesWithItsRowAndABlankPatientWithIt)
{
    // The first round has a blank last name and the second a real one; *last is zero just for the
    // blank one.
    for (const wchar_t* last : {L"", L"Named"}) {
        const std::wstring masterId = std::wstring(L"P-") + last;
        const CEntity study = saveCurrent(masterId, last);
        EndPatientStudy();
        EXPECT_FALSE(exists(study.GetPath())) << masterId;
        EXPECT_EQ(*last != 0, exists(root() + masterId + L"/patient.xml")) << masterId;
        // The ids are plain ASCII, so copying them character by character into a narrow string is
        // exact.
        const std::string pid(masterId.begin(), masterId.end());
        EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM Study_Index WHERE pid='" + pid + "'"));
        // The study row goes in both rounds, the patient row just with the blank name.
        EXPECT_EQ(*last ? "1\n" : "0\n", sqlite("SELECT count(*) FROM Patient_Index WHERE pid='" + pid + "'"));
    }
}

TEST_F(StudyEndTest, AStudyWithItemsIsMarkedUnreviewedCountedAndToldToTheWorklist)
{
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);
    // The worklist is made before it is registered, so the getter has something to return from the
    // start.
    studyEndWorklist() = std::make_shared<StudyEndWorklist>();
    RegisterWorklistSource(2, &studyEndGetWorklist, nullptr);
    const CEntity study = saveCurrent(L"P2", L"Two");
    addFile(Patient::GetStudyLocation(-1), L"09-08-05.jpg");
    // The folder holds one picture but the counter says 6, so the 6 found in the study record must
    // come from the setting.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"ImageCounter", 6);
    // Taken before the end, so the check asks for one more than whatever the counter held.
    const int counted = CPatientApp::instance().StudyCounter();

    EndPatientStudy();
    EXPECT_EQ("Unreviewed\n", sqlite("SELECT status FROM Study_Index WHERE pid='P2'"));
    // Read afresh from the file, as the copy returned by saveCurrent does not follow later
    // changes.
    EXPECT_EQ(6, CEntity(study.GetPath().c_str(), 0).GetValueInt(L"imagecount", 0));
    EXPECT_EQ(counted + 1, sysutil::GetProfileIntW(Patient::kSettingsSection, L"StudyCounter", 0));
    EXPECT_EQ(0, sysutil::GetProfileIntW(Patient::kSettingsSection, L"ImageCounter", -1));
    // The study was saved with the current time, so the ID expects a clock that reads 7 March 2013
    // in these tests.
    EXPECT_EQ(std::vector<std::wstring>{L"P2 03-07-2013-Generic"}, studyEndWorklist()->ended);
    EXPECT_EQ((std::vector<std::wstring>{L"EndStudy", L"PostHandleDefaultPatient"}), lifeCycleCalls());
    EXPECT_FALSE(Patient::IsPatientValid());
    EXPECT_TRUE(exists(study.GetPath()));
}

TEST_F(StudyEndTest, NothingUnassignedOrAnExitingProgramAsksNothing)
{
    saveCurrent(L"P3", L"Three");
    EXPECT_EQ(3, HandleDefaultPatient(0, 0)) << "a named patient is current";
    Patient::SetPatientStudy(CEntity(), CEntity(), false);
    EXPECT_EQ(3, HandleDefaultPatient(0, 0)) << "the unassigned study holds nothing";
    recordUnassigned();
    utilsOrvena::AppExiting = true;
    // An exiting program gets the same results as a cancelled question, 3 when ending and 2
    // otherwise, but nobody is asked.
    EXPECT_EQ(3, HandleDefaultPatient(1, 0));
    EXPECT_EQ(2, HandleDefaultPatient(0, 0));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(L"PostHandleDefaultPatient", lifeCycleCalls().back());
}

TEST_F(StudyEndTest, TheOperatorKeepsOrDiscardsTheUnassignedExam)
{
    // Cancelling keeps the exam and answers 2, or 3 when a study is being ended. No discards it
    // and answers 1. noCancel takes the cancel button away, hence MB_YESNO in the last row.
    const struct {
        int answer, ending, noCancel, result;
        UINT buttons;
        bool kept;
    } cases[] = {
        {IDCANCEL, 0, 0, 2, MB_YESNOCANCEL, true},
        {IDCANCEL, 1, 0, 3, MB_YESNOCANCEL, true},
        {IDNO, 1, 1, 1, MB_YESNO, false},
    };
    for (const auto& c : cases) {
        // Recorded again for each row, since the last answer deletes the files.
        recordUnassigned();
        questions.clear();
        questionTypes.clear();
        answers = {c.answer};
        EXPECT_EQ(c.result, HandleDefaultPatient(c.ending, c.noCancel)) << c.answer << c.ending;
        ASSERT_EQ(1u, questions.size());
        EXPECT_EQ(L"[!patient.movedefaultdlg.movemsg!]", questions[0]) << "the question, its key unresolved here";
        EXPECT_EQ(c.buttons | MB_ICONQUESTION, questionTypes[0]);
        EXPECT_EQ(c.kept, exists(unassignedStudy() + L"/09-08-05.jpg")) << c.answer;
        EXPECT_EQ(c.kept, exists(unassignedStudy() + L"/09-08-05.jpg.xml")) << c.answer;
        // The unassigned patient's folder stays even when its exam is discarded.
        EXPECT_TRUE(exists(Patient::GetDefaultPatientPath()));
        const std::vector<std::wstring> discarded{L"EndStudy", L"PostHandleDefaultPatient"};
        const std::vector<std::wstring> kept{L"PostHandleDefaultPatient"};
        // EndStudy is noted just for the discarded exam; a kept one goes on unended.
        EXPECT_EQ(c.kept ? kept : discarded, lifeCycleCalls());
    }
}

TEST_F(StudyEndTest, EndingTheUnassignedStudyWhoseDataIsDiscardedKeepsTheUnassignedFolder)
{
    recordUnassigned();
    answers = {IDNO};
    // Ending the study leads to the same question, which the scripted IDNO answers.
    EndPatientStudy();
    EXPECT_FALSE(exists(unassignedStudy() + L"/09-08-05.jpg"));
    EXPECT_TRUE(exists(Patient::GetDefaultPatientPath()));
    EXPECT_EQ(0, GetItemCount());
}
