#include "ExamTransferFixture.h"

#include "Patient/CExamImExPort.h"
#include "platform/ChildOutput.h"
#include "platform/gui/CTreeCtrl.h"
#include "platform/gui/GuiMessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

using D = CExamImExPort;

class ExamTransferRun : public ExamTransferTest {
protected:

    // Opens the dialog with a burner, picks the destination entry, checks
    // the root items whose text begins with one of the prefixes, ticks the
    // delete box when given and runs.
    int runOnce(int destination, const std::vector<std::wstring>& patients, UINT deleteBox = 0)
    {
        CStarDiscBurn burner;
        CExamImExPort dialog;
        dialog.m_burner = &burner;
        QTimer::singleShot(0, [&] {
            QComboBox* box = qobject_cast<QComboBox*>(dialog.GetDlgItem(static_cast<int>(D::kDestinationId))->widget());
            box->setCurrentIndex(destination);
            Q_EMIT box->activated(destination);
            auto& tree = *dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(static_cast<int>(D::kTreeId)));
            for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
                for (const std::wstring& prefix : patients)
                    if (tree.GetItemText(item).rfind(prefix, 0) == 0) {
                        tree.SetCheck(item, true);
                        dialog.SendMessage(D::kCheckStateMessage, 1, reinterpret_cast<LPARAM>(item));
                    }
            if (deleteBox)
                qobject_cast<QAbstractButton*>(dialog.GetDlgItem(static_cast<int>(deleteBox))->widget())->click();
            dialog.SendMessage(WM_COMMAND, D::kRunId, 0);
            dialog.EndDialog(IDOK);
        });
        dialog.DoModal();
        return dialog.m_changed;
    }
    bool onStick(const std::wstring& relative) const { return fs::exists(platform::toPath(stick() + relative)); }
    bool local(const std::wstring& relative) const { return fs::exists(platform::toPath(root() + relative)); }
    std::string sqlite(const std::wstring& file, const std::string& sql) const
    {
        return platform::runForOutput("/usr/bin/sqlite3", {"-cmd", ".timeout 10000", platform::toPath(file).string(), sql}, 1 << 20,
                                      std::chrono::seconds(20))
            .output;
    }

    const COleDateTime march{2013, 3, 7, 9, 8, 5};
    const COleDateTime april{2013, 4, 2, 10, 0, 0};
};

TEST(ExamPatientNameTest, NamesWithTheirMasterId)
{
    const struct {
        const wchar_t* last;
        const wchar_t* first;
        const wchar_t* name;
    } cases[] = {
        {L" ", L"", L"(M1)"},
        {L"", L" Ann ", L"Ann(M1)"},
        {L"Doe ", L"", L"Doe(M1)"},
        {L"Doe", L"Ann", L"Doe, Ann(M1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, CExamImExPort::FormatPatientName(L"M1", c.last, c.first)) << c.name;
}

TEST(ExamTextTest, ExamTypeFollowsTheLastColon)
{
    EXPECT_EQ(L"Abdomen", CExamImExPort::ExamTypeOfText(L"3/7/2013 9:08:05 AM : Abdomen"));
    EXPECT_EQ(L"Generic", CExamImExPort::ExamTypeOfText(L"3/7/2013 : Generic"));
    EXPECT_EQ(L"", CExamImExPort::ExamTypeOfText(L"no type"));
    EXPECT_EQ(L"", CExamImExPort::ExamTypeOfText(L"ends with:"));
}

TEST_F(ExamTransferRun, ExportCopiesCheckedStudiesWithRecordsAndIndex)
{
    setMounts(true, false);
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}, {april, L"Generic"}});
    localPatient(L"P2", L"Roe", L"Rick", {{march, L"Generic"}});
    // A folder named by the study ID and its exam type wins over the plain one.
    const std::wstring sid = StudyID(march, L"Abdomen");
    fs::create_directories(platform::toPath(root() + L"P1/" + sid + L"-Abdomen"));
    fs::copy_file(platform::toPath(root() + L"P1/" + sid + L"/study.xml"),
                  platform::toPath(root() + L"P1/" + sid + L"-Abdomen/study.xml"));
    std::ofstream(platform::toPath(root() + L"P1/" + sid + L"-Abdomen/other.png")) << "png";

    runOnce(1, {L"Doe"});
    EXPECT_EQ((std::vector<std::wstring>{L"Export complete."}), boxes);
    EXPECT_TRUE(onStick(L"PatientInfo/P1/patient.xml"));
    EXPECT_TRUE(onStick(L"PatientInfo/P1/" + sid + L"-Abdomen/other.png"));
    EXPECT_FALSE(onStick(L"PatientInfo/P1/" + sid + L"/image.png"));
    EXPECT_TRUE(onStick(L"PatientInfo/P1/" + StudyID(april, L"Generic") + L"/image.png"));
    EXPECT_FALSE(onStick(L"PatientInfo/P2"));
    EXPECT_TRUE(onStick(L"PatientInfo/ExportIndex.mdb"));
    EXPECT_FALSE(local(L"ExportIndex.mdb"));
    const std::wstring index = stick() + L"PatientInfo/ExportIndex.mdb";
    EXPECT_EQ("P1|" + platform::toPath(stick() + L"PatientInfo/P1/patient.xml").string() + "|2013-04-02\n",
              sqlite(index, "SELECT pid, source, substr(studydate,1,10) FROM Patient_Index"));
    EXPECT_EQ("2\n", sqlite(index, "SELECT count(*) FROM Study_Index"));
    // Nothing was deleted locally.
    EXPECT_TRUE(local(L"P1/" + sid + L"/study.xml"));
}

TEST_F(ExamTransferRun, ExportOfAPatientTheMediumHoldsAsksFirst)
{
    setMounts(true, false);
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}});
    runOnce(1, {L"Doe"});
    fs::remove_all(platform::toPath(stick() + L"PatientInfo/P1"));
    boxes.clear();

    answers = {IDNO};
    runOnce(1, {L"Doe"});
    EXPECT_EQ((std::vector<std::wstring>{L"Doe, Jane(P1) is there already. Export anyway?",
                                         L"Doe, Jane(P1) was not exported.", L"Nothing to export."}),
              boxes);
    EXPECT_FALSE(onStick(L"PatientInfo/P1"));

    boxes.clear();
    answers = {IDYES};
    runOnce(1, {L"Doe"});
    EXPECT_EQ((std::vector<std::wstring>{L"Doe, Jane(P1) is there already. Export anyway?", L"Export complete."}),
              boxes);
    EXPECT_TRUE(onStick(L"PatientInfo/P1/" + StudyID(march, L"Abdomen") + L"/image.png"));
    EXPECT_EQ("1\n", sqlite(stick() + L"PatientInfo/ExportIndex.mdb", "SELECT count(*) FROM Study_Index"));
}

TEST_F(ExamTransferRun, DeleteOnExportRemovesWhatWasExported)
{
    setMounts(true, false);
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}});
    localPatient(L"P2", L"Roe", L"Rick", {{march, L"Generic"}});
    EXPECT_EQ(1, runOnce(1, {L"Doe"}, D::kDeleteExamsId));
    EXPECT_FALSE(local(L"P1/" + StudyID(march, L"Abdomen")));
    EXPECT_TRUE(local(L"P1/patient.xml"));

    // A patient with another exam is asked about; one without is not.
    saveStudy(root() + L"P2", april, L"Generic");
    boxes.clear();
    answers = {IDNO};
    EXPECT_EQ(1, runOnce(1, {L"Roe"}, D::kDeleteAllId));
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(L"Roe, Rick(P2) has other exams. Delete?", boxes[0]);
    EXPECT_TRUE(local(L"P2/patient.xml"));
    EXPECT_FALSE(local(L"P2/" + StudyID(march, L"Generic")));
}

TEST_F(ExamTransferRun, RamDiskCopiesAndShowsNothing)
{
    setMounts(false, true);
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}});
    runOnce(1, {L"Doe"}, D::kDeleteExamsId);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::is_empty(machine.scratch.path() / "mnt/ram"));
    EXPECT_TRUE(local(L"P1/" + StudyID(march, L"Abdomen") + L"/study.xml"));
}

TEST_F(ExamTransferRun, FailedCopyDeletesNothing)
{
    setMounts(true, false);
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}});
    // A file where the medium's folder must go: no folder can be made.
    std::ofstream(platform::toPath(stick() + L"PatientInfo")) << "in the way";
    runOnce(1, {L"Doe"}, D::kDeleteExamsId);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(L"Export failed.", boxes.back());
    EXPECT_TRUE(local(L"P1/" + StudyID(march, L"Abdomen") + L"/study.xml"));
    // Left until the next export is prepared.
    EXPECT_TRUE(local(L"ExportIndex.mdb"));
}

TEST_F(ExamTransferRun, ImportCopiesIntoTheLocalStore)
{
    setMounts(true, false);
    const std::wstring medium = stick() + L"PatientInfo/";
    // The medium was written on a machine that mounted it elsewhere.
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(std::wstring(L"P7")));
        patient.SetValue(L"LastName", CEntityValue(std::wstring(L"Moe")));
        patient.Save((medium + L"P7/patient.xml").c_str());
        CEntity study(L"study");
        study.SetValueDateTime(L"time", march, 1, 1, 0);
        study.SetValue(L"exam_type", CEntityValue(std::wstring(L"Generic")));
        study.Save((medium + L"P7/" + StudyID(march, L"Generic") + L"/study.xml").c_str());
        std::ofstream(platform::toPath(medium + L"P7/" + StudyID(march, L"Generic") + L"/a.png")) << "png";
        auto patients = CPatientLUT::newInstance(medium);
        patients->AddRecord(patient, CEntity(), L"/media/other/PatientInfo/P7/patient.xml", false);
        auto studies = CStudyLUT::newInstance(medium);
        studies->AddRecord(patient, study, L"", false);
        // A row whose study climbs out of its patient folder is left alone.
        CEntity climbing = study;
        studies->AddRecord(patient, climbing, L"../../../evil", false);
    }
    EXPECT_EQ(1, runOnce(0, {L"Moe"}));
    EXPECT_EQ((std::vector<std::wstring>{L"Import complete."}), boxes);
    EXPECT_TRUE(local(L"P7/patient.xml"));
    EXPECT_TRUE(local(L"P7/" + StudyID(march, L"Generic") + L"/a.png"));
    EXPECT_FALSE(fs::exists(machine.scratch.path() / "evil"));
    auto shared = CPatientLUT::getInstance();
    shared->Open(IndexStatement{L"Select * from Patient_Index WHERE pid='P7'", {}}, CPatientLUT::kAsyncOptions);
    while (shared->IsProcessing())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(1, shared->GetCount());
    EXPECT_EQ(root() + L"P7/patient.xml", shared->GetValue(0, L"source").text());
}

TEST_F(ExamTransferRun, ExportIntoTheLocalStoreItselfCopiesNothing)
{
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}});
    // The data disk's root: its PatientInfo is the local store.
    chosenFolder = machine.scratch.wide(L"/mnt/data");
    runOnce(1, {L"Doe"}, D::kDeleteExamsId);
    EXPECT_EQ((std::vector<std::wstring>{L"Nothing to export."}), boxes);
    EXPECT_TRUE(local(L"P1/" + StudyID(march, L"Abdomen") + L"/image.png"));
    EXPECT_FALSE(fs::exists(machine.scratch.path() / "mnt/data/PatientInfo/PatientInfo"));
}

TEST_F(ExamTransferRun, DiscExportBurnsToTheWriter)
{
    setMounts(false, false, true);
    localPatient(L"P1", L"Doe", L"Jane", {{march, L"Abdomen"}});
    runOnce(1, {L"Doe"});
    EXPECT_TRUE(fs::exists(base + "/disc.iso"));
    EXPECT_GT(fs::file_size(base + "/disc.iso"), 0u);
    EXPECT_FALSE(local(L"ExportIndex.mdb"));
    for (const std::wstring& text : boxes)
        EXPECT_NE(L"Burn failed.", text);
}

} // namespace
