#include "widgets/print/CQPrint.h"

#include "platform/print/SystemPrinters.h"
#include "platform/ResourceModules.h"
#include "platform/gui/TopLevelWindows.h"
#include "sysutil/sysutil.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>

namespace {

// The application's title in its string table.
constexpr unsigned kQPrintAppTitleString = 0xE000;

// value × numerator / denominator rounded half away from zero; -1 for a zero
// denominator.
int qprintMulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int qprintSetIndex(int set)
{
    return ((set % CQPrint::kFontSets) + CQPrint::kFontSets) % CQPrint::kFontSets;
}

} // namespace

CQPrint::CQPrint()
{
    for (FontSet& set : m_fonts)
        for (auto& font : set.fonts)
            font = std::make_unique<CFont>();
}

CQPrint::~CQPrint()
{
    // The fonts must not stay selected into the context that outlives them.
    SelectObject(DeviceDefaultFont());
}

int CQPrint::Dialog(const wchar_t* printerName, int copies)
{
    if (printerName && *printerName) {
        const auto target = platform::GetPrinters()->target(printerName);
        if (!target || !CreatePrinterDC(*target, copies)) {
            m_error = kNoPrinterDC;
            return -1;
        }
        m_copies = copies;
        m_printerName = printerName;
        return 0;
    }
    int chosen = 1;
    if (!CreateFromPrintDialog(&chosen))
        return -1;
    m_copies = chosen;
    m_printerName = PrinterName();
    return 0;
}

bool CQPrint::StartPrint()
{
    std::wstring title;
    if (!platform::resources::loadString(platform::resources::mainModule(), kQPrintAppTitleString, title))
        title = QCoreApplication::applicationName().toStdWString();
    if (StartDoc(title) <= 0)
        return false;
    m_pageWidth = GetDeviceCaps(HORZRES);
    m_pageHeight = GetDeviceCaps(VERTRES);
    m_distancePx = Point2PixelX(m_distance);
    m_marginsPx = CRect(Point2PixelX(m_margins.left), Point2PixelY(m_margins.top), Point2PixelX(m_margins.right),
                        Point2PixelY(m_margins.bottom));
    return true;
}

int CQPrint::StartPage()
{
    if (CPrinterDC::StartPage() <= 0) {
        m_error = kStartPageFailed;
        return -1;
    }
    m_pos = std::min(m_marginsPx.top, 200);
    m_freshPage = true;
    return 0;
}

void CQPrint::runHeaderFooter()
{
    if (!m_routine)
        return;
    m_inHeaderFooter = true;
    // A page without any output still carries its number.
    m_page = std::max(m_page, 1);
    if (m_page > 1 || m_headerOnFirstPage)
        printHeaderFooter(true);
    printHeaderFooter(false);
}

void CQPrint::printHeaderFooter(bool header)
{
    const int set = m_activeSet;
    const int style = m_activeStyle;
    if (m_headerSet >= 0)
        SetActiveFont(m_headerSet, FACE_NORMAL);
    m_routine(this, m_page, header, header ? m_userValue : 0);
    if (set >= 0)
        SetActiveFont(set, static_cast<FontFace>(style));
}

void CQPrint::NewPage()
{
    runHeaderFooter();
    CPrinterDC::EndPage();
    StartPage();
    ++m_page;
    m_inHeaderFooter = false;
    m_pos = m_marginsPx.top + m_distancePx;
}

void CQPrint::EndPage()
{
    runHeaderFooter();
    m_inHeaderFooter = false;
    CPrinterDC::EndPage();
}

void CQPrint::EndPrint()
{
    EndDoc();
    DeleteDC();
    m_userValue = 0;
}

void CQPrint::ActivateHF(HeaderFooterRoutine routine, long userValue)
{
    m_routine = routine;
    m_userValue = userValue;
}

void CQPrint::firstOutput(bool onlyWithRoutine)
{
    if (m_page != 0 || (onlyWithRoutine && !m_routine))
        return;
    m_page = 1;
    if (m_routine)
        m_pos = m_marginsPx.top;
}

bool CQPrint::IsPrinterOffline(const CString& name) const
{
    const auto status = platform::GetPrinters()->status(name.str());
    return !status || status->offline();
}

std::wstring CQPrint::settingsPrinter() const
{
    if (!m_printerName.IsEmpty())
        return m_printerName.str();
    return platform::GetPrinters()->defaultPrinter().value_or(std::wstring());
}

bool CQPrint::writeOptions(const std::wstring& printer, int orientation, short paper)
{
    const std::shared_ptr<platform::IPrinters> printers = platform::GetPrinters();
    auto options = printers->userOptions(printer);
    if (!options)
        return false;
    if (orientation)
        options->orientation = orientation;
    if (paper)
        options->paperSize = paper;
    if (!printers->setUserOptions(printer, *options))
        return false;
    SendToTopLevelWindows(WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printer.c_str()));
    return true;
}

int CQPrint::SetPageOrientation(int orientation)
{
    if (orientation != platform::DMORIENT_PORTRAIT && orientation != platform::DMORIENT_LANDSCAPE)
        return -1;
    const std::wstring printer = settingsPrinter();
    const auto options = platform::GetPrinters()->userOptions(printer);
    if (printer.empty() || !options)
        return -1;
    const int previous = options->orientation ? options->orientation : platform::DMORIENT_PORTRAIT;
    return writeOptions(printer, orientation, 0) ? previous : -1;
}

bool CQPrint::SetPaperType(short paperSize)
{
    const std::wstring printer = settingsPrinter();
    return paperSize > 0 && !printer.empty() && writeOptions(printer, 0, paperSize);
}

int CQPrint::SetMargins(int top, int bottom, int left, int right)
{
    if (top != -1)
        m_margins.top = top;
    if (bottom != -1)
        m_margins.bottom = bottom;
    if (left != -1)
        m_margins.left = left;
    if (right != -1)
        m_margins.right = right;
    m_marginsPx = CRect(Point2PixelX(m_margins.left), Point2PixelY(m_margins.top), Point2PixelX(m_margins.right),
                        Point2PixelY(m_margins.bottom));
    m_pos = m_marginsPx.top;
    return 0;
}

int CQPrint::SetMargins(const CRect& margins)
{
    return SetMargins(margins.top, margins.bottom, margins.left, margins.right);
}

int CQPrint::SetMarginsInInch(float top, float bottom, float left, float right)
{
    const auto points = [](float inches) { return inches == -1.0f ? -1 : static_cast<int>(inches * 72.0f); };
    return SetMargins(points(top), points(bottom), points(left), points(right));
}

void CQPrint::GetMargins(CRect& margins, bool pixels) const
{
    margins = pixels ? m_marginsPx : m_margins;
}

void CQPrint::GetPageDimension(CSize& size, bool pixels) const
{
    size = pixels ? CSize(m_pageWidth, m_pageHeight) : CSize(Pixel2PointX(m_pageWidth), Pixel2PointY(m_pageHeight));
}

void CQPrint::GetDrawDimension(CSize& size, bool pixels) const
{
    const int width = m_pageWidth - m_marginsPx.left - m_marginsPx.right;
    const int height = m_pageHeight - m_marginsPx.top - m_marginsPx.bottom;
    size = pixels ? CSize(width, height) : CSize(Pixel2PointX(width), Pixel2PointY(height));
}

void CQPrint::SetHPos(int position, bool pixels)
{
    m_pos = pixels ? position : Point2PixelY(position);
}

int CQPrint::GetHPos(bool pixels) const
{
    return pixels ? m_pos : Pixel2PointY(m_pos);
}

void CQPrint::IncrementHPos(int points)
{
    m_pos += Point2PixelY(points);
}

int CQPrint::Pixel2PointX(int pixels) const
{
    return qprintMulDiv(pixels, 72, GetDeviceCaps(LOGPIXELSX));
}

int CQPrint::Pixel2PointY(int pixels) const
{
    return qprintMulDiv(pixels, 72, GetDeviceCaps(LOGPIXELSY));
}

int CQPrint::Point2PixelX(int points) const
{
    return qprintMulDiv(points, GetDeviceCaps(LOGPIXELSX), 72);
}

int CQPrint::Point2PixelY(int points) const
{
    return qprintMulDiv(points, GetDeviceCaps(LOGPIXELSY), 72);
}

void CQPrint::CreateDPICompatibleRect(CRect& out, int top, int height, int left, int width) const
{
    out = CRect(Point2PixelX(left), Point2PixelY(top), Point2PixelX(left + width), Point2PixelY(top + height));
}

void CQPrint::SetDistance(int points)
{
    m_distance = points;
    m_distancePx = Point2PixelX(points);
}

void CQPrint::createFontSet(int set, const wchar_t* face, int size1, int size2, int escapement)
{
    FontSet& fonts = m_fonts[static_cast<std::size_t>(set)];
    fonts.face = face ? face : L"";
    fonts.sizes[0] = size1;
    fonts.sizes[1] = size2;
    for (int style = 0; style < 4; ++style) {
        LOGFONTW description;
        description.lfHeight = -Point2PixelY(style < 2 ? size1 : size2);
        description.lfEscapement = escapement;
        description.lfOrientation = escapement;
        description.lfWeight = (style % 2) ? FW_BOLD : FW_NORMAL;
        description.lfCharSet = 0;
        description.lfPitchAndFamily = 0x10;
        fonts.face.copy(description.lfFaceName, LF_FACESIZE - 1);
        auto font = std::make_unique<CFont>();
        font->CreateFontIndirect(&description);
        // The old font may be the selected one: it goes only once the new
        // one has taken its place.
        std::unique_ptr<CFont> old = std::exchange(fonts.fonts[static_cast<std::size_t>(style)], std::move(font));
        if (&GetCurrentFont() == old.get())
            SelectObject(fonts.fonts[static_cast<std::size_t>(style)].get());
    }
}

int CQPrint::AddFontToEnvironment(const wchar_t* face, int size1, int size2)
{
    const int set = m_nextSet;
    SetFontToEnvironmentAt(set, face, size1, size2);
    m_nextSet = (set + 1) % kFontSets;
    return set;
}

int CQPrint::AddHeaderFontToEnvironment(const wchar_t* face, int size1, int size2)
{
    m_headerSet = AddFontToEnvironment(face, size1, size2);
    return m_headerSet;
}

int CQPrint::SetFontToEnvironmentAt(int set, const wchar_t* face, int size1, int size2)
{
    set = qprintSetIndex(set);
    createFontSet(set, face, size1, size2, 0);
    SetActiveFont(set, FACE_NORMAL);
    return 1;
}

CFont* CQPrint::SetActiveFont(int set, FontFace style)
{
    if (set < 0)
        return nullptr;
    set %= kFontSets;
    const int index = std::clamp(static_cast<int>(style), 0, 3);
    FontSet& fonts = m_fonts[static_cast<std::size_t>(set)];
    CFont* font = fonts.fonts[static_cast<std::size_t>(index)].get();
    SelectObject(font->IsCreated() ? font : DeviceDefaultFont());
    m_activeSet = set;
    m_activeStyle = index;
    m_normalSize = fonts.sizes[0];
    m_secondSize = fonts.sizes[1];
    return font;
}

CFont* CQPrint::GetActiveFont(FontFace style)
{
    if (m_activeSet < 0)
        return DeviceDefaultFont();
    CFont* font =
        m_fonts[static_cast<std::size_t>(m_activeSet)].fonts[static_cast<std::size_t>(std::clamp(int(style), 0, 3))]
            .get();
    return font->IsCreated() ? font : DeviceDefaultFont();
}

int CQPrint::SetEscapement(int set, int degrees)
{
    if (!(GetDeviceCaps(TEXTCAPS) & TC_CR_ANY))
        return -1;
    set = qprintSetIndex(set);
    FontSet& fonts = m_fonts[static_cast<std::size_t>(set)];
    LOGFONTW last;
    const int previous = fonts.fonts[3]->GetLogFont(&last) ? last.lfEscapement : 0;
    const std::wstring face = fonts.face;
    createFontSet(set, face.c_str(), fonts.sizes[0], fonts.sizes[1], degrees * 10);
    SetActiveFont(set, FACE_NORMAL);
    return previous;
}

void CQPrint::HeaderFooter(CQPrint* printer, int page, bool header, long userValue)
{
    (void)userValue;
    if (!printer || header)
        return;
    printer->m_pos = printer->m_marginsPx.top + (printer->m_pageHeight - printer->m_marginsPx.top -
                                                 printer->m_marginsPx.bottom) +
                     printer->m_marginsPx.bottom / 4;
    printer->StartHeaderFooterPrint();
    CFont* font = printer->GetActiveFont(FACE_NORMAL);
    const std::wstring institution = sysutil::GetProfileStringW(L"Settings", L"InstitutionName", L"");
    if (!institution.empty() && sysutil::GetProfileIntW(L"Settings", L"ReportTitleFrom", 0) == 1)
        printer->Print(font, institution.c_str(), PRINT_KEEPPOS, 0);
    printer->Print(font, (L"Page " + std::to_wstring(page)).c_str(), PRINT_RIGHT, 0);
    printer->StopHeaderFooterPrint();
}
