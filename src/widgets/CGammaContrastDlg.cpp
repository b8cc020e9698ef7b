/*
 * Shows a before/after preview of a test picture while two sliders set contrast and gamma, and
 * turns the host's decimal texts into slider positions and back. Scale and Unscale carry that
 * conversion; m_contrastPos and m_gammaPos hold the state that the sliders, the preview and the
 * getters share. A slider movement runs through WindowProc to OnHScroll, which reads the
 * positions, redraws the right-hand picture, writes the texts and then tells the parent. The
 * host's texts are read once, in OnInitDialog, so they have to be set before the page is made.
 */
#include "widgets/CGammaContrastDlg.h"

#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusImageAttributes.h"
#include "widgets/CWidgetsApp.h"
#include "widgets/MaskedBitmap.h"

#include <iterator>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

constexpr const wchar_t* kGammaContrastPicture = L"misc/gammacontrast.bmp";
// The slider ends: the largest value (left) and the smallest (right).
constexpr double kGammaContrastLargest = 6.4;
// The reciprocal of the largest value (1 / 6.4), which puts the two slider ends at equal distances
// from the middle: positions -540 and 540.
constexpr double kGammaContrastSmallest = 0.15625;
constexpr int kGammaFrameSize = 200;
constexpr float kGammaFramePen = 3.0f;

using R = CResizer;
// How the page's controls follow its size.
const CResizer::CBorderInfo kGammaContrastLayout[] = {
    {CGammaContrastDlg::kGroupId, {R::eFixed, 0, R::eLeft}, {R::eFixed, 0, R::eTop}, {R::eFixed, 0, R::eRight},
     {R::eHeight, 0, R::eBottom}},
    {CGammaContrastDlg::kBeforeLabelId, {R::eFixed, 0, R::eXCenter}, {R::eFixed, 2003, R::eTop},
     {R::eWidth, 0, R::eXCenter}, {R::eHeight, 0, R::eBottom}},
    {CGammaContrastDlg::kAfterLabelId, {R::eFixed, 0, R::eXCenter}, {R::eFixed, 2003, R::eTop},
     {R::eWidth, 0, R::eXCenter}, {R::eHeight, 0, R::eBottom}},
    {CGammaContrastDlg::kBeforePictureId, {R::eFixed, 0, R::eXCenter}, {R::eFixed, 2004, R::eBottom},
     {R::eWidth, 0, R::eRight}, {R::eHeight, 0, R::eBottom}},
    {CGammaContrastDlg::kAfterPictureId, {R::eFixed, 0, R::eXCenter}, {R::eFixed, 2005, R::eBottom},
     {R::eWidth, 0, R::eRight}, {R::eHeight, 0, R::eBottom}},
    {CGammaContrastDlg::kContrastLabelId, {R::eFixed, 0, R::eLeft}, {R::eFixed, 0, R::eTop},
     {R::eFixed, 0, R::eRight}, {R::eHeight, 0, R::eTop}},
    {CGammaContrastDlg::kContrastSliderId, {R::eFixed, 0, R::eLeft}, {R::eFixed, 0, R::eTop},
     {R::eFixed, 0, R::eRight}, {R::eHeight, 0, R::eTop}},
    {CGammaContrastDlg::kContrastTextId, {R::eFixed, 2011, R::eRight}, {R::eFixed, 0, R::eTop},
     {R::eWidth, 0, R::eRight}, {R::eHeight, 0, R::eTop}},
    {CGammaContrastDlg::kGammaLabelId, {R::eFixed, 0, R::eLeft}, {R::eFixed, 0, R::eTop},
     {R::eFixed, 0, R::eRight}, {R::eHeight, 0, R::eTop}},
    {CGammaContrastDlg::kGammaSliderId, {R::eFixed, 0, R::eLeft}, {R::eFixed, 0, R::eTop},
     {R::eFixed, 0, R::eRight}, {R::eHeight, 0, R::eTop}},
    {CGammaContrastDlg::kGammaTextId, {R::eFixed, 2012, R::eRight}, {R::eFixed, 0, R::eTop},
     {R::eWidth, 0, R::eRight}, {R::eHeight, 0, R::eTop}},
    {CGammaContrastDlg::kResetId, {R::eFixed, 0, R::eXCenter}, {R::eFixed, 0, R::eTop},
     {R::eWidth, 0, R::eXCenter}, {R::eHeight, 0, R::eTop}},
};

// Every dialog constructed calls this, but the template is registered only on the first call;
// call_once also makes a concurrent caller wait until it is there.
void registerGammaContrastTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using D = CGammaContrastDlg;
        DialogTemplate dialog;
        dialog.cx = 211;
        dialog.cy = 182;
        dialog.style = WS_CHILD;
        dialog.items = {
            {L"Button", L"Image Transformations", D::kGroupId, 7, 7, 197, 162, WS_VISIBLE | BS_GROUPBOX},
            {L"Static", L"Before", D::kBeforeLabelId, 16, 21, 86, 9, WS_VISIBLE | SS_CENTER},
            {L"Static", L"After", D::kAfterLabelId, 108, 21, 86, 9, WS_VISIBLE | SS_CENTER},
            {L"Static", L"", D::kBeforePictureId, 18, 33, 85, 58, WS_VISIBLE | SS_BITMAP},
            {L"Static", L"", D::kAfterPictureId, 110, 33, 85, 58, WS_VISIBLE | SS_BITMAP},
            {L"Static", L"Contrast", D::kContrastLabelId, 16, 95, 40, 8, WS_VISIBLE},
            {L"Static", L"", D::kContrastTextId, 175, 109, 20, 8, WS_VISIBLE},
            {L"msctls_trackbar32", L"", D::kContrastSliderId, 13, 108, 158, 11, WS_VISIBLE | WS_TABSTOP},
            {L"Static", L"Brightness", D::kGammaLabelId, 16, 124, 40, 8, WS_VISIBLE},
            {L"Static", L"", D::kGammaTextId, 175, 135, 20, 8, WS_VISIBLE},
            {L"msctls_trackbar32", L"", D::kGammaSliderId, 13, 135, 158, 11, WS_VISIBLE | WS_TABSTOP},
            {L"Button", L"Reset", D::kResetId, 70, 150, 69, 12, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), D::kTemplateId, dialog);
    });
}

// The texts beside the sliders show the position, not the value: a contrast of 2.0 reads "-100".
CString positionText(int position)
{
    return CString(platform::wformat(L"%d", position));
}

} // namespace

CGammaContrastDlg::CGammaContrastDlg(CWnd* parent)
    : CCustomTabPageDialog(kTemplateId, CWidgetsApp::Module(), parent)
{
    registerGammaContrastTemplate();
}

// Values from 1 up are spaced linearly and values below 1 by their reciprocal, so that doubling
// and halving move the slider equally far. For 2.0, a is 100 and the position -100; for 0.5, a is
// 100 - 200 = -100 and the position 100. The sign is turned at the end because larger values lie
// on the left.
int CGammaContrastDlg::Scale(double value)
{
    // No position for values at or below 0 (an empty text reads as 0): the
    // middle, as for 1.
    if (!(value > 0.0) || !std::isfinite(value))
        return 0;
    const double a = value >= 1.0 ? value * 100.0 - 100.0 : 100.0 - 100.0 / value;
    // Halves round away from zero.
    const double t = std::trunc(a);
    // Adding the fraction a second time pushes it over the next whole number from one half on:
    // 50.5 becomes 51.0 and gives 51, while 50.4 becomes 50.8 and gives 50.
    return -static_cast<int>(std::trunc(a + (a - t)));
}

// Inverse of Scale up to its rounding to whole positions: -100 gives 200 / 100 = 2.0, 100 gives 1
// / 2.0 = 0.5 and 0 gives 1. The result is above 0 for every slider position.
float CGammaContrastDlg::Unscale(int position)
{
    const int n = -position;
    if (n >= 0)
        return (static_cast<float>(n) + 100.0f) / 100.0f;
    return 1.0f / ((static_cast<float>(std::abs(n)) + 100.0f) / 100.0f);
}

// Runs in both directions. The controls are bound first because the slider calls further down need
// their windows; saving then reads the positions from the sliders, loading moves the sliders to
// the stored positions.
void CGammaContrastDlg::DoDataExchange(CDataExchange* exchange)
{
    CCustomTabPageDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kContrastSliderId, m_contrastSlider);
    DDX_Control(exchange, kGammaSliderId, m_gammaSlider);
    DDX_Control(exchange, kAfterPictureId, m_afterPicture);
    DDX_Control(exchange, kBeforePictureId, m_beforePicture);
    DDX_Text(exchange, kContrastTextId, m_contrastText);
    DDX_Text(exchange, kGammaTextId, m_gammaText);
    if (exchange->m_bSaveAndValidate) {
        m_contrastPos = m_contrastSlider.GetPos();
        m_gammaPos = m_gammaSlider.GetPos();
    } else {
        m_contrastSlider.SetPos(m_contrastPos);
        m_gammaSlider.SetPos(m_gammaPos);
    }
}

BOOL CGammaContrastDlg::OnInitDialog()
{
    CCustomTabPageDialog::OnInitDialog();
    CRect page;
    GetClientRect(&page);
    m_resizer.Init(GetSafeHwnd(), &page, kGammaContrastLayout,
                   static_cast<int>(std::size(kGammaContrastLayout)), 0);

    UpdateData(false); // binds the controls
    const int left = Scale(kGammaContrastLargest);
    const int right = Scale(kGammaContrastSmallest);
    // The range has to stand before the stored positions are loaded into the sliders, since a
    // trackbar keeps its position within its range.
    m_contrastSlider.SetRange(left, right);
    m_gammaSlider.SetRange(left, right);
    // The picture is loaded twice on purpose: DrawAfterImage paints over m_afterBitmap and takes
    // m_beforeBitmap as its unchanged source.
    MaskedBitmap::LoadFromIconStore(m_afterBitmap, kGammaContrastPicture);
    MaskedBitmap::LoadFromIconStore(m_beforeBitmap, kGammaContrastPicture);
    m_afterPicture.SetBitmap(m_afterBitmap);
    m_beforePicture.SetBitmap(m_beforeBitmap);

    // A text that does not start with a number reads as 0, which Scale turns into the middle
    // position.
    m_contrastPos = Scale(std::wcstod(m_contrastValue.str().c_str(), nullptr));
    m_gammaPos = Scale(std::wcstod(m_gammaValue.str().c_str(), nullptr));
    m_contrastText = positionText(m_contrastPos);
    m_gammaText = positionText(m_gammaPos);

    UpdateData(false);
    // The tick marks at 100 and -100 stand for the values 0.5 and 2.
    m_contrastSlider.SetTic(kTicMark);
    m_gammaSlider.SetTic(kTicMark);
    m_contrastSlider.SetTic(-kTicMark);
    m_gammaSlider.SetTic(-kTicMark);
    UpdateData(false);
    DrawAfterImage();
    return true;
}

// Paints the unchanged picture through the current gamma and contrast into m_afterBitmap. Starting
// from m_beforeBitmap each time keeps successive slider movements from adding up. It also sets the
// two position texts, but only in the members; the caller shows them with UpdateData(false).
void CGammaContrastDlg::DrawAfterImage()
{
    if (!m_afterBitmap.GetSafeHandle() || !m_beforeBitmap.GetSafeHandle())
        return;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* previous = memory.SelectObject(&m_afterBitmap);
    {
        std::unique_ptr<Gdiplus::Bitmap> before = Gdiplus::Bitmap::FromHBITMAP(m_beforeBitmap);
        Gdiplus::ImageAttributes attributes;
        attributes.SetGamma(Unscale(m_gammaPos));
        // Contrast around mid-grey: each colour scaled by c and moved by
        // (1 - c) / 2.
        const float c = Unscale(m_contrastPos);
        Gdiplus::ColorMatrix matrix;
        // Row 4 of the matrix is added to the scaled colour. With c = 2 the offset is -0.5, so
        // mid-grey stays at 0.5 * 2 - 0.5 = 0.5 while 0.75 rises to 1.0; with c = 0.5 the offset
        // is 0.25, and black to white shrinks to 0.25 to 0.75.
        for (int i = 0; i < 3; ++i) {
            matrix.m[i][i] = c;
            matrix.m[4][i] = (1.0f - c) / 2.0f;
        }
        // Alpha passes through unchanged.
        matrix.m[3][3] = 1.0f;
        matrix.m[4][4] = 1.0f;
        attributes.SetColorMatrix(&matrix);
        Gdiplus::Graphics graphics(&memory);
        if (before) {
            const int width = static_cast<int>(before->image().width());
            const int height = static_cast<int>(before->image().height());
            graphics.DrawImage(before.get(), Gdiplus::Rect{0, 0, width, height}, 0, 0, width, height,
                               Gdiplus::UnitPixel, &attributes);
        }
        const Gdiplus::Pen frame(Gdiplus::Color(0, 0, 0), kGammaFramePen);
        graphics.DrawRectangle(&frame, 0.0f, 0.0f, static_cast<float>(kGammaFrameSize),
                               static_cast<float>(kGammaFrameSize));
    }
    // The inner block has ended by now, so the Graphics object is gone before its bitmap leaves
    // the device context. The bitmap is taken out before the control gets it, because GDI does not
    // let a bitmap be used freely while it is selected.
    memory.SelectObject(previous);
    m_afterPicture.SetBitmap(m_afterBitmap);
    m_contrastText = positionText(m_contrastPos);
    m_gammaText = positionText(m_gammaPos);
}

// Both sliders report through WM_HSCROLL. The handler does not ask which one moved, as it reads
// both positions anyway.
LRESULT CGammaContrastDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL) {
        OnHScroll();
        return 0;
    }
    return CCustomTabPageDialog::WindowProc(message, wParam, lParam);
}

// SendMessage returns only after the parent has handled the message, so the parent may call
// GetContrast and GetGamma from its handler.
void CGammaContrastDlg::SignalModified()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(kPageModified, 0, 0);
}

// The order matters: fetch the positions, redraw and renew the texts from them, show the texts,
// and only then tell the parent.
void CGammaContrastDlg::OnHScroll()
{
    UpdateData(true);
    DrawAfterImage();
    UpdateData(false);
    SignalModified();
}

BOOL CGammaContrastDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(static_cast<LPARAM>(wParam)) == kResetId) {
        OnReset();
        return true;
    }
    return CCustomTabPageDialog::OnCommand(wParam, lParam);
}

// Position 0 is the value 1 for both settings. The sliders are moved by UpdateData(false) before
// the parent is told, since the getters read the sliders and would otherwise still return the old
// values.
void CGammaContrastDlg::OnReset()
{
    m_contrastPos = 0;
    m_gammaPos = 0;
    m_contrastText = L"0";
    m_gammaText = L"0";
    DrawAfterImage();
    UpdateData(false);
    SignalModified();
}

// While the slider has a window its position counts; otherwise the stored one does. The text has
// six decimals, for example "2.000000" for position -100.
CString CGammaContrastDlg::GetContrast()
{
    if (m_contrastSlider.GetSafeHwnd())
        m_contrastPos = m_contrastSlider.GetPos();
    m_contrastValue = CString(platform::wformat(L"%f", static_cast<double>(Unscale(m_contrastPos))));
    return m_contrastValue;
}

CString CGammaContrastDlg::GetGamma()
{
    if (m_gammaSlider.GetSafeHwnd())
        m_gammaPos = m_gammaSlider.GetPos();
    m_gammaValue = CString(platform::wformat(L"%f", static_cast<double>(Unscale(m_gammaPos))));
    return m_gammaValue;
}
