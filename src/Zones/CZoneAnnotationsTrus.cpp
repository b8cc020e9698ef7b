// The TRUS template grid of the annotations zone.
#include "Zones/CZoneAnnotations.h"

#include "actions/ActionState.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

namespace {

constexpr const wchar_t* kTrusSettings = L"Settings\\Annotations";
constexpr int kTrusPitchMicrons = 5000;
constexpr int kTrusColumns = 13;
constexpr int kTrusRows = 12;
constexpr int kTrusProbeId = 13;
constexpr int kTrusLabelGap = 10;

} // namespace

// Sends the same value for both state types: 1 only in mode 0 with the matching probe, otherwise
// 0.
void CZoneAnnotations::SignalTrusStates()
{
    const int offered = CurrentMode() == 0 && m_probe && m_probe->getId() == kTrusProbeId ? 1 : 0;
    const std::wstring sender = GetName(true);
    ActionState::Signal(ActionStateInfo(sender, ActionStateType(3), L"TRUS"), offered);
    ActionState::Signal(ActionStateInfo(sender, ActionStateType(2), L"TRUS"), offered);
}

// Moves the grid by one line sideways or by two depth units up or down. Action 15 is right, 16
// left and 17 up; anything else counts as down. A locked grid stays where it is.
void CZoneAnnotations::MoveTrus(int action)
{
    // The moves count in the probe's lines: without a probe there are none.
    if (!m_trusOn || m_trusLock || !m_probe)
        return;
    const int half = m_probe->m_numberOfElements / 2;
    const bool mirrored = (m_flip & 1) != 0;
    const bool upsideDown = (m_flip & 2) != 0;
    const bool right = action == 15;
    const bool left = action == 16;
    if (right || left) {
        // Directions are meant as seen on screen, so a mirrored image swaps which way the line
        // offset changes. The vertical branch does the same with the second flip bit.
        if (right != mirrored) {
            if (m_trusX >= half - 1)
                return;
            ++m_trusX;
        } else {
            if (m_trusX < 1 - half)
                return;
            --m_trusX;
        }
    } else {
        const bool up = action == 17;
        if (up != upsideDown) {
            // Depth changes in steps of two, so stopping at 1 or less keeps it from going
            // negative.
            if (m_trusY <= 1)
                return;
            m_trusY -= 2;
        } else {
            m_trusY += 2;
        }
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::SaveTrus()
{
    if (!m_trusOn || m_trusLock)
        return;
    sysutil::WriteProfileInt(kTrusSettings, L"TRUSX", m_trusX);
    sysutil::WriteProfileInt(kTrusSettings, L"TRUSY", m_trusY);
    BalloonMessageService(__FILE__, "CZoneAnnotations::SaveTrus", __LINE__, true,
                          BalloonMessageService::eInformation)(L"%s",
                                                               GetStr("balloon.trusgridsaved.msg").str().c_str());
}

// Lays out the grid from its first row at the stored depth, drops the rows that do not fit, then
// draws the dots and the labels on both sides. Upside down, the rows run upwards from the first
// one, so direction and the limits are reversed.
void CZoneAnnotations::DrawTRUS(CDC* dc)
{
    if (m_microns.x == 0 || m_microns.y == 0 || !m_probe)
        return;
    // Converts the pitch to whole pixels: at 100 microns per pixel the dots stand 50 apart. A zero
    // scale was refused above, as it would divide by zero here.
    const int dx = kTrusPitchMicrons / m_microns.x;
    const int dy = kTrusPitchMicrons / m_microns.y;
    // Pixels larger than the pitch leave no rows apart to fit.
    if (dy <= 0)
        return;
    const int middle = m_probe->m_numberOfElements / 2;
    const int centre = PixelOf(middle + m_trusX, 0, m_bSamplingFreq, m_bDeviationAngle, m_flip).x;
    const int y0 = PixelOf(middle, m_trusY, m_bSamplingFreq, m_bDeviationAngle, m_flip).y;
    const bool upsideDown = (m_flip & 2) != 0;
    const int direction = upsideDown ? -1 : 1;
    const CRect& zone = m_clientRect;

    // Rows are given up in pairs, so their number stays even. With y0 at 100, dy 50 and the bottom
    // at 600, the last row moves from 650 to 550 and 10 of the 12 remain.
    int last = y0 + direction * (kTrusRows - 1) * dy;
    if (!upsideDown)
        while (last > zone.bottom && last >= y0)
            last -= 2 * dy;
    else
        while (last < zone.top && last <= y0)
            last += 2 * dy;
    // A grid that cannot fit one row shows nothing.
    if ((!upsideDown && last < y0) || (upsideDown && last > y0))
        return;

    const int firstColumn = centre - (kTrusColumns / 2) * dx;
    const int lastColumn = centre + (kTrusColumns / 2) * dx;
    int rows = 0;
    for (int y = y0; upsideDown ? y >= last : y <= last; y += direction * dy) {
        ++rows;
        for (int column = 1; column <= kTrusColumns; ++column) {
            const int x = firstColumn + (column - 1) * dx;
            // Dots where an odd row meets an odd column are drawn larger; these are the rows and
            // columns that carry labels.
            const int r = column % 2 == 1 && rows % 2 == 1 ? 2 : 1;
            dc->Ellipse(CRect(x - r, y - r, x + r, y + r));
        }
    }

    const bool mirrored = (m_flip & 1) != 0;
    // Only the odd columns are lettered, seven in all: G down to A from left to right, or A up to
    // G when mirrored.
    wchar_t letter = mirrored ? L'A' : static_cast<wchar_t>(L'A' + (kTrusColumns - 1) / 2);
    for (int column = 1; column <= kTrusColumns; column += 2) {
        const std::wstring text(1, letter);
        const CSize size = dc->GetTextExtent(text);
        const int x = firstColumn + (column - 1) * dx - size.cx / 2;
        int above = 0;
        int below = 0;
        if (!upsideDown) {
            // A label that would leave the zone is pushed back inside, even if it then covers some
            // dots.
            above = y0 - size.cy - 2 < zone.top ? 0 : y0 - size.cy - 2;
            below = last + 2 + size.cy > zone.bottom ? zone.bottom - size.cy : last + 2;
        } else {
            above = y0 + 2 + size.cy > zone.bottom ? zone.bottom - size.cy : y0 + 2;
            below = last - size.cy - 2 < 0 ? 0 : last - size.cy - 2;
        }
        dc->TextOut(x, above, text);
        dc->TextOut(x, below, text);
        letter = static_cast<wchar_t>(mirrored ? letter + 1 : letter - 1);
    }

    for (int row = 1; row <= rows; row += 2) {
        const int y = y0 + direction * (row - 1) * dy;
        // Odd rows are numbered in sequence, so rows 1, 3 and 5 read 1, 2 and 3, and ten rows end
        // with 5.
        const std::wstring text = platform::wformat(L"%d", (row + 1) / 2);
        const CSize size = dc->GetTextExtent(text);
        const int leftX = std::max(firstColumn - static_cast<int>(size.cx) - kTrusLabelGap, 0);
        int rightX = lastColumn + kTrusLabelGap;
        if (rightX + size.cx > zone.right)
            rightX = zone.right - size.cx;
        dc->TextOut(leftX, y - size.cy / 2, text);
        dc->TextOut(rightX, y - size.cy / 2, text);
    }
}
