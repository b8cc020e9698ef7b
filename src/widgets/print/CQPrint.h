#pragma once

#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPrinterDC.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CBitmap;
class CXListCtrl;

// Print flags: centre, right-align, keep the position (the next text goes
// on the same line).
inline constexpr UINT PRINT_CENTER = 1;
inline constexpr UINT PRINT_RIGHT = 4;
inline constexpr UINT PRINT_KEEPPOS = 8;

// The style within a font set: normal and bold at the first size, normal
// and bold at the second.
enum FontFace { FACE_NORMAL = 0, FACE_BOLD = 1, FACE_SECOND = 2, FACE_SECOND_BOLD = 3 };

// A printer that lays out text, bitmaps, rules and table rows top to bottom
// on pages: ten font sets of four styles, margins in points, automatic page
// breaks, and a header and footer routine run on each page. Positions are
// device pixels; the interface takes points (1/72 inch) unless a pixels
// flag says otherwise.
class CQPrint : public CPrinterDC {
public:
    using HeaderFooterRoutine = void (*)(CQPrint* printer, int page, bool header, long userValue);

    // Error codes.
    static constexpr int kNoError = 0;
    static constexpr int kNoStretchDib = 1;
    static constexpr int kNoBitmapResource = 2;
    static constexpr int kNoBitmapInfo = 3;
    static constexpr int kNoMemoryDC = 4;
    static constexpr int kBitmapNotSelected = 5;
    static constexpr int kStartPageFailed = 7;
    static constexpr int kNoPrinterDC = 8;
    static constexpr int kNoBitBlt = 9;

    static constexpr int kFontSets = 10;
    static constexpr int kMaxTableColumns = 20;

    CQPrint();
    ~CQPrint() override;

    // Printer and document.
    int Dialog(const wchar_t* printerName, int copies);
    int GetNumCopies() const { return m_copies; }
    bool StartPrint();
    int StartPage();
    void NewPage();
    void EndPage();
    void EndPrint();
    void ActivateHF(HeaderFooterRoutine routine, long userValue);
    // The header is printed from page 2 on, a list's first page carrying
    // its own heading; a document whose header heads every page, the first
    // included, asks for it here.
    void SetHeaderOnFirstPage(bool onFirst) { m_headerOnFirstPage = onFirst; }
    void StartHeaderFooterPrint() { m_inHeaderFooter = true; }
    void StopHeaderFooterPrint() { m_inHeaderFooter = false; }
    bool IsPrinterOffline(const CString& name) const;
    // The previous orientation, or -1.
    int SetPageOrientation(int orientation);
    bool SetPaperType(short paperSize);
    int GetErrorCode() const { return m_error; }
    int GetPageNumber() const { return m_page; }
    const CString& GetPrinterName() const { return m_printerName; }

    // Geometry.
    int SetMargins(int top, int bottom, int left, int right);
    int SetMargins(const CRect& margins);
    int SetMarginsInInch(float top, float bottom, float left, float right);
    void GetMargins(CRect& margins, bool pixels) const;
    void GetPageDimension(CSize& size, bool pixels) const;
    void GetDrawDimension(CSize& size, bool pixels) const;
    void SetHPos(int position, bool pixels);
    int GetHPos(bool pixels) const;
    void IncrementHPos(int points);
    int Pixel2PointX(int pixels) const;
    int Pixel2PointY(int pixels) const;
    int Point2PixelX(int points) const;
    int Point2PixelY(int points) const;
    void CreateDPICompatibleRect(CRect& out, int top, int height, int left, int width) const;
    void SetDistance(int points);

    // Fonts.
    int AddFontToEnvironment(const wchar_t* face, int size1, int size2);
    int AddHeaderFontToEnvironment(const wchar_t* face, int size1, int size2);
    int SetFontToEnvironmentAt(int set, const wchar_t* face, int size1, int size2);
    // Null for a negative set.
    CFont* SetActiveFont(int set, FontFace style);
    // The printer's default font until a set is active.
    CFont* GetActiveFont(FontFace style);
    int GetActiveFontSet() const { return m_activeSet; }
    int SetEscapement(int set, int degrees);

    // Output.
    void Print(CFont* font, CString text, UINT flags, int indent);
    void LineFeed(int set, UINT count);
    void Line(int penStyle);
    int InsertBitmap(CBitmap* bitmap, int justify, CSize* size, int indent, int advance);
    int InsertBitmap(int resourceId, int justify, CSize* size, int indent);

    // Tables.
    void SetTableColumns(int count);
    void SetTableColumnsSize(int count, const int widths[]);
    void SetTableBorderSize(int gap) { m_table.settings[0] = gap; }
    void SetTableHorLine(int on) { m_table.settings[1] = on; }
    void SetTableVerLine(int on) { m_table.settings[2] = on; }
    void SetTableBorderLine(int width) { m_table.settings[3] = width; }
    void SetTableJustify(int justify) { m_table.settings[4] = justify; }
    void SetTableReset();
    void AddTableRecord(int set, CString record, UINT flags);
    void SavePrintState() { m_savedTable = m_table; }
    void RestorePrintState() { m_table = m_savedTable; }
    void PrintXList(CXListCtrl& list);

    // The standard routine: "Page N" right-aligned below the printable
    // area, the institution's name at the left when the reports take their
    // title from it.
    static void HeaderFooter(CQPrint* printer, int page, bool header, long userValue);

private:
    struct TableState {
        int columns = 0;
        std::array<int, kMaxTableColumns> widths{};
        // gap, horizontal lines, vertical lines, line width, justification,
        // a stored sixth value
        std::array<int, 6> settings{50, 0, 0, 0, 2, 1};
    };
    struct FontSet {
        std::array<std::unique_ptr<CFont>, 4> fonts;
        int sizes[2] = {0, 0};
        std::wstring face;
    };

    void firstOutput(bool onlyWithRoutine);
    void runHeaderFooter();
    void printHeaderFooter(bool header);
    bool fits(int height) const;
    int availableHeight() const;
    void drawTextAt(const std::wstring& text, const CRect& rect, UINT format, bool clipped);
    void printText(const std::wstring& text, UINT flags, int indent);
    bool writeOptions(const std::wstring& printer, int orientation, short paper);
    std::wstring settingsPrinter() const;
    void createFontSet(int set, const wchar_t* face, int size1, int size2, int escapement);
    int tableOffset(int sumWidths) const;
    void tableVerticalLine(int x, int top, int bottom);
    void horizontalRule(int left, int right, int y);
    int placeBitmap(CBitmap& bitmap, int justify, CSize* size, int indent, bool paginate, int advance);

    int m_nextSet = 0;
    int m_copies = 1;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    std::array<FontSet, kFontSets> m_fonts;
    CRect m_margins{0, 0, 0, 0};
    CRect m_marginsPx{0, 0, 0, 0};
    int m_pos = 0;
    int m_distance = 5;
    int m_distancePx = 0;
    int m_page = 0;
    int m_normalSize = 0;
    int m_secondSize = 0;
    int m_error = kNoError;
    bool m_inHeaderFooter = false;
    // Nothing printed since the page began: a text that does not fit here
    // fits on no page.
    bool m_freshPage = true;
    int m_activeSet = -1;
    int m_headerSet = -1;
    int m_activeStyle = FACE_NORMAL;
    HeaderFooterRoutine m_routine = nullptr;
    bool m_headerOnFirstPage = false;
    long m_userValue = 0;
    TableState m_table;
    TableState m_savedTable;
    CString m_printerName;
};
