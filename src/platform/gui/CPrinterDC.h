#pragma once

#include "platform/CRect.h"
#include "platform/Printers.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"

#include <memory>
#include <string>

class QPainter;
class QPrinter;

// GetDeviceCaps indexes a printer answers beside LOGPIXELSX/Y.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int TEXTCAPS = 34;
inline constexpr int RASTERCAPS = 38;
using platform::RC_BITBLT;
using platform::RC_STRETCHBLT;
using platform::RC_STRETCHDIB;
using platform::TC_CR_ANY;

// What the document and page calls answer when they fail.
inline constexpr int SP_ERROR = -1;

// A printer's device context over a QPrinter at a fixed resolution: a queue
// of the printing system, or a PDF file (which keeps its text). Positions
// are device pixels of the printable area. The drawing calls of CDC reach
// the printer's painter between StartDoc and EndDoc.
class CPrinterDC : public CDC {
public:
    static constexpr int kResolution = 300;

    CPrinterDC();
    ~CPrinterDC() override;

    // Opens the printer the target names; its user options give orientation
    // and paper. False (nothing opened) when a document is running or the
    // target names neither a queue nor a file.
    BOOL CreatePrinterDC(const platform::PrinterTarget& target, int copies);
    // The system print dialog (printing to a file is not offered) chooses a
    // queue and the number of copies; false when it is cancelled.
    BOOL CreateFromPrintDialog(int* copies);
    // Ends a running document unfinished (a PDF file is not left behind).
    BOOL DeleteDC();
    bool IsOpen() const { return m_printer != nullptr; }
    const std::wstring& PrinterName() const { return m_target.name; }

    // The first page starts with the document. Positive on success, else
    // SP_ERROR.
    int StartDoc(const std::wstring& documentName);
    int StartPage();
    int EndPage();
    // A PDF file appears under its name only once the document is whole.
    int EndDoc();
    int AbortDoc();

    // Also HORZRES and VERTRES (the printable area), RASTERCAPS and TEXTCAPS.
    int GetDeviceCaps(int index) const override;

    // The font the device prints with while none is selected: 10 points.
    CFont* DeviceDefaultFont() { return &m_defaultFont; }

    // Clipping of the drawing calls, in device pixels; the whole page while
    // none is set. The box is empty (and 0 returned) without a document.
    int GetClipBox(RECT* box) const;
    int IntersectClipRect(const RECT& rect);
    // Null clips nothing.
    void SetClipBox(const RECT* box);

private:
    void removePartialFile();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    platform::PrinterTarget m_target;
    std::wstring m_partialFile;
    CFont m_defaultFont;
    int m_pagesStarted = 0;
    bool m_pageOpen = false;
};
