#include "Reporting/CReportPageComment.h"

#include "Reporting/CReportWnd.h"
#include "platform/CSize.h"
#include "widgets/print/CQPrint.h"

namespace {

// The print flag that moves the line on after the text.
constexpr UINT kPrintAdvance = 2;
// How far the signature date stands below the text.
constexpr UINT kDateLineFeeds = 7;

bool printsOnCommentPage(const _controlData& control, const CString& text)
{
    if (control.type != eReportEdit && control.type != eReportStatic)
        return false;
    if (control.printSetting & kPrintVisibleWithData)
        return !text.IsEmpty();
    return (control.printSetting & kPrintVisible) != 0;
}

} // namespace

CReportPageComment::CReportPageComment(const COLORREF colours[4]) : CReportPageWnd(colours)
{
    m_pageType = kPageType;
    m_customPrint = 1;
}

CReportPageComment::~CReportPageComment() = default;

void CReportPageComment::GeneratePrintOutput(CQPrint& print)
{
    CSize page;
    print.GetPageDimension(page, false);
    CSize drawable;
    print.GetDrawDimension(drawable, true);
    const int width = page.cx;
    const int regularSet = print.AddFontToEnvironment(L"Arial", width / 64, width / 48);
    const int strongSet = print.AddFontToEnvironment(L"Arial Bold", width / 44, width / 44);
    print.SetActiveFont(regularSet, FACE_NORMAL);
    print.NewPage();

    int lastTop = 0;
    bool onLine = false;
    for (int i = 0; i < GetControlCount(); ++i) {
        const _controlData& control = *GetControl(i);
        const CString text = CReportWnd::GetControlText(control);
        if (!printsOnCommentPage(control, text))
            continue;
        if (control.rect.top != lastTop && onLine) {
            print.LineFeed(regularSet, 1);
            onLine = false;
        }
        lastTop = control.rect.top;
        const int x = print.Pixel2PointX(control.rect.left * drawable.cx / kPageWidth);
        CFont* font = PrintFont(print, control, regularSet, strongSet);
        if (text.str() == L"Date:")
            print.LineFeed(regularSet, kDateLineFeeds);
        print.Print(font, text, control.multiline ? kPrintAdvance : PRINT_KEEPPOS, x);
        onLine = true;
    }
}
