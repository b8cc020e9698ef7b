#include "Reporting/CReportWnd.h"

#include "Reporting/CReportBitmap.h"
#include "platform/CSize.h"
#include "platform/print/SystemPrinters.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CPen.h"
#include "sysutil/sysutil.h"
#include "widgets/print/CQPrint.h"
#include "widgets/CThumbNailer.h"

#include <algorithm>
#include <cwchar>
#include <set>

namespace reportwndprint {

constexpr const wchar_t* kPdfPrinter = L"PDF995";
constexpr const wchar_t* kReportingSection = L"Settings\\Reporting";
constexpr int kPageUnitsWide = 800;
constexpr double kImageAspect = 1.33;
constexpr int kImageMaxHeight = 233;
constexpr SIZE kThumbnailSize{819, 614};

bool printableFrom(const CReportPageWnd& page, const _controlData& control, CString& text, std::set<int>& visited)
{
    text = CReportWnd::GetControlText(control);
    if (control.type == eReportButton || control.printSetting == 0)
        return false;
    if (!(control.printSetting & kPrintLinked)) {
        if ((control.printSetting & kPrintVisibleWithData) && !text.IsEmpty())
            return true;
        return (control.printSetting & kPrintVisible) != 0;
    }
    const int leader = static_cast<int>(std::wcstol(control.tag.str().c_str(), nullptr, 10));
    if (leader == 0)
        return false;
    const _controlData* decides = page.GetControlByID(leader);
    if (!decides)
        return true;
    // A chain of links that comes back to a control it passed decides
    // nothing: not printable.
    visited.insert(control.id);
    if (visited.count(decides->id))
        return false;
    CString leaderText;
    return printableFrom(page, *decides, leaderText, visited);
}

CString checkMark(const _controlData& control, const wchar_t* on)
{
    const auto* button = dynamic_cast<const CButton*>(control.wnd);
    return CString(button && button->GetCheck() == BST_CHECKED ? on : L"[  ] ");
}

} // namespace reportwndprint

bool CReportWnd::IsControlVisibleForPrint(const CReportPageWnd& page, const _controlData& control, CString& text)
{
    std::set<int> visited;
    return reportwndprint::printableFrom(page, control, text, visited);
}

void CReportWnd::PrintPage(CQPrint& print, CReportPageWnd& page, int bodySet, int strongSet, int drawWidth)
{
    using namespace reportwndprint;
    page.SortControls();
    if (page.HasCustomPrintOutput()) {
        page.GeneratePrintOutput(print);
        return;
    }
    int lastTop = 0;
    bool onLine = false;
    for (int i = 0; i < page.GetControlCount(); ++i) {
        const _controlData& control = *page.GetControl(i);
        CString text;
        if (!IsControlVisibleForPrint(page, control, text))
            continue;
        if (control.rect.top != lastTop && onLine) {
            print.LineFeed(bodySet, 1);
            onLine = false;
        }
        lastTop = control.rect.top;
        const int x = print.Pixel2PointX(control.rect.left * drawWidth / kPageUnitsWide);
        CFont* font = CReportPageWnd::PrintFont(print, control, bodySet, strongSet);
        switch (control.type) {
        case eReportStatic:
        case eReportCombo:
            if (text.IsEmpty())
                continue;
            print.Print(font, text, PRINT_KEEPPOS, x);
            break;
        case eReportEdit:
            // A multi-line edit prints as a block and moves the line down.
            print.Print(font, text, control.multiline ? 0 : PRINT_KEEPPOS, x);
            if (control.multiline) {
                onLine = false;
                continue;
            }
            break;
        case eReportCheckbox:
            print.Print(font, checkMark(control, L"[x] ") + text, PRINT_KEEPPOS, x);
            break;
        case eReportRadio:
            print.Print(font, checkMark(control, L"[o] ") + text, PRINT_KEEPPOS, x);
            break;
        case eReportLine:
            if (control.rect.top == control.rect.bottom) {
                print.Line(PS_SOLID);
                onLine = false;
            }
            continue;
        case eReportBitmap:
            if (auto* picture = dynamic_cast<CReportBitmap*>(control.wnd); picture && picture->GetPicture()) {
                print.InsertBitmap(picture->GetPicture(), 0, nullptr, x, 1);
                onLine = false;
            }
            continue;
        default:
            continue;
        }
        onLine = true;
    }
}

void CReportWnd::PrintImages(CQPrint& print, const CStringArray& images, int pageWidth, int margin)
{
    using namespace reportwndprint;
    int format = sysutil::GetProfileIntW(kReportingSection, L"Print Format", 1);
    if (pageWidth < 320)
        format = 0;
    const int newPage = sysutil::GetProfileIntW(kReportingSection, L"Graph NewPage", 1);
    if (newPage != 0 && images.GetSize() > 0)
        print.NewPage();

    int height = 0;
    if (format == 0)
        height = static_cast<int>(std::min((pageWidth - 2.0 * margin) / kImageAspect, double(kImageMaxHeight)));
    else if (format == 1)
        height = static_cast<int>(
            std::min((pageWidth - 2.0 * margin - 5) / (2 * kImageAspect), double(kImageMaxHeight)));
    CSize size(static_cast<int>(kImageAspect * height), height);

    std::vector<CString> printable;
    for (int i = 0; i < images.GetSize(); ++i) {
        const CString extension = CThumbNailer::GetExtension(images[i]);
        if (extension.str() != L"avi" && extension.str() != L"mpg")
            printable.push_back(images[i]);
    }
    for (std::size_t i = 0; i < printable.size(); ++i) {
        std::unique_ptr<CBitmap> thumbnail = CThumbNailer::GetThumbnail(printable[i], kThumbnailSize);
        if (!thumbnail)
            continue;
        if (format == 0) {
            print.InsertBitmap(thumbnail.get(), PRINT_CENTER, &size, 0, 1);
            continue;
        }
        const bool first = i % 2 == 0;
        const bool last = i + 1 == printable.size();
        print.InsertBitmap(thumbnail.get(), 0, &size, first ? 5 : size.cx + 10, !first || last);
    }
}

void CReportWnd::PrintHeader(CQPrint& print)
{
    CRect margins;
    print.GetMargins(margins, false);
    print.SetHPos(margins.top / 4, false);
    CFont* font = print.GetActiveFont(FACE_NORMAL);
    int lastTop = m_header.empty() ? 0 : m_header.front()->rect.top;
    bool onLine = false;
    for (const auto& record : m_header) {
        if (record->printSetting == 0)
            continue;
        if (record->rect.top != lastTop && onLine) {
            print.LineFeed(-1, 1);
            onLine = false;
        }
        lastTop = record->rect.top;
        const int x = print.Pixel2PointX(record->rect.left * m_printDrawWidth / reportwndprint::kPageUnitsWide);
        if (record->type == eReportStatic) {
            print.Print(font, CReportPageWnd::GetControlText(*record), PRINT_KEEPPOS, x);
            onLine = true;
        } else if (record->type == eReportEdit && record->wnd) {
            print.Print(font, CString(record->wnd->GetWindowText()), record->multiline ? 0 : PRINT_KEEPPOS, x);
            onLine = !record->multiline;
        } else if (record->type == eReportLine && record->rect.top == record->rect.bottom) {
            print.Line(PS_SOLID);
            onLine = false;
        }
    }
}

void CReportWnd::PrintHeaderFooter(CQPrint* print, int page, bool header, long userValue)
{
    if (!print)
        return;
    if (!header) {
        // "Page N" right-aligned, the institution at the left when the
        // reports take their title from it.
        CQPrint::HeaderFooter(print, page, false, 0);
        return;
    }
    // The printer's user value is as wide as a pointer here.
    static_assert(sizeof(long) == sizeof(CReportWnd*));
    if (auto* report = reinterpret_cast<CReportWnd*>(userValue)) {
        print->StartHeaderFooterPrint();
        report->PrintHeader(*print);
        print->StopHeaderFooterPrint();
    }
}

BOOL CReportWnd::Print(const CString& printer)
{
    CStringArray images;
    GetSelectedImages(images);
    CreateReportOutput();

    CQPrint print;
    if (!printer.IsEmpty() && print.IsPrinterOffline(printer))
        return false;
    if (print.Dialog(printer.IsEmpty() ? nullptr : printer.str().c_str(), 1) != 0)
        return false;
    print.ActivateHF(&CReportWnd::PrintHeaderFooter, reinterpret_cast<long>(this));
    // The patient's identification heads every page of a report.
    print.SetHeaderOnFirstPage(true);
    if (!print.StartPrint())
        return false;

    CSize page;
    print.GetPageDimension(page, false);
    const int width = page.cx;
    const int margin = width < 320 ? 18 : 24;
    print.SetMargins(margin * 5 / 2, margin, margin, margin);
    print.SetDistance(5);
    CSize drawable;
    print.GetDrawDimension(drawable, true);
    m_printDrawWidth = drawable.cx;

    print.AddHeaderFontToEnvironment(L"Arial", width / 80, width / 60);
    const int bodySet = print.AddFontToEnvironment(L"Arial", width / 64, width / 48);
    const int strongSet = print.AddFontToEnvironment(L"Arial Bold", width / 44, width / 44);
    print.SetActiveFont(bodySet, FACE_NORMAL);
    if (print.StartPage() != 0) {
        print.EndPrint();
        return false;
    }
    for (const auto& each : m_pages)
        PrintPage(print, *each, bodySet, strongSet, m_printDrawWidth);
    PrintImages(print, images, width, margin);
    print.EndPage();
    print.EndPrint();
    return true;
}

BOOL CReportWnd::PrintDefault()
{
    const std::optional<std::wstring> printer = platform::GetPrinters()->defaultPrinter();
    if (!printer || printer->empty())
        return false;
    return Print(CString(*printer));
}

BOOL CReportWnd::PrintToPDF()
{
    return Print(reportwndprint::kPdfPrinter);
}
