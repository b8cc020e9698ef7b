/*
 * Prints through a printer device context into a PDF in a scratch folder and inspects the file
 * that results. The calls follow a fixed order: CreatePrinterDC, StartDoc, then StartPage and
 * EndPage for each sheet, then EndDoc, after which the PDF can be read. Further tests cover
 * orientation, picture scaling, clipping, an abandoned document, an unusable target and a
 * cancelled print dialog.
 */
#include "PdfTools.h"
#include "QtTestApp.h"

#include "platform/ScratchFolder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CPrinterDC.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PrinterDeviceContext : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }

    // Orientation 0 leaves the choice to the default, which the first test finds to be upright A4.
    platform::PrinterTarget pdfTarget(int orientation = 0) const
    {
        platform::PrinterTarget target;
        target.name = L"Ward PDF";
        target.pdfFile = pdf.wstring();
        target.options.orientation = orientation;
        return target;
    }

    // Must stay declared before pdf, whose initialiser calls scratch.path().
    ScratchFolder scratch;
    std::filesystem::path pdf = scratch.path() / "job.pdf";
};

} // namespace

TEST_F(PrinterDeviceContext, PrintsPagesOfTextIntoAPdfAtItsResolution)
{
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(pdfTarget(), 1));
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    // A4 is 210 by 297 mm: 210 / 25.4 * 300 is about 2480 and 297 / 25.4 * 300 about 3508. The
    // tolerance of 1 allows for rounding either way.
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 2480, 1); // A4 at 300 dots per inch
    EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), 3508, 1);
    EXPECT_EQ(dc.GetDeviceCaps(RASTERCAPS) & (RC_BITBLT | RC_STRETCHDIB), RC_BITBLT | RC_STRETCHDIB);
    EXPECT_EQ(dc.StartPage(), SP_ERROR); // no document yet

    ASSERT_GT(dc.StartDoc(L"Worksheet"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    // A second StartPage fails but must not disturb the open page, which still takes text and ends
    // normally.
    EXPECT_EQ(dc.StartPage(), SP_ERROR); // a page is open
    dc.TextOut(300, 300, L"Ultrasound worksheet");
    EXPECT_FALSE(std::filesystem::exists(pdf)); // not before the document is whole
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.DrawText(L"Second sheet", CRect(300, 300, 2000, 600), DT_LEFT);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);

    // Two pages prove that the refused StartPage calls added no sheet.
    EXPECT_EQ(kvztest::pdfInfoNumber(pdf, "Pages"), 2);
    EXPECT_NE(kvztest::pdfInfo(pdf).find("(A4)"), std::string::npos);
    EXPECT_NE(kvztest::pdfText(pdf, 1).find("Ultrasound worksheet"), std::string::npos);
    // Each text has to be on its own sheet, so the second must be absent from page 1.
    EXPECT_EQ(kvztest::pdfText(pdf, 1).find("Second sheet"), std::string::npos);
    EXPECT_NE(kvztest::pdfText(pdf, 2).find("Second sheet"), std::string::npos);
    // No partial file may stay beside the finished PDF.
    EXPECT_FALSE(std::filesystem::exists(pdf.string() + ".part"));
}

TEST_F(PrinterDeviceContext, TakesTheUsersOrientation)
{
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(pdfTarget(platform::DMORIENT_LANDSCAPE), 1));
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    ASSERT_GT(dc.StartDoc(L"Wide"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(100, 100, L"wide");
    dc.EndPage();
    ASSERT_GT(dc.EndDoc(), 0);
    // Landscape A4 measured in points, 72 to the inch: 297 mm is about 842 and 210 mm about 595.
    EXPECT_NE(kvztest::pdfInfo(pdf).find("842 x 595 pts"), std::string::npos) << kvztest::pdfInfo(pdf);
}

TEST_F(PrinterDeviceContext, StretchesBitmapsAndLeavesNoFileOfAnUnfinishedDocument)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(40, 20, 1, 32, nullptr));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect(0, 0, 40, 20), RGB(200, 0, 0));

    {
        // The inner scope destroys the device context before the file is inspected.
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreatePrinterDC(pdfTarget(), 1));
        ASSERT_GT(dc.StartDoc(L"Picture"), 0);
        dc.StartPage();
        // 40 by 20 pixels over 400 by 200 device pixels: 30 pixels per inch.
        EXPECT_TRUE(dc.StretchBlt(100, 100, 400, 200, &memory, 0, 0, 40, 20, SRCCOPY));
        dc.EndPage();
        ASSERT_GT(dc.EndDoc(), 0);
    }
    const std::string images = kvztest::pdfImages(pdf);
    // The listing must show the picture at its own 40 by 20 pixels, not enlarged to the 400 by 200
    // it covers on paper.
    EXPECT_NE(images.find("   40    20"), std::string::npos) << images;
    // 400 device pixels at 300 per inch are 4/3 inch, and 40 pixels over that make 30 per inch;
    // the height gives the same.
    EXPECT_NE(images.find("    30    30"), std::string::npos) << images;

    // The first document's file has to go, or the check for an empty folder at the end would find
    // it.
    std::filesystem::remove(pdf);
    {
        CPrinterDC dc;
        ASSERT_TRUE(dc.CreatePrinterDC(pdfTarget(), 1));
        ASSERT_GT(dc.StartDoc(L"Cut short"), 0);
        dc.StartPage();
        // The scope ends with both page and document still open, so the destructor has to clear
        // away whatever was written.
        dc.TextOut(100, 100, L"never printed");
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST_F(PrinterDeviceContext, ClipsToTheBoxesItIsGiven)
{
    CPrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(pdfTarget(), 1));
    CRect box;
    // Before a document is started there is no clip box to report, and the result is 0.
    EXPECT_EQ(dc.GetClipBox(&box), 0);
    ASSERT_GT(dc.StartDoc(L"Clip"), 0);
    dc.StartPage();
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)));
    dc.IntersectClipRect(CRect(100, 100, 500, 400));
    // Clips add up by intersection: the left edge is max(100, 300) = 300, the top max(100, 0) =
    // 100, the right min(500, 900) = 500 and the bottom min(400, 300) = 300.
    dc.IntersectClipRect(CRect(300, 0, 900, 300));
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(300, 100, 500, 300));
    // A null box drops the earlier clips and brings back the full page width.
    dc.SetClipBox(nullptr);
    dc.GetClipBox(&box);
    EXPECT_EQ(box.Width(), dc.GetDeviceCaps(HORZRES));
    dc.EndPage();
    dc.EndDoc();
}

TEST_F(PrinterDeviceContext, RefusesATargetWithoutQueueOrFile)
{
    CPrinterDC dc;
    // A default target names neither a queue nor a file. The failed call must leave the context
    // closed, so StartDoc fails as well.
    EXPECT_FALSE(dc.CreatePrinterDC(platform::PrinterTarget(), 1));
    EXPECT_FALSE(dc.IsOpen());
    EXPECT_EQ(dc.StartDoc(L"None"), SP_ERROR);
}

TEST_F(PrinterDeviceContext, ACancelledPrintDialogOpensNoPrinter)
{
    CPrinterDC dc;
    bool shown = false;
    // The dialog is modal: it is cancelled from the event loop it runs.
    QTimer closer;
    // CreateFromPrintDialog does not return while its dialog is up, so the cancel has to come from
    // a timer. Ticks that find no modal dialog do nothing, and the timer simply fires again 20 ms
    // later.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown = true;
            // Queued, so the dialog is rejected from the event loop after this handler has
            // returned, not from inside it.
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
    });
    closer.start(20);
    int copies = 0;
    EXPECT_FALSE(dc.CreateFromPrintDialog(&copies));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dc.IsOpen());
}
