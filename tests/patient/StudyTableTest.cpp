#include "IndexFixture.h"

#include "Patient/CStudyLUT.h"

namespace {

class StudyTableTest : public IndexTest {
protected:
    void TearDown() override
    {
        CStudyLUT::destroyInstance();
        IndexTest::TearDown();
    }

    std::string schema() const { return sqlite("SELECT name, sql FROM sqlite_master WHERE tbl_name='Study_Index' ORDER BY name"); }
};

} // namespace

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

TEST_F(StudyTableTest, AStudyIsAddedOnceAndRewrittenOnlyWhenAsked)
{
    const std::shared_ptr<CStudyLUT> table = CStudyLUT::getInstance();
    CEntity patient(L"patient");
    patient.SetValue(L"MasterID", CEntityValue(L"P1"));
    CEntity study(L"study");
    study.SetValueDateTime(L"time", COleDateTime(2013, 3, 7, 9, 0, 0), 1, 1, 0);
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
