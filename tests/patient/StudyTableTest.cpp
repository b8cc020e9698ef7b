/*
 * Exercises the Study_Index table through CStudyLUT, from opening and filling it to queries,
 * sorting, status changes and import. getInstance gives the shared table over the test's patient
 * root, while newInstance opens a separate one over a given folder. An older table is migrated and
 * a new one filled when it is opened, so folders and old rows have to be in place before that.
 * Queries finish in the background, so tests wait for them before reading rows, and plain SQL
 * through sqlite() checks what was stored.
 */
#include "IndexFixture.h"

#include "Patient/CStudyLUT.h"
#include "../sysutil/LogLineCapture.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "sysutil/sysutil.h"

#include <filesystem>
#include <fstream>

namespace {

class StudyTableTest : public IndexTest {
protected:
    // The shared instance outlives a test body, so it is dropped here, ahead of the base class.
    // Otherwise the next test could get a table still open over this test's index.
    void TearDown() override
    {
        CStudyLUT::destroyInstance();
        IndexTest::TearDown();
    }

    std::string schema() const { return sqlite("SELECT name, sql FROM sqlite_master WHERE tbl_name='Study_Index' ORDER BY name"); }
};

} // namespace

// The old layout lacks operatorid and status and holds a NULL and an empty exam type. Opening adds
// the columns, turns both gaps into Generic, leaves OB alone and puts three other indexes in place
// of the old two. A second opening must leave the schema text unchanged.
TEST_F(StudyTableTest, AnOlderTableIsBroughtToThePresentLayoutOnce)
{
    sqlite("CREATE TABLE Study_Index(sid VARCHAR(255) NOT NULL,pid VARCHAR(255) NOT NULL,accession VARCHAR(255),"
           "exam_type VARCHAR(255),studytime DATE);"
           "CREATE INDEX i_sid ON Study_Index (sid); CREATE INDEX i_exam_type ON Study_Index (exam_type);"
           "INSERT INTO Study_Index VALUES ('s1','p1','',NULL,'2013-03-07'),('s2','p1','','','2013-03-08'),"
           "('s3','p2','','OB','2013-03-09');");
    ASSERT_TRUE(CStudyLUT::getInstance());
    EXPECT_EQ("s1|Generic||\ns2|Generic||\ns3|OB||\n",
              sqlite("SELECT sid,exam_type,operatorid,status FROM Study_Index ORDER BY sid"));
    EXPECT_EQ("i_opid\ni_sid2\ni_status\n",
              sqlite("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Study_Index' ORDER BY name"));
    const std::string migrated = schema();
    CStudyLUT::destroyInstance();
    ASSERT_TRUE(CStudyLUT::getInstance());
    EXPECT_EQ(migrated, schema());
}

// The last argument decides what happens when the study is already indexed: false leaves the row
// and returns false, true rewrites it. An invalid study is not added even with true.
TEST_F(StudyTableTest, AStudyIsAddedOnceAndRewrittenOnlyWhenAsked)
{
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P1"));
    CEntity study(L"study");
    study.SetValueDateTime(L"time", COleDateTime(2013, 3, 7, 9, 0, 0), 1, 1, 0);
    // A blank exam type is stored as Generic and a blank operator as NULL, but the sid is built
    // from the raw text, hence 03-07-2013- followed by two blanks.
    study.SetValue(L"exam_type", CEntityValue(L"  "));
    study.SetValue(L"operator_id", CEntityValue(L" "));
    study.SetValue(L"AccessionID", CEntityValue(L"A1"));
    EXPECT_TRUE(table->AddRecord(patient, study, L"", true));
    study.SetValue(L"AccessionID", CEntityValue(L"A2"));
    EXPECT_FALSE(table->AddRecord(patient, study, L"", false));
    EXPECT_EQ("03-07-2013-  |Generic|A1|1\n", sqlite("SELECT sid,exam_type,accession,operatorid IS NULL FROM Study_Index"));
    study.SetValue(L"operator_id", CEntityValue(L"op7"));
    EXPECT_TRUE(table->AddRecord(patient, study, L"", true));
    EXPECT_EQ("A2|op7\n", sqlite("SELECT accession,operatorid FROM Study_Index"));
    EXPECT_FALSE(table->AddRecord(patient, CEntity(), L"", true));
}

namespace {

// A study table over the patient root with a few patients and studies.
class StudyRowsTest : public StudyTableTest {
protected:
    void patientWithId(const std::wstring& pid)
    {
        CEntity patient = savePatient(pid, pid);
        patient.SetValue(L"ID", CEntityValue(pid));
        patient.Save((root() + pid + L"/patient.xml").c_str());
    }

    void addStudy(CStudyLUT& table, const wchar_t* pid, const wchar_t* examType, int day, const wchar_t* op = L"")
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(pid));
        CEntity study(L"study");
        study.SetValueDateTime(L"time", COleDateTime(2013, 3, day, 10, 0, 0), 1, 1, 0);
        study.SetValue(L"exam_type", CEntityValue(examType));
        study.SetValue(L"operator_id", CEntityValue(op));
        ASSERT_TRUE(table.AddRecord(patient, study, L"", true));
    }

    // The sids of the rows the table shows after the query.
    std::string queried(CStudyLUT& table, const CEntity& query)
    {
        // The table is given a pointer to this local log, so the log must be removed before the
        // function returns. EXPECT_TRUE goes on after a failed query and still reaches
        // RemoveConsumer.
        NoticeLog log;
        table.AddConsumer(&log);
        EXPECT_TRUE(queryAndWait(table, query, log));
        table.RemoveConsumer(&log);
        std::string rows;
        // Sids are joined in row order, so comparing the string checks the sorting as well as the
        // selection.
        for (int row = 0; row < table.GetCount(); ++row)
            rows += platform::toUtf8(table.GetValue(row, L"sid").text()) + " ";
        return rows;
    }
};

} // namespace

// P1 has two studies and P2 none. The default patient's study and the loose file in the patient
// root must add no row.
TEST_F(StudyRowsTest, ANewTableIsFilledFromTheFolders)
{
    patientWithId(L"P1");
    saveStudy(root() + L"P1", COleDateTime(2013, 3, 5, 8, 0, 0), L"OB");
    saveStudy(root() + L"P1", COleDateTime(2013, 3, 6, 8, 0, 0), L"Cardiac");
    patientWithId(L"P2");
    patientWithId(L".~default");
    saveStudy(root() + L".~default", COleDateTime(2013, 3, 6, 8, 0, 0), L"OB");
    std::ofstream(scratch.path() / "patients/loose.txt") << "not a patient";
    sqlite("CREATE TABLE marker(x);"); // the index file exists, without tables of ours
    ASSERT_TRUE(CPatientLUT::getInstance());
    // Wrong values are planted in the patient table first. Creating the study table must replace
    // them with the latest study's date and type, 2013-03-06 and Cardiac for P1, and with day zero
    // and no type for P2.
    sqlite("UPDATE Patient_Index SET studydate='2001-01-01', lastexamtype='Old'");
    ASSERT_TRUE(CStudyLUT::getInstance());
    EXPECT_EQ("03-05-2013-OB|P1|OB|2013-03-05\n03-06-2013-Cardiac|P1|Cardiac|2013-03-06\n",
              sqlite("SELECT sid,pid,exam_type,studytime FROM Study_Index ORDER BY studytime"));
    EXPECT_EQ("P1|2013-03-06|Cardiac\nP2|1899-12-30|\n",
              sqlite("SELECT pid,studydate,lastexamtype FROM Patient_Index ORDER BY pid"));
    EXPECT_EQ("i_accession\ni_opid\ni_sid2\ni_status\ni_studytime\n",
              sqlite("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Study_Index' ORDER BY name"));
}

// No CPatientLUT is opened here, so there may be no patient rows to bring up to date. Two patients
// are needed to show that the walk through the folders goes on after the first.
TEST_F(StudyRowsTest, EveryStudyIsIndexedEvenWithoutThePatientTable)
{
    for (const wchar_t* pid : {L"P1", L"P2"}) {
        patientWithId(pid);
        saveStudy(root() + pid, COleDateTime(2013, 3, 5, 8, 0, 0), L"OB");
    }
    ASSERT_TRUE(CStudyLUT::getInstance());
    EXPECT_EQ("P1\nP2\n", sqlite("SELECT pid FROM Study_Index ORDER BY pid"));
}

// Patient and exam type are joined with OR: A with Cardiac also finds B1's study. An empty text
// adds no condition. Percent sign and underscore are wildcards in SQL's LIKE, so c_d must find its
// own row and not cxd as well, and the quotes in the last case must stay part of the text.
TEST_F(StudyRowsTest, QueriesMatchTheirTextsLiterally)
{
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    addStudy(*table, L"A1", L"OB", 1, L"op1");
    addStudy(*table, L"A2", L"Cardiac", 2);
    addStudy(*table, L"B1", L"Cardiac", 3);
    addStudy(*table, L"50%", L"Vascular", 4);
    addStudy(*table, L"c_d", L"Vascular", 5);
    addStudy(*table, L"cxd", L"Vascular", 6);
    const struct {
        const wchar_t* pid;
        const wchar_t* examType;
        const char* rows;
    } cases[] = {
        {L"A", L"", "03-01-2013-OB 03-02-2013-Cardiac "},
        {L"A", L"Cardiac", "03-01-2013-OB 03-02-2013-Cardiac 03-03-2013-Cardiac "},
        {L"", L"Cardiac", "03-02-2013-Cardiac 03-03-2013-Cardiac "},
        {L"50%", L"", "03-04-2013-Vascular "},
        {L"c_d", L"", "03-05-2013-Vascular "},
        {L"x' OR '1'='1", L"", ""},
    };
    for (const auto& c : cases) {
        CEntity query = queryOf(c.pid);
        query.SetValue(L"exam_type", CEntityValue(c.examType));
        query.SetValue(L"sortbycol", CEntityValue(L"4"));
        EXPECT_EQ(c.rows, queried(*table, query)) << platform::toUtf8(c.pid);
    }
    EXPECT_EQ("6\n", sqlite("SELECT count(*) FROM Study_Index"));

    // The identical query again keeps the open rows.
    CEntity same = queryOf(L"");
    same.SetValue(L"exam_type", CEntityValue(L"Cardiac"));
    queried(*table, same);
    const IndexStatement open = table->GetSource();
    NoticeLog log;
    table->AddConsumer(&log);
    EXPECT_EQ(1, table->Query(same));
    EXPECT_TRUE(log.counts.empty()) << "nothing was re-opened";
    table->RemoveConsumer(&log);
    EXPECT_EQ(open, table->GetSource());
}

// The query asks for column 99, which does not exist, so the name in the settings decides. A name
// that is no column is ignored: the rows come as added, day 2 before day 1, and the table is still
// there. With studytime in the settings the same query gives day 1 first.
TEST_F(StudyRowsTest, OnlyAColumnOfTheTableOrdersTheRows)
{
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    addStudy(*table, L"A1", L"OB", 2);
    addStudy(*table, L"A2", L"Cardiac", 1);
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastSortColumnName_StudyLUT",
                                 L"studytime\"; DROP TABLE Study_Index; --");
    CEntity query = queryOf(L"");
    query.SetValue(L"sortbycol", CEntityValue(L"99"));
    EXPECT_EQ("03-02-2013-OB 03-01-2013-Cardiac ", queried(*table, query));
    EXPECT_EQ("2\n", sqlite("SELECT count(*) FROM Study_Index"));
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastSortColumnName_StudyLUT", L"studytime");
    EXPECT_EQ("03-01-2013-Cardiac 03-02-2013-OB ", queried(*table, query));

    // The list's header sorts by the study table's own columns too.
    table->Sort(table->GetFieldOrdinal(L"exam_type"), 1);
    ASSERT_TRUE(runQtUntil([&] { return !table->IsProcessing() && table->GetCount() == 2; }));
    EXPECT_EQ(L"Cardiac", table->GetValue(0, L"exam_type").text());
}

// Both studies belong to P1 on the same day, so patient and date alone do not pick one; the exam
// type has to count too. Row 5 lies past the single row found and leaves the records empty.
TEST_F(StudyRowsTest, ARowOpensItsOwnStudy)
{
    patientWithId(L"P1");
    saveStudy(root() + L"P1", COleDateTime(2013, 3, 5, 8, 0, 0), L"OB");
    saveStudy(root() + L"P1", COleDateTime(2013, 3, 5, 9, 0, 0), L"Generic");
    // The table is filled from the folders when it is created, so both studies must be saved
    // before this call.
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    CEntity query = queryOf(L"");
    query.SetValue(L"exam_type", CEntityValue(L"OB"));
    ASSERT_EQ("03-05-2013-OB ", queried(*table, query));
    CEntity patient, study;
    table->FillRecords(0, patient, study, 0);
    EXPECT_EQ(L"P1", patient.GetValueString(L"MasterID", L""));
    EXPECT_EQ(L"OB", study.GetValueString(L"exam_type", L"")) << "the row's study, not the Generic one";
    CEntity nothing, none;
    table->FillRecords(5, nothing, none, 0);
    EXPECT_FALSE(nothing.IsValid());
}

// SetStatus is given the status it expects as well as the new one, and changes the row when the
// expected one matches. The row is Unreviewed, so a move from Pending Review is refused and one
// from Unreviewed succeeds.
TEST_F(StudyRowsTest, StatusAndReview)
{
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    addStudy(*table, L"A1", L"OB", 1, L"op2");
    addStudy(*table, L"A2", L"Cardiac", 2, L"op1");
    addStudy(*table, L"A3", L"Cardiac", 3);
    sqlite("UPDATE Study_Index SET status='Unreviewed'");
    EXPECT_FALSE(table->SetStatus(L"03-01-2013-OB", L"A1", L"OB", L"Pending Review", L"Sent For Review"));
    EXPECT_EQ("Unreviewed\n", sqlite("SELECT status FROM Study_Index WHERE pid='A1'"));
    EXPECT_TRUE(table->SetStatus(L"03-01-2013-OB", L"A1", L"OB", L"Unreviewed", L"Pending Review"));
    EXPECT_EQ("Pending Review\n", sqlite("SELECT status FROM Study_Index WHERE pid='A1'"));

    EXPECT_EQ(1, table->SortForReview(true));
    ASSERT_TRUE(runQtUntil([&] { return !table->IsProcessing(); }));
    ASSERT_EQ(2, table->GetCount()) << "a study without operator is left out";
    // The study of op2 was added first, so op1 in row 0 shows the order by operator.
    EXPECT_EQ(L"op1", table->GetValue(0, L"operatorid").text());
    EXPECT_EQ(L"op2", table->GetValue(1, L"operatorid").text());
    EXPECT_EQ(1, table->SortForReview(true));
}

TEST_F(StudyRowsTest, AFailedRewriteIsReportedAndAnInvalidTimeIsDayZero)
{
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P1"));
    CEntity study(L"study");
    // The study gets no time, which is stored as 1899-12-30, day zero of COleDateTime.
    study.SetValue(L"exam_type", CEntityValue(L"OB"));
    EXPECT_TRUE(table->AddRecord(patient, study, L"S1", true));
    EXPECT_EQ("1899-12-30\n", sqlite("SELECT studytime FROM Study_Index"));
    // The trigger makes SQLite refuse the UPDATE behind a rewrite. AddRecord then returns false
    // and logs the extended result code for a trigger's RAISE, 19 + 7 * 256 = 1811.
    sqlite("CREATE TRIGGER no_rewrite BEFORE UPDATE ON Study_Index BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    const std::vector<std::wstring> lines =
        LogLineCapture::during([&] { EXPECT_FALSE(table->AddRecord(patient, study, L"S1", true)); });
    EXPECT_EQ(1u, linesWith(lines, L"_com_error::Error: 1811").size()) << "the refused rewrite, in decimal";
}

TEST_F(StudyRowsTest, RowsAreImportedFromAnExportIndex)
{
    const std::wstring exportFolder = platform::fromPath(scratch.path() / "export");
    {
        // This instance closes at the end of the block, before another opens the same folder, so
        // the import below reads rows that were really stored.
        std::unique_ptr<CStudyLUT> exported = CStudyLUT::newInstance(exportFolder);
        addStudy(*exported, L"E1", L"OB", 1, L"op1");
        addStudy(*exported, L"E2", L"Cardiac", 2);
    }
    ASSERT_TRUE(std::filesystem::exists(scratch.path() / "export/ExportIndex.mdb"));
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    std::unique_ptr<CStudyLUT> source = CStudyLUT::newInstance(exportFolder);
    table->Import(*source);
    EXPECT_EQ("E1|OB|op1|2013-03-01\nE2|Cardiac||2013-03-02\n",
              sqlite("SELECT pid,exam_type,operatorid,studytime FROM Study_Index ORDER BY pid"));

    // Over the same folder nothing is read or copied.
    std::unique_ptr<CStudyLUT> same = CStudyLUT::newInstance(exportFolder);
    std::unique_ptr<CStudyLUT> fresh = CStudyLUT::newInstance(exportFolder);
    same->Import(*fresh);
    // An empty source shows that the rows were not even opened, so importing from a table over the
    // same folder cannot double them.
    EXPECT_TRUE(fresh->GetSource().empty());
}
