/*
 * Walks the operator through touch calibration as a small state machine whose state is m_step.
 * Show sets it back to the start prompt, each left-button press goes through WindowProc to
 * advance, and advance raises the step, sends the board its next command and asks for a repaint.
 * Draw only reads the step, to choose the target and text. The last step stores the outcome text
 * and starts the timer that hides the page.
 */
#include "console/TouchPanelCalibration.h"

#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchSerialDriver.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr int kCalibrationPanelType = 19;
constexpr COLORREF kCalibrationTargetColour = RGB(255, 255, 255);
constexpr COLORREF kCalibrationMessageColour = RGB(2, 255, 2);
// The cross reaches 8 pixels each side of its centre.
constexpr int kCalibrationTargetArm = 8;
constexpr int kCalibrationFontSize = 32;
const CRect kCalibrationMessageRect(30, 50, 610, 298);

// Constructed during static initialisation; it ties the panel type to the function that makes this
// page.
const TouchPanelRegistration g_calibrationRegistration(kCalibrationPanelType,
                                                       &MakeTouchPage<CTouchPanelCalibration>);

} // namespace

const CTouchPanelCalibration::TargetTable CTouchPanelCalibration::kWideTargets = {
    CPoint(15, 461), CPoint(320, 10), CPoint(620, 240)};
const CTouchPanelCalibration::TargetTable CTouchPanelCalibration::kQuarroTargets = {
    CPoint(15, 581), CPoint(400, 10), CPoint(780, 300)};

CTouchPanelCalibration::CTouchPanelCalibration()
    : m_targets(kWideTargets)
{
}

CTouchPanelCalibration::~CTouchPanelCalibration()
{
    if (GetSafeHwnd())
        KillTimer(kCloseTimerId);
}

void CTouchPanelCalibration::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show || !m_params->modeVariables)
        return;
    const EConsoleType console = utilsOrvena::GetConsoleType();
    // The build test comes first, so a Morvik build takes the Quarro table whatever console type
    // is reported. A type named in neither branch keeps the table already in m_targets.
    if (utilsOrvena::isMorvikBuild() || console == eConsoleQuarro)
        m_targets = kQuarroTargets;
    else if (console == eConsoleVelmora || console == eConsoleWQZ)
        m_targets = kWideTargets;
    m_step = kStartStep;
    Invalidate();
}

LRESULT CTouchPanelCalibration::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        advance();
        return 0;
    }
    if (message == WM_TIMER && wParam == kCloseTimerId) {
        KillTimer(kCloseTimerId);
        Show(0, false, nullptr, true);
        return 0;
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

void CTouchPanelCalibration::advance()
{
    // Once finished, further presses are ignored, so the matrix is set once per run and the
    // closing timer is not restarted.
    if (m_step >= kFinishedStep)
        return;
    ++m_step;
    Invalidate();
    // Only the matrix decides the outcome; a point the board refused shows
    // up there.
    CTouchSerialDriver* board = CTouchSerialDriver::GetInstance();
    // The switch sees the step already raised: the press on the start prompt makes it 1 and sends
    // Calibrate0 as target 1 comes up, and the press at step 3 makes it 4 and lands in default.
    switch (m_step) {
    case 1: board->Calibrate0(); break;
    case 2: board->Calibrate1(); break;
    case 3: board->Calibrate2(); break;
    default:
        m_message = GetStr(board->SetCaliMatrix() ? "touchscreen.calibrateokmsg" : "touchscreen.calibratefailmsg");
        Invalidate();
        SetTimer(kCloseTimerId, kCloseDelayMs);
        break;
    }
}

void CTouchPanelCalibration::Draw(CDC* dc)
{
    if (!dc)
        return;
    dc->FillSolidRect(CRect(0, 0, m_windowRect.Width(), m_windowRect.Height()), m_info.bkColor);
    if (m_step == kStartStep) {
        m_message = GetStr("touchscreen.calibratepromptbegin");
    } else if (m_step < kFinishedStep) {
        // Steps count from 1 and the table from 0, so step 3 draws m_targets[2]. At the finished
        // step neither branch runs, which keeps the result text that advance stored.
        drawTarget(*dc, m_targets[static_cast<std::size_t>(m_step - 1)]);
        m_message = GetStr("touchscreen.calibrateprompt", m_step);
    }
    CFont font;
    font.CreatePointFont(kCalibrationFontSize * 10, L"Arial");
    CFont* previousFont = dc->SelectObject(&font);
    const int previousMode = dc->SetBkMode(OPAQUE);
    const COLORREF previousBack = dc->SetBkColor(m_info.bkColor);
    const COLORREF previousText = dc->SetTextColor(kCalibrationMessageColour);
    dc->DrawText(m_message.str(), kCalibrationMessageRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    dc->SetTextColor(previousText);
    dc->SetBkColor(previousBack);
    dc->SetBkMode(previousMode);
    // The local font must leave the device context before it is destroyed at the end of this
    // function.
    dc->SelectObject(previousFont);
}

void CTouchPanelCalibration::drawTarget(CDC& dc, const CPoint& target) const
{
    CPen pen(PS_SOLID, 1, kCalibrationTargetColour);
    CPen* previous = dc.SelectObject(&pen);
    dc.MoveTo(target.x - kCalibrationTargetArm, target.y);
    // LineTo leaves out its end point, hence the extra 1: for x = 15 the line runs from 7 to 24
    // and paints pixels 7 to 23, eight on each side of the centre.
    dc.LineTo(target.x + kCalibrationTargetArm + 1, target.y);
    dc.MoveTo(target.x, target.y - kCalibrationTargetArm);
    dc.LineTo(target.x, target.y + kCalibrationTargetArm + 1);
    dc.SelectObject(previous);
}
