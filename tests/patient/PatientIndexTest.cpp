/*
 * Checks the patient index, a SQLite table kept beside the patient folders, from its first build
 * to deletion. Files and settings are prepared first, then the table is used through its own
 * methods, and the stored rows are often read back with SQL to compare disk and memory. Queries
 * finish asynchronously: a NoticeLog is registered as consumer, and the tests wait for its notices
 * or for IsProcessing() to turn false before they look at rows. The log is a local object
 * registered by address, so it is removed before a test ends.
 */
#include "IndexFixture.h"

#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {


CEntity patientRecord(const std::wstring& masterId, const std::wstring& last)
{
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(masterId));
    patient.SetValue(L"LastName", CEntityValue(last));
    return patient;
}

// Builds a study with only a time and an exam type, the two values the index shows as studydate
// and lastexamtype.
CEntity studyRecord(const COleDateTime& time, const std::wstring& examType)
{
    CEntity study(L"study");
    study.SetValueDateTime(L"time", time, 1, 1, 0);
    study.SetValue(L"exam_type", CEntityValue(examType));
    return study;
}

using PatientIndexTest = IndexTest;

TEST_F(PatientIndexTest, TheIndexIsBuiltFromThePatientFolders)
{
    CEntity dated = savePatient(L"P1", L"P1", L"Ames");
    dated.SetValueDateTime(L"DOB", COleDateTime(1970, 2, 3, 0, 0, 0), 1, 0, 0);
    dated.Save();
    savePatient(L"P2", L"P2", L"Baker");
    // This folder and the next three must leave no row: the reserved default folder, an id that
    // names the parent directory, a folder without a record and a record cut off in the middle.
    savePatient(L".~default", L"unassigned");
    savePatient(L"escape", L"..");
    scratch.write("patients/no-record/readme.txt", "x");
    scratch.write("patients/broken/patient.xml", "<patient><MasterID>");

    // Getting the instance builds the index from the folders, so they all have to exist by now.
    const auto table = CPatientLUT::getInstance();
    ASSERT_TRUE(table->IsValid());
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Patient_Index' ORDER BY name"),
              "i_dob\ni_fname\ni_insurance\ni_lastexamtype\ni_lname\ni_mname\ni_pid\ni_sex\ni_source\ni_studydate\n");
    // A date that was not set is stored as 1899-12-30, the zero date of COleDateTime, and not as
    // NULL. P2 shows it for the birth date, and both rows show it for the study date.
    EXPECT_EQ(sqlite("SELECT pid, lname, dob, studydate, lastexamtype, source FROM Patient_Index ORDER BY pid"),
              "P1|Ames|1970-02-03|1899-12-30||" + scratch.path().string() + "/patients/P1/patient.xml\n"
              "P2|Baker|1899-12-30|1899-12-30||" + scratch.path().string() + "/patients/P2/patient.xml\n");
}

TEST_F(PatientIndexTest, ADamagedIndexIsReplacedAndRebuilt)
{
    savePatient(L"P1", L"P1", L"Ames");
    // The explicit length of 20 is needed because the literal contains zero bytes, and without it
    // the string would end at the first one. The result is no SQLite database, so opening it has
    // to fail.
    scratch.write("patients/index.mdb", std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(4000, 'x'));
    const auto table = CPatientLUT::getInstance();
    EXPECT_TRUE(table->IsValid());
    EXPECT_EQ(sqlite("SELECT pid FROM Patient_Index"), "P1\n");

    // A second start keeps the rows and the file.
    CPatientLUT::destroyInstance();
    // P2 is saved while no table is open, yet the count stays 1: the folders are read when the
    // index is built, not at each start.
    savePatient(L"P2", L"P2", L"Baker");
    CPatientLUT::getInstance();
    EXPECT_EQ(sqlite("SELECT count(*) FROM Patient_Index"), "1\n");
}

TEST_F(PatientIndexTest, AnExportIndexLiesInItsFolderAndStartsEmpty)
{
    savePatient(L"P1", L"P1", L"Ames");
    const auto exported = CPatientLUT::newInstance(scratch.wide(L"/export/../export"));
    // The path is normalised, from /export/../export to /export/, and ends with a separator.
    EXPECT_EQ(exported->GetPatientPath(), scratch.wide(L"/export/"));
    ASSERT_TRUE(exported->IsValid());
    EXPECT_TRUE(exported->AddRecord(patientRecord(L"P9", L"Zeta"), CEntity(), L"/x/P9/patient.xml", false));
    // Reads the export file under its own name. The .timeout command lets sqlite3 wait up to 10000
    // milliseconds for a lock instead of failing at once.
    const auto child = platform::runForOutput(
        "/usr/bin/sqlite3", {"-cmd", ".timeout 10000", (scratch.path() / "export/ExportIndex.mdb").string(), "SELECT pid FROM Patient_Index"},
        1 << 16, std::chrono::seconds(20));
    EXPECT_EQ(child.output, "P9\n") << "the patient folders are not rebuilt into an export index";
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/index.mdb"));
}

TEST_F(PatientIndexTest, KnownPatientsChangeOnlyWhenUpdated)
{
    const auto table = CPatientLUT::getInstance();
    CEntity first = patientRecord(L"P1", L"Ames");
    EXPECT_TRUE(table->AddRecord(first, studyRecord(COleDateTime(2014, 5, 1, 8, 30, 0), L"OB"), L"/src/one", false));
    CEntity renamed = patientRecord(L"P1", L"Amis");
    const CEntity later = studyRecord(COleDateTime(2015, 6, 2, 9, 0, 0), L"Cardiac");
    // With the last argument false a known pid is refused and its row is left as it was. With true
    // the name, study date and exam type change, but the source remains /src/one.
    EXPECT_FALSE(table->AddRecord(renamed, later, L"/src/two", false));
    EXPECT_EQ(sqlite("SELECT lname, studydate, lastexamtype, source FROM Patient_Index"),
              "Ames|2014-05-01|OB|/src/one\n");
    EXPECT_TRUE(table->AddRecord(renamed, later, L"/src/two", true));
    EXPECT_EQ(sqlite("SELECT lname, studydate, lastexamtype, source FROM Patient_Index"),
              "Amis|2015-06-02|Cardiac|/src/one\n");

    // A record without an id is refused even when updating is allowed.
    EXPECT_FALSE(table->AddRecord(CEntity(), later, L"/x", true));
    // The pid also names the patient's folder, so ids such as the current or parent directory, the
    // default folder or the index file itself must not get a row.
    for (const wchar_t* unsafe : {L"..", L".", L"??", L".~default", L"index.mdb"})
        EXPECT_FALSE(table->AddRecord(patientRecord(unsafe, L"X"), later, L"/x", true)) << unsafe;
    EXPECT_EQ(sqlite("SELECT count(*) FROM Patient_Index"), "1\n");
}

TEST_F(PatientIndexTest, QueriesPassEveryValueAsAParameter)
{
    const auto table = CPatientLUT::getInstance();
    // The pids 50% and 500 form a pair: if the typed % reached LIKE as a wildcard, a query for 50%
    // would find both.
    for (const auto& [pid, last] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"P1", L"O'Brien"}, {L"P2", L"Baker"}, {L"50%", L"Cole"}, {L"500", L"Dunn"}})
        table->AddRecord(patientRecord(pid, last), CEntity(), L"/src/" + pid, false);
    NoticeLog log;
    table->AddConsumer(&log);

    ASSERT_TRUE(queryAndWait(*table, queryOf(L""), log));
    EXPECT_EQ(table->GetCount(), 4) << "an empty pid lists every patient";
    EXPECT_EQ(table->GetSource().text.find(L" AND "), std::wstring::npos);

    CEntity byName = queryOf(L"");
    // The name matches by its beginning and regardless of case, so o'b finds O'Brien. The
    // apostrophe would end a quoted SQL string, which a parameter avoids.
    byName.SetValue(L"lname", CEntityValue(L"o'b"));
    ASSERT_TRUE(queryAndWait(*table, byName, log));
    ASSERT_EQ(table->GetCount(), 1);
    EXPECT_EQ(table->GetValue(0, std::wstring(L"lname")).text(), L"O'Brien");

    ASSERT_TRUE(queryAndWait(*table, queryOf(L"50%"), log));
    ASSERT_EQ(table->GetCount(), 1) << "a typed % finds itself";
    EXPECT_EQ(table->GetValue(0, std::wstring(L"pid")).text(), L"50%");
    EXPECT_EQ(sqlite("SELECT count(*) FROM Patient_Index"), "4\n") << "the table is whole";

    // Repeating the query that is already shown returns the row count at once. A caller that waits
    // for a notice after an equal query would wait in vain.
    const std::size_t notices = log.counts.size();
    const IndexStatement source = table->GetSource();
    EXPECT_EQ(table->Query(queryOf(L"50%")), 1);
    EXPECT_EQ(log.counts.size(), notices) << "an equal query neither re-opens nor tells";
    EXPECT_EQ(table->GetSource(), source);
    EXPECT_EQ(table->GetCount(), 1);
    // Consumers have to be called on the thread that uses the table, here the test's own.
    for (std::thread::id thread : log.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    table->RemoveConsumer(&log);
}

TEST_F(PatientIndexTest, OrderingUsesOnlyTheTablesColumns)
{
    const auto table = CPatientLUT::getInstance();
    table->AddRecord(patientRecord(L"A", L"Zeta"), CEntity(), L"/a", false);
    table->AddRecord(patientRecord(L"B", L"Alpha"), CEntity(), L"/b", false);
    table->AddRecord(patientRecord(L"C", L"Mid"), CEntity(), L"/c", false);
    NoticeLog log;
    table->AddConsumer(&log);
    // This first query gives the table its fields. The column numbers below index those fields, so
    // sorting by number needs an earlier result.
    ASSERT_TRUE(queryAndWait(*table, queryOf(L""), log));

    auto lastNames = [&] {
        std::wstring names;
        for (int row = 0; row < table->GetCount(); ++row)
            names += table->GetValue(row, std::wstring(L"lname")).text() + L" ";
        return names;
    };
    CEntity sorted = queryOf(L"");
    // Column 1 is lname and sortasc 0 means descending, which gives Zeta, Mid, Alpha. The column's
    // name is written to the profile and serves as the remembered order.
    sorted.SetValue(L"sortbycol", 1);
    sorted.SetValue(L"sortasc", 0);
    ASSERT_TRUE(queryAndWait(*table, sorted, log));
    EXPECT_EQ(lastNames(), L"Zeta Mid Alpha ");
    EXPECT_EQ(sysutil::GetProfileStringW(Patient::kSettingsSection, L"LastSortColumnName_PatientLUT", L""), L"lname");

    CEntity outOfRange = queryOf(L"");
    // There is no column 42, so the remembered lname is used, ascending because sortasc is not
    // set.
    outOfRange.SetValue(L"sortbycol", 42);
    ASSERT_TRUE(queryAndWait(*table, outOfRange, log));
    EXPECT_EQ(lastNames(), L"Alpha Mid Zeta ") << "by the remembered column";

    // The remembered name comes from a settings file and would end up in the SQL text, where a
    // column cannot be passed as a parameter. It is compared with the table's columns, and with no
    // match the ORDER BY is left out.
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastSortColumnName_PatientLUT", L"lname; DROP TABLE Patient_Index");
    CEntity hostile = queryOf(L"A");
    hostile.SetValue(L"sortbycol", 42);
    ASSERT_TRUE(queryAndWait(*table, hostile, log));
    EXPECT_EQ(table->GetSource().text.find(L"ORDER BY"), std::wstring::npos);
    EXPECT_EQ(sqlite("SELECT count(*) FROM Patient_Index"), "3\n");

    ASSERT_TRUE(queryAndWait(*table, queryOf(L""), log));
    // Sorting twice shows that the second ordering replaces the first and is not appended to it.
    for (int column : {2, 1}) {
        const std::size_t before = log.counts.size();
        table->Sort(column, 1);
        // Waits for two more notices and the end of the statement, since the rows of the previous
        // ordering could otherwise still be there.
        ASSERT_TRUE(runQtUntil([&] { return log.counts.size() >= before + 2 && !table->IsProcessing(); }));
    }
    const std::wstring text = table->GetSource().text;
    EXPECT_EQ(text.find(L"ORDER BY"), text.rfind(L"ORDER BY")) << "one ordering";
    EXPECT_NE(text.find(L"\"lname\" ASC"), std::wstring::npos) << text;
    EXPECT_EQ(lastNames(), L"Alpha Mid Zeta ");
    table->RemoveConsumer(&log);
}

TEST_F(PatientIndexTest, ValuesFindingAndNavigation)
{
    savePatient(L"P1", L"P1", L"Ames");
    saveStudy(root() + L"P1", COleDateTime(2012, 1, 1, 8, 0, 0), L"OB");
    saveStudy(root() + L"P1", COleDateTime(2014, 1, 1, 8, 0, 0), L"OB");
    // The 2014 folder gets two media files and the 2012 one none, so the count of 2 expected below
    // comes from the latest study alone.
    scratch.write("patients/P1/01-01-2014-OB/a.png", "png");
    scratch.write("patients/P1/01-01-2014-OB/b.avi", "avi");
    savePatient(L"P2", L"P2", L"Abbot");
    savePatient(L"P3", L"P3", L"Bell");
    // A new table has no fields yet: the remembered column orders it.
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastSortColumnName_PatientLUT", L"pid");
    const auto fresh = CPatientLUT::getInstance();
    NoticeLog log;
    fresh->AddConsumer(&log);
    CEntity sorted = queryOf(L"");
    sorted.SetValue(L"sortbycol", 0);
    ASSERT_TRUE(queryAndWait(*fresh, sorted, log));
    ASSERT_EQ(fresh->GetCount(), 3);

    // With the rows ordered by pid, row 0 is P1 Ames, row 1 P2 Abbot and row 2 P3 Bell. The calls
    // to Find below rely on this order.
    EXPECT_EQ(fresh->GetValue(0, IndexValue(int32_t{8})).integer(), 2) << "the latest study's items";
    EXPECT_EQ(fresh->GetValue(1, IndexValue(int32_t{8})), IndexValue(int32_t{0})) << "no studies";
    EXPECT_EQ(fresh->GetValue(0, std::wstring(L"source")).text(), root() + L"P1/patient.xml");
    EXPECT_EQ(fresh->GetValue(0, IndexValue(int32_t{4})).date().GetYear(), 1899);
    EXPECT_EQ(fresh->GetFieldName(1), L"lname");
    EXPECT_EQ(fresh->GetFieldOrdinal(L"lastexamtype"), 9);
    // Field names are compared with case, and an unknown name gives -1.
    EXPECT_EQ(fresh->GetFieldOrdinal(L"LNAME"), -1);

    // The last argument is the row where the search starts, and that row is included: "a" gives
    // Ames from 0 and Abbot from 1. A start beyond the end, such as 99, still searches the whole
    // list.
    EXPECT_EQ(fresh->Find(1, L"a", 0), 0);
    EXPECT_EQ(fresh->Find(1, L"a", 1), 1);
    EXPECT_EQ(fresh->Find(1, L"am", 2), 0) << "wraps to the top";
    EXPECT_EQ(fresh->Find(1, L"be", 99), 2);
    EXPECT_EQ(fresh->Find(1, L"zz", 0), -1);
    EXPECT_TRUE(fresh->Move(2));
    EXPECT_EQ(fresh->GetCurrentRecord(), 2);
    // Three rows allow the positions 0 to 2, so 3 is refused.
    EXPECT_FALSE(fresh->Move(3));

    fresh->RemoveConsumer(&log);
    fresh->Close();
    EXPECT_FALSE(fresh->IsValid());
    // A closed table counts -1 rows, which distinguishes it from an open one with no result.
    // Reading a value from it gives an empty IndexValue.
    EXPECT_EQ(fresh->GetCount(), -1);
    EXPECT_EQ(fresh->GetCurrentRecord(), -1);
    EXPECT_FALSE(fresh->IsProcessing());
    EXPECT_EQ(fresh->GetValue(0, std::wstring(L"pid")), IndexValue());
}

TEST_F(PatientIndexTest, AnOpenWhileFetchingRunsNothingNew)
{
    const auto table = CPatientLUT::getInstance();
    table->AddRecord(patientRecord(L"P1", L"Ames"), CEntity(), L"/a", false);
    NoticeLog log;
    table->AddConsumer(&log);

    // Another connection holds the file, so the statement waits in execution.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.path().string().append("/patients/index.mdb").c_str(), &blocker), SQLITE_OK);
    // The exclusive lock keeps the table's own connection from reading, so the query stays
    // unfinished for as long as the test needs.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    table->Query(queryOf(L"P"));
    EXPECT_TRUE(table->IsProcessing());
    const IndexStatement running = table->GetSource();
    // A query issued during another one is dropped, not queued. The consumer is told 0 rows, but
    // the source still names the running statement, and once the lock is gone P1 appears as the
    // result for P.
    table->Query(queryOf(L"Q"));
    EXPECT_EQ(log.counts.back(), 0) << "the list empties while a statement executes";
    EXPECT_EQ(table->GetSource(), running) << "nothing new ran";
    sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    ASSERT_TRUE(runQtUntil([&] { return !table->IsProcessing(); }));
    EXPECT_EQ(table->GetCount(), 1);

    // No pid begins with Q, so the result is empty, and that the wait succeeds shows that the
    // table accepts queries again.
    ASSERT_TRUE(queryAndWait(*table, queryOf(L"Q"), log)) << "the next query runs";
    EXPECT_EQ(table->GetCount(), 0);
    table->RemoveConsumer(&log);
}

TEST_F(PatientIndexTest, RowsFillTheEntryRecordsOfToday)
{
    // The clock is fixed because FillRecords looks for a study made today, and the folder saved
    // below carries the date 7 March 2013.
    COleDateTime::SetClock(fixedNow);
    savePatient(L"P1", L"P1", L"Ames");
    const auto table = CPatientLUT::getInstance();
    // Opening the table already indexed P1 from its folder, so the last argument has to be true
    // for the study data to reach that row.
    table->AddRecord(patientRecord(L"P1", L"Ames"), studyRecord(COleDateTime(2013, 1, 1, 8, 0, 0), L"OB"), L"", true);
    NoticeLog log;
    table->AddConsumer(&log);
    ASSERT_TRUE(queryAndWait(*table, queryOf(L"P1"), log));

    CEntity patient, study;
    // No study of today exists yet, so the exam type comes from the row, which also fills
    // selected_application, and the image counter is set to 0.
    table->FillRecords(0, patient, study, 1);
    EXPECT_EQ(patient.GetValueString(L"LastName"), L"Ames");
    EXPECT_EQ(study.GetValueString(L"exam_type"), L"OB");
    EXPECT_EQ(study.GetValueString(L"selected_application"), L"OB");
    EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"ImageCounter", -1), 0);

    CEntity saved = studyRecord(COleDateTime(2013, 3, 7, 9, 0, 0), L"Abdomen");
    saved.SetValue(L"imagecount", 12);
    saved.Save((root() + L"P1/03-07-2013-Abdomen/study.xml").c_str());
    CEntity other, chosen(L"study");
    // The study passed in is also an input: its exam type decides which of today's studies is
    // loaded, here the one with 12 images.
    chosen.SetValue(L"exam_type", CEntityValue(L"Abdomen"));
    table->FillRecords(0, other, chosen, 0);
    EXPECT_EQ(chosen.GetValueInt(L"imagecount", 0), 12) << "today's study of the chosen exam type";
    EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"ImageCounter", -1), 0) << "only the current row counts";

    CEntity found;
    EXPECT_TRUE(Patient::GetPatient(L"P1", found));
    EXPECT_EQ(found.GetValueString(L"LastName"), L"Ames");
    // Queries match the beginning of a pid, so P would find P1. GetPatient accepts only the
    // complete id.
    EXPECT_FALSE(Patient::GetPatient(L"P", found)) << "a prefix is not the patient";
    table->RemoveConsumer(&log);
}

TEST_F(PatientIndexTest, DeletingAsksFirst)
{
    savePatient(L"P1", L"P1", L"Ames");
    savePatient(L"P2", L"P2", L"Baker");
    const auto table = CPatientLUT::getInstance();
    NoticeLog log;
    table->AddConsumer(&log);
    ASSERT_TRUE(queryAndWait(*table, queryOf(L""), log));
    std::vector<std::wstring> questions;
    int answer = IDNO;
    // Answers the message box in place of a user, so nothing blocks. The lambda refers to the
    // local answer and questions, which is why the previous answerer is restored before the test
    // ends.
    const auto previous = platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& request) {
        questions.push_back(request.text);
        return answer;
    });

    EXPECT_FALSE(table->Delete({}));
    EXPECT_TRUE(questions.empty()) << "nothing to ask";
    // Answering No keeps both the rows and the folders. Several rows use a different text from a
    // single row, so the question names the plural key here.
    EXPECT_FALSE(table->Delete({0, 1}));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(L"patient.ondeletepatients"), std::wstring::npos) << questions[0];
    EXPECT_EQ(sqlite("SELECT count(*) FROM Patient_Index"), "2\n");
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/P1"));

    answer = IDYES;
    // Answering Yes removes the row and the patient's folder, while the other patient and the
    // index file in the same root remain.
    EXPECT_TRUE(table->Delete({0}));
    EXPECT_NE(questions.back().find(L"patient.ondeletepatient"), std::wstring::npos);
    EXPECT_EQ(sqlite("SELECT pid FROM Patient_Index"), "P2\n");
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/P1"));
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/P2/patient.xml"));
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/index.mdb"));
    // The table refreshes itself after the deletion, so its own count falls to 1 only once that
    // query has finished.
    ASSERT_TRUE(runQtUntil([&] { return !table->IsProcessing() && table->GetCount() == 1; }));
    platform::gui::setMessageBoxAnswerer(previous);
    table->RemoveConsumer(&log);
}

TEST_F(PatientIndexTest, ARowNamingTheRootIsNeverDeletedAsAPatientFolder)
{
    savePatient(L"P2", L"P2", L"Baker");
    const auto table = CPatientLUT::getInstance();
    // Rows another program wrote: their pids name the root, its parent and
    // the unassigned patient.
    sqlite("INSERT INTO Patient_Index (pid,source,lastexamtype) VALUES ('..','/a',''),('**','/b',''),"
           "('.~default','/c','')");
    NoticeLog log;
    table->AddConsumer(&log);
    // Sorted by pid, the order is **, .., .~default, P2, because * comes before the dot and the
    // dot before P. The three foreign rows are therefore 0, 1 and 2, the ones passed to Delete.
    // The table has no fields yet, so the remembered column written next supplies the order.
    CEntity sorted = queryOf(L"");
    sorted.SetValue(L"sortbycol", 0);
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"LastSortColumnName_PatientLUT", L"pid");
    ASSERT_TRUE(queryAndWait(*table, sorted, log));
    ASSERT_EQ(table->GetCount(), 4);
    const auto previous = platform::gui::setMessageBoxAnswerer([](const auto&) { return IDYES; });
    // Delete succeeds although no folder may be removed for these rows.
    EXPECT_TRUE(table->Delete({0, 1, 2}));
    platform::gui::setMessageBoxAnswerer(previous);
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/P2/patient.xml"));
    EXPECT_TRUE(fs::exists(scratch.path() / "patients/index.mdb"));
    // The profile lies next to the patient root, so it would be gone if the pid .. had been
    // followed to the parent directory.
    EXPECT_TRUE(fs::exists(scratch.path() / "profile"));
    ASSERT_TRUE(runQtUntil([&] { return !table->IsProcessing(); }));
    table->RemoveConsumer(&log);
}

} // namespace
