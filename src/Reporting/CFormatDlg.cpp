#include "Reporting/CFormatDlg.h"

#include "Reporting/ReportingModule.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/DialogTemplate.h"
#include "sysutil/sysutil.h"
#include "widgets/CManageDllResourceState.h"

#include <mutex>
#include <utility>

namespace {

constexpr const wchar_t* kFormatSection = L"Settings\\Reporting";
constexpr const wchar_t* kPrintFormatValue = L"Print Format";
constexpr const wchar_t* kGraphNewPageValue = L"Graph NewPage";
constexpr COLORREF kPreviewPageColour = RGB(250, 250, 250);
constexpr COLORREF kPreviewFrameColour = RGB(180, 180, 180);

void registerFormatDialogTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog;
        dialog.cx = 193;
        dialog.cy = 188;
        dialog.fontName = L"Arial";
        dialog.pointSize = 9;
        dialog.style = WS_POPUP | DS_MODALFRAME;
        dialog.items = {
            {L"Button", L"OK", IDOK, 79, 167, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {L"Button", L"Cancel", IDCANCEL, 136, 167, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"1 x 2", CFormatDlg::kOneByTwoId, 103, 84, 30, 10,
             WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {L"Button", L"2 x 3", CFormatDlg::kTwoByThreeId, 103, 98, 30, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {L"Button", L"Start On New Page", CFormatDlg::kNewPageId, 104, 126, 75, 10,
             WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        };
        platform::gui::registerDialogTemplate(ReportingModule(), CFormatDlg::kTemplateId, std::move(dialog));
    });
}

} // namespace

CFormatDlg::CFormatDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    registerFormatDialogTemplate();
}

int CFormatDlg::DoModal()
{
    CManageDllResourceState resources(ReportingModule());
    return CDialog::DoModal();
}

BOOL CFormatDlg::CreateModeless(CWnd* parent)
{
    CManageDllResourceState resources(ReportingModule());
    return CDialog::Create(kTemplateId, parent);
}

BOOL CFormatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_format = sysutil::GetProfileIntW(kFormatSection, kPrintFormatValue, kTwoByThree);
    CheckDlgButton(static_cast<int>(kOneByTwoId), m_format == kOneByTwo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(static_cast<int>(kTwoByThreeId), m_format == kTwoByThree ? BST_CHECKED : BST_UNCHECKED);
    Invalidate();
    if (CWnd* newPage = GetDlgItem(static_cast<int>(kNewPageId))) {
        newPage->SetWindowText(GetStr("reporting.formatdlg.newpagebutton").str());
        CheckDlgButton(static_cast<int>(kNewPageId),
                       sysutil::GetProfileIntW(kFormatSection, kGraphNewPageValue, 1) ? BST_CHECKED : BST_UNCHECKED);
    }
    CRect client;
    GetClientRect(&client);
    if (m_title.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 14, client.right - 10, 80), this, kTitleId)) {
        m_title.SetText3DHiliteColor(RGB(0, 0, 0))
            .SetTextColor(RGB(192, 192, 192))
            .SetFontBold(true)
            .SetTransparent(true)
            .SetFont3D(true, CLabel::Raised)
            .SetFontName(L"Arial", 0)
            .SetFontSize(19)
            .SetText(GetStr("reporting.formatdlg.title").str());
    }
    return true;
}

BOOL CFormatDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(static_cast<LPARAM>(wParam))) {
    case kOneByTwoId:
        m_format = kOneByTwo;
        Invalidate();
        return true;
    case kTwoByThreeId:
        m_format = kTwoByThree;
        Invalidate();
        return true;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CFormatDlg::OnOK()
{
    // Neither radio checked (a format this dialog does not know) keeps the
    // stored value.
    if (IsDlgButtonChecked(static_cast<int>(kOneByTwoId)) == BST_CHECKED)
        sysutil::WriteProfileInt(kFormatSection, kPrintFormatValue, kOneByTwo);
    else if (IsDlgButtonChecked(static_cast<int>(kTwoByThreeId)) == BST_CHECKED)
        sysutil::WriteProfileInt(kFormatSection, kPrintFormatValue, kTwoByThree);
    sysutil::WriteProfileInt(kFormatSection, kGraphNewPageValue,
                             IsDlgButtonChecked(static_cast<int>(kNewPageId)) == BST_CHECKED ? 1 : 0);
    CDialog::OnOK();
}

std::vector<CRect> CFormatDlg::PreviewRects() const
{
    std::vector<CRect> rects{CRect(20, 100, 170, 290)};
    if (m_format == kOneByTwo) {
        rects.emplace_back(30, 110, 160, 190);
        rects.emplace_back(30, 200, 160, 280);
    } else if (m_format == kTwoByThree) {
        for (const auto& [top, bottom] : {std::pair{110, 160}, {170, 220}, {230, 280}}) {
            rects.emplace_back(30, top, 90, bottom);
            rects.emplace_back(100, top, 160, bottom);
        }
    }
    return rects;
}

void CFormatDlg::OnPaint()
{
    CPaintDC dc(this);
    const std::vector<CRect> rects = PreviewRects();
    const CBrush black(RGB(0, 0, 0));
    const CBrush frame(kPreviewFrameColour);
    dc.FillSolidRect(rects.front(), kPreviewPageColour);
    dc.FrameRect(rects.front(), &black);
    for (std::size_t i = 1; i < rects.size(); ++i)
        dc.FrameRect(rects[i], &frame);
}
