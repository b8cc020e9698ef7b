#include "IndexFixture.h"

#include "Patient/CDicomSearchDlg.h"
#include "Patient/CDicomWorklistProvider.h"
#include "Patient/CTolvaneSearchDlg.h"
#include "Patient/CZentroaSearchDlg.h"
#include "Patient/WorklistSearchKeys.h"
#include "Patient/WorklistSearchPanels.h"
#include "Patient/WorklistSources.h"
#include "dicom/CDicomWorklist.h"
#include "foundation/KvzTString.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

constexpr const wchar_t* kWorklistSection = L"Settings\\DICOM\\Worklist";

class DicomWorklistTest : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        COleDateTime::SetClock(fixedNow);
        ClearWorklistSearchKeys();
    }
    void TearDown() override
    {
        ReleaseDicomWorklistProvider();
        IndexTest::TearDown();
    }

    static void addItem(CWorklistLUT& table, const wchar_t* pid, const wchar_t* last, const wchar_t* accession)
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(pid));
        patient.SetValue(L"LastName", CEntityValue(last));
        CEntity study(L"study");
        study.SetValue(L"AccessionID", CEntityValue(accession));
        ASSERT_TRUE(table.AddRecord(patient, study));
    }

    // Runs the query and waits for its fetch.
    static int queryAndFetch(CDicomWorklistProvider& provider, const CEntity& query)
    {
        const int result = provider.Query(query);
        EXPECT_TRUE(runQtUntil([&] { return !provider.IsProcessing(); }));
        return result;
    }

    static std::vector<std::wstring> pids(CDicomWorklistProvider& provider)
    {
        std::vector<std::wstring> values;
        for (int row = 0; row < provider.GetCount(); ++row)
            values.push_back(provider.GetValue(row, IndexValue(int32_t{0})).text());
        return values;
    }
};

} // namespace

TEST_F(DicomWorklistTest, TheProviderQueriesTheWorklistTable)
{
    const auto provider = GetDicomWorklistProvider();
    EXPECT_EQ(provider, GetDicomWorklistProvider());
    ASSERT_TRUE(runQtUntil([&] { return !provider->IsProcessing(); }));
    addItem(provider->GetTable(), L"W1", L"O'Hara", L"ACC1");
    addItem(provider->GetTable(), L"W2", L"Smith", L"ACC2");
    addItem(provider->GetTable(), L"X3", L"Smythe", L"ACC3");
    NoticeLog log;
    provider->AddConsumer(&log);

    CEntity every(L"query");
    every.SetValue(L"pid", CEntityValue(L""));
    queryAndFetch(*provider, every);
    EXPECT_EQ(3, provider->GetCount());
    EXPECT_FALSE(log.counts.empty()) << "the table's notices reach the list";

    CEntity byName(L"query");
    byName.SetValue(L"lname", CEntityValue(L"O'H"));
    queryAndFetch(*provider, byName);
    EXPECT_EQ(std::vector<std::wstring>({L"W1"}), pids(*provider)) << "the apostrophe is a parameter";

    const std::size_t notices = log.counts.size();
    EXPECT_EQ(1, provider->Query(byName));
    EXPECT_EQ(notices, log.counts.size()) << "the same query re-opens nothing";
    EXPECT_FALSE(provider->IsProcessing());

    CEntity sorted(L"query");
    sorted.SetValue(L"pid", CEntityValue(L"W"));
    sorted.SetValue(L"sortbycol", 2);
    sorted.SetValue(L"sortasc", 0);
    queryAndFetch(*provider, sorted);
    EXPECT_EQ(std::vector<std::wstring>({L"W2", L"W1"}), pids(*provider));
    CEntity unknownColumn(L"query");
    unknownColumn.SetValue(L"pid", CEntityValue(L"W"));
    unknownColumn.SetValue(L"sortbycol", 42);
    queryAndFetch(*provider, unknownColumn);
    EXPECT_EQ(std::wstring::npos, provider->GetTable().GetSource().text.find(L"ORDER BY"));
    EXPECT_EQ(2, provider->GetCount());

    // Refresh re-opens on the statement the table is open on.
    const IndexStatement before = provider->GetTable().GetSource();
    log.counts.clear();
    provider->Refresh();
    ASSERT_TRUE(runQtUntil([&] { return !provider->IsProcessing() && log.counts.size() >= 2; }));
    EXPECT_EQ(before, provider->GetTable().GetSource());
    EXPECT_EQ(2, provider->GetCount());

    EXPECT_EQ(L"Dicom", provider->GetName());
    EXPECT_EQ(0, provider->GetType());
    EXPECT_EQ(0, provider->CanDelete());
    EXPECT_EQ(1, provider->CanFillRecords());
    provider->OnStudyEnded(CEntity(L"patient"), CEntity(L"study"));
    EXPECT_EQ(2, provider->GetCount());
    provider->RemoveConsumer(&log);
}

TEST_F(DicomWorklistTest, TheSearchKeysKeepTheirFiveRememberedTexts)
{
    sysutil::WriteProfileStringW(kWorklistSection, L"queryModality1", L"MR");
    sysutil::WriteProfileStringW(kWorklistSection, L"queryStationAETitle", L"STATION7");
    EXPECT_EQ(L"MR", GetWorklistSearchFields().modality);
    EXPECT_EQ(L"STATION7", GetWorklistSearchFields().stationAETitle);
    const wchar_t* texts[] = {L"pid", L"last", L"first", L"exam", L"acc", L"ignored"};
    for (int i = -1; i < 6; ++i)
        SetWorklistSearchField(i, i >= 0 ? texts[i] : L"ignored");
    const WorklistRemembered& remembered = GetWorklistRemembered();
    EXPECT_EQ(L"pid", remembered.patientId);
    EXPECT_EQ(L"last", remembered.lastName);
    EXPECT_EQ(L"first", remembered.firstName);
    EXPECT_EQ(L"exam", remembered.examType);
    EXPECT_EQ(L"acc", remembered.accessionNumber);
    ClearWorklistSearchKeys();
}

TEST_F(DicomWorklistTest, ThePanelFollowsTheActiveSource)
{
    qtTestApp();
    EXPECT_EQ(nullptr, std::unique_ptr<IWorklistDlg>(CreateWorklistSearchDlg()));
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);
    EXPECT_NE(nullptr, dynamic_cast<CTolvaneSearchDlg*>(std::unique_ptr<IWorklistDlg>(CreateWorklistSearchDlg()).get()));
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableZentroa", 1);
    EXPECT_NE(nullptr, dynamic_cast<CZentroaSearchDlg*>(std::unique_ptr<IWorklistDlg>(CreateWorklistSearchDlg()).get()));
}
