#include "ReviewRig.h"

#include "foundation/CEntity.h"
#include "studyreview/StudyRow.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

namespace {

class StudyList : public ::testing::Test {
protected:
    StudyList() { rig.open(); }

    std::filesystem::path somePatient() { return rig.patient("p1", ReviewRig::person("Doe^Jane", "P1")); }

    ReviewRig rig;
};

TEST_F(StudyList, PatientsAreListedByNameOrIdAndOnlyWithARecordThatNamesThem)
{
    rig.review->AddPatient(ReviewRig::folderText(rig.patient("named", ReviewRig::person("Doe^John", "A1"))).c_str());
    rig.review->AddPatient(ReviewRig::folderText(rig.patient("onlyid", ReviewRig::person("", "ID42"))).c_str());
    rig.review->AddPatient(ReviewRig::folderText(rig.patient("norecord", "")).c_str());
    rig.review->AddPatient(ReviewRig::folderText(rig.patient("empty", ReviewRig::person("", ""))).c_str());
    CListCtrl& list = rig.review->PatientList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), L"Doe^John");
    EXPECT_EQ(list.GetItemText(1, 0), L"ID42");
    EXPECT_EQ(list.GetItemParam(1), 1);
}

TEST_F(StudyList, StudiesOnThreeDaysAreListedLatestFirstAndTheLatestIsLoaded)
{
    const auto patient = somePatient();
    ReviewRig::study(patient, "s-early", ReviewRig::studyRecord("s-early", {2026, 3, 1}), 1);
    const auto latest = ReviewRig::study(patient, "s-late", ReviewRig::studyRecord("s-late", {2026, 3, 3}), 3);
    ReviewRig::study(patient, "s-mid", ReviewRig::studyRecord("s-mid", {2026, 3, 2}), 2);
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);

    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"s-late", L"s-mid", L"s-early"}));
    EXPECT_EQ(rig.selectedStudy(), 0);
    EXPECT_EQ(rig.review->Images().GetCount(), 3);
    EXPECT_EQ(rig.review->StudyList().GetItemText(0, CStudyreviewWnd::kExamTypeColumn), L"Abdomen");
    EXPECT_EQ(rig.review->GetSelectedStudyPath(), CString((latest.wstring() + L"/").c_str()));

    // A picture that arrived since is counted once the row is selected.
    ReviewRig::picture(patient / "s-mid" / "late.png");
    EXPECT_EQ(rig.review->StudyList().GetItemText(1, CStudyreviewWnd::kImageCountColumn), L"2");
    rig.review->StudyList().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(rig.review->StudyList().GetItemText(1, CStudyreviewWnd::kImageCountColumn), L"3");
    EXPECT_EQ(rig.review->Images().GetCount(), 3);
}

TEST_F(StudyList, StudiesOfOneTimeAreListedByFolderNameTheGreaterOnTop)
{
    const auto patient = somePatient();
    ReviewRig::study(patient, "b", ReviewRig::studyRecord("b", {2026, 3, 1, 9, 0, 0}));
    ReviewRig::study(patient, "a", ReviewRig::studyRecord("a", {2026, 3, 1, 9, 0, 0}));
    ReviewRig::study(patient, "c", ReviewRig::studyRecord("c", {2026, 3, 1, 9, 0, 0}));
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"c", L"b", L"a"}));
}

TEST_F(StudyList, ImportedStudiesAreHiddenOnlyForTheExactValue)
{
    const auto patient = somePatient();
    ReviewRig::study(patient, "hidden", ReviewRig::studyRecord("hidden", {2026, 3, 1}), 1, " imported=\"true\"");
    ReviewRig::study(patient, "shown", ReviewRig::studyRecord("shown", {2026, 3, 2}), 1, " imported=\"TRUE\"");
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"shown"}));
}

TEST_F(StudyList, AddStudyRestrictsTheListUntilClearStudies)
{
    const auto patient = somePatient();
    const auto one = ReviewRig::study(patient, "one", ReviewRig::studyRecord("one", {2026, 3, 1}));
    ReviewRig::study(patient, "two", ReviewRig::studyRecord("two", {2026, 3, 2}));
    rig.review->AddStudy(ReviewRig::folderText(one).c_str());
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"one"}));
    rig.review->ClearStudies();
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"two", L"one"}));
}

TEST_F(StudyList, RecordsThatNeedRepairAreRepairedLoggedAndListed)
{
    const auto patient = somePatient();
    // No ID in the record, and a folder without any record.
    const auto noId = ReviewRig::study(patient, "03-01-2026-Cardiac",
                                       ReviewRig::timeElement("time", {2026, 3, 1}) + "<exam_type>Cardiac</exam_type>");
    const auto bare = ReviewRig::study(patient, "bare", "", 1);
    ReviewRig::study(patient, "fine", ReviewRig::studyRecord("fine", {2026, 3, 2}) + "<imagecount>1</imagecount>");
    const auto lines =
        LogLineCapture::during([&] { rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0); });

    EXPECT_EQ(rig.review->StudyList().GetItemCount(), 3);
    EXPECT_EQ(CEntity((noId / "study.xml").wstring().c_str(), false).GetValueString(L"ID"), L"03-01-2026-Cardiac");
    EXPECT_TRUE(std::filesystem::exists(bare / "study.xml"));
    const auto repaired = linesWith(lines, L"Key attributes were missing in file ");
    ASSERT_EQ(repaired.size(), 2u);
    EXPECT_EQ(linesWith(repaired, (noId / "study.xml").wstring()).size(), 1u);
    EXPECT_EQ(linesWith(repaired, (bare / "study.xml").wstring()).size(), 1u);
    EXPECT_TRUE(linesWith(lines, L"fine/study.xml").empty());
}

TEST_F(StudyList, AStudyInTheQueueIsCheckedWhateverTheLetterCase)
{
    const auto patient = somePatient();
    const auto queued = ReviewRig::study(patient, "queued", ReviewRig::studyRecord("queued", {2026, 3, 2}));
    ReviewRig::study(patient, "other", ReviewRig::studyRecord("other", {2026, 3, 1}));
    std::wstring upper = queued.wstring();
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    rig.review->FileQueue().AddStudyToQueue(upper.c_str());
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    ASSERT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"queued", L"other"}));
    EXPECT_TRUE(rig.review->StudyList().GetCheck(0));
    EXPECT_FALSE(rig.review->StudyList().GetCheck(1));

    // Checked as asked: every row.
    rig.review->LoadStudies(ReviewRig::folderText(patient).c_str(), 1);
    EXPECT_TRUE(rig.review->StudyList().GetCheck(1));
}

TEST_F(StudyList, AFolderThatTwoRowsShareSelectsBothInTurn)
{
    const auto patient = somePatient();
    ReviewRig::study(patient, "one", ReviewRig::studyRecord("one", {2026, 3, 1}));
    rig.review->AddPatient(ReviewRig::folderText(rig.patient("other", ReviewRig::person("Roe", "R1"))).c_str());
    rig.review->AddPatient(ReviewRig::folderText(patient).c_str());
    rig.review->AddPatient(ReviewRig::folderText(patient).c_str());
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 1, 0);
    // One row at a time can be selected: the second was selected last.
    CListCtrl& list = rig.review->PatientList();
    EXPECT_FALSE(list.GetItemState(1, LVIS_SELECTED));
    EXPECT_TRUE(list.GetItemState(2, LVIS_SELECTED));
    EXPECT_EQ(rig.review->GetSelectedPatientPath(), CString((patient.wstring() + L"/").c_str()));
    EXPECT_EQ(rig.review->PatientInfo().NameText(), CString(L"Name: Doe^Jane"));
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"one"}));
}

COleDateTime at(int second, double extraSeconds = 0)
{
    return COleDateTime(2026, 3, 1, 10, 0, second) + extraSeconds / 86400.0;
}

StudyRow row(const COleDateTime& time, const wchar_t* name)
{
    StudyRow r;
    r.time = time;
    r.folderName = name;
    return r;
}

std::vector<std::wstring> namesOf(const std::vector<StudyRow>& rows)
{
    std::vector<std::wstring> names;
    for (const StudyRow& r : rows)
        names.push_back(r.folderName.str());
    return names;
}

TEST(StudyRowOrder, EveryStudyIsKeptAndNearTimesGoByName)
{
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    // A chain of three, each 0.3 s after the one before: the first and the
    // last are 0.6 s apart, yet all three are one run.
    const std::vector<StudyRow> rows = {
        row(at(0, 0.6), L"a"), row(at(0, 0.0), L"c"), row(at(0, 0.3), L"b"), row(at(5), L"z"),
        row(none, L"n2"),      row(bad, L"n1"),       row(at(5), L"z"),      row(at(3), L"y"),
    };
    EXPECT_EQ(namesOf(studyreview::OrderStudyRows(rows)),
              (std::vector<std::wstring>{L"n1", L"n2", L"a", L"b", L"c", L"y", L"z"}));
}

TEST(StudyRowOrder, TheExamTypeFallsBackToTheSelectedApplication)
{
    CEntity withType(L"study");
    withType.SetValue(L"exam_type", CEntityValue(std::wstring(L"Vascular")));
    withType.SetValue(L"selected_application", CEntityValue(std::wstring(L"Cardiac")));
    EXPECT_EQ(studyreview::StudyExamType(withType), CString(L"Vascular"));
    CEntity withoutType(L"study");
    withoutType.SetValue(L"selected_application", CEntityValue(std::wstring(L"Cardiac")));
    EXPECT_EQ(studyreview::StudyExamType(withoutType), CString(L"Cardiac"));
}

} // namespace
