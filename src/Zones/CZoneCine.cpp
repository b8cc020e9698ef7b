/*
 * Moves a review position through the frames of the working display, by hand or by timer, and
 * brings the ECG and scale zones along. InitCine sets the frame count and markers that the moves
 * are checked against, so it comes before them. SetCurFrame serves single moves and refuses while
 * playing; Start launches a timer whose ticks reach ScrollCine through WindowProc. Both ways run
 * the same sequence of processing the image, updating the ECG, updating the scale zone and
 * repainting. UpdateZone follows changes of the working display and of the freeze state.
 */
#include "Zones/CZoneCine.h"

#include "Display/CDisplayCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneCineStore.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneECG.h"
#include "actions/ActionState.h"
#include "commonui/LocalizedText.h"
#include "commonui/CCineStoreAVI.h"
#include "commonui/MouseCapture.h"
#include "commonui/Repeater.h"
#include "commonui/spectralTraceData.h"
#include "platform/CThreeDBase.h"
#include "platform/ThreadId.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr EZoneAction kClearMeasurements = EZoneAction(74);

bool cineOnMainGuiThread()
{
    CWnd* main = AfxGetMainWnd();
    return main && main->GetSafeHwnd() &&
           platform::windowThreadId(main->GetSafeHwnd()) == platform::CurrentThreadId();
}

} // namespace

CZoneCine::CZoneCine(const ZoneInfo& info) : CSupportECGSync(info)
{
    Init(nullptr);
}

CZoneCine::~CZoneCine()
{
    // The timer goes first: nothing of the zone may be reached from its thread.
    StopTimer();
    // InitCine lends the shared trace data a pointer to this zone's cursor position, which must
    // not outlive the zone. It registers none for a copy, so a copy leaves the live zone's pointer
    // alone.
    if (!m_isCopy && CDisplay::m_pDopplerTraceData)
        CDisplay::m_pDopplerTraceData->setFrozenLine(nullptr);
}

void CZoneCine::OnDestroy()
{
    StopTimer();
    CSupportECGSync::OnDestroy();
}

void CZoneCine::Init(const CZoneCine* source)
{
    if (!source) {
        m_totalFrames = m_currentFrame = m_startMarker = m_endMarker = 0;
        m_playing = false;
        m_speed = 1.0;
        m_framesPerTick = 1.0;
        m_playPosition = 0.0;
        m_inPlay = false;
        m_switchedAtStart = false;
        m_persistence = true;
        m_lastProcessedFrame = -1;
        m_workingDisplay = 0;
        m_rightMostIndex = 0;
        m_rememberedFrames.clear();
        m_spectrumZone = nullptr;
        m_ecgZone = nullptr;
        m_partnersLooked = false;
        m_recording = false;
        m_isCopy = false;
        m_shown = false;
        m_cineActive = false;
        return;
    }
    // A copy takes over the position, the look and even the playing flag, but no timer, so it does
    // not advance by itself.
    m_isCopy = true;
    m_clientRect = source->m_clientRect;
    m_totalFrames = source->m_totalFrames;
    m_currentFrame = source->m_currentFrame;
    m_startMarker = source->m_startMarker;
    m_endMarker = source->m_endMarker;
    m_lastLeftMostIndex = source->m_lastLeftMostIndex;
    m_rightMostIndex = source->m_rightMostIndex;
    m_inPlay = source->m_inPlay;
    m_speed = source->m_speed;
    m_framesPerTick = source->m_framesPerTick;
    m_workingDisplay = source->m_workingDisplay;
    std::copy(std::begin(source->m_bkg), std::end(source->m_bkg), std::begin(m_bkg));
    m_shown = source->m_shown;
    m_cineActive = source->m_cineActive;
    m_playing = source->m_playing;
    m_cineDirection = source->m_cineDirection;
    m_persistence = source->m_persistence;
    m_handleSize = source->m_handleSize;
    m_lastProcessedFrame = source->m_lastProcessedFrame;
    m_rememberedFrames = source->m_rememberedFrames;
    m_recording = source->m_recording;
    m_partnersLooked = source->m_partnersLooked;
    m_assignedVariables = source->m_assignedVariables;

    LOGFONTW face{};
    if (source->m_cineFont.IsCreated() && source->m_cineFont.GetLogFont(&face)) {
        m_cineFont.DeleteObject();
        m_cineFont.CreateFontIndirect(&face);
    }

    m_ecgZone = nullptr;
    m_ownedEcgCopy.reset();
    if (source->m_ecgZone && source->m_ecgZone->IsValid() && source->m_ecgZone->IsShown()) {
        ZoneFactory::ZonePtr copy(new CZoneECG(source->m_ecgZone->GetInfo()));
        m_ecgZone = static_cast<CZoneECG*>(copy.get());
        m_ecgZone->CopyInit(source->m_ecgZone);
        m_ownedEcgCopy = std::move(copy);
    }
    m_spectrumZone = nullptr;
    m_ownedSpectrumCopy.reset();
    if (HasSpectralCine(nullptr, nullptr) && source->m_spectrumZone) {
        ZoneFactory::ZonePtr copy = ZoneFactory::CreateZoneObject(source->m_spectrumZone->GetInfo());
        if (auto* sync = dynamic_cast<CSupportECGSync*>(copy.get())) {
            sync->CopyInit(source->m_spectrumZone);
            m_spectrumZone = sync;
            m_ownedSpectrumCopy = std::move(copy);
        }
    }
    std::copy(std::begin(source->m_buttons), std::end(source->m_buttons), std::begin(m_buttons));
}

void CZoneCine::CopyInit(const CSupportECGSync* source)
{
    CSupportECGSync::CopyInit(source);
    if (const auto* cine = dynamic_cast<const CZoneCine*>(source))
        Init(cine);
}

void CZoneCine::CopyToDisplayCineStore(CZoneCineStore* store) const
{
    if (!store)
        return;
    ZoneFactory::ZonePtr made = ZoneFactory::CreateZoneObject(GetInfo());
    auto* cine = dynamic_cast<CZoneCine*>(made.get());
    if (!cine)
        return;
    // Ownership is given up only after the cast succeeded; before that, an early return still
    // frees the object.
    made.release();
    CZoneCineStore::CineZonePtr copy(cine);
    copy->CopyInit(this);
    store->SetCineZone(std::move(copy));
}

bool CZoneCine::Create(const CAssignedVariableCollection* assigned)
{
    if (!CZone::Create(assigned))
        return false;
    DoAction(1, 0);
    int index = 0;
    int size = 0;
    int third = 0;
    GetFontAttributes(GetIntVariable("Font Style", 0, 0, nullptr, nullptr), index, size, third);
    CStringArray fonts;
    GetAvailableFonts(&fonts);
    // An index outside the font list falls back to a fixed face. The size below is in tenths of a
    // point, so 100 means 10 points.
    const CString face = index >= 0 && index < fonts.GetSize() ? fonts.GetAt(index) : CString(L"Arial Bold");
    m_cineFont.DeleteObject();
    m_cineFont.CreatePointFont(100, face);
    return true;
}

void CZoneCine::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const char* id : {"Bkg Color 2", "Bkg Color 3", "Bkg Color 4"})
        VariableUtility::AddAssignment(list, id, VARTYPE_COLOR, ACCESS_READ);
    for (const char* id : {"Frame Rate", "Live (Dual modes)", "Live 3D Frames", "LRP", "Font Style"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Text Color", VARTYPE_COLOR, ACCESS_READ);
    for (const char* id : {"Pano View", "Auto Gain Enable"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

CDisplay* CZoneCine::DisplayAt(int index)
{
    return m_displays ? m_displays->GetAt(index) : nullptr;
}

CRect CZoneCine::GetBarRect() const
{
    return CRect(m_barRect.left, m_clientRect.top, m_barRect.right, m_clientRect.bottom);
}

void CZoneCine::RepaintNow()
{
    if (GetSafeHwnd())
        RedrawWindow();
}

void CZoneCine::PublishLabel(const wchar_t* method, const char* key)
{
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(0), method), GetStr(key).str(), std::wstring());
}

void CZoneCine::FindPartners()
{
    // Set before the search, so a screen without partners is not searched again until a forced
    // UpdateZone clears the flag. The first scale type found in the list below wins. The caller
    // makes sure that m_pZones is set.
    m_partnersLooked = true;
    m_spectrumZone = nullptr;
    m_ecgZone = dynamic_cast<CZoneECG*>(m_pZones->FindType(ZONE_ECG));
    for (EZoneType type : {ZONE_SPECTRUM_SCALE, ZONE_M_SCALE, ZONE_VECTOR_DOPPLER_SCALE}) {
        if (auto* zone = dynamic_cast<CSupportECGSync*>(m_pZones->FindType(type))) {
            m_spectrumZone = zone;
            return;
        }
    }
}

bool CZoneCine::IsEcgZoneShown() const
{
    return m_ecgZone && m_ecgZone->IsEcgShown();
}

// Steps follow the ECG unless a spectral mode is being reviewed on a display other than 1 while
// its spectrum does not run along with it.
bool CZoneCine::IsEcgSynchronised() const
{
    if (!IsEcgZoneShown())
        return false;
    int live = 0;
    return !HasSpectralCine(&live, nullptr) || IsSpectrumAliveWithB(live) || m_workingDisplay == 1;
}

// Asks the ECG zone for the aligned peak, turns its sample into a frame and writes the peak back
// as that frame's sample, so that both agree on a whole frame. With 100 frames and 1000 samples,
// sample 347 becomes frame 35 and the peak is stored at 350.
int CZoneCine::BeatStep(int x, int peak, bool later)
{
    if (!IsEcgSynchronised())
        return x;
    const int sample = m_ecgZone->AlignPeak(peak, later);
    if (sample == -1)
        return x;
    const int frame = GetDisplayIndex(sample);
    m_ecgZone->SetPeak(peak, GetEcgIndex(frame));
    return frame;
}

void CZoneCine::SyncEcgPeak(int peak, int frame)
{
    if (IsEcgSynchronised())
        m_ecgZone->SetPeak(peak, GetEcgIndex(frame));
}

bool CZoneCine::EcgPairing(int& frames, int& samples) const
{
    CDisplay* working = DisplayAt(m_workingDisplay);
    if (!IsEcgZoneShown() || !working)
        return false;
    frames = working->GetFrameCount();
    samples = m_ecgZone->GetCineCount();
    return true;
}

// Scales by samples over frames, in 64 bits so that the product does not overflow. The last frame
// is tied to the last sample: of 100 frames and 1000 samples, frame 99 gives 999 and not 990.
// Without frames the result is -1, which also avoids dividing by zero.
int CZoneCine::GetEcgIndex(int frame) const
{
    int n = 0;
    int count = 0;
    if (!EcgPairing(n, count) || n == 0)
        return -1;
    if (frame == n - 1)
        return count - 1;
    return static_cast<int>(static_cast<long long>(frame) * count / n);
}

int CZoneCine::GetDisplayIndex(int sample) const
{
    int n = 0;
    int count = 0;
    if (!EcgPairing(n, count))
        return -1;
    if (count == 0)
        return 0;
    if (sample == count - 1)
        return n - 1;
    // Rounding can pass the end: with 100 frames and 1000 samples, sample 997 gives 99.7, rounds
    // to 100 and is held at 99. The inner maximum keeps the upper limit from dropping below 0 when
    // there are no frames.
    return std::clamp(sysutil::round(double(n) * sample / count), 0, std::max(n - 1, 0));
}

bool CZoneCine::IsSpectrumAliveWithB(int live) const
{
    switch (m_modeId) {
    case 1: case 15: case 17:
        return true;
    case 3: case 4: case 11: case 14:
        return live == 2;
    default:
        return false;
    }
}

double CZoneCine::GetFrameRate() const
{
    if (HasSpectralCine(nullptr, nullptr) && m_workingDisplay == 1)
        if (CDisplay* line = DisplayAt(1))
            return line->GetLineRate();
    return m_bFrameRate;
}

bool CZoneCine::HasFrames(int displayIndex) const
{
    CDisplay* display = DisplayAt(displayIndex);
    if (!display)
        return false;
    int n = display->GetFrameCount();
    if (m_modeId == 13)
        n /= std::max(GetIntVariable("Live 3D Frames", 1, 1, nullptr, nullptr), 1);
    if (HasSpectralCine(nullptr, nullptr) && displayIndex == 1) {
        CRect client;
        if (display->GetSafeHwnd())
            display->GetClientRect(&client);
        // Only lines beyond one window width can be scrolled: 1500 lines in a window 800 wide
        // leave 700, while 801 lines leave 1 and count as nothing to review.
        n -= client.Width();
    }
    return n > 1;
}

void CZoneCine::SetDirection(ZoneCineDirection direction)
{
    m_cineDirection = direction;
    if (!m_displays)
        return;
    for (int i = 0; i < m_displays->GetSize(); ++i)
        if (CDisplay* display = m_displays->GetAt(i))
            display->SetCineState(direction);
}

bool CZoneCine::InitCine(bool reset)
{
    if (!m_partnersLooked && m_pZones)
        FindPartners();
    m_totalFrames = 1;
    m_persistence = true;
    if (!m_playing)
        m_speed = 1.0;
    CDisplay* working = DisplayAt(m_workingDisplay);
    if (!working)
        return false;
    int total = working->GetFrameCount();
    // Several frames count as one step in mode 13: 240 frames with a setting of 8 give 30 steps
    // and an end marker of 29.
    if (m_modeId == 13)
        total /= std::max(GetIntVariable("Live 3D Frames", 1, 1, nullptr, nullptr), 1);
    m_totalFrames = std::max(total, 1);
    m_startMarker = 0;
    m_endMarker = m_currentFrame = m_totalFrames - 1;
    if (reset) {
        // The direction has to be set before SetCurFrame: the ECG and scale updates skip display 0
        // in some spectral modes unless the state is just frozen.
        SetDirection(ZoneCineJustFrozen);
        if (!m_isCopy && CDisplay::m_pDopplerTraceData)
            CDisplay::m_pDopplerTraceData->setFrozenLine(&m_cursorPosition);
        m_rightMostIndex = m_totalFrames - 1;
        SetCurFrame(m_endMarker, true);
    }
    if (m_ecgZone && m_ecgZone->IsValid())
        m_ecgZone->ResetDrawCineVariables(m_workingDisplay, m_totalFrames);
    return true;
}

bool CZoneCine::SetCurFrame(int frame, bool apply)
{
    if (!m_pZones || !m_pZones->IsCineScrollAllowed() || frame < 0 || frame > m_totalFrames - 1 || m_playing ||
        !apply)
        return false;
    StopTimer();
    m_currentFrame = frame;
    if (IsLocked() && m_lockMode != CursorMoveNone)
        LockToCine(CursorMove(m_lockMode));
    ProcessImage();
    UpdateECG();
    UpdateSpectrumZone();
    RepaintNow();
    if (cineOnMainGuiThread())
        m_pZones->DoCommand(kClearMeasurements, 0, 1);
    return true;
}

void CZoneCine::StopTimer()
{
    // Destroying the timer joins its thread: no period arrives after this.
    m_timer.reset();
    m_timerPeriod = 0;
    // Cleared after the join, when no callback can add to the count any more.
    m_pendingPeriods = 0;
}

void CZoneCine::ScrollCineTimerProc(CZoneCine* zone, int periods)
{
    // Nothing of the zone but these counters is touched here; one tick
    // message at a time carries the sum.
    zone->m_pendingPeriods += periods;
    // If a message is already waiting, it will collect these periods too: three callbacks during a
    // long repaint cost one message that carries the sum.
    if (zone->m_tickQueued.exchange(true))
        return;
    // A failed post frees the flag, so the next period tries again; the count is kept and no
    // period is lost.
    if (!platform::postMessage(zone->m_timerWindow, WM_CINE_TICK, 0, 0))
        zone->m_tickQueued = false;
}

void CZoneCine::Start(bool forward)
{
    if (!m_shown || m_totalFrames <= 1) {
        Stop();
        return;
    }
    StopTimer();
    // Stop has to clear m_playing here, or SetCurFrame would refuse to move to the starting
    // marker.
    Stop();
    m_inPlay = true;
    SetCurFrame(forward ? m_startMarker : m_endMarker, true);

    double k = 1.0;
    m_framesPerTick = 1.0;
    int live = 0;
    const bool spectral = HasSpectralCine(&live, nullptr);
    if (spectral && IsSpectrumAliveWithB(live) && m_workingDisplay == 0) {
        // Remembered so that Stop sends the same action again. The working display is read anew
        // below, in case the action changed it.
        m_switchedAtStart = true;
        DoAction(18, 0);
    } else {
        m_switchedAtStart = false;
    }
    CDisplay* line = DisplayAt(1);
    const double lineRate = line ? line->GetLineRate() : 0.0;
    if (spectral && m_workingDisplay == 1) {
        if (m_modeId == 17) {
            m_framesPerTick = m_bFrameRate / 30;
            k = 0.95;
        } else {
            // Playback is based on 30 ticks a second, so a line rate of 600 moves 20 lines per
            // tick.
            m_framesPerTick = lineRate / 30;
            if (m_modeId != 1 && m_modeId != 15)
                k = 0.95;
        }
    } else {
        m_framesPerTick = m_bFrameRate / 30;
        if (spectral)
            k = 0.95;
    }
    m_playPosition = m_currentFrame;

    // Speed alters the period and not the step: speed 1 gives 33 ms, speed 2 gives 16 and 0.125
    // gives 266. The factor 0.95 shortens 33 to 31.
    m_timerPeriod = static_cast<int>(k * 33.333333333333336 / m_speed);
    m_timerWindow = GetSafeHwnd();
    m_tickQueued = false;
    m_timer = std::make_unique<Repeater>();
    m_timer->start([this](int periods) { ScrollCineTimerProc(this, periods); }, m_timerPeriod);

    // Ticks are handled on this thread and wait in its queue, so setting the direction and
    // m_playing after the timer has started comes early enough.
    m_persistence = false;
    SetDirection(forward ? ZoneCineForward : ZoneCineBackward);
    m_playing = true;
    UpdateECG();
    PublishLabel(L"", "zone.cinescroll.stopcine");
}

void CZoneCine::Stop()
{
    if (IsLocked() && m_lockMode != CursorMoveNone)
        LockToCine(CursorMove(m_lockMode));
    StopTimer();
    m_playing = false;
    m_persistence = true;
    SetDirection(ZoneCineStopped);
    if (m_switchedAtStart) {
        m_switchedAtStart = false;
        DoAction(18, 0);
    }
    RepaintNow();
    m_inPlay = false;
    PublishLabel(L"", "zone.cinescroll.playcine");
}

void CZoneCine::ScrollCine(int periods)
{
    if (!m_shown || m_totalFrames == 0) {
        Stop();
        return;
    }
    // Shows first and moves afterwards, so the first tick draws the marker frame itself and
    // m_currentFrame then names the frame of the next tick.
    UpdateCine();
    AdvancePlayPosition(periods);
}

void CZoneCine::AdvancePlayPosition(int periods)
{
    if (m_cineDirection == ZoneCineForward)
        m_playPosition += periods * m_framesPerTick;
    else
        m_playPosition -= periods * m_framesPerTick;
    // The fraction stays in m_playPosition: at 1.5 frames per tick, 10 is followed by 11.5 and 13,
    // shown as 11 and 13. With markers 10 and 50, 49 plus 6 gives 55 and restarts at exactly 10;
    // the surplus is dropped.
    m_currentFrame = static_cast<int>(m_playPosition);
    // Playing loops within the markers both ways.
    if (m_currentFrame > GetLastFrame())
        m_playPosition = m_currentFrame = GetFirstFrame();
    if (m_currentFrame < GetFirstFrame())
        m_playPosition = m_currentFrame = GetLastFrame();
}

LRESULT CZoneCine::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_3D_RENDER_COMPLETE)
        return On3DRenderComplete();
    if (message == WM_CINE_TICK) {
        // The flag is cleared before the count is taken. The other way round, periods added in
        // between would find the flag set, post nothing and wait for a later callback. In this
        // order the worst case is an extra message with no periods, which the test below ignores.
        m_tickQueued = false;
        const int periods = m_pendingPeriods.exchange(0);
        // A tick that was on its way when playing stopped does nothing.
        if (m_playing && m_timer && periods > 0)
            ScrollCine(periods);
        return 0;
    }
    return CSupportECGSync::WindowProc(message, wParam, lParam);
}

void CZoneCine::ChangePlaybackSpeed(bool faster, bool wrap)
{
    m_speed *= faster ? 2.0 : 0.5;
    if (m_speed < 0.125)
        m_speed = wrap ? 1.0 : 0.125;
    if (m_speed > 2.0)
        m_speed = wrap ? 0.125 : 2.0;
    if (!m_playing) {
        RepaintNow();
        return;
    }
    const bool switched = m_switchedAtStart;
    const bool forward = m_cineDirection == ZoneCineForward;
    // A new period needs a fresh timer, hence the restart, which begins again at the marker.
    // Hiding the flag keeps Stop from switching the display back in between, and restoring it
    // afterwards lets the final Stop still do so.
    m_switchedAtStart = false;
    Stop();
    Start(forward);
    m_switchedAtStart = switched;
}

void CZoneCine::UpdateCine()
{
    ProcessImage();
    UpdateECG();
    UpdateSpectrumZone();
    RepaintNow();
}

void CZoneCine::UpdateECG()
{
    int live = 0;
    if (HasSpectralCine(&live, nullptr) && m_workingDisplay == 0 && !IsSpectrumAliveWithB(live) &&
        m_cineDirection != ZoneCineJustFrozen)
        return;
    CDisplay* working = DisplayAt(m_workingDisplay);
    if (!working || !m_ecgZone)
        return;
    m_ecgZone->UpdateECGCinePos(m_cursorPosition, m_lastLeftMostIndex, working->GetFrameCount());
    if (m_ecgZone->GetSafeHwnd())
        m_ecgZone->RedrawWindow();
}

void CZoneCine::UpdateSpectrumZone()
{
    int live = 0;
    if (!HasSpectralCine(&live, nullptr))
        return;
    if (m_workingDisplay == 0 && !IsSpectrumAliveWithB(live) && m_cineDirection != ZoneCineJustFrozen)
        return;
    if (!m_spectrumZone)
        return;
    m_spectrumZone->SetCursorPosition(m_cursorPosition);
    if (m_spectrumZone->GetSafeHwnd())
        m_spectrumZone->RedrawWindow();
}

void CZoneCine::UpdateAutoGain()
{
    if (!m_systemvariables || !m_systemvariables->GetFreeze() || m_workingDisplay != 0)
        return;
    const int autoGain = GetIntVariable("Auto Gain Enable", -1, -1, nullptr, nullptr);
    if (autoGain != 1 && autoGain != 3 && autoGain != 5)
        return;
    if (CDisplay* display = DisplayAt(0)) {
        display->Update(false);
        display->ProcessFrame(m_currentFrame, false, true, false);
    }
}

void CZoneCine::UpdateZone(bool force)
{
    // Partner pointers are not owned here, so a forced update drops them; until InitCine searches
    // again, the ECG counts as not shown.
    if (force) {
        m_spectrumZone = nullptr;
        m_ecgZone = nullptr;
        m_partnersLooked = false;
    }
    const int previousDisplay = m_workingDisplay;
    CSupportECGSync::UpdateZone(force);
    ReadBackgrounds(m_bkg[0], m_bkg[1], m_bkg[2], m_bkg[3]);
    if (m_modeId == 19)
        m_workingDisplay = GetIntVariable("Live (Dual modes)", 1, 1, nullptr, nullptr);
    else if (!HasSpectralCine(nullptr, nullptr))
        m_workingDisplay = GetIntVariable("Live (Dual modes)", 0, 0, nullptr, nullptr);
    if (GetIntVariable("Pano View", 0, 0, nullptr, nullptr) != 0)
        DoAction(1, 0);
    const bool frozen = m_systemvariables && m_systemvariables->GetFreeze();
    if (frozen && m_workingDisplay != previousDisplay) {
        // The old position is saved first because InitCine overwrites m_currentFrame, and the new
        // frame count must be known before SetCurFrame checks its range. Leaving display 0 at
        // frame 12 for a first visit to display 1 shows the last frame there, and coming back
        // returns to 12. If a remembered frame no longer fits, SetCurFrame refuses and the last
        // frame stays current.
        m_rememberedFrames[previousDisplay] = m_currentFrame;
        InitCine(false);
        const auto remembered = m_rememberedFrames.find(m_workingDisplay);
        SetCurFrame(remembered != m_rememberedFrames.end() ? remembered->second : m_totalFrames - 1, true);
    } else if (!frozen) {
        m_rememberedFrames.clear();
    }
    UpdateAutoGain();
    // Shown without activation, so the keyboard focus stays where it is.
    if (GetSafeHwnd())
        ShowWindow(frozen ? SW_SHOWNA : SW_HIDE);
}
