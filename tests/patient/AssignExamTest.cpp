/*
 * Runs AssignExam and HandleDefaultPatient on real files in a scratch patient root, then checks
 * the folders, the index database, the DICOM queues and the current patient they leave. Each test
 * calls recordUnassigned to build the study to be moved, then sets form, which stands in for the
 * patient dialog, and answers, which feeds the message boxes, before it makes the call. That order
 * matters: the form and the answers are used during the call, so setting them later has no effect.
 * AssignExamScreens collects the phases of the patient entry screen meanwhile.
 */
#include "LifeCycleFixture.h"
#include "../platformdicom/DicomToolFixture.h"

#include "commonui/CStatusStreaming.h"
#include "commonui/IStateChangeConsumer.h"
#include "dicom/CDicomPrint.h"
#include "dicom/CDicomStore.h"

#include <QImage>

namespace {

// The phases of the patient entry screen, as the touch screen hears them.
class AssignExamScreens : public IAppStateConsumer {
public:
    // Other application states are dropped, so a test can compare phases with an exact list
    // whatever else is announced during the call.
    void OnStateChange(EAppStateChange code, const StateChangeInfo& info) override
    {
        if (code == eAppPatientEntry)
            phases.push_back(info.phase);
    }
    std::vector<int> phases;
};

class AssignExamTest : public LifeCycleTest {
protected:
    // Today's unassigned study with a picture, its side record, a
    // measurement, a filled worksheet and three images counted.
    void recordUnassigned()
    {
        // Empty patient and study entities leave the unassigned study as the current one, and
        // GetStudy returns it to be filled.
        Patient::SetPatientStudy(CEntity(), CEntity(), false);
        CEntity study = Patient::GetStudy();
        CEntity measurements(L"measurements", study);
        CEntity(L"mv", measurements).SetAttribute(L"packageName", L"Abdomen");
        CEntity worksheet(L"Worksheet", study);
        CEntity(L"ExamTemplate", worksheet);
        study.SetValue(L"imagecount", 3);
        study.Save();
        QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdWString(unassignedStudy() + L"/09-08-05.png"));
        addFile(unassignedStudy(), L"09-08-05.png.xml");
        lifeCycleCalls().clear();
    }

    // The form saves the patient it is given under MasterID NEW1.
    void acceptAs(const wchar_t* masterId)
    {
        // Runs later, inside the call under test, so it holds masterId as a copied pointer; the
        // callers pass string literals, which outlive it. IDOK is returned only when
        // CreatePatientStudy gives 0.
        form = [masterId](CPatientCreateDlg& dialog) {
            EXPECT_TRUE(dialog.m_assign);
            EXPECT_EQ(1, dialog.m_patient.GetAttributeInt(L"can_edit_pid", 0));
            EXPECT_FALSE(dialog.m_patient.GetAttribute(L"MasterID", L"").empty());
            dialog.m_patient.SetValue(L"MasterID", CEntityValue(masterId));
            dialog.m_patient.SetValue(L"LastName", CEntityValue(L"Assigned"));
            return Patient::CreatePatientStudy(dialog.m_patient, dialog.m_study) == 0 ? IDOK : IDCANCEL;
        };
    }

    CEntity queueFile(const char* name) const
    {
        CEntity queue;
        queue.Load((scratch.path() / "patients" / name).wstring().c_str(), 0);
        return queue.GetRoot();
    }

    void setDicomPeer(const wchar_t* service)
    {
        // Both services get the same local peer; the queue entries are expected to remain
        // afterwards, so no peer may answer on that port.
        const std::wstring section = std::wstring(L"Settings\\DICOM\\") + service;
        sysutil::WriteProfileStringW(section.c_str(), L"AETitle", L"NOBODY");
        sysutil::WriteProfileStringW(section.c_str(), L"Host", L"127.0.0.1");
        sysutil::WriteProfileInt(section.c_str(), L"Port", dicomFreePort());
    }
};

} // namespace

TEST_F(AssignExamTest, TheExamMovesWhole)
{
    recordUnassigned();
    acceptAs(L"NEW1");
    answers = {IDYES};
    AssignExamScreens screens;
    const std::unique_ptr<IStatusItem> streaming = CStatusStreaming::createInstance();
    CStatusStreaming::setState(CStatusStreaming::eStreamingDisk);

    EXPECT_TRUE(AssignExam(0));
    CStatusStreaming::setState(CStatusStreaming::eNotStreaming);
    // The folder is made from the MasterID, the date and the exam type: NEW1, 7 March 2013 and
    // Generic give NEW1/03-07-2013-Generic.
    const std::wstring folder = root() + L"NEW1/03-07-2013-Generic";
    EXPECT_TRUE(exists(folder + L"/09-08-05.png"));
    EXPECT_TRUE(exists(folder + L"/09-08-05.png.xml"));
    EXPECT_FALSE(exists(unassignedStudy()));
    const CEntity study((folder + L"/study.xml").c_str(), 0);
    EXPECT_EQ(L"Abdomen", study.Query(L"measurements/mv").GetAttribute(L"packageName", L""));
    EXPECT_TRUE(study.Query(L"Worksheet/ExamTemplate").IsValid());
    EXPECT_EQ(3, study.GetValueInt(L"imagecount", 0));
    EXPECT_EQ(L"03-07-2013-Generic", study.GetValueString(L"ID", L""));
    EXPECT_EQ((std::vector<WPARAM>{56, 40}), main.commands);
    EXPECT_EQ((std::vector<int>{StateChangeInfo::eOpened, StateChangeInfo::eClosed}), screens.phases);
    EXPECT_EQ(std::vector<std::wstring>{L"[!patient.movedefaultdlg.continueAssignedExam!]"}, questions);
    EXPECT_EQ(L"NEW1", Patient::GetCurrentPatient().GetValueString(L"MasterID", L""));
    EXPECT_EQ(folder + L"/study.xml", Patient::GetCurrentStudy().GetPath());
    EXPECT_EQ("NEW1|Assigned\n", sqlite("SELECT pid,lname FROM Patient_Index"));
}

TEST_F(AssignExamTest, TheAssignedPicturesAreQueuedForTheDicomPrinterAndArchive)
{
    setDicomPeer(L"Store");
    setDicomPeer(L"Print");
    ASSERT_NE(nullptr, CDicomStore::Create());
    ASSERT_NE(nullptr, CDicomPrint::Create());
    recordUnassigned();
    acceptAs(L"NEW2");
    answers = {IDNO};

    EXPECT_FALSE(AssignExam(0)) << "not continued: the assigned study ends";
    // Ending the services lets them finish what they were handed.
    CDicomStore::Destroy();
    CDicomPrint::Destroy();
    const std::wstring picture = root() + L"NEW2/03-07-2013-Generic/09-08-05.png";
    for (const char* queue : {"dcm_storage_queue.xml", "dcm_print_queue.xml"}) {
        std::vector<CEntity> items;
        queueFile(queue).GetChildElements(items);
        // One item per queue: the picture is queued at its new path, and its .xml side record is
        // not.
        ASSERT_EQ(1u, items.size()) << queue;
        EXPECT_EQ(picture, items[0].GetAttribute(L"object")) << queue;
    }
    EXPECT_FALSE(Patient::IsPatientValid());
    EXPECT_EQ("Unreviewed\n", sqlite("SELECT status FROM Study_Index WHERE pid='NEW2'"));
}

TEST_F(AssignExamTest, ACancelledDialogAndNoLeaveTheExamUnassigned)
{
    for (const int ending : {0, 1}) {
        recordUnassigned();
        form = [](CPatientCreateDlg&) { return IDCANCEL; };
        answers = {IDYES, IDNO};
        AssignExamScreens screens;
        EXPECT_EQ(ending == 0, AssignExam(ending)) << ending;
        // dialogRuns keeps counting over both rounds: it is 2 after the first and 4 after the
        // second, where 4 - 1 * 2 is again 2.
        EXPECT_EQ(2, dialogRuns - ending * 2) << "asked again after Yes";
        // Each run of the dialog opens and closes the entry screen once, and Yes brings a second
        // run.
        EXPECT_EQ((std::vector<int>{1, 2, 1, 2}), screens.phases);
        EXPECT_TRUE(exists(unassignedStudy() + L"/09-08-05.png"));
    }
}

TEST_F(AssignExamTest, YesAtTheEndOfAStudyAssignsAndEndsIt)
{
    recordUnassigned();
    acceptAs(L"NEW3");
    answers = {IDYES};
    EXPECT_EQ(0, HandleDefaultPatient(1, 1));
    EXPECT_FALSE(Patient::IsPatientValid());
    EXPECT_TRUE(exists(root() + L"NEW3/03-07-2013-Generic/09-08-05.png"));
    EXPECT_EQ("Unreviewed\n", sqlite("SELECT status FROM Study_Index WHERE pid='NEW3'"));
}

TEST_F(AssignExamTest, AnExamTypeNamingNoStudyFolderLeavesTheExamUnassigned)
{
    recordUnassigned();
    form = [](CPatientCreateDlg& dialog) {
        dialog.m_patient.SetValue(L"MasterID", CEntityValue(L"NEW4"));
        // Joined to a path, this exam type would climb out of the study folder. The form says IDOK
        // all the same, so the refusal has to come from the assignment itself.
        dialog.m_study.SetValue(L"exam_type", CEntityValue(L"/../"));
        return IDOK;
    };
    answers = {IDYES};
    EXPECT_TRUE(AssignExam(0));
    EXPECT_TRUE(exists(unassignedStudy() + L"/09-08-05.png"));
    EXPECT_TRUE(exists(unassignedStudy() + L"/09-08-05.png.xml"));
    EXPECT_FALSE(exists(root() + L"NEW4"));
    EXPECT_FALSE(exists(root() + L"09-08-05.png"));
}
