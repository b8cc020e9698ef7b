#include "WorklistServer.h"
#include "IndexFixture.h"

#include "Patient/CDicomSearchDlg.h"
#include "Patient/CDicomWorklistProvider.h"
#include "Patient/WorklistSearchKeys.h"
#include "Patient/WorklistSearchPanels.h"
#include "Patient/WorklistSources.h"
#include "dicom/CDicomWorklist.h"
#include "foundation/KvzTString.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

constexpr const wchar_t* kPanelSection = L"Settings\\DICOM\\Worklist";

const WorklistTestEntry kPanelJane{"PID-17", "Doe^Jane", "19800214", "ACC1", "1.2.826.0.1.3680043.2.1.1", "20130307",
                                   "091500"};
const WorklistTestEntry kPanelJohn{"PID-42", "Roe^John", "19751101", "ACC2", "1.2.826.0.1.3680043.2.1.2", "20130308",
                                   "101000"};

// The DICOM panel in a host dialog, against wlmscpfs on loopback; the
// operator's message boxes are answered and noted.
class DicomSearchPanelTest : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        COleDateTime::SetClock(fixedNow);
        KvzTString::loadStringTable(scratch.write("strings.txt",
                                                  "dicom.searchdlg.searchlabel=Find\n"
                                                  "dicom.searchdlg.cancellabel=Stop\n"
                                                  "dicom.searchdlg.dobformatddmmyy=Date (dd/mm/yyyy)\n"
                                                  "patient.createpatientdlg.dicomnorecords=No entries\n"
                                                  "patient.createpatientdlg.dicomcancelexcesserror=Only %d shown\n"
                                                  "patient.createpatientdlg.dicomconnectionerror=No connection\n"
                                                  "patient.createpatientdlg.dicomcancelerror=Cancelled\n"
                                                  "patient.createpatientdlg.dicomunknownerror=Failed\n"));
        m_previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            icons.push_back(r.type & MB_ICONMASK);
            return IDOK;
        });
        const auto folder = scratch.path() / "worklists" / "WLSCP";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "lockfile").put('\n');
        ASSERT_TRUE(writeWorklistEntry(folder, kPanelJane));
        ASSERT_TRUE(writeWorklistEntry(folder, kPanelJohn));
        server = startWorklistServer(scratch.path() / "worklists");
        ASSERT_TRUE(server->ready());
        ASSERT_NE(nullptr, CDicomWorklist::Create(nullptr));

        DialogTemplate hostTemplate;
        hostTemplate.cx = 440;
        hostTemplate.cy = 100;
        hostTemplate.style |= WS_VISIBLE;
        hostTemplate.items = {{L"Button", L"OK", IDOK, 380, 80, 50, 14, WS_VISIBLE | WS_TABSTOP}};
        ASSERT_TRUE(host.CreateIndirect(hostTemplate, nullptr));
        provider = GetDicomWorklistProvider();
        ASSERT_TRUE(runQtUntil([&] { return !provider->IsProcessing(); }));
        provider->AddConsumer(&log);
    }
    void TearDown() override
    {
        if (provider)
            provider->RemoveConsumer(&log);
        panel.reset();
        host.DestroyWindow();
        CDicomWorklist::Destroy();
        provider.reset();
        ReleaseDicomWorklistProvider();
        server.reset();
        platform::gui::setMessageBoxAnswerer(m_previousAnswerer);
        KvzTString::unloadStringTable();
        ClearWorklistSearchKeys();
        IndexTest::TearDown();
    }

    void openPanel()
    {
        panel = std::make_unique<CDicomSearchDlg>(nullptr);
        ASSERT_EQ(1, panel->Create(&host));
    }
    QWidget* control(int id) const
    {
        CWnd* item = panel->GetDlgItem(id);
        return item ? item->widget() : nullptr;
    }
    void type(int id, const QString& text) const { qobject_cast<QLineEdit*>(control(id))->setText(text); }
    std::wstring buttonText() const { return panel->GetDlgItem(CDicomSearchDlg::kSearchButton)->GetWindowText(); }

    // Clicks Search and waits for the end of the query: the button shows
    // the search text again.
    bool search()
    {
        panel->GetDlgItem(CDicomSearchDlg::kSearchButton)->SetWindowText(L"Search");
        QWidget* button = control(CDicomSearchDlg::kSearchButton);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return runQtUntil([&] { return buttonText() == L"Find" && !provider->IsProcessing(); }, 20000);
    }
    std::vector<std::wstring> pids() const
    {
        std::vector<std::wstring> values;
        for (int row = 0; row < provider->GetCount(); ++row)
            values.push_back(provider->GetValue(row, IndexValue(int32_t{0})).text());
        std::sort(values.begin(), values.end());
        return values;
    }
    void addOldItem()
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(L"OLD"));
        CEntity study(L"study");
        ASSERT_TRUE(provider->GetTable().AddRecord(patient, study));
        provider->Refresh();
        ASSERT_TRUE(runQtUntil([&] { return !provider->IsProcessing() && provider->GetCount() == 1; }));
    }
    static std::wstring setting(const wchar_t* name) { return sysutil::GetProfileStringW(kPanelSection, name, L"-"); }

    std::unique_ptr<DicomTool> server;
    CDialog host;
    std::unique_ptr<CDicomSearchDlg> panel;
    std::shared_ptr<CDicomWorklistProvider> provider;
    NoticeLog log;
    std::vector<std::wstring> messages;
    std::vector<UINT> icons;

private:
    platform::gui::MessageBoxAnswerer m_previousAnswerer;
};

} // namespace

TEST_F(DicomSearchPanelTest, ASearchFillsTheKeysAndTheTable)
{
    const wchar_t* history[] = {L"queryModality1", L"queryModality2", L"queryModality3", L"queryModality4"};
    const wchar_t* stored[] = {L"MR", L"CT", L"XA", L"RF"};
    for (int i = 0; i < 4; ++i)
        sysutil::WriteProfileStringW(kPanelSection, history[i], stored[i]);
    addOldItem();
    openPanel();
    auto* modality = qobject_cast<QComboBox*>(control(CDicomSearchDlg::kModalityCombo));
    ASSERT_NE(nullptr, modality);
    EXPECT_EQ("MR", modality->currentText()) << "the last modality is chosen";
    EXPECT_EQ(6, modality->count());
    EXPECT_EQ(CDicomWorklist::m_worklist->GetOwner(), panel->GetSafeHwnd());

    type(CDicomSearchDlg::kPatientIdEdit, "PID-17");
    type(CDicomSearchDlg::kStationAETitleEdit, "KVZ");
    modality->setEditText("US");
    log.counts.clear();
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(std::vector<std::wstring>({L"PID-17"}), pids()) << "the first record empties the table";
    const auto zero = std::find(log.counts.begin(), log.counts.end(), 0);
    ASSERT_NE(log.counts.end(), zero);
    EXPECT_NE(log.counts.end(), std::find(zero, log.counts.end(), 1)) << "then the list is told the count";

    const WLSearchFields& keys = GetWorklistSearchFields();
    EXPECT_EQ(L"PID-17", keys.patientId);
    EXPECT_EQ(L"US", keys.modality);
    EXPECT_EQ(COleDateTime::invalid, keys.endDate.GetStatus()) << "an empty date edit";
    EXPECT_EQ(COleDateTime(2013, 3, 7, 0, 0, 0), keys.startDate);
    EXPECT_EQ(L"KVZ", setting(L"queryStationAETitle"));
    EXPECT_EQ(L"PID-17", GetWorklistRemembered().patientId);
    const wchar_t* pushed[] = {L"US", L"MR", L"CT", L"XA"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pushed[i], setting(history[i])) << i;

    // The same modality again leaves the history.
    ASSERT_TRUE(search());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pushed[i], setting(history[i])) << i;

    panel->DestroyWindow();
    EXPECT_EQ(nullptr, CDicomWorklist::m_worklist->GetOwner());
}

TEST_F(DicomSearchPanelTest, NoRecordKeepsThePreviousWorklist)
{
    addOldItem();
    openPanel();
    type(CDicomSearchDlg::kPatientIdEdit, "NOBODY");
    ASSERT_TRUE(search());
    EXPECT_EQ(std::vector<std::wstring>({L"No entries"}), messages);
    EXPECT_EQ(std::vector<UINT>({MB_ICONINFORMATION}), icons);
    EXPECT_EQ(std::vector<std::wstring>({L"OLD"}), pids());
    EXPECT_TRUE(panel->GetDlgItem(CDicomSearchDlg::kSearchButton)->IsWindowEnabled());
}

TEST_F(DicomSearchPanelTest, AQueryCutShortWarnsWithTheCount)
{
    sysutil::WriteProfileInt(kPanelSection, L"MaxResults", 1);
    openPanel();
    type(CDicomSearchDlg::kPatientIdEdit, "");
    ASSERT_TRUE(search());
    EXPECT_EQ(std::vector<std::wstring>({L"Only 1 shown"}), messages);
    EXPECT_EQ(std::vector<UINT>({MB_ICONWARNING}), icons);
    EXPECT_EQ(1, provider->GetCount());
}

TEST_F(DicomSearchPanelTest, TheServiceNoticesDriveTheButtonAndTheMessages)
{
    openPanel();
    const struct {
        LPARAM kind;
        const wchar_t* message;
    } failures[] = {{1, L"No connection"}, {2, L"Cancelled"}, {4, L"Failed"}};
    for (const auto& failure : failures) {
        panel->SendMessage(WM_DICOM_WORKLIST_EVENT, CDicomWorklist::kEventStarted, 0);
        EXPECT_EQ(L"Stop", buttonText());
        EXPECT_FALSE(panel->GetDlgItem(CDicomSearchDlg::kSearchButton)->IsWindowEnabled());
        EXPECT_EQ(1, panel->IsWaiting());
        messages.clear();
        log.counts.clear();
        EXPECT_EQ(0, panel->SendMessage(WM_DICOM_WORKLIST_EVENT, CDicomWorklist::kEventFailed, failure.kind));
        EXPECT_EQ(std::vector<std::wstring>({failure.message}), messages);
        EXPECT_EQ(std::vector<int>({-1}), log.counts);
        EXPECT_EQ(L"Find", buttonText());
        EXPECT_TRUE(panel->GetDlgItem(CDicomSearchDlg::kSearchButton)->IsWindowEnabled());
    }
}

TEST_F(DicomSearchPanelTest, EnterMovesTheFocusAndClosesNothing)
{
    openPanel();
    QWidget* edit = control(CDicomSearchDlg::kLastNameEdit);
    host.ShowWindow(SW_SHOW);
    host.widget()->window()->activateWindow();
    panel->GetDlgItem(CDicomSearchDlg::kLastNameEdit)->SetFocus();
    ASSERT_TRUE(runQtUntil([&] { return edit->hasFocus(); }));
    ASSERT_TRUE(host.IsWindowVisible());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_TRUE(panel->IsWindowVisible());
}

TEST_F(DicomSearchPanelTest, WithoutTheWorklistServiceSearchDoesNothing)
{
    // The DICOM worklist comes before the other sources.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableZentroa", 1);
    EXPECT_NE(nullptr, dynamic_cast<CDicomSearchDlg*>(std::unique_ptr<IWorklistDlg>(CreateWorklistSearchDlg()).get()));
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableZentroa", 0);
    openPanel();
    CDicomWorklist::Destroy();
    QWidget* button = control(CDicomSearchDlg::kSearchButton);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(L"-", setting(L"queryStationAETitle"));
    EXPECT_EQ(-1, panel->SendMessage(WM_DICOM_WORKLIST_EVENT, CDicomWorklist::kEventStarted, 0));
    EXPECT_TRUE(messages.empty());
}
