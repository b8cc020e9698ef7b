/*
 * Runs the console report dialog, answers it from a callback, and checks the file it writes and
 * the requests it posts to the host window. While LogLineCapture::during runs, a logger is active
 * and the report goes to its session folder; outside it, the report goes to the log folder set by
 * the fixture. Tests that call session() therefore do so inside the capture. Report files are
 * named by the second, so a test that counts them has to allow for two reports sharing a file.
 */
#include "ConsoleTestBench.h"
#include "ReportDialogAnswer.h"
#include "sysutil/LogLineCapture.h"

#include "console/ConsoleReportDlg.h"
#include "foundation/KvzTString.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace console_report_dialog_test {

namespace fs = std::filesystem;

constexpr UINT kHostCommand = WM_APP + 2;
// A report with the default comment, whose line ends the comment field
// hands back as plain line feeds.
constexpr const char* kDefaultReport = "Status line\n[Comments: Describe the problem\n\n]";

// The dialog's strings, the main window that takes its requests, and the
// log folder, where reports go while no logger runs.
class ConsoleReportDialogTest : public ::testing::Test {
protected:
    ConsoleReportDialogTest()
    {
        KvzTString::loadStringTable(scratch
                                        .store("strings.txt", "consolereportdlg.title=Console Report\n"
                                                              "consolereportdlg.defaulttext=Describe the problem\n"
                                                              "consolereportdlg.commenttemplate=[Comments: %s]\n")
                                        .wstring());
        // The folder has to exist even when no report goes there, because files() throws on a
        // missing directory.
        fs::create_directories(logs());
        kvzPath::setPath(kvzPath::Logs, logs().wstring());
    }
    ~ConsoleReportDialogTest() override
    {
        // The path and the string table are global. The scratch folder is a member and is removed
        // only after this body, so nothing points at it by then.
        kvzPath::setPath(kvzPath::Logs, L"");
        KvzTString::unloadStringTable();
    }
    fs::path logs() const { return scratch.path() / "logs"; }
    // The folder of the logger that runs now.
    static fs::path session()
    {
        std::wstring folder;
        EXPECT_TRUE(kvzLogger::getCurrentDirectory(folder));
        return fs::path(kvzPath::cleanPath(folder));
    }

    // One report ended by the button, with the comment typed over the
    // default unless none is given.
    int report(UINT button, const wchar_t* comment = nullptr)
    {
        CConsoleReportDlg dialog(nullptr);
        dialog.m_reportText = L"Status line\n";
        // The answer has to be set up before DoModal, which does not return until the dialog has
        // ended.
        answerReportDialog([&](CConsoleReportDlg& shown) {
            // A null comment leaves the default text in place, while an empty string is typed in
            // and clears it.
            if (comment)
                shown.GetDlgItem(CConsoleReportDlg::kCommentId)->SetWindowText(comment);
            qobject_cast<QPushButton*>(shown.GetDlgItem(button)->widget())->click();
        });
        return dialog.DoModal();
    }
    // The reports in the folder.
    static std::vector<fs::path> files(const fs::path& folder)
    {
        std::vector<fs::path> found;
        // The prefix keeps out the other files of the folder, such as the logger's own.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("consolereport_", 0) == 0)
                found.push_back(entry.path());
        return found;
    }
    static std::string read(const fs::path& path)
    {
        // Binary mode leaves the line ends as they are in the file, so the comparison covers them
        // too.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The reset and reload requests the host got; a running logger tells
    // the host of other things through the same message.
    std::vector<WPARAM> posted()
    {
        // The condition never holds, so this simply gives posted messages 30 ms to arrive.
        runQtUntil([] { return false; }, 30);
        std::vector<WPARAM> codes;
        for (const auto& message : host.received(kHostCommand))
            if (message.wParam == 45 || message.wParam == 46)
                codes.push_back(message.wParam);
        return codes;
    }

    ScratchFolder scratch;
    RecordingWindow host{true};
};


TEST_F(ConsoleReportDialogTest, EveryButtonWritesTheReportAndOnlyTheRequestsGoToTheHost)
{
    struct Case {
        UINT button;
        int result;
        std::vector<WPARAM> posted;
    };
    // The host window lives through all the cases, so the 45 of the reset is still in its list
    // when the reload adds 46.
    const std::vector<Case> cases{
        {IDCANCEL, IDCANCEL, {}},
        {CConsoleReportDlg::kResetConsoleId, 0, {45}},
        {CConsoleReportDlg::kReloadFirmwareId, 0, {45, 46}},
    };
    // The groups are day, month, year, hour, minute and second, in that order.
    const std::regex name(R"(consolereport_(\d\d)_(\d\d)_(\d{4})_(\d\d)_(\d\d)_(\d\d)\.log)");
    LogLineCapture::during([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            // Without this, a report written in the same second as the previous one would land in
            // its file, and the count and the text below would be wrong.
            for (const fs::path& old : files(session()))
                fs::remove(old);
            const std::time_t before = std::time(nullptr);
            EXPECT_EQ(c.result, report(c.button));
            const std::time_t after = std::time(nullptr);
            const std::vector<fs::path> written = files(session());
            // A failed assertion here leaves only the lambda; the check after the capture still
            // runs.
            ASSERT_EQ(1u, written.size());
            std::smatch parts;
            const std::string file = written[0].filename().string();
            ASSERT_TRUE(std::regex_match(file, parts, name)) << file;
            // Named by the local time the report was written.
            std::tm local{};
            local.tm_mday = std::stoi(parts[1]);
            // The tm structure counts months from 0 and years from 1900.
            local.tm_mon = std::stoi(parts[2]) - 1;
            local.tm_year = std::stoi(parts[3]) - 1900;
            local.tm_hour = std::stoi(parts[4]);
            local.tm_min = std::stoi(parts[5]);
            local.tm_sec = std::stoi(parts[6]);
            // With -1, mktime works out for itself whether daylight saving time applies; a fixed 0
            // could put the result an hour off.
            local.tm_isdst = -1;
            const std::time_t named = std::mktime(&local);
            // All three times are whole seconds, so a report written at once may equal either
            // bound.
            EXPECT_GE(named, before) << file;
            EXPECT_LE(named, after) << file;
            EXPECT_EQ(kDefaultReport, read(written[0]));
            EXPECT_EQ(c.posted, posted());
        }
    });
    // With a logger running, nothing may fall back to the log folder.
    EXPECT_TRUE(files(logs()).empty());
}

TEST_F(ConsoleReportDialogTest, TheDialogShowsTheReportUnderItsTitleWithTheOkButtonHidden)
{
    CConsoleReportDlg dialog(nullptr);
    dialog.m_reportText = L"Board status";
    std::wstring shown;
    std::wstring title;
    bool okHidden = false;
    // The texts are copied out while the dialog is open, as its controls are only there to be
    // asked during DoModal.
    answerReportDialog([&](CConsoleReportDlg& open) {
        shown = open.GetDlgItem(CConsoleReportDlg::kReportId)->GetWindowText();
        title = open.GetDlgItem(CCustomDialog::kTitleLabelId)->GetWindowText();
        CWnd* ok = open.GetDlgItem(IDOK);
        // The button still exists, but it must be disabled as well as hidden.
        okHidden = !ok->IsWindowVisible() && !ok->IsWindowEnabled();
        open.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(L"Board status", shown);
    EXPECT_EQ(L"Console Report", title);
    EXPECT_TRUE(okHidden);
}

TEST_F(ConsoleReportDialogTest, AnEmptyCommentFillsTheTemplateEmptyAndReportsOfOneSecondShareAFile)
{
    // Retried when the two reports fall on either side of a second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (const fs::path& old : files(logs()))
            fs::remove(old);
        report(IDCANCEL, L"");
        report(IDCANCEL, L"second");
        const std::vector<fs::path> written = files(logs());
        // Two files mean that the second changed between the reports, which says nothing about
        // sharing, so another attempt is made.
        if (written.size() != 1)
            continue;
        // The second report is appended directly after the first, with no separator, and the empty
        // comment leaves nothing between the colon's space and the bracket.
        EXPECT_EQ("Status line\n[Comments: ]Status line\n[Comments: second]", read(written[0]));
        return;
    }
    FAIL() << "no two reports within one second";
}

TEST_F(ConsoleReportDialogTest, WithoutALoggerTheReportGoesToTheLogFolder)
{
    // No capture surrounds this call, so no logger is running.
    EXPECT_EQ(IDCANCEL, report(IDCANCEL));
    ASSERT_EQ(1u, files(logs()).size());
    EXPECT_EQ(kDefaultReport, read(files(logs())[0]));
}

TEST_F(ConsoleReportDialogTest, AReportThatCannotBeWrittenIsLoggedAndTheRequestStillGoesOut)
{
    int result = -1;
    const auto lines = LogLineCapture::during([&] {
        // The logger keeps running while its folder is taken away, so the report has nowhere to be
        // written.
        fs::remove_all(session());
        result = report(CConsoleReportDlg::kResetConsoleId);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(1u, linesWith(lines, L"The console report could not be written.").size());
    // The failed write does not hold back the reset request.
    EXPECT_EQ(std::vector<WPARAM>{45}, posted());
}

} // namespace console_report_dialog_test
