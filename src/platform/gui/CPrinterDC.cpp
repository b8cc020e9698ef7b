/*
 * Prints through a QPrinter that outlives single documents and a QPainter that exists only while
 * one runs. A printer is opened first, by target or by dialog; StartDoc then creates the painter
 * and lends it to CDC, and EndDoc or AbortDoc takes it back. A non-null m_painter therefore means
 * a running document, and the calls test it to refuse work out of order. PDF output is written to
 * a temporary name held in m_partialFile until the document has ended well.
 */
#include "platform/gui/CPrinterDC.h"

#include "platform/Utf8.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>
#include <filesystem>

namespace {

// Sizes without a case of their own, zero included, print as A4.
QPageSize printerPageSize(short paper)
{
    switch (paper) {
    case platform::DMPAPER_LETTER:
        return QPageSize(QPageSize::Letter);
    case platform::DMPAPER_LEGAL:
        return QPageSize(QPageSize::Legal);
    case platform::DMPAPER_A3:
        return QPageSize(QPageSize::A3);
    case platform::DMPAPER_A5:
        return QPageSize(QPageSize::A5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

constexpr int kPrinterDefaultFontPoints = 10;

} // namespace

CPrinterDC::CPrinterDC()
{
    // A negative height asks for the character height without internal leading. In whole numbers
    // 10 * 300 / 72 gives 41, so the font is created with -41.
    m_defaultFont.CreateFont(-(kPrinterDefaultFontPoints * kResolution / 72), FW_NORMAL, L"Arial");
    SelectObject(&m_defaultFont);
}

CPrinterDC::~CPrinterDC()
{
    DeleteDC();
}

BOOL CPrinterDC::CreatePrinterDC(const platform::PrinterTarget& target, int copies)
{
    // Refused before anything is touched, so a printer opened earlier stays open after this
    // failure.
    if (m_painter || (target.queue.empty() && target.pdfFile.empty()))
        return false;
    m_printer.reset();
    auto printer = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    // The file wins when the target names both a file and a queue.
    if (!target.pdfFile.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        // A file printer prints the whole sheet.
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    } else {
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(QString::fromStdWString(target.queue));
    }
    printer->setResolution(kResolution);
    printer->setPageSize(printerPageSize(target.options.paperSize));
    printer->setPageOrientation(target.options.orientation == platform::DMORIENT_LANDSCAPE
                                    ? QPageLayout::Landscape
                                    : QPageLayout::Portrait);
    // Zero or negative counts print one copy.
    printer->setCopyCount(std::max(copies, 1));
    m_printer = std::move(printer);
    m_target = target;
    return true;
}

BOOL CPrinterDC::CreateFromPrintDialog(int* copies)
{
    // The running painter draws on m_printer, so the printer must not be replaced under it.
    if (m_painter)
        return false;
    auto printer = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    QPrintDialog dialog(printer.get());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // Accepting is not enough: the printer must also have come back as a named native queue. On
    // failure the earlier printer and target remain, because the new one is still local.
    if (dialog.exec() != QDialog::Accepted || printer->outputFormat() != QPrinter::NativeFormat ||
        printer->printerName().isEmpty())
        return false;
    // Set after the dialog, which works on the same printer object, so the resolution matches the
    // one the default font was computed for.
    printer->setResolution(kResolution);
    m_target = platform::PrinterTarget();
    m_target.name = printer->printerName().toStdWString();
    m_target.queue = m_target.name;
    if (copies)
        *copies = printer->copyCount();
    m_printer = std::move(printer);
    return true;
}

void CPrinterDC::removePartialFile()
{
    if (m_partialFile.empty())
        return;
    // Removal is best effort; a file that is missing or can't be deleted raises nothing.
    std::error_code ignored;
    std::filesystem::remove(platform::toUtf8(m_partialFile), ignored);
    m_partialFile.clear();
}

BOOL CPrinterDC::DeleteDC()
{
    // The painter has to be ended before the printer it draws on is destroyed. Without a running
    // document this call does nothing.
    AbortDoc();
    m_printer.reset();
    m_target = platform::PrinterTarget();
    return true;
}

int CPrinterDC::StartDoc(const std::wstring& documentName)
{
    // One document at a time; after EndDoc the same printer can take another.
    if (!m_printer || m_painter)
        return SP_ERROR;
    m_printer->setDocName(QString::fromStdWString(documentName));
    if (!m_target.pdfFile.empty()) {
        // For a target "a.pdf" the pages go to "a.pdf.part", so an existing "a.pdf" stays
        // untouched while printing runs.
        m_partialFile = m_target.pdfFile + L".part";
        m_printer->setOutputFileName(QString::fromStdWString(m_partialFile));
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(m_printer.get())) {
        removePartialFile();
        return SP_ERROR;
    }
    m_painter = std::move(painter);
    m_pagesStarted = 0;
    m_pageOpen = false;
    // Lent only after begin succeeded, so the drawing calls never get a painter that failed to
    // start.
    setDevicePainter(m_painter.get());
    return 1;
}

// Opens a page; the previous one must have been closed by EndPage. Three pages make two newPage
// calls, for the second and third. When newPage fails, the count and the open flag stay as they
// were.
int CPrinterDC::StartPage()
{
    if (!m_painter || m_pageOpen)
        return SP_ERROR;
    // The painter opened the first page; each later one is a new sheet.
    if (m_pagesStarted > 0 && !m_printer->newPage())
        return SP_ERROR;
    ++m_pagesStarted;
    m_pageOpen = true;
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_painter || !m_pageOpen)
        return SP_ERROR;
    // No sheet is ejected here: the next StartPage does that, so the last page is not followed by
    // a blank one.
    m_pageOpen = false;
    return 1;
}

int CPrinterDC::EndDoc()
{
    if (!m_painter)
        return SP_ERROR;
    // CDC must let go of the painter before it is ended and destroyed.
    setDevicePainter(nullptr);
    const bool ended = m_painter->end();
    m_painter.reset();
    if (m_partialFile.empty())
        return ended ? 1 : SP_ERROR;
    const std::filesystem::path partial = platform::toUtf8(m_partialFile);
    // With an error code, a failed rename is reported as SP_ERROR instead of thrown, and the
    // partial file is then removed.
    std::error_code error;
    if (ended)
        std::filesystem::rename(partial, platform::toUtf8(m_target.pdfFile), error);
    if (!ended || error) {
        removePartialFile();
        return SP_ERROR;
    }
    m_partialFile.clear();
    return 1;
}

int CPrinterDC::AbortDoc()
{
    if (!m_painter)
        return SP_ERROR;
    setDevicePainter(nullptr);
    // Aborting comes before end, which would otherwise finish the job normally.
    m_printer->abort();
    m_painter->end();
    m_painter.reset();
    removePartialFile();
    return 1;
}

int CPrinterDC::GetDeviceCaps(int index) const
{
    if (!m_printer)
        return 0;
    // The page less its margins, in device pixels. A portrait Letter PDF, with zero margins, gives
    // 8.5 * 300 = 2550 by 11 * 300 = 3300.
    const QRect page = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_printer->resolution();
    case HORZRES:
        return page.width();
    case VERTRES:
        return page.height();
    case RASTERCAPS:
        return m_target.rasterCaps;
    case TEXTCAPS:
        return m_target.textCaps;
    default:
        return 0;
    }
}

int CPrinterDC::GetClipBox(RECT* box) const
{
    if (!box)
        return 0;
    *box = CRect();
    if (!m_painter)
        return 0;
    // A RECT excludes its right and bottom edges while QRect::right() includes them, so the edges
    // are computed from width and height.
    const QRect clip = m_painter->hasClipping()
                           ? m_painter->clipBoundingRect().toAlignedRect()
                           : QRect(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES));
    *box = CRect(clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height());
    return 1;
}

int CPrinterDC::IntersectClipRect(const RECT& rect)
{
    if (!m_painter)
        return 0;
    // The first rectangle becomes the clip; later ones can only narrow it.
    m_painter->setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                           m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    return 1;
}

void CPrinterDC::SetClipBox(const RECT* box)
{
    if (!m_painter)
        return;
    if (!box) {
        // Also makes hasClipping() false, so the next IntersectClipRect starts afresh instead of
        // narrowing the old clip.
        m_painter->setClipping(false);
        return;
    }
    m_painter->setClipRect(QRect(box->left, box->top, box->right - box->left, box->bottom - box->top));
}
