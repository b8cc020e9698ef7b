/*
 * Reads the Doppler settings of the zone, hands them to the static state of CDopplerScaling and
 * draws the velocity scale from what that class computes. UpdateZone is the only writer here, and
 * DrawVelocityScale reads the pixel baseline and velocity per pixel back, so an update has to come
 * before a meaningful draw. Draw and DrawMask share DrawScale and differ only in the flag that
 * picks the ink.
 */
#include "Zones/CZoneSpectrumScale.h"

#include "Zones/CAttrDlgDopScale.h"
#include "commonui/CDopplerScaling.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/VariableUtility.h"

#include <string>

namespace {

constexpr EVarAccess kSpectrumScaleReadWrite = static_cast<EVarAccess>(-1);
constexpr int kSpectrumScaleBins = 128;

} // namespace

CZoneSpectrumScale::CZoneSpectrumScale(const ZoneInfo& info) : CZoneMScale(info)
{
    // Marks the settings as unset with -1, which keeps DrawBaseline from drawing until an update
    // or a copy supplies values.
    CopyScale(nullptr);
}

void CZoneSpectrumScale::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneMScale::GetVariablesToAssign(list);
    for (const char* id : {"Baseline", "PRP", "PW Tx Freq", "Correction angle", "Invert"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
    // Needs write access because ShowPropertiesDlg stores the chosen colour.
    VariableUtility::AddAssignment(list, "Trace Color", VARTYPE_COLOR, kSpectrumScaleReadWrite);
}

void CZoneSpectrumScale::UpdateZone(bool force)
{
    const int h = m_clientRect.Height();
    m_baseline = GetIntVariable("Baseline", 0, 0, nullptr, nullptr);
    m_lrp = GetIntVariable("LRP", -1, -1, nullptr, nullptr);
    m_fftSize = kSpectrumScaleBins;
    m_invert = GetIntVariable("Invert", 0, 0, nullptr, nullptr) != 0;
    m_prp = GetIntVariable("PRP", 0, 0, nullptr, nullptr);
    CDopplerScaling::SetPWPRP(m_prp);
    m_txFreq = GetIntVariable("PW Tx Freq", 0, 0, nullptr, nullptr);
    CDopplerScaling::SetPWFreq(m_txFreq);
    m_correctionAngle = GetIntVariable("Correction angle", -1, -1, nullptr, nullptr);
    CDopplerScaling::SetPWVesselAngle(m_correctionAngle);
    CDopplerScaling::SetPWFFT(kSpectrumScaleBins);
    CDopplerScaling::SetPWDisplayHeight(h);
    CDopplerScaling::SetVecDopScaleFactor(1.0);
    CDopplerScaling::SetPWLRP(m_lrp);
    CDopplerScaling::SetVSound(GetIntVariable("Sound Velocity", 1540, 1540, nullptr, nullptr));
    // The same half height is the zero row in DrawBaseline, so both must change together.
    CDopplerScaling::SetBaselineStartPos(h / 2);
    // Comes after the publishing, so whatever the base update does already finds the new scaling.
    CZoneMScale::UpdateZone(force);
}

void CZoneSpectrumScale::CopyScale(const CZoneSpectrumScale* other)
{
    if (!other) {
        // m_invert is left as it was.
        m_baseline = m_fftSize = m_prp = m_txFreq = m_correctionAngle = -1;
        return;
    }
    m_baseline = other->m_baseline;
    m_fftSize = other->m_fftSize;
    m_prp = other->m_prp;
    m_txFreq = other->m_txFreq;
    m_correctionAngle = other->m_correctionAngle;
    m_invert = other->m_invert;
}

void CZoneSpectrumScale::CopyInit(const CSupportECGSync* other)
{
    CZoneMScale::CopyInit(other);
    // A null source or a zone of another type makes the cast null, which resets the settings to
    // -1.
    CopyScale(dynamic_cast<const CZoneSpectrumScale*>(other));
}

int CZoneSpectrumScale::ShowPropertiesDlg()
{
    CAttrDlgDopScale dialog;
    dialog.m_tracePicker.SetBkColour(GetColorVariable("Trace Color", RGB(255, 255, 255)));
    const int result = dialog.DoModal();
    if (result == IDOK)
        SetVariable("Trace Color", dialog.m_tracePicker.GetBkColour());
    return result;
}

int CZoneSpectrumScale::LabelStep(int n)
{
    // Pairs of inclusive upper limit and step, in rising order because the first match wins: 160
    // gives 20, 161 gives 50, and anything above 3000 gives 1000. The result is always positive,
    // which the tick loops need to end.
    static constexpr int kLimits[][2] = {{10, 2},    {30, 5},     {60, 10},    {160, 20},
                                         {300, 50}, {600, 100}, {1600, 200}, {3000, 500}};
    for (const auto& limit : kLimits)
        if (n <= limit[0])
            return limit[1];
    return 1000;
}

void CZoneSpectrumScale::DrawTick(CDC* dc, int y, bool plus, int k, bool mask)
{
    const COLORREF ink = Ink(kScaleColor, mask);
    DrawLine(dc, 0, y, 7, y, ink);
    // The upright stroke crosses the tick at its middle and turns it into a plus sign.
    if (plus)
        DrawLine(dc, 3, y - 3, 3, y + 4, ink);
    DrawLabel(dc, 9, y - 6, std::to_wstring(k));
}

void CZoneSpectrumScale::DrawVelocityScale(CDC* dc, bool mask)
{
    const int h = m_clientRect.Height();
    const int d = static_cast<int>(CDopplerScaling::GetPixelBaseline(m_baseline));
    const double v = CDopplerScaling::GetVelPerPixel();
    // Velocity per pixel times rows, times 100 for cm/s: up is the span above the baseline row d,
    // down the span below it.
    const double up = v * d * 100;
    const double down = v * (h - d) * 100;
    CFont font;
    font.CreatePointFont(80, L"Arial");
    CFont* previous = dc->SelectObject(&font);
    dc->SetTextColor(Ink(kLabelColor, mask));
    DrawLabel(dc, 1, d - 12, L"cm/s");
    // Without a positive scale only the unit is drawn; this also avoids dividing by zero.
    if (v > 0) {
        // Pixels per 10 cm/s. With v = 0.01, h = 200 and d = 100, p is 10, both spans are 100 and
        // the step is 50, so the upper tick for 50 lands on row 50.
        const double p = 0.1 / v;
        const int step = LabelStep(static_cast<int>(up + down));
        for (int k = step; k < up; k += step)
            DrawTick(dc, static_cast<int>(d - k / 10.0 * p), !m_invert, k, mask);
        for (int k = step; k < down; k += step)
            DrawTick(dc, static_cast<int>(d + k / 10.0 * p), m_invert, k, mask);
    }
    // The local font must be out of the device context before it is destroyed.
    dc->SelectObject(previous);
}

void CZoneSpectrumScale::DrawBaseline(CDC* dc, bool mask)
{
    // The second test prevents a division by zero for sizes from -1 to 1.
    if (m_baseline == -1 || m_fftSize / 2 == 0)
        return;
    const int half = m_clientRect.Height() / 2;
    // The baseline counts bins from the middle, positive downwards. At height 256 with 128 bins a
    // bin is 2 pixels high, so baseline 16 gives row 160.
    const int y = static_cast<int>(static_cast<double>(half) / (m_fftSize / 2) * m_baseline + half);
    DrawLine(dc, m_clientRect.left, y, m_clientRect.right, y, Ink(kLabelColor, mask));
}

void CZoneSpectrumScale::DrawScale(CDC* dc, bool mask)
{
    BeginDrawing(dc, mask);
    DrawCursorWhenFrozen(dc, mask);
    DrawTimeScale(dc, mask);
    DrawVelocityScale(dc, mask);
    DrawBaseline(dc, mask);
}

void CZoneSpectrumScale::Draw(CDC* dc)
{
    DrawScale(dc, false);
}

void CZoneSpectrumScale::DrawMask(CDC* dc)
{
    DrawScale(dc, true);
}
