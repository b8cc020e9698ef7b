#include "PdfTools.h"
#include "ReportExamScreen.h"
#include "ReportFileRig.h"
#include "ReportRig.h"

#include "Reporting/CReportPageOBFetal2Wnd.h"
#include "foundation/kvzXMLFile.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/GuiMessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A report whose first page is the fetal brain and heart page, printed to
// "PDF995".
class FetalHeartPage : public ::testing::Test {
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
        page = dynamic_cast<CReportPageOBFetal2Wnd*>(report.AddPage(CReportPageOBFetal2Wnd::kPageType));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        platform::SetPrinters(nullptr);
        platform::ProfileStore::setFolder({});
    }
    void text(int id, int left, int top, const wchar_t* tag, const wchar_t* caption)
    {
        page->AddStatic(id, CRect(left, top, left + 150, top + 20), caption, tag, L"", 0, 0, 0, 0, kPrintVisible);
    }
    // A left row at the line: label and value.
    void row(int id, int line, const wchar_t* labelTag, const wchar_t* label, const wchar_t* valueTag,
             const wchar_t* value)
    {
        text(id, 10, 40 + 30 * line, labelTag, label);
        text(id + 1, 200, 40 + 30 * line, valueTag, value);
    }
    void heading(int id, int line) { text(id, 10, 40 + 30 * line, L"[FETAL_HEART_TITLE]", L"Fetal Heart"); }
    std::string printed()
    {
        EXPECT_TRUE(report.PrintToPDF());
        return kvztest::pdfText(pdf);
    }
    std::string xpath(const std::string& query)
    {
        kvzXMLFile output;
        EXPECT_TRUE(output.newDocument(L"fetal_info", false));
        kvzXMLNode root = output.getRootElement();
        page->GenerateXMLOutput(root);
        const auto path = scratch.path() / "fetal.xml";
        EXPECT_TRUE(output.save(path.wstring().c_str()));
        return ReportFileRig::xpath(path, query);
    }
    static std::size_t lineOf(const std::string& all, const std::string& word)
    {
        const std::size_t at = all.find(word);
        return at == std::string::npos ? std::string::npos
                                       : static_cast<std::size_t>(std::count(all.begin(), all.begin() + at, '\n'));
    }

    GuiMessagePump pump;
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "pdf995.pdf";
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
    ReportExamScreen screen;
    CWnd window;
    CReportWnd report{kRigColours, &screen};
    CReportPageOBFetal2Wnd* page = nullptr;
};

TEST_F(FetalHeartPage, TheHeartHeadingPrintsAsASubHeadingAboveItsRows)
{
    text(1, 10, 10, L"[FETAL_BRAIN_TITLE]", L"Brain");
    row(2, 0, L"[FETAL_BRAIN_TEXT]", L"Ventricles", L"[FETAL_BRAIN]", L"normal");
    heading(4, 1);
    row(5, 2, L"[FETAL_HEART_TEXT]", L"Septum", L"[FETAL_HEART]", L"intact");
    row(7, 3, L"[FETAL_HEART_TEXT]", L"Valves", L"[FETAL_HEART]", L"");
    const std::string all = printed();
    ASSERT_NE(lineOf(all, "Brain"), std::string::npos) << all;
    EXPECT_EQ(lineOf(all, "Ventricles"), lineOf(all, "normal"));
    EXPECT_EQ(lineOf(all, "Fetal Heart"), lineOf(all, "Ventricles") + 1);
    EXPECT_EQ(lineOf(all, "Septum"), lineOf(all, "Fetal Heart") + 1);
    EXPECT_EQ(lineOf(all, "Septum"), lineOf(all, "intact"));
    EXPECT_EQ(all.find("Valves"), std::string::npos) << "a row without a value";
}

TEST_F(FetalHeartPage, ATrailingHeadingIsDroppedAndALeadingOneSuppressesTheTitle)
{
    text(1, 10, 10, L"[FETAL_BRAIN_TITLE]", L"Brain");
    row(2, 0, L"[FETAL_BRAIN_TEXT]", L"Ventricles", L"[FETAL_BRAIN]", L"normal");
    row(4, 1, L"[FETAL_BRAIN_TEXT]", L"Cerebellum", L"[FETAL_BRAIN]", L"normal");
    heading(6, 2);
    row(7, 3, L"[FETAL_HEART_TEXT]", L"Valves", L"[FETAL_HEART]", L"");
    std::string all = printed();
    EXPECT_NE(all.find("Cerebellum"), std::string::npos) << all;
    EXPECT_EQ(all.find("Fetal Heart"), std::string::npos) << "no heart rows follow it";

    page->RemoveControls();
    text(1, 10, 10, L"[FETAL_BRAIN_TITLE]", L"Brain");
    heading(2, 0);
    row(3, 1, L"[FETAL_HEART_TEXT]", L"Septum", L"[FETAL_HEART]", L"intact");
    all = printed();
    EXPECT_NE(all.find("Septum"), std::string::npos) << all;
    EXPECT_NE(all.find("Fetal Heart"), std::string::npos);
    EXPECT_EQ(all.find("Brain"), std::string::npos) << "a first heading prints no title";
}

TEST_F(FetalHeartPage, OutputTakesTheHeartTitleForTheRowsBelowIt)
{
    text(1, 10, 10, L"[FETAL_BRAIN_TITLE]", L"Brain");
    row(2, 0, L"[FETAL_BRAIN_TEXT]", L"Ventricles", L"[FETAL_BRAIN]", L"normal");
    heading(4, 1);
    row(5, 2, L"[FETAL_HEART_TEXT]", L"Septum", L"[FETAL_HEART]", L"intact");
    row(7, 3, L"[FETAL_HEART_TEXT]", L"Valves", L"[FETAL_HEART]", L"");
    text(9, 400, 10, L"[FETAL_DESC_TITLE]", L"Description");
    text(10, 400, 40, L"[FETAL_DESC_TEXT]", L"Notes");
    text(11, 600, 40, L"[FETAL_DESC]", L"none");
    EXPECT_EQ(xpath("count(/fetal_info/*)"), "3");
    EXPECT_EQ(xpath("string(/fetal_info/fetal_item_left[1]/title1)"), "Brain");
    EXPECT_EQ(xpath("string(/fetal_info/fetal_item_left[2]/title1)"), "Fetal Heart");
    EXPECT_EQ(xpath("string(/fetal_info/fetal_item_left[2]/col2)"), "intact");
    EXPECT_EQ(xpath("concat(name(/fetal_info/*[3]), '|', /fetal_info/*[3]/title1, '|', /fetal_info/*[3]/col1)"),
              "fetal_item_right|Description|Notes");
}

} // namespace
