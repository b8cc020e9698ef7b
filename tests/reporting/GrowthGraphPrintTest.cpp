#include "PdfTools.h"
#include "ReportExamScreen.h"
#include "ReportRig.h"

#include "Reporting/CColoredButton.h"
#include "Reporting/CFormatDlg.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/print/SimulatedPrinters.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QRect>
#include <QTest>
#include <QTimer>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One image of pdfimages' list: its page and the size it prints at.
struct PrintedImage {
    int page = 0;
    double width = 0;
    double height = 0;
};

std::vector<PrintedImage> printedImages(const std::filesystem::path& pdf)
{
    std::vector<PrintedImage> images;
    std::istringstream lines(kvztest::pdfImages(pdf));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        PrintedImage image;
        std::string num, type, color, bpc, enc, interp, object, id;
        int width = 0, height = 0, comp = 0;
        double xppi = 0, yppi = 0;
        fields >> image.page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object >>
            id >> xppi >> yppi;
        if (type != "image" || xppi <= 0 || yppi <= 0)
            continue;
        image.width = width / xppi * 72;
        image.height = height / yppi * 72;
        images.push_back(image);
    }
    return images;
}

// The boxes of the charts a rendered page shows on its white paper (what
// is taller than a line of text), one band of rows after another, left to
// right within a band.
std::vector<QRect> printedCharts(const QImage& page)
{
    // Whether any dot of the columns [left, right) and rows [top, bottom) is inked.
    const auto inked = [&page](int left, int right, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    // The runs [first, end) of 0 to count whose slice is inked.
    const auto runs = [](int count, const std::function<bool(int)>& sliceInked) {
        std::vector<std::pair<int, int>> found;
        for (int at = 0; at < count;) {
            if (!sliceInked(at)) {
                ++at;
                continue;
            }
            const int first = at;
            while (at < count && sliceInked(at))
                ++at;
            found.emplace_back(first, at);
        }
        return found;
    };
    std::vector<QRect> boxes;
    for (const auto& band : runs(page.height(), [&](int y) { return inked(0, page.width(), y, y + 1); })) {
        if (band.second - band.first <= 50)
            continue;
        for (const auto& box : runs(page.width(), [&](int x) { return inked(x, x + 1, band.first, band.second); }))
            boxes.emplace_back(QPoint(box.first, band.first), QPoint(box.second - 1, band.second - 1));
    }
    return boxes;
}

// A report with a graph page of three ticked rows, printed to "PDF995".
class GrowthGraphPrint : public ::testing::Test {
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
        page = dynamic_cast<CReportPageOBGraphWnd*>(report.AddPage(CReportPageOBGraphWnd::kPageType));
        ASSERT_NE(page, nullptr);
        page->AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 260, 200));
        page->AddReservedControl(CReportPageOBGraphWnd::kChartId, CRect(270, 10, 670, 310));
        page->ShowWindow(SW_SHOW);
        CListCtrl* list = page->GetMmtList();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < 3; ++i) {
            list->InsertItem(i, L"");
            list->SetItemText(i, 1, L"HC");
            list->SetItemText(i, 2, L"Tester");
            list->SetCheck(i, true);
        }
    }
    void TearDown() override
    {
        platform::SetPrinters(nullptr);
        platform::ProfileStore::setFolder({});
    }
    std::vector<PrintedImage> print()
    {
        EXPECT_TRUE(report.PrintToPDF());
        return printedImages(pdf);
    }

    GuiMessagePump pump;
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "pdf995.pdf";
    std::shared_ptr<platform::SimulatedPrinters> printers = std::make_shared<platform::SimulatedPrinters>();
    ReportExamScreen screen;
    CWnd window;
    CReportWnd report{kRigColours, &screen};
    CReportPageOBGraphWnd* page = nullptr;
};

TEST_F(GrowthGraphPrint, TwoByThreeChartsAreSmallerThanOneARowAndStartAPage)
{
    const std::vector<PrintedImage> pairs = print();
    ASSERT_EQ(pairs.size(), 3u) << kvztest::pdfImages(pdf);
    EXPECT_EQ(pairs.front().page, 2) << "\"Graph NewPage\" starts a page";
    EXPECT_NEAR(pairs.front().width / pairs.front().height, 1.33, 0.02);

    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Print Format", 0);
    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Graph NewPage", 0);
    const std::vector<PrintedImage> rows = print();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.front().page, 1);
    EXPECT_GT(rows.front().height, pairs.front().height + 5);
    EXPECT_LE(rows.front().height, 233.5);
}

TEST_F(GrowthGraphPrint, PairsStandSideBySideAndAnOddLastChartAtTheLeftWhileSinglesAreCentred)
{
    // At 72 dots an inch a dot is a point.
    const std::vector<PrintedImage> images = print();
    ASSERT_EQ(images.size(), 3u);
    const QImage pairs(QString::fromStdString(kvztest::pdfPagePng(pdf, 2, 72).string()));
    ASSERT_FALSE(pairs.isNull());
    const std::vector<QRect> paired = printedCharts(pairs);
    ASSERT_EQ(paired.size(), 3u);
    EXPECT_NEAR(paired[0].width(), images[0].width, 2);
    EXPECT_NEAR(paired[0].height(), images[0].height, 2);
    EXPECT_NEAR(paired[1].top(), paired[0].top(), 1) << "the second chart beside the first";
    EXPECT_NEAR(paired[1].left() - paired[0].right(), 10, 2);
    EXPECT_GT(paired[2].top(), paired[0].bottom()) << "the third below them";
    EXPECT_NEAR(paired[2].left(), paired[0].left(), 1) << "at the left margin";

    sysutil::WriteProfileInt(L"Settings\\Reporting", L"Print Format", 0);
    print();
    const QImage rows(QString::fromStdString(kvztest::pdfPagePng(pdf, 2, 72).string()));
    ASSERT_FALSE(rows.isNull());
    const std::vector<QRect> single = printedCharts(rows);
    ASSERT_GE(single.size(), 2u);
    for (const QRect& box : single) {
        // Centred between the (equal) margins, then moved by its 10-point indent.
        EXPECT_NEAR(box.center().x() - 10, rows.width() / 2.0, 2) << "one a row, centred";
        EXPECT_GT(box.width(), paired[0].width());
    }
    EXPECT_GT(single[1].top(), single[0].bottom());
}

TEST_F(GrowthGraphPrint, TheFormatButtonAsksForTheLayoutWithTheReportsCommandsOff)
{
    CColoredButton* format =
        page->AddButton(CReportPageOBGraphWnd::kFormatButtonId, CRect(10, 210, 120, 235), L"Format", L"", L"", 0, 0, 0);
    ASSERT_NE(format, nullptr);
    page->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    screen.commands = -1;
    int commandsWhileAsked = -1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CFormatDlg*>(CWnd::FromWidget(top));
            if (!dialog || !top->isVisible())
                continue;
            answer.stop();
            commandsWhileAsked = screen.commands;
            qobject_cast<QAbstractButton*>(dialog->GetDlgItem(static_cast<int>(CFormatDlg::kOneByTwoId))->widget())
                ->click();
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
            return;
        }
    });
    answer.start(5);
    QTest::mouseClick(format->widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(commandsWhileAsked, 0);
    EXPECT_EQ(screen.commands, 1);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings\\Reporting", L"Print Format", -1), CFormatDlg::kOneByTwo);
}

} // namespace
