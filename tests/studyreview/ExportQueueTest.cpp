/*
 * Exercises the export queue of the review window: what checking patients and studies puts into
 * it, the size text, and the Clear and Delete buttons. The fixture opens the window on two
 * patients, the first of them current with two studies, and answers message boxes from a list
 * prepared by the test. Tests act through list checks or command messages and then compare the
 * queue, the lists and the disk. Some destroy the window themselves to see what it reports to the
 * main window at its end.
 */
#include "ReviewRig.h"

#include "Patient/CPatientLUT.h"
#include "Patient/CStudyLUT.h"
#include "Patient/Patient.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/LogLineCapture.h"
#include "utility/FileSize.h"

#include <gtest/gtest.h>

namespace {

class ExportQueue : public ::testing::Test {
protected:
    ExportQueue()
    {
        rig.open();
        rig.review->EnableCommands(1);
        patient = rig.patient("p1", ReviewRig::person("First", "P1"));
        // The organ record lies in the patient's folder, beside the study folders and not inside
        // one, which is why it can outlast a study in the queue.
        rig.scratch.store("patients/p1/organ_liver.xml", "<organ/>");
        // The older study has two images and the newer one has one. Counts expected further down,
        // such as three log lines for deleted pictures, come from these numbers.
        ReviewRig::study(patient, "old", ReviewRig::studyRecord("old", {2026, 3, 1}), 2);
        ReviewRig::study(patient, "new", ReviewRig::studyRecord("new", {2026, 3, 2}), 1);
        other = rig.patient("p2", ReviewRig::person("Second", "P2"));
        ReviewRig::study(other, "only", ReviewRig::studyRecord("only", {2026, 3, 3}), 1);
        rig.review->AddPatient(ReviewRig::folderText(patient).c_str());
        rig.review->AddPatient(ReviewRig::folderText(other).c_str());
        rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 1, 0);
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& box) {
            boxes.push_back(box.text);
            // Answers are used up from the front, one per box. Once the list is empty the reply is
            // IDOK, so a test lists just the answers that matter to it.
            const int answer = answers.empty() ? IDOK : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
    }
    ~ExportQueue() override
    {
        platform::gui::setMessageBoxAnswerer({});
        // The window goes before the two shared indexes, so that it is never left running without
        // them.
        rig.review.reset();
        // The shared index would outlive the test's patient root.
        CStudyLUT::destroyInstance();
        CPatientLUT::destroyInstance();
    }

    CFileQueue& queue() { return rig.review->FileQueue(); }
    // FileExists gives a position, and 0 is a valid one, so the test is for not negative instead
    // of not zero.
    bool queued(const std::filesystem::path& file) { return queue().FileExists(file.wstring().c_str()) >= 0; }
    bool buttonsEnabled()
    {
        return rig.review->TransferButton().IsWindowEnabled() && rig.review->ClearButton().IsWindowEnabled() &&
               rig.review->DeleteButton().IsWindowEnabled();
    }
    // Not the plain opposite of buttonsEnabled(): each helper wants the three buttons to agree, so
    // a mixed state makes both return false.
    bool buttonsDisabled()
    {
        return !rig.review->TransferButton().IsWindowEnabled() && !rig.review->ClearButton().IsWindowEnabled() &&
               !rig.review->DeleteButton().IsWindowEnabled();
    }
    void clickDelete()
    {
        // The message is handled before this returns, boxes included, so answers must be filled in
        // beforehand and results can be checked right after.
        rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kDeleteButtonId, BN_CLICKED), 0);
    }

    ReviewRig rig;
    std::filesystem::path patient;
    std::filesystem::path other;
    std::vector<std::wstring> boxes;
    std::vector<int> answers;
};

TEST_F(ExportQueue, CheckingAStudyQueuesItsFilesAndTheOrganRecordsUncheckingKeepsThose)
{
    // Newest first: row 0 is "new" of March 2 and row 1 is "old" of March 1. The row numbers in
    // the other tests follow from this.
    ASSERT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"new", L"old"}));
    rig.review->StudyList().SetCheck(1, true);
    EXPECT_TRUE(queued(patient / "old" / "study.xml"));
    EXPECT_TRUE(queued(patient / "old" / "image0.png"));
    EXPECT_TRUE(queued(patient / "organ_liver.xml"));
    // Checking a study also selects it and checks its images; unchecking it undoes both.
    EXPECT_EQ(rig.selectedStudy(), 1);
    EXPECT_TRUE(rig.review->Images().GetImageCheck(0));
    EXPECT_TRUE(buttonsEnabled());
    const CString bytes = rig.review->ImageGroup().m_line2;
    EXPECT_EQ(bytes.Left(6), CString(L"Queue "));
    // Looks for the unit alone, since the number depends on how large the written records are.
    EXPECT_NE(bytes.Find(kvz::FileSize::toString(queue().GetTotalFileSize().bestUnits()).c_str()), -1);

    rig.review->StudyList().SetCheck(1, false);
    EXPECT_FALSE(queued(patient / "old" / "study.xml"));
    EXPECT_FALSE(queued(patient / "old" / "image0.png"));
    EXPECT_TRUE(queued(patient / "organ_liver.xml"));
    EXPECT_FALSE(rig.review->Images().GetImageCheck(0));
    EXPECT_EQ(rig.selectedStudy(), -1);
}

TEST_F(ExportQueue, TheSizeTextTakesBytesBelowAKilobyteAndUnitsAbove)
{
    // The organ record is small and stays queued.
    rig.review->StudyList().SetCheck(0, true);
    // Checking and unchecking leaves just the organ record queued, a few bytes, which is the way
    // to a total below 1024.
    rig.review->StudyList().SetCheck(0, false);
    ASSERT_LT(queue().GetTotalFileSize().totalBytes(), 1024u);
    EXPECT_EQ(rig.review->ImageGroup().m_line2,
              CString(platform::wformat(L"Queue %.0f %s", double(queue().GetTotalFileSize().totalBytes()),
                                        kvz::FileSize::toString(kvz::FileSize::Bytes).c_str())
                          .c_str()));
    // Added while the study is unchecked, so the next check has to read the folder again. 5000
    // bytes are about 4.9 KB, which takes the total over the limit and switches the text to one
    // decimal.
    rig.scratch.store("patients/p1/new/big.png", std::string(5000, 'x'));
    rig.review->StudyList().SetCheck(0, true);
    const kvz::FileSize total = queue().GetTotalFileSize();
    EXPECT_EQ(rig.review->ImageGroup().m_line2,
              CString(platform::wformat(L"Queue %.1f %s", total.convert(kvz::FileSize::KB),
                                        kvz::FileSize::toString(kvz::FileSize::KB).c_str())
                          .c_str()));
}

TEST_F(ExportQueue, CheckingTheSelectedPatientQueuesItsStudiesAnotherOnlyItself)
{
    // Row 1 is the patient who is not current, so it is queued by name and its study is not. Row 0
    // is current and brings its two studies along.
    rig.review->PatientList().SetCheck(1, true);
    EXPECT_EQ(queue().GetPatientsName().size(), 1u);
    EXPECT_TRUE(queue().GetStudiesName().empty());
    rig.review->PatientList().SetCheck(0, true);
    EXPECT_EQ(queue().GetPatientsName().size(), 2u);
    EXPECT_EQ(queue().GetStudiesName().size(), 2u);
    EXPECT_TRUE(rig.review->StudyList().GetCheck(0));
    EXPECT_TRUE(rig.review->StudyList().GetCheck(1));
    rig.review->PatientList().SetCheck(0, false);
    EXPECT_TRUE(queue().GetStudiesName().empty());
    EXPECT_FALSE(rig.review->StudyList().GetCheck(1));
}

TEST_F(ExportQueue, ClearUnchecksEverythingEmptiesTheQueueAndIsToldAtTheEnd)
{
    rig.review->PatientList().SetCheck(0, true);
    // Makes sure there is something to clear, or the checks for an empty queue would prove
    // nothing.
    ASSERT_GT(queue().GetSize(), 0);
    rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kClearButtonId, BN_CLICKED), 0);
    EXPECT_EQ(queue().GetSize(), 0);
    EXPECT_TRUE(queue().GetPatientsName().empty());
    EXPECT_FALSE(rig.review->PatientList().GetCheck(0));
    EXPECT_FALSE(rig.review->StudyList().GetCheck(0));
    EXPECT_FALSE(rig.review->Images().GetImageCheck(0));
    EXPECT_TRUE(buttonsDisabled());
    rig.review.reset();
    std::vector<UINT> order;
    // Looks through the messages since the start, so the expected pair also shows that the cleared
    // message was not sent at the click. It comes once, after the one for the destroyed window.
    for (const HostMessage& m : rig.main->sent)
        if (m.message == CStudyreviewWnd::kDestroyedMessage || m.message == CStudyreviewWnd::kQueueClearedMessage)
            order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<UINT>{CStudyreviewWnd::kDestroyedMessage, CStudyreviewWnd::kQueueClearedMessage}));
}

TEST_F(ExportQueue, DeleteAnsweredNoDeletesNothing)
{
    rig.review->StudyList().SetCheck(0, true);
    answers = {IDNO};
    clickDelete();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(patient / "new" / "image0.png"));
    // Refusing must leave the commands usable, not locked as if a deletion were still running.
    EXPECT_EQ(rig.review->CommandsEnabled(), 1);
    EXPECT_EQ(rig.studyFolders().size(), 2u);
}

TEST_F(ExportQueue, APatientIsAskedForTwiceAndNoKeepsItsFolder)
{
    rig.review->PatientList().SetCheck(0, true);
    // The first answer covers the queue and the second the patients. Yes and then no removes the
    // studies but keeps the folder, its patient.xml and its row.
    answers = {IDYES, IDNO};
    const auto lines = LogLineCapture::during([&] { clickDelete(); });
    EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Delete the queue?", L"Delete the patients too?"}));
    EXPECT_FALSE(std::filesystem::exists(patient / "new"));
    EXPECT_FALSE(std::filesystem::exists(patient / "old"));
    EXPECT_TRUE(std::filesystem::exists(patient / "patient.xml"));
    EXPECT_TRUE(rig.studyFolders().empty());
    EXPECT_EQ(rig.review->PatientList().GetItemCount(), 2);
    // The pictures had no side files.
    EXPECT_EQ(linesWith(lines, L"There is no .xml associated with this file ").size(), 3u);
    EXPECT_EQ(queue().GetSize(), 0);
}

TEST_F(ExportQueue, APatientAnsweredYesTwiceGoesWithItsRow)
{
    rig.review->PatientList().SetCheck(0, true);
    // The second yes takes the folder itself, and "Second" moves up to row 0.
    answers = {IDYES, IDYES};
    clickDelete();
    EXPECT_FALSE(std::filesystem::exists(patient));
    ASSERT_EQ(rig.review->PatientList().GetItemCount(), 1);
    EXPECT_EQ(rig.review->PatientList().GetItemText(0, 0), L"Second");
}

TEST_F(ExportQueue, EachFileIsTriedOnceAndRecordsAreNeverDeleted)
{
    // A "file" that cannot go: a folder with something in it.
    rig.scratch.store("patients/p1/new/a-stuck.png/inside", "x");
    const std::filesystem::path stuck = patient / "new" / "a-stuck.png";
    const std::filesystem::path side = rig.scratch.store("patients/p1/new/image0.png.xml", "<object/>");
    // The name sorts ahead of image0.png and the entry is queued first, so the files after it show
    // that one failure does not stop the rest. A result of 1 means the entry was added.
    ASSERT_EQ(queue().AddToQueue(stuck.wstring().c_str()), 1);
    queue().AddToQueue((patient / "new" / "image0.png").wstring().c_str());
    // The side file is queued in its own right although it belongs to image0.png. A second,
    // failing attempt at it would raise a third box.
    queue().AddToQueue(side.wstring().c_str());
    queue().AddToQueue((patient / "old" / "image0.png").wstring().c_str());
    queue().AddToQueue((patient / "organ_liver.xml").wstring().c_str());
    // Just the question needs an answer; the failure box that follows gets the default IDOK.
    answers = {IDYES};
    const auto lines = LogLineCapture::during([&] { clickDelete(); });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], L"Could not delete " + stuck.wstring());
    EXPECT_TRUE(std::filesystem::exists(stuck));
    EXPECT_FALSE(std::filesystem::exists(patient / "new" / "image0.png"));
    EXPECT_FALSE(std::filesystem::exists(side));
    EXPECT_FALSE(std::filesystem::exists(patient / "old" / "image0.png"));
    EXPECT_TRUE(std::filesystem::exists(patient / "organ_liver.xml"));
    // Of the pictures deleted, the one in "new" has a side file and the one in "old" has none, so
    // one line is expected.
    EXPECT_EQ(linesWith(lines, L"There is no .xml associated with this file ").size(), 1u);
    rig.review.reset();
    EXPECT_EQ(rig.main->sentOf(CStudyreviewWnd::kQueueClearedMessage).size(), 1u);
}

TEST_F(ExportQueue, AStudyTheStoreCannotDeleteStaysListed)
{
    rig.review->StudyList().SetCheck(0, true);
    rig.review->StudyList().SetCheck(1, true);
    // The store no longer reads the newer one's record.
    rig.scratch.store("patients/p1/new/study.xml", "not a record");
    // The record was spoiled after queueing, so the study is in the queue but cannot be deleted
    // through the store. The older study must still go, and the list must keep the one whose
    // folder remains.
    answers = {IDYES};
    clickDelete();
    EXPECT_TRUE(std::filesystem::exists(patient / "new"));
    EXPECT_FALSE(std::filesystem::exists(patient / "old"));
    EXPECT_EQ(rig.studyFolders(), (std::vector<std::wstring>{L"new"}));
}

} // namespace
