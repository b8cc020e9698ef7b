#include "ReportOutputRig.h"

#include "../commonui/VirtualDisplay.h"
#include "platform/gui/XTopLevelTitles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QElapsedTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A shown Abdomen report (3) in the rig's study folder.
class ReportViewerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        out.rig.writeTemplate("abd.rpt.xml", reportXml("Abd", "master template", 1, 3));
        out.rig.create();
        out.rig.overlay.SetCurAppID(3);
        ASSERT_EQ(out.rig.overlay.OpenReport(3, 0, 1, 1), 1);
    }
    int action(int id) { return out.rig.overlay.DoCommand(id); }
    std::filesystem::path reportOutput() const { return out.rig.study / "report_output.xml"; }
    // Runs the GUI loop until the condition holds or 30 s pass.
    static bool waitUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    ReportOutputRig out;
};

} // namespace

TEST(ReportViewerAvailability, TheMachineKeysNameTheFramework)
{
    struct Case {
        std::vector<std::pair<const wchar_t*, uint32_t>> keys;
        const wchar_t* expected;
    };
    const std::vector<Case> cases{
        {{{ReportOutputRig::kV4, 1}}, L"v40"},
        {{{ReportOutputRig::kV4, 1}, {ReportOutputRig::kV35, 1}}, L"v40"},
        {{{ReportOutputRig::kV4, 0}, {ReportOutputRig::kV35, 1}}, L"v35"},
        {{{ReportOutputRig::kV35, 1}}, L"v35"},
        {{{ReportOutputRig::kV4, 2}, {ReportOutputRig::kV35, 0}}, L""},
        {{}, L""},
    };
    for (const Case& each : cases) {
        ReportOutputRig out;
        for (const auto& [key, install] : each.keys)
            ReportOutputRig::installFramework(key, install);
        EXPECT_EQ(out.rig.overlay.CheckDotNetFramework().str(), each.expected) << each.keys.size();
    }
}

TEST(ReportViewerAvailability, TheSettingTheFrameworkAndTheProgramFileDecide)
{
    {
        ReportOutputRig out;
        EXPECT_FALSE(out.rig.overlay.IsDotNetReportViewerAvailable()) << "no framework";
        out.installViewer();
        EXPECT_TRUE(out.rig.overlay.IsDotNetReportViewerAvailable());
        EXPECT_EQ(out.rig.overlay.GetViewerProgram().str(), L"ReportViewer_v40.exe");
        sysutil::WriteProfileInt(L"Settings\\Reporting", L"UseDotNetReportViewer", 0);
        EXPECT_FALSE(out.rig.overlay.IsDotNetReportViewerAvailable()) << "turned off";
    }
    {
        // The v3.5 framework looks for a program that is not there.
        ReportOutputRig out;
        out.installViewer();
        ReportOutputRig::installFramework(ReportOutputRig::kV4, 0);
        ReportOutputRig::installFramework(ReportOutputRig::kV35, 1);
        EXPECT_FALSE(out.rig.overlay.IsDotNetReportViewerAvailable());
        EXPECT_EQ(out.rig.overlay.GetViewerProgram().str(), L"ReportViewer_v35.exe");
    }
}

TEST_F(ReportViewerProgram, ParametersQuoteTheFolderWithoutItsTrailingSeparators)
{
    const std::wstring folder = out.rig.study.wstring();
    for (const std::wstring& given : {folder + L"/", folder + L"///", folder + L"\\/"}) {
        out.rig.overlay.SetStudyPath(CString(given), 0);
        EXPECT_EQ(out.rig.overlay.ViewerParameters(3).str(), L"-path=\"" + folder + L"\"");
        EXPECT_EQ(out.rig.overlay.ViewerParameters(5).str(), L"-path=\"" + folder + L"\" -print");
        EXPECT_EQ(out.rig.overlay.ViewerParameters(4).str(),
                  L"-path=\"" + folder + L"\" -savetopdf -outpath=\"" + out.fixedPdf().wstring() + L"\"");
    }
}

TEST_F(ReportViewerProgram, SavePdfRunsTheViewerInTheApplicationFolderAndFindsItsPdf)
{
    out.installViewer();
    out.rig.collection.m_packages.SetApp(3);
    EXPECT_EQ(action(4), 1);
    const std::vector<std::string> record = out.viewerRecord();
    const std::string folder = out.rig.study.string();
    EXPECT_EQ(record, (std::vector<std::string>{"-path=" + folder, "-savetopdf", "-outpath=" + out.fixedPdf().string(),
                                                out.appFolder.string()}));
    ASSERT_TRUE(std::filesystem::exists(reportOutput()));
    // The viewer's PDF names the application the report output gave it.
    const std::string output = readFileBytes(reportOutput());
    const std::size_t from = output.find("<report_app>") + 12;
    const std::string app = output.substr(from, output.find("</report_app>") - from);
    ASSERT_FALSE(app.empty()) << output;
    const std::string text = kvztest::pdfText(out.fixedPdf());
    EXPECT_NE(text.find("Viewer report " + app), std::string::npos) << text;
    EXPECT_EQ(out.sleptFor(100), 0U);
}

TEST_F(ReportViewerProgram, APdfThatNeverComesOrAViewerThatCannotStartGivesNothing)
{
    out.installViewer();
    setenv("KVZ_VIEWER_WRITE", "0", 1);
    EXPECT_EQ(action(4), 0);
    EXPECT_EQ(out.sleptFor(100), 100U);
    EXPECT_FALSE(std::filesystem::exists(out.fixedPdf()));

    // A program file that is not a program.
    std::ofstream(out.appFolder / "ReportViewer_v40.exe", std::ios::trunc) << "not a program";
    std::filesystem::permissions(out.appFolder / "ReportViewer_v40.exe", std::filesystem::perms::owner_read |
                                                                             std::filesystem::perms::owner_write);
    std::filesystem::remove(out.root / "viewer-arguments.txt");
    EXPECT_EQ(action(4), 0);
    EXPECT_TRUE(out.viewerRecord().empty());
}

TEST_F(ReportViewerProgram, PrintKeysStartTheViewerAfterWritingTheReportOutput)
{
    out.installViewer();
    for (const auto& [id, extra] : std::vector<std::pair<int, std::vector<std::string>>>{{3, {}}, {5, {"-print"}}}) {
        std::filesystem::remove(reportOutput());
        std::filesystem::remove(out.root / "viewer-arguments.txt");
        EXPECT_EQ(action(id), 1);
        ASSERT_TRUE(waitUntil([&] { return !out.viewerRecord().empty(); })) << id;
        std::vector<std::string> expected{"-path=" + out.rig.study.string()};
        expected.insert(expected.end(), extra.begin(), extra.end());
        expected.push_back(out.appFolder.string());
        EXPECT_EQ(out.viewerRecord(), expected);
        EXPECT_TRUE(std::filesystem::exists(reportOutput())) << id;
    }
}

TEST_F(ReportViewerProgram, WithoutTheViewerTheReportPrintsAndWritesItself)
{
    EXPECT_EQ(action(5), 1);
    EXPECT_NE(kvztest::pdfText(out.root / "ward.pdf").find("Page 1"), std::string::npos);
    EXPECT_EQ(action(4), 1);
    EXPECT_TRUE(std::filesystem::exists(out.fixedPdf()));
    EXPECT_TRUE(out.viewerRecord().empty());
}

TEST_F(ReportViewerProgram, WithoutTheViewerPrintAsksForThePrinter)
{
    // The print dialog is modal: it is answered from the loop it runs.
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    });
    answer.start(20);
    EXPECT_EQ(action(3), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(std::filesystem::exists(reportOutput()));
    EXPECT_TRUE(out.viewerRecord().empty());
}

TEST(ReportViewerActions, WithoutAnOpenReportPrintingDoesNothing)
{
    ReportOutputRig out;
    out.rig.create();
    for (int id : {3, 4, 5})
        EXPECT_EQ(out.rig.overlay.DoCommand(id), 0) << id;
    EXPECT_FALSE(std::filesystem::exists(out.root / "ward.pdf"));
    EXPECT_FALSE(std::filesystem::exists(out.fixedPdf()));
}

TEST_F(ReportViewerProgram, WhileTheViewersWindowIsUpEveryActionIsIgnored)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    out.installViewer();
    const std::filesystem::path close = out.root / "close-viewer";
    setenv("KVZ_VIEWER_WINDOW_MS", "60000", 1);
    setenv("KVZ_VIEWER_CLOSE", close.c_str(), 1);
    EXPECT_EQ(action(3), 1);
    ASSERT_TRUE(waitUntil([] { return platform::gui::xWindowTitled(L"Tovix Report Viewer"); }));

    // The report's own PDF output would give 1.
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"UseDotNetReportViewer", 0);
    EXPECT_EQ(action(4), 0);
    EXPECT_FALSE(std::filesystem::exists(out.fixedPdf()));

    std::ofstream(close) << "";
    ASSERT_TRUE(waitUntil([] { return !platform::gui::xWindowTitled(L"Tovix Report Viewer"); }));
    EXPECT_EQ(action(4), 1);
}
