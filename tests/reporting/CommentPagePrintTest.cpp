#include "PdfTools.h"
#include "ReportExamScreen.h"
#include "ReportRig.h"

#include "Reporting/CReportPageComment.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/GuiMessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A report whose only page is a comment page, printed to "PDF995".
class CommentPagePrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path());
        printers->addPrinter(L"PDF995", pdf.wstring());
        platform::SetPrinters(printers);
        screen.folder = CString(scratch.path().wstring());
        window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        report.CreateReport(L"Exam", kReportDocument, 3, 1, &window);
        page = report.AddPage(CReportPageComment::kPageType);
    }
    void TearDown() override
    {
        platform::SetPrinters(nullptr);
        platform::ProfileStore::setFolder({});
    }
    void text(int id, int left, int top, const wchar_t* caption, int flags = kPrintVisible, int fontSize = 0)
    {
        page->AddStatic(id, CRect(left, top, left + 150, top + 20), caption, L"", L"", 0, fontSize, 0, 0, flags);
    }
    // The comment page as pdftotext lays it out.
    std::string printedLayout()
    {
        EXPECT_TRUE(report.PrintToPDF());
        return kvztest::runPdfTool("pdftotext", {"-layout", "-f", "2", "-l", "2", pdf.string(), "-"});
    }
    std::optional<kvztest::PdfWord> word(const std::string& wanted) const
    {
        for (const kvztest::PdfWord& each : kvztest::pdfWords(pdf))
            if (each.text == wanted)
                return each;
        return std::nullopt;
    }
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }
    static int lineOf(const std::vector<std::string>& all, const std::string& text)
    {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    std::string fonts() const { return kvztest::runPdfTool("pdffonts", {pdf.string()}); }

    GuiMessagePump pump;
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "pdf995.pdf";
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
    ReportExamScreen screen;
    CWnd window;
    CReportWnd report{kRigColours, &screen};
    CReportPageWnd* page = nullptr;
};

TEST_F(CommentPagePrint, TheDateStandsSevenEmptyLinesBelowTheText)
{
    text(1, 10, 10, L"Findings");
    text(2, 10, 40, L"Impression");
    text(3, 10, 70, L"Date:");
    printedLayout();
    const auto findings = word("Findings");
    const auto impression = word("Impression");
    const auto date = word("Date:");
    ASSERT_TRUE(findings && impression && date);
    const double line = impression->yMin - findings->yMin;
    ASSERT_GT(line, 5.0);
    // Seven empty lines, then the date's own.
    EXPECT_NEAR(date->yMin - impression->yMin, 8 * line, 1.5);
}

TEST_F(CommentPagePrint, ControlsOfOneTopShareALineInTheOrderOfTheirLeftEdges)
{
    text(1, 400, 50, L"Right");
    text(2, 10, 50, L"Left");
    text(3, 10, 80, L"Below");
    const std::vector<std::string> all = lines(printedLayout());
    const int line = lineOf(all, "Left");
    ASSERT_GE(line, 0);
    EXPECT_EQ(lineOf(all, "Right"), line);
    EXPECT_LT(all[static_cast<std::size_t>(line)].find("Left"), all[static_cast<std::size_t>(line)].find("Right"));
    EXPECT_EQ(lineOf(all, "Below"), line + 1);
    const auto left = word("Left");
    const auto right = word("Right");
    ASSERT_TRUE(left && right);
    // Half the page's drawable width apart, as 400 of its 800 units.
    EXPECT_NEAR(right->yMin, left->yMin, 1.0);
    EXPECT_GT(right->xMin - left->xMin, 200.0);
}

TEST_F(CommentPagePrint, EmptyDataFieldsAndCheckBoxesDoNotPrintNorEndTheLine)
{
    text(1, 10, 50, L"Alpha");
    page->AddEdit(2, CRect(10, 60, 200, 80), L"", L"", L"", 0, 0, 0, 0, 0, kPrintVisibleWithData);
    page->AddCheckbox(3, CRect(10, 65, 200, 80), L"Ticked", L"", L"", 0, 0, 0, kPrintVisible);
    page->AddEdit(4, CRect(10, 70, 200, 90), L"Beta", L"", L"", 0, 0, 0, 0, 0, kPrintVisibleWithData);
    text(5, 10, 90, L"Gamma", 0);
    text(6, 10, 100, L"Omega");
    const std::string layout = printedLayout();
    const auto alpha = word("Alpha");
    const auto beta = word("Beta");
    const auto omega = word("Omega");
    ASSERT_TRUE(alpha && beta && omega);
    EXPECT_NEAR(beta->yMin - alpha->yMin, omega->yMin - beta->yMin, 1.0) << "one line apart, as Beta and Omega";
    EXPECT_EQ(layout.find("Ticked"), std::string::npos);
    EXPECT_EQ(layout.find("Gamma"), std::string::npos) << "not set to print";
}

TEST_F(CommentPagePrint, FontSize140PrintsBoldAnd139Regular)
{
    text(1, 10, 50, L"Large", 0 | kPrintVisible, 140);
    printedLayout();
    EXPECT_NE(fonts().find("Bold"), std::string::npos) << fonts();
    page->RemoveControls();
    text(1, 10, 50, L"Smaller", kPrintVisible, 139);
    EXPECT_NE(printedLayout().find("Smaller"), std::string::npos);
    EXPECT_EQ(fonts().find("Bold"), std::string::npos) << fonts();
}

} // namespace
