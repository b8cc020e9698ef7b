#include "ListRig.h"
#include "PdfTools.h"

#include "platform/ProfileStore.h"
#include "platform/ResourceModules.h"
#include "platform/ScratchFolder.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/TopLevelWindows.h"
#include "sysutil/sysutil.h"
#include "widgets/print/CQPrint.h"
#include "widgets/print/PrintAvailability.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A4 at 300 dots per inch: 2480 by 3508 device pixels, 595 by 842 points.
constexpr double kPrintPageWidthPt = 595.276;
constexpr double kPrintPageHeightPt = 841.89;

class ListPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path());
        printers->addPrinter(L"Ward PDF", pdf.wstring());
        platform::SetPrinters(printers);
    }
    void TearDown() override
    {
        platform::SetPrinters(nullptr);
        platform::ProfileStore::setFolder({});
    }
    // A document on the ward's printer with one-inch margins, begun.
    void begin(CQPrint& print, bool standardFooter = true)
    {
        ASSERT_EQ(print.Dialog(L"Ward PDF", 1), 0);
        ASSERT_TRUE(print.StartPrint());
        if (standardFooter)
            print.ActivateHF(&CQPrint::HeaderFooter, 0);
        print.SetMargins(72, 72, 72, 72);
        print.SetDistance(3);
        print.AddFontToEnvironment(L"Arial", 10, 8);
        ASSERT_EQ(print.StartPage(), 0);
    }
    void finish(CQPrint& print)
    {
        print.EndPage();
        print.EndPrint();
    }
    std::vector<kvztest::PdfWord> bodyWords() const
    {
        std::vector<kvztest::PdfWord> body;
        for (const kvztest::PdfWord& word : kvztest::pdfWords(pdf))
            if (word.yMin < kPrintPageHeightPt - 72)
                body.push_back(word);
        return body;
    }

    GuiMessagePump pump;
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "ward.pdf";
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
};

void printHeaderLine(CQPrint* printer, int page, bool header, long userValue)
{
    if (header) {
        printer->SetHPos(36, false);
        printer->Print(nullptr, (L"Header" + std::to_wstring(page)).c_str(), 0, 0);
    }
    CQPrint::HeaderFooter(printer, page, header, userValue);
}

std::wstring wardParagraph(int words)
{
    std::wstring text;
    for (int i = 0; i < words; ++i)
        text += (i ? L" w" : L"w") + std::to_wstring(i);
    return text;
}

} // namespace

TEST_F(ListPrinting, EveryPageEndsWithItsNumberBelowThePrintableArea)
{
    platform::resources::setString(platform::resources::mainModule(), 0xE000, L"Orvena Worksheet");
    sysutil::WriteProfileStringW(L"Settings", L"InstitutionName", L"Hillside Clinic");
    sysutil::WriteProfileInt(L"Settings", L"ReportTitleFrom", 1);
    {
        CQPrint print;
        begin(print, false);
        print.ActivateHF(&printHeaderLine, 0);
        print.Print(nullptr, L"first", 0, 0);
        print.NewPage();
        print.Print(nullptr, L"second", 0, 0);
        finish(print);
    }
    ASSERT_EQ(kvztest::pdfInfoNumber(pdf, "Pages"), 2);
    // The document is named by the application's title.
    EXPECT_NE(kvztest::pdfInfo(pdf).find("Orvena Worksheet"), std::string::npos);
    const std::vector<kvztest::PdfWord> words = kvztest::pdfWords(pdf);
    int numbers = 0;
    for (const kvztest::PdfWord& word : words) {
        if (word.text == std::to_string(word.page)) {
            ++numbers;
            // Right-aligned at the right margin, a quarter of the bottom
            // margin below the printable area.
            EXPECT_NEAR(word.xMax, kPrintPageWidthPt - 72, 3);
            EXPECT_NEAR(word.yMin, kPrintPageHeightPt - 72 + 18, 4);
        }
        if (word.text == "Hillside") {
            EXPECT_NEAR(word.xMin, 72, 2);
            EXPECT_NEAR(word.yMin, kPrintPageHeightPt - 72 + 18, 4);
        }
    }
    EXPECT_EQ(numbers, 2);
    EXPECT_EQ(kvztest::pdfText(pdf, 1).find("Header"), std::string::npos);
    EXPECT_NE(kvztest::pdfText(pdf, 2).find("Header2"), std::string::npos);
    EXPECT_NE(kvztest::pdfText(pdf, 2).find("Hillside Clinic"), std::string::npos);

    // Without the title taken from the institution, only the number.
    sysutil::WriteProfileInt(L"Settings", L"ReportTitleFrom", 0);
    {
        CQPrint print;
        begin(print);
        print.Print(nullptr, L"alone", 0, 0);
        finish(print);
    }
    EXPECT_EQ(kvztest::pdfText(pdf).find("Hillside"), std::string::npos);
    EXPECT_NE(kvztest::pdfText(pdf).find("Page 1"), std::string::npos);
}

TEST_F(ListPrinting, AParagraphGoesOnWithItsRemainingWordsOnTheNextPage)
{
    const std::wstring text = wardParagraph(400);
    {
        CQPrint print;
        begin(print);
        print.Print(nullptr, L"start", 0, 0);
        print.SetHPos(700, false); // a few lines above the bottom margin
        print.Print(nullptr, text.c_str(), 0, 0);
        finish(print);
    }
    ASSERT_EQ(kvztest::pdfInfoNumber(pdf, "Pages"), 2);
    std::wstringstream expected(text);
    std::vector<std::string> input{"start"};
    for (std::wstring word; expected >> word;)
        input.emplace_back(word.begin(), word.end());
    std::vector<std::string> printed;
    bool onBoth[2] = {false, false};
    for (const kvztest::PdfWord& word : bodyWords()) {
        printed.push_back(word.text);
        onBoth[word.page - 1] = true;
    }
    EXPECT_EQ(printed, input);
    EXPECT_TRUE(onBoth[0] && onBoth[1]);
}

TEST_F(ListPrinting, ALongListPrintsItsHeadingOnceAndEveryRowOnceInOrder)
{
    ListRig rig;
    for (int i = 0; i < 150; ++i) {
        rig.list.InsertItem(i, (L"R" + std::to_wstring(1000 + i)).c_str());
        rig.list.SetItemText(i, 1, L"cell");
    }
    {
        CQPrint print;
        begin(print);
        print.SetTableHorLine(1);
        print.SetTableVerLine(1);
        print.SetTableBorderLine(1);
        print.PrintXList(rig.list);
        finish(print);
    }
    EXPECT_GE(kvztest::pdfInfoNumber(pdf, "Pages"), 2);
    std::vector<std::string> rows;
    int headings = 0;
    for (const kvztest::PdfWord& word : bodyWords()) {
        if (word.text.rfind("R1", 0) == 0)
            rows.push_back(word.text);
        headings += word.text == "Col0";
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 150; ++i)
        expected.push_back("R" + std::to_string(1000 + i));
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(headings, 1);
}

TEST_F(ListPrinting, AListGoingOnAPageClosesItsColumnsFromThatPagesTop)
{
    ListRig rig;
    for (int i = 0; i < 120; ++i)
        rig.list.InsertItem(i, (L"R" + std::to_wstring(i)).c_str());
    {
        CQPrint print;
        begin(print);
        print.LineFeed(-1, 20); // the table starts low on the first page
        print.SetTableVerLine(1);
        print.SetTableBorderLine(1);
        print.PrintXList(rig.list);
        finish(print);
    }
    const QImage page(QString::fromStdString(kvztest::pdfPagePng(pdf, 2, 300).string()));
    ASSERT_FALSE(page.isNull());
    // The left line at the left margin (300 device pixels) from the top
    // margin of the second page down.
    const auto dark = [&](int y) {
        for (int x = 297; x <= 303; ++x)
            if (qGray(page.pixel(x, y)) < 128)
                return true;
        return false;
    };
    for (int y : {340, 800, 1500, 3000})
        EXPECT_TRUE(dark(y)) << y;
    EXPECT_FALSE(dark(250)); // nothing above the top margin
}

TEST_F(ListPrinting, MarginsFontSetsAndTablesPlaceWhatTheyAreGiven)
{
    CQPrint print;
    begin(print);
    print.SetMargins(36, 36, 0, 0);
    print.SetMargins(-1, -1, 72, 72);
    CRect margins;
    print.GetMargins(margins, false);
    EXPECT_EQ(margins, CRect(72, 36, 72, 36));
    print.GetMargins(margins, true);
    EXPECT_EQ(margins, CRect(300, 150, 300, 150));

    // The eleventh set takes the place of the first.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(print.AddFontToEnvironment(L"Arial", 10 + i, 8), i % 10);
    EXPECT_EQ(print.GetActiveFontSet(), 0);
    LOGFONTW description;
    ASSERT_TRUE(print.GetActiveFont(FACE_NORMAL)->GetLogFont(&description));
    EXPECT_EQ(description.lfHeight, -print.Point2PixelY(20));
    print.GetActiveFont(FACE_BOLD)->GetLogFont(&description);
    EXPECT_EQ(description.lfWeight, FW_BOLD);

    // Centred and right-justified tables, 400 and 300 pixels wide columns,
    // a gap of 48.
    const int widths[] = {400, 300};
    print.SetTableColumnsSize(2, widths);
    print.SetTableBorderSize(48);
    print.SetTableJustify(1);
    print.AddTableRecord(0, L"Centred|b", 0);
    print.SetTableJustify(4);
    print.AddTableRecord(0, L"Righted|b", 0);
    finish(print);

    const int printable = 2480 - 600;
    const int centred = 300 + printable / 2 - 700 / 2 - (2 * 48 - 12) / 2 + 12;
    const int righted = 300 + 12 - 2 * 48 - 700 + printable + 12;
    for (const kvztest::PdfWord& word : kvztest::pdfWords(pdf)) {
        if (word.text == "Centred") {
            EXPECT_NEAR(word.xMin, centred * 72.0 / 300, 1.5);
        }
        if (word.text == "Righted") {
            EXPECT_NEAR(word.xMin, righted * 72.0 / 300, 1.5);
        }
    }
}

TEST_F(ListPrinting, ABitmapTallerThanThePageIsCutToTheRestKeepingItsShape)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(100, 400, 1, 32, nullptr));
    int remaining = 0;
    {
        CQPrint print;
        begin(print);
        remaining = 3508 - 300 - print.GetHPos(true);
        CSize size(300, 1200); // points: far taller than the page
        EXPECT_EQ(print.InsertBitmap(&bitmap, 2, &size, 0, 1), 0);
        finish(print);
    }
    // The drawn height is what remained; both axes at the same resolution.
    std::istringstream listing(kvztest::pdfImages(pdf));
    std::string line;
    std::getline(listing, line);
    std::getline(listing, line);
    std::getline(listing, line);
    std::istringstream fields(line);
    std::vector<std::string> columns;
    for (std::string field; fields >> field;)
        columns.push_back(field);
    ASSERT_GE(columns.size(), 14u) << kvztest::pdfImages(pdf);
    EXPECT_EQ(columns[3], "100");
    EXPECT_EQ(columns[4], "400");
    const int xPpi = std::stoi(columns[12]);
    const int yPpi = std::stoi(columns[13]);
    EXPECT_NEAR(xPpi, yPpi, 1);
    EXPECT_NEAR(400.0 / yPpi * 300, remaining, 300.0 * 400 / yPpi / yPpi + 2);
}

TEST_F(ListPrinting, ADeviceWithoutBitmapSupportGetsNoBitmaps)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(10, 10, 1, 32, nullptr));
    const struct {
        int caps;
        int error;
    } cases[] = {{RC_STRETCHDIB, CQPrint::kNoBitBlt}, {RC_BITBLT, CQPrint::kNoStretchDib}};
    for (const auto& c : cases) {
        printers->setCapabilities(L"Ward PDF", c.caps, TC_CR_ANY);
        CQPrint print;
        begin(print);
        EXPECT_EQ(print.InsertBitmap(&bitmap, 2, nullptr, 0, 1), -1);
        EXPECT_EQ(print.GetErrorCode(), c.error);
        finish(print);
    }
    CQPrint unknown;
    EXPECT_EQ(unknown.Dialog(L"Lab printer", 1), -1);
    EXPECT_EQ(unknown.GetErrorCode(), CQPrint::kNoPrinterDC);
}

TEST_F(ListPrinting, TextTurnsOnlyOnADeviceThatCanTurnIt)
{
    {
        CQPrint print;
        begin(print);
        EXPECT_EQ(print.SetEscapement(0, 90), 0);
        EXPECT_EQ(print.SetEscapement(0, 45), 900);
        LOGFONTW description;
        print.GetActiveFont(FACE_SECOND_BOLD)->GetLogFont(&description);
        EXPECT_EQ(description.lfEscapement, 450);
        EXPECT_EQ(description.lfOrientation, 450);
        finish(print);
    }
    printers->setCapabilities(L"Ward PDF", platform::kAllRasterCaps, 0);
    CQPrint print;
    begin(print);
    EXPECT_EQ(print.SetEscapement(0, 90), -1);
    finish(print);
}

TEST_F(ListPrinting, TheDefaultPrinterIsOfflineWithoutOneOrWhenStopped)
{
    EXPECT_TRUE(kvz::print::isDefaultPrinterOffline());
    printers->setDefault(L"Ward PDF");
    EXPECT_FALSE(kvz::print::isDefaultPrinterOffline());
    printers->setStatus(L"Ward PDF", {true, true});
    EXPECT_TRUE(kvz::print::isDefaultPrinterOffline());
    printers->setStatus(L"Ward PDF", {false, false});
    EXPECT_TRUE(kvz::print::isDefaultPrinterOffline());
    CQPrint print;
    EXPECT_TRUE(print.IsPrinterOffline(L"Ward PDF"));
    EXPECT_TRUE(print.IsPrinterOffline(L"Lab printer"));
}

namespace {

class DevModeWatcher : public CWnd {
public:
    std::vector<std::wstring> printers;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DEVMODECHANGE)
            printers.push_back(reinterpret_cast<const wchar_t*>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(ListPrinting, OrientationIsStoredWithThePrinterAndAnnounced)
{
    DevModeWatcher watcher;
    watcher.CreateEx(0, nullptr, L"", 0, CRect(0, 0, 10, 10), nullptr, 0);
    CQPrint print;
    ASSERT_EQ(print.Dialog(L"Ward PDF", 1), 0);
    EXPECT_EQ(print.SetPageOrientation(3), -1);
    EXPECT_EQ(print.SetPageOrientation(platform::DMORIENT_LANDSCAPE), platform::DMORIENT_PORTRAIT);
    EXPECT_EQ(printers->userOptions(L"Ward PDF")->orientation, platform::DMORIENT_LANDSCAPE);
    EXPECT_EQ(watcher.printers, std::vector<std::wstring>{L"Ward PDF"});
    EXPECT_EQ(print.SetPageOrientation(platform::DMORIENT_PORTRAIT), platform::DMORIENT_LANDSCAPE);
    EXPECT_TRUE(print.SetPaperType(platform::DMPAPER_A5));
    EXPECT_EQ(printers->userOptions(L"Ward PDF")->paperSize, platform::DMPAPER_A5);
    printers->refuseOptionWrites(true);
    EXPECT_EQ(print.SetPageOrientation(platform::DMORIENT_LANDSCAPE), -1);
    EXPECT_EQ(watcher.printers.size(), 3u);
}

TEST_F(ListPrinting, ALineTooTallForAnyPageIsPrintedCutOnOneFreshPage)
{
    {
        CQPrint print;
        begin(print);
        print.Print(nullptr, L"before", 0, 0);
        print.SetFontToEnvironmentAt(1, L"Arial", 1200, 1200); // taller than the page
        print.Print(print.GetActiveFont(FACE_NORMAL), L"Huge", 0, 0);
        print.SetActiveFont(0, FACE_NORMAL);
        print.Print(nullptr, L"after", 0, 0);
        finish(print);
    }
    const int pages = kvztest::pdfInfoNumber(pdf, "Pages");
    EXPECT_GE(pages, 2);
    EXPECT_LE(pages, 3);
    EXPECT_NE(kvztest::pdfText(pdf).find("after"), std::string::npos);
}

TEST_F(ListPrinting, BeforeAnyFontSetThePrintersDefaultFontPrints)
{
    {
        CQPrint print;
        ASSERT_EQ(print.Dialog(L"Ward PDF", 1), 0);
        ASSERT_TRUE(print.StartPrint());
        print.SetMargins(72, 72, 72, 72);
        ASSERT_EQ(print.StartPage(), 0);
        EXPECT_EQ(print.GetActiveFontSet(), -1);
        EXPECT_EQ(print.GetActiveFont(FACE_BOLD), print.DeviceDefaultFont());
        print.Print(nullptr, L"Unstyled", 0, 0);
        print.LineFeed(-1, 2);
        print.AddTableRecord(-1, L"cell|cell", 0);
        finish(print);
    }
    EXPECT_NE(kvztest::pdfText(pdf).find("Unstyled"), std::string::npos);
}
