#include "FtpServerFixture.h"
#include "PatientStoreFixture.h"

#include "Patient/ExportThreads.h"
#include "commonui/CMainThreadWnd.h"
#include "commonui/CStatusFtpTransfer.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/GuiMessagePump.h"
#include "platform/net/DataProtection.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

SYSTEMTIME uploadNow()
{
    return fixedNow();
}

std::size_t countContaining(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.find(text) != std::wstring::npos;
    }));
}

class ExamUpload : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        ASSERT_TRUE(CMainThreadWnd::Create());
        ASSERT_TRUE(server.ready());
        COleDateTime::SetClock(&uploadNow);
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"Carrowlink", 1);
        sysutil::WriteProfileStringW(Patient::kSettingsSection, L"FTPServer", L"127.0.0.1");
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"FTPPort", server.port());
        sysutil::WriteProfileStringW(Patient::kSettingsSection, L"FTPUsername", L"scanner");
        ASSERT_TRUE(Patient::SetFTPPassword(L"s3cret-Pass"));
    }
    void TearDown() override
    {
        Patient::JoinExportThreads();
        CMainThreadWnd::Destroy();
        PatientStoreTest::TearDown();
    }

    // A study of patient MasterID with the operator's address and a mix of files.
    std::wstring makeStudy(const std::wstring& masterId, const std::wstring& email)
    {
        savePatient(L"P1", masterId);
        const std::wstring folder = saveStudy(root() + L"P1", COleDateTime(2013, 3, 7, 9, 0, 0), L"OB");
        CEntity study((folder + L"/study.xml").c_str(), 0);
        if (!email.empty())
            study.SetValue(L"operator_email", CEntityValue(email));
        study.Save();
        for (const char* name : {"IMAGE.PNG", "b.jpg", "notes.xml", "clip.avi", "data.raw"})
            std::ofstream(fs::path(folder) / name) << name;
        fs::create_directories(fs::path(folder) / "sub.png");
        return folder;
    }

    static const BalloonTipWindow* tip() { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); }
    // Waits until count balloons were shown and returns the last text.
    static std::wstring balloons(std::size_t count)
    {
        EXPECT_TRUE(runQtUntil([count] { return tip() && tip()->shownCount() >= count; }));
        pumpFor(100);
        EXPECT_EQ(tip() ? tip()->shownCount() : 0u, count);
        return tip() ? tip()->text() : std::wstring();
    }
    static void pumpFor(int milliseconds)
    {
        runQtUntil([] { return false; }, milliseconds);
    }

    GuiMessagePump pump;
    FtpServer server{scratch.path() / "ftp"};
};

} // namespace

TEST_F(ExamUpload, SendsTheExamTreeWithEndMarkerLastAndKeepsThePasswordOutOfTheLog)
{
    const std::wstring folder = makeStudy(L"M-1", L"doc@example.org");
    const std::unique_ptr<IStatusItem> statusItem = CStatusFtpTransfer::createInstance();
    std::atomic<bool> sawConnected{false};
    std::atomic<unsigned> result{9};
    const auto lines = LogLineCapture::during([&] {
        std::thread upload([&] { result = Patient::FTPTransferThread(folder); });
        while (result == 9) {
            if (CStatusFtpTransfer::getState())
                sawConnected = true;
            std::this_thread::yield();
        }
        upload.join();
    });
    EXPECT_EQ(result.load(), 0u);
    EXPECT_TRUE(sawConnected);
    EXPECT_FALSE(CStatusFtpTransfer::getState());

    const fs::path level2 = server.home() / "doc@example.org" / "M-1";
    EXPECT_TRUE(fs::is_regular_file(level2 / "patient.xml"));
    const fs::path level3 = level2 / (fs::path(folder).filename().string() + "-09-08-05");
    for (const char* sent : {"IMAGE.PNG", "b.jpg", "notes.xml", "study.xml", "end.xml"})
        EXPECT_TRUE(fs::is_regular_file(level3 / sent)) << sent;
    for (const char* kept : {"clip.avi", "data.raw", "sub.png"})
        EXPECT_FALSE(fs::exists(level3 / kept)) << kept;
    EXPECT_EQ(fs::file_size(level3 / "end.xml"), 0u);
    EXPECT_EQ(fs::file_size(level3 / "IMAGE.PNG"), fs::file_size(fs::path(folder) / "IMAGE.PNG"));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "end.xml"));

    std::size_t lastUpload = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(L"FTP uploading file '") != std::wstring::npos)
            lastUpload = i;
    ASSERT_LT(lastUpload, lines.size());
    EXPECT_NE(lines[lastUpload].find(L"'end.xml'"), std::wstring::npos);
    EXPECT_EQ(countContaining(lines, L"s3cret-Pass"), 0u);
    EXPECT_EQ(countContaining(lines, L"FTP closing connection with '127.0.0.1'..."), 1u);
    EXPECT_EQ(balloons(1), GetStr("balloon.carrowlinksuccessful.msg").str());
}

TEST_F(ExamUpload, TheStoredPasswordIsProtectedAndALegacyOneStillLogsIn)
{
    const std::wstring stored = sysutil::GetProfileStringW(Patient::kSettingsSection, L"FTPPassword", L"");
    EXPECT_EQ(stored.find(L"s3cret-Pass"), std::wstring::npos);
    EXPECT_TRUE(platform::DataProtection::isProtected(stored));

    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"FTPPassword", L"s3cret-Pass");
    EXPECT_EQ(Patient::GetFTPPassword(), L"s3cret-Pass");
    EXPECT_EQ(Patient::FTPTransferThread(makeStudy(L"M-1", L"doc@example.org")), 0u);
}

TEST_F(ExamUpload, WithoutOperatorEmailOneConnectionAndNoRetry)
{
    const std::wstring folder = makeStudy(L"M-1", L"");
    unsigned result = 9;
    const auto lines = LogLineCapture::during([&] { result = Patient::FTPTransferThread(folder); });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(countContaining(lines, L"FTP Connecting to '127.0.0.1'..."), 1u);
    EXPECT_EQ(countContaining(lines, L"FTP operator email not found. Exiting thread."), 1u);
    EXPECT_FALSE(CStatusFtpTransfer::getState());
    EXPECT_EQ(balloons(1), GetStr("balloon.operatoremailmissing.msg").str());
}

TEST_F(ExamUpload, AWrongPasswordFailsThreeTimesWithTheLoginText)
{
    ASSERT_TRUE(Patient::SetFTPPassword(L"wrong"));
    const std::wstring folder = makeStudy(L"M-1", L"doc@example.org");
    unsigned result = 9;
    const auto lines = LogLineCapture::during([&] { result = Patient::FTPTransferThread(folder); });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(countContaining(lines, L"FTP Connecting to"), 3u);
    const std::wstring failure = L"FTP Operation Failed. " + Patient::FTPErrorText(12014) + L" (12014)";
    EXPECT_EQ(countContaining(lines, failure), 3u);
    EXPECT_EQ(countContaining(lines, L"wrong"), 0u);
    EXPECT_EQ(balloons(3), GetStr("balloon.carrowlinkuploadfailed.msg").str());
}

TEST_F(ExamUpload, AnUnreadableStudyIsTriedThreeTimes)
{
    const std::wstring folder = makeStudy(L"M-1", L"doc@example.org");
    std::ofstream(fs::path(folder) / "study.xml", std::ios::trunc) << "<study><unclosed>";
    unsigned result = 9;
    const auto lines = LogLineCapture::during([&] { result = Patient::FTPTransferThread(folder); });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(countContaining(lines, L"study.xml'. retrying..."), 2u);
    EXPECT_EQ(countContaining(lines, L"study.xml'. Exiting thread."), 1u);
    EXPECT_EQ(countContaining(lines, L"FTP Connecting"), 0u);
    EXPECT_EQ(balloons(1), GetStr("balloon.ftpfailedopenstudy.msg").str());
}

TEST_F(ExamUpload, RemoteFolderNamesStayInsideTheAccount)
{
    const std::wstring folder = makeStudy(L"../../../outside", L"../../x/..");
    EXPECT_EQ(Patient::FTPTransferThread(folder), 0u);
    std::size_t inside = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(server.home()))
        inside += entry.path().filename() == "end.xml";
    EXPECT_EQ(inside, 1u);
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path()))
        EXPECT_TRUE(entry.path().filename() == "ftp" || entry.path().filename() == "patients" ||
                    entry.path().filename() == "user" || entry.path().filename() == "profile")
            << entry.path();
}

TEST_F(ExamUpload, TheSwitchStartsAThreadThatTheStoreJoins)
{
    const std::wstring folder = makeStudy(L"M-1", L"doc@example.org");
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"Carrowlink", 0);
    EXPECT_EQ(Patient::TransferExamFTP(folder), 0);
    EXPECT_EQ(ExportThreads::running(), 0);

    sysutil::WriteProfileInt(Patient::kSettingsSection, L"Carrowlink", 1);
    EXPECT_EQ(Patient::TransferExamFTP(folder), 1);
    Patient::JoinExportThreads();
    EXPECT_EQ(ExportThreads::running(), 0);
    EXPECT_TRUE(fs::exists(server.home() / "doc@example.org" / "M-1" /
                           (fs::path(folder).filename().string() + "-09-08-05") / "end.xml"));
}
