#include "IndexFixture.h"
#include "MariaDbServer.h"

#include "Patient/CZentroaDb.h"
#include "Patient/CZentroaProvider.h"
#include "Patient/CZentroaSearchDlg.h"
#include "Patient/WorklistSources.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/net/DataProtection.h"
#include "sysutil/sysutil.h"

#include <QCheckBox>
#include <QTest>

#include <algorithm>

namespace {

constexpr const wchar_t* kPacsSection = Patient::kSettingsSection;

// The PACS tables, as the practice system keeps them, in two databases: the
// worklist statements read the one ZentroaDbName names, the performed mark
// always goes to zentroaData.
const char* const kPacsTables =
    "CREATE TABLE patients(patientNumber INT PRIMARY KEY, patientID VARCHAR(64), lastName VARCHAR(64),"
    " firstName VARCHAR(64), address1 VARCHAR(64), phoneHome VARCHAR(32), sex VARCHAR(16), birthDate DATE NULL,"
    " nPregnancies SMALLINT, nBirths SMALLINT, nSpontaneousAbortions SMALLINT);"
    "CREATE TABLE workList(id INT AUTO_INCREMENT PRIMARY KEY, studyReference VARCHAR(64), examRegion VARCHAR(64),"
    " patientNumber INT, visitDate DATETIME);"
    "CREATE TABLE studies(id INT AUTO_INCREMENT PRIMARY KEY, studyReference VARCHAR(64), patientID VARCHAR(64),"
    " status INT);";

class ExternalPacsTest : public IndexTest {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new ScratchFolder();
        s_server = new MariaDbServer(s_folder->path());
        if (!s_server->ready())
            return;
        s_server->sql(std::string("CREATE USER 'scanner'@'%' IDENTIFIED BY 'pw;DATABASE=otherDb}x';"
                                  "GRANT ALL ON *.* TO 'scanner'@'%';"
                                  "CREATE DATABASE zentroaData; CREATE DATABASE otherDb;"
                                  "USE zentroaData;") +
                      kPacsTables + "USE otherDb;" + kPacsTables);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_folder;
    }

    void SetUp() override
    {
        IndexTest::SetUp();
        ASSERT_TRUE(s_server->ready());
        s_server->sql("USE zentroaData; DELETE FROM patients; DELETE FROM workList; DELETE FROM studies;"
                      "INSERT INTO patients VALUES"
                      " (1,'A/B:C','O''Hara','Jane','1 Main St','555','Female','1980-02-14',3,2,1),"
                      " (2,'P\\t2','Roe','John','','','',NULL,0,0,0),"
                      " (3,CONCAT('Q',CHAR(31),'3'),'Smith','Ann','','','M','1975-11-01',0,0,0);"
                      "INSERT INTO workList(studyReference,examRegion,patientNumber,visitDate) VALUES"
                      " ('ACC1','Abdomen',1,'2013-03-07 09:15:00'),('ACC2','Pelvic',2,'2013-03-08 10:00:00'),"
                      " ('ACC3','Cardiac',3,'2013-03-09 11:00:00');"
                      "INSERT INTO studies(studyReference,patientID,status) VALUES"
                      " ('ACC1','ABC',1),('ACC2','P2',0),('ACC9','DUP',0),('ACC9','DUP',0);"
                      "USE otherDb; DELETE FROM patients; DELETE FROM workList;"
                      "INSERT INTO patients VALUES (7,'OTHER','Other','Olga','','','F',NULL,0,0,0);"
                      "INSERT INTO workList(studyReference,examRegion,patientNumber,visitDate) VALUES"
                      " ('OACC','Breast',7,'2013-04-01 08:00:00');");
        sysutil::WriteProfileInt(kPacsSection, L"EnableZentroa", 1);
        sysutil::WriteProfileStringW(kPacsSection, L"ZentroaHostName", L"127.0.0.1");
        sysutil::WriteProfileStringW(kPacsSection, L"ZentroaPort", std::to_wstring(s_server->port()).c_str());
        sysutil::WriteProfileStringW(kPacsSection, L"ZentroaUserName", L"scanner");
        ASSERT_TRUE(CZentroaDb::SetPassword(L"pw;DATABASE=otherDb}x"));
    }
    void TearDown() override
    {
        CZentroaProvider::destroyInstance();
        CZentroaDb::ReleaseShared();
        IndexTest::TearDown();
    }

    // The connections the scanner's login holds open on the server.
    static int openConnections()
    {
        return std::stoi(s_server->sql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE USER='scanner'"));
    }

    static std::vector<std::wstring> column(IDataProvider& provider, int number)
    {
        std::vector<std::wstring> values;
        for (int row = 0; row < provider.GetCount(); ++row)
            values.push_back(provider.GetValue(row, IndexValue(int32_t{number})).text());
        return values;
    }

    static ScratchFolder* s_folder;
    static MariaDbServer* s_server;
};

[[maybe_unused]] ::testing::Environment* const externalPacsOdbc =
    ::testing::AddGlobalTestEnvironment(new MariaDbOdbcEnvironment);

ScratchFolder* ExternalPacsTest::s_folder = nullptr;
MariaDbServer* ExternalPacsTest::s_server = nullptr;

} // namespace

TEST_F(ExternalPacsTest, TheConnectionTextBracesEveryValue)
{
    EXPECT_EQ(L"DRIVER={MySQL ODBC 3.51 Driver};SERVER={db.local};DATABASE={zentroaData};PORT={3306};UID={u};"
              L"PWD={a;b}}c};OPTION=35;DSN=",
              CZentroaDb::ConnectionText(L"zentroaData", L"db.local", L"3306", L"u", L"a;b}c"));
    sysutil::WriteProfileInt(kPacsSection, L"UseAccessDbZentroa", 1);
    sysutil::WriteProfileStringW(kPacsSection, L"AccessDbZentroaPath", L"/data/pacs;x.mdb");
    EXPECT_EQ(L"DRIVER={MDBTools};DBQ={/data/pacs;x.mdb};",
              CZentroaDb::ConnectionText(L"zentroaData", L"db.local", L"3306", L"u", L"p"));

    // The password stays protected in the profile.
    const std::wstring stored = sysutil::GetProfileStringW(kPacsSection, L"ZentroaPassword", L"");
    EXPECT_TRUE(platform::DataProtection::isProtected(stored));
    EXPECT_EQ(std::wstring::npos, stored.find(L"otherDb"));
}

TEST_F(ExternalPacsTest, APasswordHoldingASemicolonConnectsAndAddsNothing)
{
    // Unbraced, the password's "DATABASE=otherDb" would pick the other
    // database's worklist.
    const auto provider = CZentroaProvider::getInstance();
    EXPECT_EQ(std::vector<std::wstring>({L"A/B:C", L"P\t2", L"Q\x1F" L"3"}), column(*provider, 0));
}

TEST_F(ExternalPacsTest, RowsFillThePatientAndStudyRecords)
{
    const auto provider = CZentroaProvider::getInstance();
    ASSERT_EQ(3, provider->GetCount());
    CEntity jane, janeStudy;
    provider->FillRecords(0, jane, janeStudy, 1);
    EXPECT_EQ(L"ABC", jane.GetValueString(L"MasterID", L""));
    EXPECT_EQ(L"O'Hara, Jane", jane.GetValueString(L"Name", L""));
    EXPECT_EQ(L"F", jane.GetValueString(L"Sex", L""));
    EXPECT_EQ(COleDateTime(1980, 2, 14, 0, 0, 0), jane.GetValueDateTime(L"DOB"));
    EXPECT_EQ(L"Abdomen", janeStudy.GetValueString(L"exam_type", L""));
    EXPECT_EQ(L"Abdomen", janeStudy.GetValueString(L"Description", L""));
    EXPECT_EQ(L"Abdomen", janeStudy.GetValueString(L"ExamRegion", L""));
    EXPECT_EQ(L"ACC1", janeStudy.GetValueString(L"AccessionID", L""));
    EXPECT_EQ(3, janeStudy.GetValueInt(L"ob_info/gravida", -1));
    EXPECT_EQ(2, janeStudy.GetValueInt(L"ob_info/para", -1));
    EXPECT_EQ(1, janeStudy.GetValueInt(L"ob_info/aborta", -1));

    CEntity john(L"patient"), johnStudy;
    john.SetValueDateTime(L"DOB", COleDateTime(1970, 1, 1, 0, 0, 0), 1, 0, 0);
    provider->FillRecords(1, john, johnStudy, 1);
    EXPECT_EQ(L"P2", john.GetValueString(L"MasterID", L"")) << "a tab is removed";
    EXPECT_FALSE(john.GetValueEntity(L"DOB", false).IsValid()) << "a null birth date removes DOB";
    EXPECT_EQ(L"", john.GetValueString(L"Sex", L""));

    CEntity ann, annStudy;
    provider->FillRecords(2, ann, annStudy, 1);
    EXPECT_EQ(L"Q\x1F" L"3", ann.GetValueString(L"MasterID", L"")) << "code 31 stays";
}

TEST_F(ExternalPacsTest, TheResultSetMovesOnlyWithinItsRows)
{
    std::unique_ptr<CZentroaDb> query =
        CZentroaDb::OpenStandalone({L"SELECT * FROM workList ORDER BY id", {}}, platform::OdbcRecordset::kReadOnly);
    ASSERT_NE(nullptr, query);
    ASSERT_EQ(3, query->GetCount());
    ASSERT_TRUE(query->MoveTo(1));
    EXPECT_FALSE(query->MoveTo(query->GetCount()));
    EXPECT_EQ(1, query->GetCurrentRecord());
    EXPECT_TRUE(query->FindByStudyReference(L"ACC3", false));
    EXPECT_EQ(2, query->GetCurrentRecord());
    EXPECT_FALSE(query->FindByPatientNumber(1, false)) << "forward from the row after the current one";
    EXPECT_TRUE(query->IsEOF());
    EXPECT_TRUE(query->FindByVisitDate(COleDateTime(2013, 3, 8, 18, 0, 0), true));
    EXPECT_EQ(L"ACC2", query->GetText(L"studyReference"));
    EXPECT_EQ(0, query->GetInt(L"noSuchField"));
    EXPECT_FALSE(query->SetStatus(1)) << "read only";
}

TEST_F(ExternalPacsTest, TheChoiceOfCompletedExamsPicksTheStatement)
{
    sysutil::WriteProfileInt(kPacsSection, L"ShowScheduledOnly", 1);
    const auto provider = CZentroaProvider::getInstance();
    EXPECT_EQ(std::vector<std::wstring>({L"ACC1", L"ACC2", L"ACC3"}), column(*provider, 1));
    sysutil::WriteProfileInt(kPacsSection, L"ShowScheduledOnly", 0);
    provider->Refresh();
    std::vector<std::wstring> accessions = column(*provider, 1);
    std::sort(accessions.begin(), accessions.end());
    EXPECT_EQ(std::vector<std::wstring>({L"ACC2", L"ACC3"}), accessions)
        << "performed ACC1 is left out; ACC3 has no studies row";
}

TEST_F(ExternalPacsTest, ListOperations)
{
    const auto provider = CZentroaProvider::getInstance();
    NoticeLog log;
    provider->AddConsumer(&log);
    ASSERT_TRUE(provider->Sort(2, 0));
    ASSERT_TRUE(provider->Sort(3, 1));
    CEntity patient, study;
    EXPECT_EQ(std::vector<std::wstring>({L"Ann", L"Jane", L"John"}), column(*provider, 3));
    provider->Query(CEntity(L"query"));
    EXPECT_EQ(3, provider->GetCount());

    ASSERT_TRUE(provider->Sort(2, 1));
    EXPECT_EQ(2, provider->Find(2, L"smi", 2)) << "found above the start row";
    EXPECT_EQ(0, provider->Find(2, L"o'h", 2));
    EXPECT_EQ(-1, provider->Find(2, L"Zed", 0));
    EXPECT_EQ(-1, provider->Find(9, L"O", 0));
    EXPECT_TRUE(provider->GetValue(0, IndexValue()).isEmpty());
    EXPECT_TRUE(provider->GetValue(0, IndexValue(int32_t{6})).isEmpty());
    EXPECT_EQ(COleDateTime(2013, 3, 7, 9, 15, 0), provider->GetValue(0, IndexValue(int32_t{5})).date());

    EXPECT_EQ(1, provider->GetFieldOrdinal(L"accession"));
    EXPECT_EQ(-1, provider->GetFieldOrdinal(L"visitDate"));
    EXPECT_EQ(L"studyReference", provider->GetFieldName(1));
    EXPECT_EQ(L"", provider->GetFieldName(6));

    log.counts.clear();
    provider->Refresh();
    provider->Refresh();
    EXPECT_EQ(std::vector<int>({-1, -1}), log.counts);
    EXPECT_EQ(1, openConnections());
    EXPECT_EQ(L"Zentroa", provider->GetName());
    EXPECT_EQ(1, provider->GetType());
    EXPECT_EQ(0, provider->CanDelete());
    EXPECT_EQ(0, provider->Delete({0}));
    provider->RemoveConsumer(&log);
}

TEST_F(ExternalPacsTest, SortingTwiceLeavesOneOrdering)
{
    const auto provider = CZentroaProvider::getInstance();
    CEntity query(L"query");
    query.SetValue(L"sortbycol", 2);
    query.SetValue(L"sortasc", 0);
    EXPECT_EQ(1, provider->Query(query));
    EXPECT_EQ(std::vector<std::wstring>({L"Smith", L"Roe", L"O'Hara"}), column(*provider, 2));
    ASSERT_TRUE(provider->Sort(1, 1));
    const CZentroaDb* shared = CZentroaDb::GetShared({L"", {}}, platform::OdbcRecordset::kReadOnly);
    ASSERT_NE(nullptr, shared);
    const std::wstring text = shared->GetSource().text;
    EXPECT_EQ(text.find(L"ORDER BY"), text.rfind(L"ORDER BY"));
    EXPECT_NE(std::wstring::npos, text.find(L"ORDER BY studyReference ASC"));
}

TEST_F(ExternalPacsTest, AnEndedStudyMarksTheFirstMatchingRowOnly)
{
    const auto provider = CZentroaProvider::getInstance();
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"DUP"));
    CEntity study(L"study");
    study.SetValue(L"AccessionID", CEntityValue(L"ACC9"));
    provider->OnStudyEnded(patient, study);
    EXPECT_EQ("1\n0\n", s_server->sql("SELECT status FROM zentroaData.studies WHERE patientID='DUP' ORDER BY id"));

    // Values travel as parameters: a quote in them changes no statement.
    patient.SetValue(L"MasterID", CEntityValue(L"x' OR '1'='1"));
    provider->OnStudyEnded(patient, study);
    EXPECT_EQ("1\n", s_server->sql("SELECT count(*) FROM zentroaData.studies WHERE status=1 AND patientID<>'ABC'"));
}

TEST_F(ExternalPacsTest, TheDatabaseNameServesTheWorklistButNotThePerformedMark)
{
    sysutil::WriteProfileStringW(kPacsSection, L"ZentroaDbName", L"otherDb");
    const auto provider = CZentroaProvider::getInstance();
    EXPECT_EQ(std::vector<std::wstring>({L"OTHER"}), column(*provider, 0));
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P2"));
    CEntity study(L"study");
    study.SetValue(L"AccessionID", CEntityValue(L"ACC2"));
    provider->OnStudyEnded(patient, study);
    EXPECT_EQ("1\n", s_server->sql("SELECT status FROM zentroaData.studies WHERE patientID='P2'"));
}

TEST_F(ExternalPacsTest, AnUnreachableServerGivesNoQuery)
{
    sysutil::WriteProfileStringW(kPacsSection, L"ZentroaPort", std::to_wstring(dicomFreePort()).c_str());
    EXPECT_EQ(nullptr, CZentroaDb::OpenShared({L"SELECT * FROM workList", {}}, platform::OdbcRecordset::kReadOnly));
    EXPECT_EQ(nullptr, CZentroaDb::GetShared({L"SELECT * FROM workList", {}}, platform::OdbcRecordset::kReadOnly));
    const auto provider = CZentroaProvider::getInstance();
    EXPECT_EQ(0, provider->GetCount());
    EXPECT_FALSE(provider->Sort(1, 1));
    EXPECT_EQ(-1, provider->Find(1, L"A", 0));
}

TEST_F(ExternalPacsTest, ThePanelStoresTheChoiceAndReadsAgainAtOnce)
{
    qtTestApp();
    DialogTemplate hostTemplate;
    hostTemplate.cx = 260;
    hostTemplate.cy = 60;
    CDialog host;
    ASSERT_TRUE(host.CreateIndirect(hostTemplate, nullptr));
    const auto provider = std::dynamic_pointer_cast<CZentroaProvider>(GetWorklistProvider());
    ASSERT_NE(nullptr, provider);
    NoticeLog log;
    provider->AddConsumer(&log);

    CZentroaSearchDlg panel(nullptr);
    ASSERT_EQ(1, panel.Create(&host));
    EXPECT_EQ(std::vector<int>({-1}), log.counts) << "opening reads the worklist once";
    auto* box = qobject_cast<QCheckBox*>(panel.GetDlgItem(CZentroaSearchDlg::kShowCompletedCheck)->widget());
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->isChecked()) << "a choice never stored lists performed exams";
    EXPECT_EQ(3, provider->GetCount());

    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_EQ(0, sysutil::GetProfileIntW(kPacsSection, L"ShowScheduledOnly", 1));
    EXPECT_EQ(2u, log.counts.size());
    EXPECT_EQ(2, provider->GetCount());
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_EQ(1, sysutil::GetProfileIntW(kPacsSection, L"ShowScheduledOnly", 0));
    EXPECT_EQ(3, provider->GetCount());

    QWidget* search = panel.GetDlgItem(CZentroaSearchDlg::kSearchButton)->widget();
    QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
    EXPECT_EQ(4u, log.counts.size());
    provider->RemoveConsumer(&log);
    panel.DestroyWindow();
    host.DestroyWindow();
}
