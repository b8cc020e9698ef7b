/*
 * Keeps a gate on a scan line in step between the pointer, the assigned variables and the image
 * and colour box limits. UpdateZone reads the variables, turns microns into B samples and fits the
 * gate to both rectangles. Pointer input arrives through PlaceLine, which moves the gate in
 * memory, sets m_dragging and usually starts a short timer; OnTimer then commits through
 * UpdatePositions, which writes the variables and clears m_dragging. DoAction shows, hides and
 * steps the line by numeric codes. m_gateStart and m_gateSamples are the working copy in samples,
 * while m_svStart and m_svSize hold the same gate in microns.
 */
#include "Zones/CZoneSampleVolume.h"

#include "Presets/CModeVariableCollection.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneColorBox.h"
#include "Zones/CZoneFocus.h"
#include "actions/ActionState.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/MouseCapture.h"
#include "commonui/PrecisionMouse.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/CursorPosition.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <algorithm>

namespace {

// Casting -1 sets every bit, so a variable assigned with this value carries all access flags.
constexpr EVarAccess kSampleVolumeReadWrite = static_cast<EVarAccess>(-1);
constexpr int kSampleVolumeClock = 40000000;

// The drawing code compares CurrentMode() with the same numbers written as plain literals (0, 1,
// 2, 11, 14, 15, 19), so a value changed here must be changed there too.
enum SampleVolumeMode : int {
    kSvB = 0,
    kSvM = 1,
    kSvColor = 2,
    kSvPulsedWave = 3,
    kSvTriplex = 4,
    kSvDualColor = 9,
    kSvContinuousWave = 11,
    kSvTriplexCW = 14,
    kSvColorM = 15,
    kSvVectorDoppler = 19
};

bool svColourMode(int mode)
{
    return mode == kSvColor || mode == kSvTriplex || mode == kSvDualColor || mode == kSvTriplexCW ||
           mode == kSvColorM;
}

// Returns true when the value had to move. The lower limit is applied last, so it wins if the
// range is inverted, as with a colour box narrower than the two margins: low 12 and high 8 give
// 12.
bool svClampInto(int& value, int low, int high)
{
    const int clamped = std::max(low, std::min(value, high));
    const bool changed = clamped != value;
    value = clamped;
    return changed;
}

} // namespace

CZoneSampleVolume::CZoneSampleVolume(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    MouseCapture::Register(this);
}

CZoneSampleVolume::~CZoneSampleVolume()
{
    // A pending commit is dropped here, not flushed: a gate moved within the last timer interval
    // is not written to the variables.
    if (m_commitTimer && GetSafeHwnd())
        KillTimer(kCommitTimer);
    // The constructor registered the raw this pointer, so it has to be withdrawn before the object
    // goes away.
    MouseCapture::Forget(this);
    PrecisionMouse::ClearPosition();
}

int CZoneSampleVolume::OnCreate()
{
    const int result = CZoneOnDisplay::OnCreate();
    // The point size is given in tenths, so 110 is 11 points. The font is made only after the base
    // window exists; -1 is passed on as the base class's failure.
    if (result != -1)
        m_labelFont.CreatePointFont(110, L"Arial Bold");
    return result;
}

// The first list holds what this zone steps or writes, the second what it merely follows. A
// variable moved to the second list would lose the write access that UpdateVariable, Increment and
// Decrement work with here.
void CZoneSampleVolume::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    for (const char* id : {"Line position", "Line angle", "SV Start", "Virtual Gates", "Virtual Gate Start",
                           "Virtual Gate Spacing", "Focus Depth", "Correction angle", "SV Size", "B RF Decimation"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kSampleVolumeReadWrite);
    for (const char* id : {"Image Flip", "Mode Update", "Sector", "SDUV Lines", "SDUV Spacing"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

// Microns per B sample: "SV Start" and "SV Size" are divided by it to get samples and multiplied
// by it to get back. UpdateZone skips the conversion while the result is not positive, which
// avoids a division by zero.
double CZoneSampleVolume::SampleSize() const
{
    return sysutil::GetSampleSize(m_bSamplingFreq, m_soundVelocity);
}

// B samples per colour sample, needed because the colour box counts depth in its own samples. With
// 40 MHz for B and 10 MHz for colour the scale is 4, so colour row 100 is B sample 400. Without a
// colour frequency both grids count as equal.
double CZoneSampleVolume::ColorScale() const
{
    return m_colorSamplingFreq > 0 ? static_cast<double>(m_bSamplingFreq) / m_colorSamplingFreq : 1.0;
}

// The rectangle has no width: left and right are both the line position, top and bottom are the
// ends of the gate. PlaceLine and GetPrecisionPoint both use its handle 0, so the point read back
// is the one that gets dragged.
CRect CZoneSampleVolume::GateRect() const
{
    return CRect(m_linePosition, m_gateStart, m_linePosition, m_gateStart + m_gateSamples);
}

// Rounds the length up to a multiple of unit clock periods, then converts back to samples. At a
// 40000000 clock and 20000000 sampling there are 2 periods per sample, so 101 samples are 202
// periods, rounded up in fours to 204, which gives 102 samples.
int CZoneSampleVolume::QuantiseGate(int samples, int clock, int samplingFrequency, int unit)
{
    if (samplingFrequency <= 0)
        return samples;
    const int periods = clock / samplingFrequency;
    // A sample shorter than one clock period cannot be counted in periods.
    if (periods <= 0)
        return samples;
    return unit * sysutil::CeilDivide(samples * periods, unit) / periods;
}

void CZoneSampleVolume::UpdateZone(bool force)
{
    // Taken before the base class update so that CheckSVImageRect can tell whether the image depth
    // changed. A forced update uses 0, so any image with a positive bottom counts as changed.
    const int previousBottom = force ? 0 : m_bImageRect.bottom;
    // The value -1 switches off the commit further down, so a forced update does not write
    // positions merely because the mode update differs from an old reading.
    const int previousModeUpdate = force ? -1 : m_modeUpdate;
    m_lineDotSpacing = sysutil::GetProfileIntW(L"Settings\\Display", L"SVLineSpacing", 2500);
    m_lineColor = static_cast<COLORREF>(sysutil::GetProfileIntW(L"Settings\\Display", L"SVLineColor", 0xE6E6E6));
    m_modeUpdate = GetIntVariable("Mode Update", -1, -1, nullptr, nullptr);
    m_correctionAngle = GetIntVariable("Correction angle", 0, 0, nullptr, nullptr);
    const int flip = GetIntVariable("Image Flip", 0, 0, nullptr, nullptr);
    const bool flipped = flip != m_flip;
    m_flip = flip;
    // A flip mirrors the gate on screen, so a locked cursor has to follow it. GetLockPosition is
    // called for that side effect and its point is dropped; m_flip must already hold the new
    // value.
    if (flipped && IsLocked()) {
        CPoint point;
        GetLockPosition(point);
    }
    m_lineAngle = GetIntVariable("Line angle", -1, -1, nullptr, nullptr);
    m_sector = GetIntVariable("Sector", 100, 100, nullptr, nullptr);
    // During a drag the stored values are older than the pointer position, and reading them would
    // pull the line back. UpdatePositions ends this state once it has written the new values.
    if (!m_dragging) {
        m_linePosition = GetIntVariable("Line position", 0, 0, nullptr, nullptr);
        m_svStart = GetIntVariable("SV Start", 0, 0, nullptr, nullptr);
    }
    m_virtualGates = GetIntVariable("Virtual Gates", 0, 0, nullptr, nullptr);
    m_virtualGateSpacing = GetIntVariable("Virtual Gate Spacing", 0, 0, nullptr, nullptr);
    // Falls back to the gate's own start when the variable gives no value, which is why m_svStart
    // is read first.
    m_virtualGateStart = GetIntVariable("Virtual Gate Start", m_svStart, m_svStart, nullptr, nullptr);
    if (previousModeUpdate != -1 && previousModeUpdate != m_modeUpdate)
        UpdatePositions();
    CZoneOnDisplay::UpdateZone(force);
    m_svSize = GetIntVariable("SV Size", 0, 0, nullptr, nullptr);
    m_rfDecimation = GetIntVariable("B RF Decimation", 1, 1, nullptr, nullptr);
    const double sample = SampleSize();
    if (sample > 0.0) {
        m_gateSamples = QuantiseGate(static_cast<int>(m_svSize / sample), kSampleVolumeClock, m_bSamplingFreq, 4);
        // Only a forced update takes the gate start from the stored microns; otherwise the
        // position in samples stands. Setting m_modeUpdate to 0 keeps UpdatePositions below from
        // moving the focus, and makes the next unforced update commit if the variable reads
        // anything but 0 or a drag has not changed that.
        if (force) {
            m_modeUpdate = 0;
            m_gateStart = static_cast<int>(m_svStart / sample);
        }
        m_virtualGateStartSamples = static_cast<int>(m_virtualGateStart / sample);
        m_virtualGateSpacingSamples = static_cast<int>(m_virtualGateSpacing / sample);
    }
    bool changed = false;
    // The colour box comes first and the image second, so the image limits have the last word. A
    // locked zone skips the colour box, since PlaceLine moves the box after the gate instead of
    // holding the gate inside it.
    if (!m_colorImageRect.IsRectEmpty() && !IsLocked())
        changed = CheckSVColorBox();
    // The call stands left of the || on purpose: the other way round, a change made by the colour
    // box would skip the image check.
    changed = CheckSVImageRect(previousBottom) || changed;
    if (changed)
        UpdatePositions();
    CDopplerScaling::SetPWVesselAngle(m_correctionAngle);
    if (GetSafeHwnd())
        Invalidate();
}

// Fits gate and line into the B image and returns true if the start, length or line moved. It
// writes "SV Size" itself but leaves "SV Start" and "Line position" to the caller, which runs
// UpdatePositions on true.
bool CZoneSampleVolume::CheckSVImageRect(int previousBottom)
{
    const CRect& b = m_bImageRect;
    // Before the image has a height there is nothing to fit the gate to: a
    // gate cut to nothing would overwrite the stored size.
    if (b.Height() <= 0)
        return false;
    const double sample = SampleSize();
    const int mode = CurrentMode();
    const int oldStart = m_gateStart;
    const int oldLength = m_gateSamples;
    // In M mode a gate that filled the old image keeps filling it when the depth changes: start 0
    // and length 2000 with an old bottom of 2000 grow to cover a new bottom of 3000. In colour M
    // the gate spans the image on every check.
    const bool wholeImage =
        mode == kSvColorM ||
        (mode == kSvM && b.bottom != previousBottom && m_gateSamples == previousBottom && m_gateStart == 0);
    if (wholeImage) {
        m_gateStart = b.top;
        m_gateSamples = QuantiseGate(b.Height(), kSampleVolumeClock, m_bSamplingFreq, 4);
    } else {
        // The order matters: the gate is first pushed up from the bottom edge, then held at the
        // top, and only then shortened. A gate that is merely too deep therefore keeps its length
        // and moves, and only one taller than the image is cut.
        if (m_gateStart + m_gateSamples > b.bottom)
            m_gateStart = b.bottom - m_gateSamples;
        if (m_gateStart < b.top)
            m_gateStart = b.top;
        if (m_gateSamples > b.Height())
            m_gateSamples = QuantiseGate(b.Height(), kSampleVolumeClock >> std::clamp(m_rfDecimation, 0, 30),
                                         m_bSamplingFreq, 2);
    }
    // Written only on a real change of length, so that rounding between microns and samples does
    // not alter the stored size on each update.
    if (m_gateSamples != oldLength) {
        m_svSize = static_cast<int>(m_gateSamples * sample);
        UpdateVariable("SV Size", m_svSize, nullptr);
    }
    bool changed = m_gateStart != oldStart || m_gateSamples != oldLength;
    if (m_linePosition < b.left) {
        m_linePosition = b.left + 1;
        changed = true;
    } else if (m_linePosition > b.right) {
        m_linePosition = b.right - 1;
        changed = true;
    }
    return changed;
}

// Holds the line and the start of the gate at least 5 units inside the colour box, in modes that
// show colour. The depth test runs in colour samples: with a scale of 4 and a box top of 100, the
// start may not lie above row 105, which is B sample 420.
bool CZoneSampleVolume::CheckSVColorBox()
{
    if (!svColourMode(CurrentMode()))
        return false;
    const CRect& box = m_colorImageRect;
    const double scale = ColorScale();
    bool changed = svClampInto(m_linePosition, box.left + 5, box.right - 5);
    int colourStart = static_cast<int>(m_gateStart / scale);
    // The start is converted back only when it was clamped. Otherwise the trip through colour
    // samples would shift it without need: at scale 4, sample 423 becomes row 105 and would return
    // as 420.
    if (svClampInto(colourStart, box.top + 5, box.bottom - 5)) {
        m_gateStart = static_cast<int>(colourStart * scale);
        changed = true;
    }
    return changed;
}

// Puts the start of the gate, not its middle, at the centre of the colour box and commits at once.
// With an empty box nothing moves and nothing is written.
bool CZoneSampleVolume::CenterSVinColorRect()
{
    if (m_colorImageRect.IsRectEmpty())
        return false;
    m_linePosition = (m_colorImageRect.left + m_colorImageRect.right) / 2;
    m_gateStart = static_cast<int>((m_colorImageRect.top + m_colorImageRect.bottom) / 2 * ColorScale());
    UpdatePositions();
    return true;
}

// Both variables travel in one change set, so they go out together. The focus follows only when
// the mode update is 2. Clearing m_dragging lets UpdateZone read the stored position again.
bool CZoneSampleVolume::UpdatePositions()
{
    m_svStart = static_cast<int>(m_gateStart * SampleSize());
    auto changed = std::make_unique<VariableChangeSet>();
    UpdateVariable("SV Start", m_svStart, changed.get());
    UpdateVariable("Line position", m_linePosition, changed.get());
    UpdateVarMultiple(std::move(changed), false);
    if (m_modeUpdate == 2)
        UpdateFocus();
    m_dragging = false;
    return true;
}

// Centres the gate on the depth: a depth of 1000 samples with a length of 200 puts the start at
// 900. Near the surface the start stops at 0, so the centre then lies deeper than asked. Line
// position, focus and m_dragging stay as they are.
bool CZoneSampleVolume::UpdatePositions(int depth)
{
    m_gateStart =
        std::max(0, sysutil::MicronsToUSSamples(depth, m_bSamplingFreq, m_soundVelocity) - m_gateSamples / 2);
    m_svStart = static_cast<int>(m_gateStart * SampleSize());
    UpdateVariable("SV Start", m_svStart, nullptr);
    return true;
}

// Asks for a focus at the middle of the gate, as near as the variable allows. Without an assigned
// "Focus Depth" it does nothing.
void CZoneSampleVolume::UpdateFocus()
{
    if (!m_assignedVariables || !m_assignedVariables->ReadInt("Focus Depth"))
        return;
    const int centre = m_gateStart + m_gateSamples / 2;
    UpdateNearAsPossible("Focus Depth", sysutil::USSamplesToMicrons(centre, m_bSamplingFreq, m_soundVelocity),
                         nullptr);
}

// Applies to M and colour M only. Returns 1 when the variable reports a change, and 0 in other
// modes or when "SV Size" is not available for writing.
int CZoneSampleVolume::MaximizeGateSize()
{
    const int mode = CurrentMode();
    if ((mode != kSvM && mode != kSvColorM) || !m_assignedVariables)
        return 0;
    CVariable<int>* size = m_assignedVariables->WriteInt("SV Size");
    if (!size)
        return 0;
    VariableChangeSet changed;
    return size->MaximizeValue(changed) ? 1 : 0;
}

// The common path for mouse and precision input, with the point in client coordinates. It moves
// the handle on a copy of the gate rectangle, takes over left and top within the image, drags the
// colour box along and checks the sector edge. The variables are not written here; the timer does
// that.
void CZoneSampleVolume::PlaceLine(CPoint point)
{
    CRect gate = GateRect();
    MoveRectHandle(0, m_bSamplingFreq, m_bDeviationAngle, point, gate, 0, 0, m_flip);
    const CRect& b = m_bImageRect;
    m_linePosition = std::min<int>(std::max({gate.left, 0, static_cast<int>(b.left) + 1}), b.right - 1);
    m_gateStart = std::max(0, std::min<int>(gate.top, b.bottom - m_gateSamples));
    m_dragging = true;
    const double scale = ColorScale();
    // In colour M the target is the centre of the box itself, so a box of at least 10 by 10 stays
    // where it is. In the other modes the box has to follow the gate.
    if (CurrentMode() == kSvColorM) {
        m_colorPosX = (m_colorImageRect.left + m_colorImageRect.right) / 2;
        m_colorPosY = (m_colorImageRect.top + m_colorImageRect.bottom) / 2;
    } else {
        m_colorPosX = m_linePosition;
        m_colorPosY = static_cast<int>(m_gateStart / scale);
    }
    if (GetSafeHwnd())
        Invalidate();
    UpdateColorRect();
    CheckSector(point);
    if (!GetSafeHwnd())
        return;
    // Each move restarts the wait, so a drag is committed once it pauses: moves at 0, 40 and 80 ms
    // lead to one commit at about 180 ms.
    if (m_commitTimer) {
        KillTimer(kCommitTimer);
        m_commitTimer = 0;
    }
    const int mode = CurrentMode();
    const bool doppler = mode == kSvPulsedWave || mode == kSvTriplex || mode == kSvContinuousWave ||
                         mode == kSvTriplexCW || mode == kSvVectorDoppler;
    // Without mode updates the Doppler gate waits for the next commit.
    if (!(doppler && GetIntVariable("Mode Update", -1, -1, nullptr, nullptr) == 0))
        m_commitTimer = SetTimer(kCommitTimer, 100);
}

// Shifts the colour box by the least amount that leaves the target 5 units inside it. With a box
// from 100 to 200 and a target at 198, dx is 198 + 5 - 200 = 3 and the box becomes 103 to 203. A
// target already inside leaves box and variable untouched.
void CZoneSampleVolume::UpdateColorRect()
{
    if (m_colorImageRect.IsRectEmpty())
        return;
    CRect box = m_colorImageRect;
    int dx = 0;
    int dy = 0;
    if (m_colorPosX < box.left + 5)
        dx = m_colorPosX - 5 - box.left;
    else if (m_colorPosX > box.right - 5)
        dx = m_colorPosX + 5 - box.right;
    if (m_colorPosY < box.top + 5)
        dy = m_colorPosY - 5 - box.top;
    else if (m_colorPosY > box.bottom - 5)
        dy = m_colorPosY + 5 - box.bottom;
    if (dx == 0 && dy == 0)
        return;
    const CRect bounds =
        CZoneColorBox::GetImageBounds(m_bImageRect, m_bSamplingFreq, m_colorSamplingFreq, m_soundVelocity);
    // Limits the shift so the box stays one unit inside the image. Width uses the B image
    // directly; depth uses bounds obtained for the colour sampling frequency, because the box
    // counts rows in colour samples.
    dx = std::min<int>(std::max<int>(dx, m_bImageRect.left + 1 - box.left), m_bImageRect.right - 1 - box.right);
    dy = std::min<int>(std::max<int>(dy, bounds.top + 1 - box.top), bounds.bottom - 1 - box.bottom);
    box.OffsetRect(dx, dy);
    CZoneColorBox::ClampColorRect(m_bImageRect, box, m_bSamplingFreq, m_colorSamplingFreq, m_soundVelocity, 4);
    m_colorImageRect = box;
    ConvertRectToLines(m_colorImageRect, m_colorLineDensity, m_colorLinesRect);
    UpdateCRectVariable("Color image rectangle", m_colorImageRect, nullptr);
}

// Steers the beam further when the pointer is pushed against the left or right edge of the primary
// screen, for a phased array with a sector below 100. Each call at the edge adds one step, and a
// set lowest flip bit reverses the direction.
void CZoneSampleVolume::CheckSector(CPoint point)
{
    const int mode = CurrentMode();
    const bool steeringMode = mode == kSvB || mode == kSvM || mode == kSvColor || mode == kSvPulsedWave ||
                              mode == kSvTriplex || mode == kSvContinuousWave || mode == kSvTriplexCW ||
                              mode == kSvColorM || mode == kSvVectorDoppler;
    if (!IsPhasedArray() || m_sector >= 100 || !steeringMode)
        return;
    POINT at = point;
    if (GetSafeHwnd())
        ClientToScreen(&at);
    const int sign = (m_flip & 1) ? -1 : 1;
    int step = 0;
    if (at.x <= 0)
        step = sign;
    else if (at.x >= platform::gui::primaryScreenSize().cx - 1)
        step = -sign;
    if (step == 0)
        return;
    m_linePosition += step;
    // The narrower the sector, the further it may be steered: an extension angle of 45000 and a
    // sector of 60 allow 45000 * 40 / 100 = 18000 to each side. Angles are in thousandths of a
    // degree, so one step is 1 degree.
    const int limit = std::max(0, m_probeExtensionAngle * (100 - m_sector) / 100);
    m_bDeviationAngle = std::clamp(m_bDeviationAngle + 1000 * step, -limit, limit);
    if (m_pZones) {
        if (auto* focus = dynamic_cast<CZoneFocus*>(m_pZones->FindType(ZONE_FOCUS)))
            focus->ShowSectorLines();
    }
    UpdateVariable("B deviation angle", m_bDeviationAngle, nullptr);
    UpdateVariable("Color deviation angle", m_bDeviationAngle, nullptr);
}

// Steps "SV Size" once by the sign of direction, however large the value. Colour M is left out
// because its gate fills the image anyway.
void CZoneSampleVolume::ChangeSV(int direction)
{
    if (!m_assignedVariables || !m_assignedVariables->ReadInt("SV Size"))
        return;
    const int mode = CurrentMode();
    if (mode == kSvColorM || direction == 0)
        return;
    // Stops growth in M mode once the gate reaches the image bottom. The 2 accounts for the way
    // out and back: 1540 m/s at 40 MHz gives 19 whole microns per sample, so a bottom of 1000 is
    // 19000 microns, and a start of 9000 with a size of 10000 grows no further.
    if (mode == kSvM && direction > 0) {
        const int micronsPerSample =
            static_cast<int>(static_cast<long long>(m_soundVelocity) * 1000000 / (2LL * std::max(1, m_bSamplingFreq)));
        const long long depth = static_cast<long long>(micronsPerSample) * m_bImageRect.bottom;
        if (GetIntVariable("SV Start", 0, 0, nullptr, nullptr) +
                static_cast<long long>(GetIntVariable("SV Size", 10000, 10000, nullptr, nullptr)) >=
            depth)
            return;
    }
    const bool stepped = direction > 0 ? Increment("SV Size", false, nullptr) : Decrement("SV Size", false, nullptr);
    if (stepped)
        UpdatePositions();
}

// Steps the variable and leaves the cached member alone; DoAction reads the variable back
// afterwards, so the member gets the value that was really stored. A nonzero value is passed on as
// a flag.
void CZoneSampleVolume::StepAndReread(const char* id, bool up, long value)
{
    if (up)
        Increment(id, value != 0, nullptr);
    else
        Decrement(id, value != 0, nullptr);
}

bool CZoneSampleVolume::ShownFor(int mode) const
{
    return GetSafeHwnd() && IsWindowVisible() && m_activeMode == mode;
}

// Does nothing while the line is visible, so changing from one line mode to another needs
// Deactivate first. The gate is centred before the mouse is locked, because SetLock puts the
// cursor wherever the gate is at that moment.
void CZoneSampleVolume::Activate(int mode, bool angleEnabled, bool gateVisible)
{
    if (!GetSafeHwnd() || IsWindowVisible())
        return;
    ShowZone();
    m_activeMode = mode;
    if (IsDopplerLine())
        ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3), L"Angle"), angleEnabled ? 1 : 0);
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(2), L"Gate"), gateVisible ? 1 : 0);
    ActionState::Signal(ActionStateInfo(L"Orvena", ActionStateType(1), L"Update"), 1);
    CenterSVinColorRect();
    LockMouse(nullptr);
}

// Acts only for the mode that opened the line, so a close command for another mode has no effect.
// The gate point is read before hiding. Its own lock is released first, so the check after it sees
// only a lock held elsewhere; if there is none, the cursor is left at the gate.
void CZoneSampleVolume::Deactivate(int mode, bool gateVisible)
{
    if (!ShownFor(mode))
        return;
    const POINT last = GetPrecisionPoint();
    HideZone();
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(3), L"Angle"), 0);
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(2), L"Gate"), gateVisible ? 1 : 0);
    ActionState::Signal(ActionStateInfo(L"Orvena", ActionStateType(1), L"Update"), 0);
    PrecisionMouse::ClearPosition();
    if (IsLocked())
        ReleaseMouse();
    if (!MouseCapture::IsLocked() && MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(last.x, last.y);
    m_activeMode = -1;
}

void CZoneSampleVolume::DoAction(int code, long value)
{
    const bool vector = CurrentMode() == kSvVectorDoppler;
    // The angle codes come before the ZoneActivable test and so work even when the line cannot be
    // activated. In vector Doppler they are ignored.
    switch (code) {
    case 2:
    case 3:
        if (!vector) {
            StepAndReread("Correction angle", code == 2, value);
            m_correctionAngle = GetIntVariable("Correction angle", 0, 0, nullptr, nullptr);
        }
        return;
    case 4:
        if (!vector) {
            // Cycles through three settings: 0 goes to 60000, any positive angle to -60000, and
            // any negative angle back to 0.
            m_correctionAngle = m_correctionAngle < 0 ? 0 : (m_correctionAngle == 0 ? 60000 : -60000);
            UpdateVariable("Correction angle", m_correctionAngle, nullptr);
        }
        return;
    default:
        break;
    }
    if (!ZoneActivable())
        return;
    const int ownMode = IsDopplerLine() ? kSvPulsedWave : kSvM;
    switch (code) {
    case 0:
    case 1:
        StepAndReread("Line angle", code == 0, value);
        m_lineAngle = GetIntVariable("Line angle", -1, -1, nullptr, nullptr);
        break;
    case 5:
    case 6:
        ChangeSV(code == 5 ? 1 : -1);
        break;
    case 7:
        Activate(ownMode, true, true);
        // Set even if Activate returned early because the line was visible. DrawAll reads it to
        // choose between gate bars and the continuous-wave circle before the mode itself changes.
        m_preMode = kSvPulsedWave;
        break;
    case 8:
        Deactivate(ownMode, false);
        break;
    case 9:
        Activate(kSvVectorDoppler, false, true);
        m_preMode = kSvVectorDoppler;
        break;
    case 10:
        Deactivate(kSvVectorDoppler, true);
        break;
    case 11:
        // A toggle: a visible line is hidden. Otherwise, with the direct setting on, the main
        // window is asked to enter the mode and the line is not shown; with it off, the line
        // appears.
        if (ShownFor(ownMode)) {
            DoAction(8, value);
        } else if (sysutil::GetProfileIntW(L"Settings", IsDopplerLine() ? L"DirectDoppler" : L"DirectM", 0)) {
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(kMainWindowCommand, IsDopplerLine() ? kDirectDoppler : kDirectM, 0);
        } else {
            DoAction(7, value);
        }
        break;
    case 12:
        Activate(kSvContinuousWave, true, false);
        m_preMode = kSvContinuousWave;
        break;
    case 13:
        Deactivate(kSvContinuousWave, false);
        break;
    case 14:
        DoAction(ShownFor(kSvContinuousWave) ? 13 : 12, value);
        break;
    case 15:
        DoAction(ShownFor(kSvVectorDoppler) ? 10 : 9, value);
        break;
    default:
        break;
    }
    if (GetSafeHwnd())
        Invalidate();
}

// The timer would repeat, so it is stopped before the commit. Zeroing m_commitTimer also makes
// IsCommitPending report false.
void CZoneSampleVolume::OnTimer(std::uintptr_t id)
{
    if (id == kCommitTimer) {
        KillTimer(kCommitTimer);
        m_commitTimer = 0;
        UpdatePositions();
        return;
    }
    CZoneOnDisplay::OnTimer(id);
}

bool CZoneSampleVolume::HitTest(CPoint point)
{
    return UserModeImaging() && CZoneOnDisplay::HitTest(point);
}

POINT CZoneSampleVolume::GetPrecisionPoint()
{
    CPoint point;
    GetRectHandlePoint(0, GateRect(), m_bSamplingFreq, m_bDeviationAngle, point, 0, 0, m_flip);
    return point;
}

void CZoneSampleVolume::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !CanLock() || !ZoneActivable())
        return;
    points.push_back(GetPrecisionPoint());
}

// Besides returning the point, this moves the system cursor there, except for touch input.
bool CZoneSampleVolume::GetLockPosition(CPoint& point)
{
    const POINT at = GetPrecisionPoint();
    point = CPoint(at.x, at.y);
    if (MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(point.x, point.y);
    return true;
}

void CZoneSampleVolume::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    CPoint point;
    GetLockPosition(point);
}

void CZoneSampleVolume::MouseChangeVariableValue(CPoint point)
{
    if (!ZoneActivated())
        return;
    PlaceLine(point);
    PrecisionMouse::UpdateHandler(this);
}

// The point comes in screen coordinates, while PlaceLine expects client ones. False means the line
// cannot take the point now and nothing has moved.
bool CZoneSampleVolume::SetPrecisionPoint(POINT point)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !UserModeImaging() || !ZoneActivable())
        return false;
    ScreenToClient(&point);
    PlaceLine(CPoint(point.x, point.y));
    return true;
}

void CZoneSampleVolume::WheelChangeVariableValue(int delta)
{
    if (m_selected || IsLocked())
        ChangeSV(delta);
}
