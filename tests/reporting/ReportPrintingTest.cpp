#include "PdfTools.h"
#include "ReportExamScreen.h"
#include "ReportRig.h"

#include "Reporting/CCustomStatic.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/CButton.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/sysutil.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// A report on an exam screen, printed to "PDF995" or the default printer,
// each a PDF file in the scratch folder.
class ReportPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path());
        printers->addPrinter(L"PDF995", pdf.wstring());
        printers->addPrinter(L"Ward", ward.wstring());
        printers->setDefault(L"Ward");
        platform::SetPrinters(printers);
        screen.folder = CString(scratch.path().wstring());
        window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        report.CreateReport(L"Exam", kReportDocument, 3, 1, &window);
        page = report.AddPage(0);
    }
    void TearDown() override
    {
        platform::SetPrinters(nullptr);
        platform::ProfileStore::setFolder({});
    }
    CCustomStatic* label(int id, int left, int top, const wchar_t* text, int flags, const wchar_t* tag = L"")
    {
        return page->AddStatic(id, CRect(left, top, left + 150, top + 20), text, tag, L"", 0, 0, 0, 0, flags);
    }
    std::string printed()
    {
        EXPECT_TRUE(report.PrintToPDF());
        return kvztest::pdfText(pdf);
    }
    std::optional<kvztest::PdfWord> word(const std::string& text) const
    {
        for (const kvztest::PdfWord& each : kvztest::pdfWords(pdf))
            if (each.text == text)
                return each;
        return std::nullopt;
    }
    std::filesystem::path image(const char* name, Qt::GlobalColor colour)
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colour);
        const std::filesystem::path path = scratch.path() / name;
        picture.save(QString::fromStdString(path.string()));
        return path;
    }

    GuiMessagePump pump;
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "pdf995.pdf";
    std::filesystem::path ward = scratch.path() / "ward.pdf";
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
    ReportExamScreen screen;
    CWnd window;
    CReportWnd report{kRigColours, &screen};
    CReportPageWnd* page = nullptr;
};

// The box of the pixels near a colour in a rendered page.
std::optional<CRect> colourBox(const QImage& page, QRgb colour)
{
    std::optional<CRect> box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb at = page.pixel(x, y);
            if (std::abs(qRed(at) - qRed(colour)) > 40 || std::abs(qGreen(at) - qGreen(colour)) > 40 ||
                std::abs(qBlue(at) - qBlue(colour)) > 40)
                continue;
            if (!box)
                box = CRect(x, y, x + 1, y + 1);
            box->left = std::min<int>(box->left, x);
            box->top = std::min<int>(box->top, y);
            box->right = std::max<int>(box->right, x + 1);
            box->bottom = std::max<int>(box->bottom, y + 1);
        }
    return box;
}

} // namespace

TEST_F(ReportPrinting, OnlyPrintableControlsPrint)
{
    label(1, 10, 10, L"Shown", kPrintVisible);
    label(2, 10, 40, L"", kPrintVisibleWithData);
    label(3, 10, 70, L"Filled", kPrintVisibleWithData);
    label(12, 10, 100, L"Leader", kPrintVisible);
    label(13, 10, 130, L"Follower", kPrintLinked, L"12");
    label(15, 10, 160, L"Quiet", 0);
    label(14, 10, 190, L"Shadow", kPrintLinked, L"15");
    label(16, 10, 220, L"Zero", kPrintLinked, L"0");
    label(17, 10, 250, L"Word", kPrintLinked, L"abc");
    label(18, 10, 280, L"Orphan", kPrintLinked, L"99");
    page->AddButton(19, CRect(10, 310, 100, 330), L"Default", L"", L"", 0, 0, kPrintVisible);
    const std::string text = printed();
    for (const char* shown : {"Shown", "Filled", "Leader", "Follower", "Orphan"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    for (const char* hidden : {"Quiet", "Shadow", "Zero", "Word", "Default"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

TEST_F(ReportPrinting, ALinkCycleIsNotPrintable)
{
    label(20, 10, 10, L"Ping", kPrintLinked, L"21");
    label(21, 10, 40, L"Pong", kPrintLinked | kPrintVisible, L"20");
    label(22, 10, 70, L"Self", kPrintLinked, L"22");
    label(23, 10, 100, L"Chained", kPrintLinked, L"20");
    CString text;
    for (int id : {20, 21, 22, 23})
        EXPECT_FALSE(CReportWnd::IsControlVisibleForPrint(*page, *page->GetControlByID(id), text)) << id;
    EXPECT_EQ(text, L"Chained");
    const std::string printedText = printed();
    for (const char* hidden : {"Ping", "Pong", "Self", "Chained"})
        EXPECT_EQ(printedText.find(hidden), std::string::npos) << hidden;
}

TEST_F(ReportPrinting, ControlsOfOneTopShareALineAndChecksShowTheirMarks)
{
    label(1, 10, 100, L"Left", kPrintVisible);
    label(2, 400, 100, L"Right", kPrintVisible);
    label(3, 10, 130, L"Below", kPrintVisible);
    page->AddCheckbox(4, CRect(10, 160, 200, 180), L"Smoker", L"", L"", 0, 0, 0, kPrintVisible)->SetCheck(BST_CHECKED);
    page->AddCheckbox(5, CRect(10, 190, 200, 210), L"Drinker", L"", L"", 0, 0, 0, kPrintVisible);
    page->AddRadio(6, CRect(10, 220, 200, 240), L"Male", L"sex", L"", 0, 0, 0, kPrintVisible)->SetCheck(BST_CHECKED);
    page->AddRadio(7, CRect(10, 250, 200, 270), L"Female", L"sex", L"", 0, 0, 0, kPrintVisible);
    const std::string text = printed();
    const auto left = word("Left");
    const auto right = word("Right");
    const auto below = word("Below");
    ASSERT_TRUE(left && right && below);
    EXPECT_NEAR(left->yMin, right->yMin, 1);
    EXPECT_GT(right->xMin, left->xMax + 100);
    EXPECT_GT(below->yMin, left->yMax);
    EXPECT_NE(text.find("[x] Smoker"), std::string::npos);
    // The text layout may close up the blank mark's two spaces.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[ +\] Drinker)")));
    EXPECT_NE(text.find("[o] Male"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[ +\] Female)")));
}

TEST_F(ReportPrinting, ImagesPrintTwoARowOrOneARowOnANewPage)
{
    label(1, 10, 10, L"Body", kPrintVisible);
    report.AddHeaderStatic(1, CRect(10, 0, 300, 20), L"Clinic", L"", 0, 0, kPrintVisible);
    report.AddHeaderEdit(2, CRect(400, 0, 600, 20), L"Referrer", L"", 0, 0, 0, kPrintVisible);
    report.AddHeaderStatic(3, CRect(10, 30, 300, 50), L"Unprinted", L"", 0, 0, 0);
    screen.images = {CString(image("red.png", Qt::red).wstring()), CString(image("green.png", Qt::green).wstring()),
                     CString(L"/nowhere/clip.avi"), CString(image("blue.png", Qt::blue).wstring())};
    ASSERT_TRUE(report.PrintToPDF());
    EXPECT_EQ(kvztest::pdfInfoNumber(pdf, "Pages"), 2);
    // The header heads every page, the first included, on one line above
    // the body.
    std::vector<kvztest::PdfWord> clinics, referrers;
    for (const kvztest::PdfWord& each : kvztest::pdfWords(pdf)) {
        if (each.text == "Clinic")
            clinics.push_back(each);
        if (each.text == "Referrer")
            referrers.push_back(each);
    }
    ASSERT_EQ(clinics.size(), 2u);
    ASSERT_EQ(referrers.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(clinics[i].page, i + 1);
        EXPECT_EQ(referrers[i].page, i + 1);
        EXPECT_NEAR(clinics[i].yMin, referrers[i].yMin, 1);
        EXPECT_NEAR(clinics[i].yMin, clinics[0].yMin, 1) << "at the same place on each page";
    }
    const auto body = word("Body");
    ASSERT_TRUE(body);
    EXPECT_GT(body->yMin, clinics[0].yMax);
    EXPECT_FALSE(word("Unprinted"));
    QImage rows(QString::fromStdString(kvztest::pdfPagePng(pdf, 2, 36).string()));
    ASSERT_FALSE(rows.isNull());
    auto red = colourBox(rows, qRgb(255, 0, 0));
    auto green = colourBox(rows, qRgb(0, 255, 0));
    auto blue = colourBox(rows, qRgb(0, 0, 255));
    ASSERT_TRUE(red && green && blue);
    EXPECT_NEAR(red->top, green->top, 1);
    EXPECT_GT(green->left, red->right);
    EXPECT_GE(blue->top, red->bottom);
    EXPECT_NEAR(blue->left, red->left, 1);

    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Print Format", 0);
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Graph NewPage", 0);
    ASSERT_TRUE(report.PrintToPDF());
    QImage column(QString::fromStdString(kvztest::pdfPagePng(pdf, 1, 36).string()));
    red = colourBox(column, qRgb(255, 0, 0));
    green = colourBox(column, qRgb(0, 255, 0));
    ASSERT_TRUE(red && green);
    EXPECT_GE(green->top, red->bottom);
    // One a row, centred.
    EXPECT_NEAR(red->CenterPoint().x, column.width() / 2, 3);
    EXPECT_NE(kvztest::pdfText(pdf, 1).find("Body"), std::string::npos);
}

TEST_F(ReportPrinting, AOnePageReportPrintsItsHeader)
{
    label(1, 10, 40, L"Body", kPrintVisible);
    report.AddHeaderStatic(1, CRect(10, 0, 300, 20), L"Quarm", L"[Name]", 0, 0, kPrintVisible);
    report.AddHeaderEdit(2, CRect(400, 0, 600, 20), L"MX4471", L"[MasterID]", 0, 0, 0, kPrintVisible);
    const std::string text = printed();
    EXPECT_EQ(kvztest::pdfInfoNumber(pdf, "Pages"), 1);
    const auto name = word("Quarm");
    const auto id = word("MX4471");
    const auto body = word("Body");
    ASSERT_TRUE(name && id && body) << text;
    EXPECT_NEAR(name->yMin, id->yMin, 1);
    EXPECT_LT(name->yMax, body->yMin);
}

TEST_F(ReportPrinting, TheFooterNumbersThePagesWithTheInstitution)
{
    sysutil::WriteProfileStringW(L"Settings", L"InstitutionName", L"Lakeside");
    sysutil::WriteProfileInt(L"Settings", L"ReportTitleFrom", 1);
    label(1, 10, 10, L"Body", kPrintVisible);
    const std::string text = printed();
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    const auto institution = word("Lakeside");
    const auto number = word("Page");
    ASSERT_TRUE(institution && number);
    EXPECT_NEAR(institution->yMin, number->yMin, 1);
    sysutil::WriteProfileInt(L"Settings", L"ReportTitleFrom", 0);
    EXPECT_EQ(printed().find("Lakeside"), std::string::npos);
}

TEST_F(ReportPrinting, AnOfflineOrMissingPrinterPrintsNothingButTheOutputIsWritten)
{
    label(1, 10, 10, L"Body", kPrintVisible);
    platform::PrinterStatus stopped;
    stopped.stopped = true;
    printers->setStatus(L"PDF995", stopped);
    EXPECT_FALSE(report.PrintToPDF());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "report_output.xml"));

    auto others = std::make_shared<platform::SimulatedPrinters>();
    others->addPrinter(L"Ward", ward.wstring());
    others->setDefault(L"Ward");
    platform::SetPrinters(others);
    EXPECT_FALSE(report.PrintToPDF());
    ASSERT_TRUE(report.PrintDefault());
    EXPECT_NE(kvztest::pdfText(ward).find("Body"), std::string::npos);
}
