/*
 * These tests check the local worklist table, whose items are a database row plus a folder of
 * record files, and the functions that pick the worklist source from the settings. They replace
 * the clock to decide what counts as today, and look into the database directly through sqlite to
 * see what the code really stored. Tables and sources load in the background, so the tests run the
 * event loop before they read rows. Sources are kept between requests, so tests that ask for one
 * release them at the end.
 */
#include "IndexFixture.h"

#include "Patient/CWorklistLUT.h"
#include "Patient/WorklistSources.h"
#include "dicom/CDicomWorklist.h"
#include "platform/Utf8.h"
#include "../sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

namespace {

// One minute before midnight. Together with worklistTableEarlyToday it spans only two minutes, so
// the tests show that the calendar day counts and not 24 hours.
SYSTEMTIME worklistTableLateYesterday()
{
    SYSTEMTIME time = fixedNow();
    time.wDay = 6;
    time.wHour = 23;
    time.wMinute = 59;
    return time;
}

SYSTEMTIME worklistTableEarlyToday()
{
    SYSTEMTIME time = fixedNow();
    time.wHour = 0;
    time.wMinute = 1;
    return time;
}

class WorklistTableTest : public IndexTest {
protected:
    // The apostrophe in the name checks that values reach the database intact. The start time of
    // 14:30 on 7 March 2013 is stored as the study date 2013-03-07.
    void addItem(CWorklistLUT& table, const wchar_t* pid)
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(pid));
        patient.SetValue(L"LastName", CEntityValue(L"O'Hara"));
        CEntity study(L"study");
        study.SetValue(L"AccessionID", CEntityValue(L"ACC7"));
        study.SetValueDateTime(L"scheduled_procedure_step_start", COleDateTime(2013, 3, 7, 14, 30, 0), 1, 1, 0);
        EXPECT_TRUE(table.AddRecord(patient, study));
    }

    std::size_t itemFolders() const
    {
        std::size_t count = 0;
        std::error_code error;
        // The error code keeps a missing folder from throwing: the loop ends at once and the count
        // is 0.
        for (std::filesystem::directory_iterator it(scratch.path() / "patients/.worklist_lut", error), end;
             !error && it != end; it.increment(error))
            ++count;
        return count;
    }
};

} // namespace

TEST_F(WorklistTableTest, TheCopyLastsADay)
{
    COleDateTime::SetClock(worklistTableLateYesterday);
    {
        CWorklistLUT table;
        ASSERT_TRUE(table.Create());
        addItem(table, L"W1");
        // The same patient id again must make a second item with its own instance id and not
        // replace the first.
        addItem(table, L"W1");
    }
    EXPECT_EQ("2\n", sqlite("SELECT count(DISTINCT instanceid) FROM Worklist_Index WHERE studytime='2013-03-07'"));
    EXPECT_EQ(2u, itemFolders()) << "two items, two folders";
    {
        // Creating the table again on the same day must find the existing rows and leave them.
        CWorklistLUT again;
        ASSERT_TRUE(again.Create());
    }
    EXPECT_EQ("2\n", sqlite("SELECT count(*) FROM Worklist_Index")) << "the same day keeps the copy";

    COleDateTime::SetClock(worklistTableEarlyToday);
    CWorklistLUT today;
    // Create is what clears out the old day: both the rows and the item folders are gone right
    // after it.
    ASSERT_TRUE(today.Create());
    EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM Worklist_Index"));
    EXPECT_EQ(0u, itemFolders());
}

TEST_F(WorklistTableTest, ATableOfAnotherLayoutIsMadeAnew)
{
    COleDateTime::SetClock(fixedNow);
    // The table needs eight columns. These have two, seven (proc_description is missing) and nine
    // (one too many), so both missing and surplus columns must be noticed.
    const char* layouts[] = {
        "pid VARCHAR(255), lname VARCHAR(255)",
        "pid,accession,lname,fname,exam_type,studytime DATE,instanceid",
        "pid,accession,lname,fname,exam_type,studytime DATE,instanceid,proc_description,extra",
    };
    for (const char* layout : layouts) {
        // Made today, so only its layout condemns it.
        sqlite(std::string("DROP TABLE IF EXISTS Worklist_Index; CREATE TABLE Worklist_Index(") + layout +
               "); INSERT INTO Worklist_Index (pid) VALUES ('OLD');"
               "CREATE TABLE IF NOT EXISTS Table_Created(name VARCHAR(255) PRIMARY KEY, created DATE);"
               "INSERT OR REPLACE INTO Table_Created VALUES ('Worklist_Index','2013-03-07');");
        CWorklistLUT table;
        ASSERT_TRUE(table.Create());
        // sqlite separates columns with a bar, so this reads: no rows left, eight columns.
        EXPECT_EQ("0|8\n", sqlite("SELECT (SELECT count(*) FROM Worklist_Index),"
                                  "(SELECT count(*) FROM pragma_table_info('Worklist_Index'))"))
            << layout;
    }
}

TEST_F(WorklistTableTest, ItemsFillTheirRecordsUntilTheyAreRemoved)
{
    COleDateTime::SetClock(fixedNow);
    CWorklistLUT table;
    ASSERT_TRUE(table.Create());
    // A study without a node name is refused, and the single row awaited below confirms that
    // nothing was added for it.
    EXPECT_FALSE(table.AddRecord(CEntity(L"patient"), CEntity()));
    addItem(table, L"W2");
    NoticeLog log;
    table.AddConsumer(&log);
    table.Open(IndexStatement{L"SELECT * FROM Worklist_Index", {}}, CPatientLUT::kAsyncOptions);
    ASSERT_TRUE(runQtUntil([&] { return !table.IsProcessing() && table.GetCount() == 1; }));
    CEntity patient, study;
    table.FillRecords(0, patient, study, 1);
    EXPECT_EQ(L"O'Hara", patient.GetValueString(L"LastName", L""));
    EXPECT_EQ(L"ACC7", study.GetValueString(L"AccessionID", L""));

    table.DeleteAll();
    EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM Worklist_Index"));
    CEntity gonePatient, goneStudy;
    // Row 0 is asked for again after the deletion; the records must come back invalid, not with
    // the old content.
    table.FillRecords(0, gonePatient, goneStudy, 1);
    EXPECT_FALSE(gonePatient.IsValid());
    EXPECT_FALSE(goneStudy.IsValid());
    // The log is declared after the table and so is destroyed first; it has to be taken off before
    // that.
    table.RemoveConsumer(&log);
}

TEST_F(WorklistTableTest, TheWorklistSourceFollowsTheSettings)
{
    COleDateTime::SetClock(fixedNow);
    const struct {
        const wchar_t* setting;
        int type;
        const wchar_t* name;
    } cases[] = {{nullptr, 3, L""},
                 {L"EnableExamSharing", 2, L"Tolvane"},
                 {L"EnableTolvane", 2, L"Tolvane"},
                 {L"EnableZentroa", 1, L"Zentroa"}};
    // The settings add up, as none is switched off again. In the last case all three are on and
    // the type is 1, so EnableZentroa comes before the other two.
    for (const auto& c : cases) {
        if (c.setting)
            sysutil::WriteProfileInt(Patient::kSettingsSection, c.setting, 1);
        EXPECT_EQ(c.type, GetWorklistType()) << (c.setting ? c.setting : L"none");
        EXPECT_EQ(c.type != 3, IsWorklistEnabled());
        const auto provider = GetWorklistProvider();
        EXPECT_EQ(std::wstring(c.name), provider ? provider->GetName() : L"");
        if (provider) {
            EXPECT_EQ(c.type, provider->GetType());
            EXPECT_EQ(provider, GetWorklistProvider()) << "the second request keeps the provider";
        }
        if (c.type == 3)
            RefreshWorklist();
    }
    // The DICOM worklist, while its service runs, comes before every setting.
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"AETitle", L"WLSCP");
    sysutil::WriteProfileStringW(L"Settings\\DICOM\\Worklist", L"Host", L"127.0.0.1");
    sysutil::WriteProfileInt(L"Settings\\DICOM\\Worklist", L"Port", 1);
    ASSERT_NE(nullptr, CDicomWorklist::Create(nullptr));
    // Type 0 wins although all three settings from the loop are still on.
    EXPECT_EQ(0, GetWorklistType());
    const auto dicom = GetWorklistProvider();
    EXPECT_EQ(L"Dicom", dicom ? dicom->GetName() : L"");
    CDicomWorklist::Destroy();
    ReleaseWorklistProviders();
}

TEST_F(WorklistTableTest, TheFirstRequestRefreshesTheSourceOnce)
{
    COleDateTime::SetClock(fixedNow);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);
    const auto first = GetWorklistProvider();
    ASSERT_TRUE(first);
    ASSERT_TRUE(runQtUntil([&] { return !first->IsProcessing(); }));
    EXPECT_EQ(0, first->GetCount()) << "the refresh opened the empty table";
    // A row added behind the provider's back shows only after a refresh.
    sqlite("INSERT INTO TolvaneWorklist_Index (pid,instanceid) VALUES ('T1','x')");
    EXPECT_EQ(first, GetWorklistProvider());
    EXPECT_EQ(0, first->GetCount()) << "no second refresh";
    RefreshWorklist();
    ASSERT_TRUE(runQtUntil([&] { return !first->IsProcessing() && first->GetCount() == 1; }));
    ReleaseWorklistProviders();
}

TEST_F(WorklistTableTest, AFailedInsertAnswersFalseAndTheTableStaysUsable)
{
    COleDateTime::SetClock(fixedNow);
    CWorklistLUT table;
    ASSERT_TRUE(table.Create());
    // Makes the database itself refuse one patient id, while other inserts go through.
    sqlite("CREATE TRIGGER no_items BEFORE INSERT ON Worklist_Index WHEN NEW.pid='BAD' BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END;");
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"BAD"));
    EXPECT_FALSE(table.AddRecord(patient, CEntity(L"study")));
    // The folder is written before the row, so it is there although the insert failed.
    EXPECT_EQ(1u, itemFolders()) << "the refused item's records stay until the day ends";
    addItem(table, L"GOOD");
    EXPECT_EQ("GOOD\n", sqlite("SELECT pid FROM Worklist_Index"));
}

TEST_F(WorklistTableTest, AFailedInsertIsLoggedWithItsCodeInHexadecimal)
{
    COleDateTime::SetClock(fixedNow);
    CWorklistLUT table;
    ASSERT_TRUE(table.Create());
    sqlite("CREATE TRIGGER no_items BEFORE INSERT ON Worklist_Index BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"BAD"));
    const std::vector<std::wstring> lines =
        LogLineCapture::during([&] { EXPECT_FALSE(table.AddRecord(patient, CEntity(L"study"))); });
    const std::vector<std::wstring> errors = linesWith(lines, L"_com_error::Error: ");
    ASSERT_EQ(1u, errors.size());
    // 0x713 is 1811, SQLite's extended code for a constraint raised by a trigger: 7 * 256 + 19.
    EXPECT_NE(std::wstring::npos, errors[0].find(L"_com_error::Error: 00000713")) << platform::toUtf8(errors[0]);
}
