/*
 * Tests how the growth trend page finds a patient's stored exams, reads their age by the last
 * period and leaves shared measurement state as it was. Two helpers build study records, in memory
 * or as study.xml files in a scratch folder, and the page's static functions are asked about them.
 * The last test drives a whole page instead: it selects a list row, switches trend mode on, off
 * and on again, and compares the value stack and the fetus settings with what they were before.
 */
#include "../measurements/MeasurementScratch.h"
#include "ReportRig.h"

#include "Measurements/CMeasurementCollection.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "Reporting/CVxgGraph.h"
#include "Reporting/MmtCtrlInfo.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessagePump.h"

#include "foundation/CEntity.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A study record examined at the time, with the obstetric dating given.
CEntity studyAt(const COleDateTime& time, const wchar_t* derivedFrom, int ga, const COleDateTime* lmp)
{
    CEntity study(L"study");
    study.SetValueDateTime(L"time", time, 1, 1, 0);
    // Values set on info are part of the study returned below.
    CEntity info = study.GetValueEntity(L"ob_info", true);
    if (derivedFrom)
        info.SetValue(L"ga_and_edd_derived_from", CEntityValue(derivedFrom));
    // The age is written even when it is 0, while a null derivedFrom or lmp leaves its field out.
    info.SetValue(L"ga", ga);
    if (lmp)
        info.SetValueDateTime(L"lmp", *lmp, 1, 1, 0);
    return study;
}

void writeExam(const std::filesystem::path& folder, const COleDateTime& time)
{
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
    std::filesystem::create_directories(folder);
    CEntity study = studyAt(time, L"LMP", 70, nullptr);
    ASSERT_TRUE(study.Save((folder / "study.xml").wstring().c_str()));
}

} // namespace

TEST(GrowthTrendExams, ThePatientsExamsAreTheFoldersWithATimedStudyEqualTimesKept)
{
    ScratchFolder scratch;
    const COleDateTime first(2020, 3, 1, 10, 0, 0);
    const COleDateTime later(2020, 5, 1, 10, 0, 0);
    writeExam(scratch.path() / "a", first);
    writeExam(scratch.path() / "b", later);
    writeExam(scratch.path() / "c", later);
    // A folder path well past 300 characters still counts.
    std::filesystem::path deep = scratch.path();
    // Ten names of 50 characters, k to t. The two parent_path calls drop the last two, which
    // leaves 8 x 51 = 408 characters beyond the scratch path.
    for (int i = 0; i < 10; ++i)
        deep /= std::string(50, static_cast<char>('k' + i));
    writeExam(deep.parent_path().parent_path(), first);
    // If this folder without a study were listed, the existence check in the loop below would
    // fail.
    std::filesystem::create_directories(scratch.path() / "empty");
    std::filesystem::create_directories(scratch.path() / "untimed");
    CEntity untimed(L"study");
    ASSERT_TRUE(untimed.Save((scratch.path() / "untimed" / "study.xml").wstring().c_str()));

    CReportPageOBGraphWnd::ExamMap exams;
    CReportPageOBGraphWnd::GetExams(scratch.path().wstring(), exams);
    EXPECT_EQ(exams.count(later), 2u);
    // The deep exam has this time too, so a search that went below the direct subfolders would
    // count 2.
    EXPECT_EQ(exams.count(first), 1u) << "the deep folder is below the patient folder, not one of its exams";
    for (const auto& [time, folder] : exams)
        EXPECT_TRUE(std::filesystem::exists(CReportPageOBGraphWnd::GetExamPath(folder))) << folder.size();

    const std::filesystem::path longExam = deep.parent_path().parent_path();
    ASSERT_GT(longExam.wstring().size(), 300u);
    CReportPageOBGraphWnd::ExamMap deepExams;
    // Asked from its own parent, the deep exam is a direct subfolder and has to be found.
    CReportPageOBGraphWnd::GetExams(longExam.parent_path().wstring(), deepExams);
    ASSERT_EQ(deepExams.size(), 1u);
    EXPECT_EQ(CReportPageOBGraphWnd::GetExamPath(deepExams.begin()->second), longExam / "study.xml");
}

TEST(GrowthTrendExams, TheAgeByTheLastPeriodComesFromTheDatingOrTheDates)
{
    const COleDateTime time(2020, 5, 1, 10, 0, 0);
    const COleDateTime tenWeeksBefore = time - 70.0;
    // A stored age of 100 days is used as it stands. With 0 stored, the age is counted from the
    // dates, 70 days here. Dating by US gives 0 although an age and a period are both there.
    EXPECT_EQ(CReportPageOBGraphWnd::GetGAFromLMP(studyAt(time, L"LMP", 100, nullptr)), 100);
    EXPECT_EQ(CReportPageOBGraphWnd::GetGAFromLMP(studyAt(time, L"LMP", 0, &tenWeeksBefore)), 70);
    EXPECT_EQ(CReportPageOBGraphWnd::GetGAFromLMP(studyAt(time, L"US", 100, &tenWeeksBefore)), 0);
    EXPECT_EQ(CReportPageOBGraphWnd::GetGAFromLMP(studyAt(time, L"LMP", 0, nullptr)), 0);
    EXPECT_TRUE(CReportPageOBGraphWnd::HasLMP(studyAt(time, L"LMP", 0, &tenWeeksBefore)));
    EXPECT_FALSE(CReportPageOBGraphWnd::HasLMP(studyAt(time, L"LMP", 0, nullptr)));
}

TEST(GrowthTrendExams, TheTrendLeavesTheValueStackAndFetusesAsTheyWere)
{
    qtTestApp();
    GuiMessagePump pump;
    MeasurementScratch scratch;
    CMeasurementCollection collection;
    collection.SetFetusCount(2);
    collection.SetCurrentFetus(1);
    auto& stack = CMeasurementCollection::GetStack();
    // The stack is reached without a collection object, so entries left behind by loading exams
    // would outlast the page.
    const std::size_t depth = stack.size();

    const std::filesystem::path patient = scratch.folder.path() / "patient";
    writeExam(patient / "one", COleDateTime(2020, 3, 1, 10, 0, 0));
    writeExam(patient / "two", COleDateTime(2020, 4, 1, 10, 0, 0));
    ReportRig rig{kReportDocument};
    CReportPageOBGraphWnd page(kRigColours, nullptr);
    page.CreateWnd(&rig.report);
    page.SetExamPath(CString((patient / "two").wstring()));
    page.AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 260, 200));
    page.AddReservedControl(CReportPageOBGraphWnd::kChartId, CRect(270, 10, 670, 310));
    page.ShowWindow(SW_SHOW);
    MmtCtrlInfo row{nullptr, nullptr, L"", L"", 1, 0, L""};
    row.m_name = L"HC";
    row.m_isCalc = 1;
    CListCtrl* list = page.GetMmtList();
    list->InsertItem(0, L"");
    list->SetItemText(0, 1, L"HC");
    // The item holds only the address of row, so row must stay in place while the list is used.
    list->SetItemParam(0, reinterpret_cast<LPARAM>(&row));
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);

    page.SetTrendMode(true);
    // A study file spoilt after the exams were listed reads as empty.
    scratch.folder.write("patient/one/study.xml", "<study><unclosed>");
    // The exams listed at the first switch are kept, so the second switch meets the spoilt file.
    page.SetTrendMode(false);
    page.SetTrendMode(true);
    EXPECT_EQ(stack.size(), depth);
    EXPECT_EQ(collection.GetFetusCount(), 2);
    EXPECT_EQ(collection.GetCurrentFetus(), 1);
    EXPECT_EQ(page.GetChart()->GetPointCount(3), 0) << "neither exam has a value";
}
