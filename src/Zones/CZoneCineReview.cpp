// The cine zone's actions, the reprocessing of the shown frame and the
// visible window of the time-line display.

#include "Zones/CZoneCine.h"

#include "Display/CDisplayCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneECG.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstdlib>

// Runs one numbered cine action. Combined codes call this method again with simpler ones, and
// codes without a case here go to StepAction, which ignores those it doesn't know.
void CZoneCine::DoAction(int code, long value)
{
    // A step by hand ends the just-frozen state, because ProcessImage would otherwise keep
    // treating the time line as freshly frozen.
    if (((code >= 11 && code <= 16) || (code >= 21 && code <= 26)) && m_cineDirection == ZoneCineJustFrozen &&
        !m_playing)
        SetDirection(ZoneCineStopped);
    switch (code) {
    case 0: {
        // Opening the cine needs a frozen system; without one the call changes nothing, also when
        // it comes through the toggle, code 2.
        if (!m_systemvariables || !m_systemvariables->GetFreeze())
            return;
        m_shown = true;
        m_cineActive = true;
        if (m_playing)
            Stop();
        if (!m_partnersLooked && m_pZones)
            FindPartners();
        if (IsEcgZoneShown())
            m_ecgZone->StopEcg(true);
        int live = 0;
        if (HasSpectralCine(&live, nullptr)) {
            // With a spectral cine, review starts on display 1 if live is set and on display 0 if
            // not. This precedes InitCine, so that the frame range is set up for the chosen
            // display.
            m_workingDisplay = live != 0 ? 1 : 0;
            UpdateZone(false);
        }
        InitCine(true);
        // Follows InitCine because the advanced zone places the cursor from the current frame and
        // the frame total.
        LockToCine(CursorMoveCurrent);
        RepaintNow();
        return;
    }
    case 1:
        ReleaseMouse();
        Stop();
        m_shown = false;
        m_cineActive = false;
        RepaintNow();
        return;
    case 2:
        DoAction(m_shown ? 1 : 0, value);
        return;
    case 3:
        if (m_playing)
            Stop();
        else
            Start(true);
        return;
    case 4: case 5:
        ChangePlaybackSpeed(code == 4, false);
        return;
    case 6: case 7:
        ChangePlaybackSpeed(code == 6, true);
        return;
    // Unlike code 3, which toggles, these two always end with playback started, stopping a running
    // one first.
    case 8: case 9:
        if (m_playing)
            Stop();
        Start(code == 8);
        return;
    case 10:
        if (m_playing)
            Stop();
        return;
    case 17:
        InitCine(false);
        UpdateECG();
        UpdateSpectrumZone();
        return;
    case 18: case 19: case 20:
        SwitchWorkingDisplay(code);
        return;
    case 27:
        // The three fast flags decide how codes 30 to 35 are translated, one flag per handle.
        m_currentFast = !m_currentFast;
        PublishLabel(L"currentcineframe", m_currentFast ? "zone.cinescroll.currentfast" : "zone.cinescroll.currentslow");
        return;
    case 28:
        m_startFast = !m_startFast;
        PublishLabel(L"currentstartmarker", m_startFast ? "zone.cinescroll.startfast" : "zone.cinescroll.startslow");
        return;
    case 29:
        m_endFast = !m_endFast;
        PublishLabel(L"currentendmarker", m_endFast ? "zone.cinescroll.endfast" : "zone.cinescroll.endslow");
        return;
    case 30: case 31:
        // Fast maps to the ten-frame codes and slow to the single steps: 30 becomes 21 or 11, and
        // 31 becomes 22 or 12. The two groups below use the same offsets, so 35 becomes 26 or 16.
        DoAction(m_startFast ? code - 9 : code - 19, value);
        return;
    case 32: case 33:
        DoAction(m_endFast ? code - 9 : code - 19, value);
        return;
    case 34: case 35:
        DoAction(m_currentFast ? code - 9 : code - 19, value);
        return;
    case 36:
        // ProcessImage skips a frame equal to the last processed one; -1 matches no valid frame
        // and so forces a fresh pass.
        m_lastProcessedFrame = -1;
        InitCine(true);
        return;
    default:
        StepAction(code);
        return;
    }
}

void CZoneCine::StepAction(int code)
{
    switch (code) {
    case 11:
    case 12:
        // The start marker stops one frame before the end marker and at 0. A blocked step changes
        // nothing, not even the shown frame.
        if (code == 11 ? m_startMarker < m_endMarker - 1 : m_startMarker > 0) {
            m_startMarker += code == 11 ? 1 : -1;
            SetCurFrame(m_startMarker, true);
            SyncEcgPeak(0, m_startMarker);
        }
        return;
    case 13:
    case 14:
        // Mirror of the start marker: the end stops at the last frame and one frame after the
        // start.
        if (code == 13 ? m_endMarker < m_totalFrames - 1 : m_endMarker > 0 && m_startMarker + 1 < m_endMarker) {
            m_endMarker += code == 13 ? 1 : -1;
            SetCurFrame(m_endMarker, true);
            SyncEcgPeak(1, m_endMarker);
        }
        return;
    case 15:
        if (m_currentFrame < GetLastFrame())
            SetCurFrame(m_currentFrame + 1, true);
        return;
    case 16:
        if (m_currentFrame > GetFirstFrame())
            SetCurFrame(m_currentFrame - 1, true);
        return;
    case 21: {
        // The target lies ten frames on, and BeatStep has the last word on the position. The
        // result stays below the end marker: with the end at 45, a result of 50 gives 44.
        const int r = BeatStep(m_startMarker + 10, 0, true);
        m_startMarker = r < m_endMarker ? r : m_endMarker - 1;
        SetCurFrame(m_startMarker, true);
        return;
    }
    case 22:
        m_startMarker = std::max(BeatStep(m_startMarker - 10, 0, false), 0);
        SetCurFrame(m_startMarker, true);
        return;
    case 23: {
        const int r = BeatStep(m_endMarker + 10, 1, true);
        m_endMarker = r < m_totalFrames ? r : m_totalFrames - 1;
        SetCurFrame(m_endMarker, true);
        return;
    }
    case 24: {
        const int r = BeatStep(m_endMarker - 10, 1, false);
        // With the start at 40, a result of 35 gives 41, so the range never closes up from this
        // side.
        m_endMarker = r > m_startMarker ? r : m_startMarker + 1;
        SetCurFrame(m_endMarker, true);
        return;
    }
    case 25:
        if (IsEcgSynchronised()) {
            // Moves the whole range later: the end first, then the start. If the end moved by
            // three frames or less, it is stepped back instead and the start stays, so the range
            // doesn't shrink against the end of the cine.
            const int before = m_endMarker;
            DoAction(23, 0);
            DoAction(std::abs(m_endMarker - before) <= 3 ? 24 : 21, 0);
        } else {
            SetCurFrame(std::min(m_currentFrame + 10, m_endMarker), true);
        }
        return;
    case 26:
        if (IsEcgSynchronised()) {
            // The same towards the beginning: the start goes first, and the end follows only if
            // the start moved by more than three frames.
            const int before = m_startMarker;
            DoAction(22, 0);
            DoAction(std::abs(m_startMarker - before) <= 3 ? 21 : 24, 0);
        } else {
            // Without ECG synchronisation the current frame moves alone and stops at the marker.
            SetCurFrame(std::max(m_currentFrame - 10, m_startMarker), true);
        }
        return;
    default:
        return;
    }
}

void CZoneCine::SwitchWorkingDisplay(int code)
{
    int live = 0;
    if (!HasSpectralCine(&live, nullptr))
        return;
    // Presets the opposite of the wanted display, because the flip below applies to the three
    // codes alike: 19 ends on display 0, 20 on display 1, and 18 swaps whichever is active.
    if (code == 19)
        m_workingDisplay = 1;
    else if (code == 20)
        m_workingDisplay = 0;
    m_workingDisplay = m_workingDisplay < 1 ? 1 : 0;

    // Saved before InitCine, which sets the range up anew for the other display.
    const int oldTotal = m_totalFrames;
    const int oldStart = m_startMarker;
    const int oldEnd = m_endMarker;
    const int oldCurrent = m_currentFrame;
    if (m_playing)
        Stop();
    InitCine(false);
    const int total = m_totalFrames;
    const bool ecgShown = IsEcgZoneShown();
    const bool alive = IsSpectrumAliveWithB(live);
    // Without the ECG strip positions carry over by time; with it the
    // markers follow the ECG's peaks.
    if (alive && (m_workingDisplay == 1 || !ecgShown) && oldTotal > 0) {
        const auto map = [oldTotal, total](int x) {
            // The last frame maps to the last frame explicitly, as the ratio alone falls short:
            // going from 100 to 400 frames, 50 becomes 200, but 99 would become 396 instead of
            // 399.
            return x == oldTotal - 1 ? total - 1 : sysutil::round(double(total) * x / oldTotal);
        };
        m_startMarker = map(oldStart);
        m_endMarker = map(oldEnd);
        // Rounding can reach the total itself: from 1000 to 10 frames, 960 becomes 10, one past
        // the last index.
        if (m_endMarker > total - 1) {
            m_endMarker = total - 1;
            m_startMarker = std::min(m_startMarker, total - 1);
        }
        // The upper bound is never below the start marker, since std::clamp requires ordered
        // limits.
        m_currentFrame = std::clamp(map(oldCurrent), m_startMarker, std::max(m_startMarker, m_endMarker));
    }
    // A true result means the frame has already been set from the ECG's end peak, so the call
    // below is skipped.
    if (ecgShown && (m_workingDisplay == 1 || alive) && AlignMarkersToEcg())
        return;
    SetCurFrame(m_currentFrame, true);
}

bool CZoneCine::AlignMarkersToEcg()
{
    // A negative peak counts as unset. A set peak moves the marker, and an unset one is filled
    // from the marker. The result is true only if the end peak was set, and that peak's frame then
    // becomes the current one. The ECG zone has to exist, which the caller checks.
    const int start = m_ecgZone->GetPeak(0);
    if (start >= 0)
        m_startMarker = GetDisplayIndex(start);
    else
        m_ecgZone->SetPeak(0, GetEcgIndex(m_startMarker));
    const int end = m_ecgZone->GetPeak(1);
    if (end < 0) {
        m_ecgZone->SetPeak(1, GetEcgIndex(m_endMarker));
        return false;
    }
    m_endMarker = m_currentFrame = GetDisplayIndex(end);
    SetCurFrame(m_endMarker, true);
    return true;
}

void CZoneCine::ProcessImage()
{
    CDisplay* working = DisplayAt(m_workingDisplay);
    if (!working)
        return;
    const ZoneCineDirection direction = m_cineDirection;
    const bool p = m_persistence;
    // Passed on before the early return below, so the display learns of a direction change even
    // when the frame stays the same.
    working->SetCineState(direction);
    if (m_totalFrames == 0 || m_currentFrame == m_lastProcessedFrame) {
        m_lastProcessedFrame = m_currentFrame;
        return;
    }
    const int current = m_currentFrame;
    int live = 0;
    if (m_modeId == 13) {
        working->ProcessFrame(current, !m_inPlay, true, false);
    } else if (m_modeId == 20) {
        // In this mode the active displays move together and process the same frame number.
        for (int i = 0; i < m_displays->GetSize(); ++i) {
            CDisplay* display = m_displays->GetAt(i);
            if (display && display->IsActive()) {
                display->SetCineState(direction);
                display->ProcessFrame(current, p, true, false);
            }
        }
    } else if (!HasSpectralCine(&live, nullptr)) {
        working->ProcessFrame(current, p, true, false);
        if (IsEcgZoneShown()) {
            int left = 0;
            // In ECG-only mode this sets the left edge to 0 and the cursor to the current frame.
            DetermineLeftMostIndex(working, current, m_startMarker, m_endMarker, left, m_cursorPosition, true);
            m_ecgLeftMostIndex = left;
        }
    } else {
        working->SetCinePlaying(m_playing);
        const bool alive = IsSpectrumAliveWithB(live);
        int left = 0;
        if (m_workingDisplay == 1) {
            DetermineLeftMostIndex(working, current, m_startMarker, m_endMarker, left, m_cursorPosition, false);
            m_ecgLeftMostIndex = left;
            // The time line is processed again only when its window has shifted or the system has
            // just been frozen; otherwise the picture on it still holds.
            const bool moved = left != m_lastLeftMostIndex || direction == ZoneCineJustFrozen;
            if (m_modeId == 19) {
                if (moved)
                    working->ProcessFrame(direction == ZoneCineForward ? current : left, true, p, false);
                else
                    working->ProcessFrame(current, false, p, false);
            } else if (moved) {
                working->ProcessFrame(left, p, true, false);
            } else if (direction == ZoneCineForward) {
                // The window stands still during forward play, so just the sound of the newly
                // passed lines is processed. When playback jumps back to an earlier frame the
                // difference is negative, and 0 is passed.
                working->ProcessAudio(current, std::max(current - m_lastProcessedFrame, 0));
            }
            m_lastLeftMostIndex = left;
            CDisplay* b = m_displays->FindIndex(DISPLAY_B, 0);
            if (b) {
                b->SetCineState(direction);
                const int m = b->GetFrameCount();
                if (m > 0 && alive) {
                    const int t = working->GetFrameCount();
                    const double lineRate = working->GetLineRate();
                    int frame = 0;
                    if (current == t - 1)
                        frame = m - 1;
                    else if (t > 0)
                        frame = sysutil::round(double(current) * m / t);
                    else if (lineRate > 0)
                        frame = sysutil::round(current * m_bFrameRate / lineRate);
                    b->ProcessFrame(frame, p, true, false);
                } else if (m > 0 && direction == ZoneCineJustFrozen) {
                    b->ProcessFrame(m - 1, p, true, false);
                }
            }
        } else {
            working->ProcessFrame(current, p, true, false);
            if (CDisplay* line = DisplayAt(1)) {
                line->SetCineState(direction);
                if (alive) {
                    const int frames = working->GetFrameCount();
                    double r = 0.0;
                    if (frames > 0)
                        r = double(line->GetFrameCount()) / frames;
                    else if (m_bFrameRate > 0)
                        r = line->GetLineRate() / m_bFrameRate;
                    DetermineLeftMostIndex(line, int(current * r), int(m_startMarker * r), int(m_endMarker * r), left,
                                           m_cursorPosition, false);
                    m_ecgLeftMostIndex = left;
                    if (left != m_lastLeftMostIndex || direction == ZoneCineJustFrozen) {
                        line->ProcessFrame(left, p, true, false);
                    } else if (direction == ZoneCineForward) {
                        // The distance is counted in B frames and scaled to lines in the call, as
                        // the position is.
                        const int d = std::max(current - m_lastProcessedFrame, 0);
                        line->ProcessAudio(int(current * r), int(d * r));
                    }
                    m_lastLeftMostIndex = left;
                } else if (direction == ZoneCineJustFrozen) {
                    const int n = line->GetFrameCount();
                    // The time line has no relation to the B frames here, so it is shown once on
                    // freezing, positioned at its last line.
                    DetermineLeftMostIndex(line, n - 1, 0, n - 1, left, m_cursorPosition, false);
                    m_ecgLeftMostIndex = left;
                    if (left != 0 || m_lastProcessedFrame == -1)
                        line->ProcessFrame(left, p, true, false);
                    m_lastLeftMostIndex = left;
                }
            }
        }
    }
    m_lastProcessedFrame = current;
}

// Chooses which stretch of a recording the display's width shows, one frame per pixel.
// m_rightMostIndex keeps the window's right edge between calls, so the window can stand still
// while the cursor moves inside it.
void CZoneCine::DetermineLeftMostIndex(CDisplay* display, int current, int first, int last, int& leftMost,
                                       int& cursor, bool ecgOnly)
{
    if (ecgOnly) {
        cursor = current;
        leftMost = 0;
        return;
    }
    const int n = display->GetFrameCount();
    CRect client;
    if (display->GetSafeHwnd())
        display->GetClientRect(&client);
    const int w = client.Width();
    int& r = m_rightMostIndex;
    // The recording fits the width, so the window starts at 0 and the cursor equals the frame.
    if (n <= w) {
        cursor = current;
        r = n - 1;
        leftMost = 0;
    } else if (last - first + 1 <= w) {
        // The marker range fits, so the window shifts only as far as needed to hold the current
        // frame. With a width of 100 and a right edge of 299, frame 250 leaves the window at 200
        // with the cursor at 50, frame 150 moves it to start at 150, and frame 320 to start at
        // 221.
        if (r - current > w - 1) {
            leftMost = current;
            r = current + w - 1;
            cursor = 0;
        } else if (r < current) {
            r = current;
            leftMost = current - w + 1;
            cursor = w - 1;
        } else {
            leftMost = r - w + 1;
            cursor = current - leftMost;
        }
    } else {
        switch (m_cineDirection) {
        case ZoneCineForward:
            // Forward play fills the window from the start marker, then scrolls with the cursor at
            // the right edge. With the start at 100 and a width of 200, frame 250 has the cursor
            // at 150, and frame 350 has the left edge at 151.
            if (current - first < w) {
                leftMost = first;
                cursor = current - first;
                r = first + w - 1;
            } else {
                cursor = w - 1;
                r = current;
                leftMost = current - w + 1;
            }
            break;
        case ZoneCineBackward: {
            // Left edge of the last full window in the range. With the end at 900 and a width of
            // 200 it is 701: going backward, frame 800 has the cursor at 99, and frame 500 sits at
            // the left edge itself.
            const int k = last - w + 1;
            if (current >= k) {
                leftMost = k;
                cursor = current - k;
                r = last;
            } else {
                leftMost = current;
                cursor = 0;
                r = current + w - 1;
            }
            break;
        }
        case ZoneCineStopped:
            if (current > r) {
                r = current;
                cursor = w - 1;
                // When stopped, the window moves only once the frame leaves it, and then just far
                // enough to put that frame on the nearer edge.
                leftMost = r - w + 1;
            } else if (current > r - w) {
                leftMost = r - w + 1;
                cursor = current - leftMost;
            } else {
                leftMost = current;
                r = current + w - 1;
                cursor = 0;
            }
            break;
        case ZoneCineJustFrozen:
            // A fresh freeze shows the newest stretch with the cursor at its right edge, whatever
            // the current frame is.
            r = n - 1;
            leftMost = std::max(n - w, 0);
            cursor = w - 1;
            break;
        }
    }
    // The left edge becomes an ECG sample when the ECG strip is shown beside
    // the cine.
    if (IsEcgZoneShown() && n != 0) {
        const int count = m_ecgZone->GetCineCount();
        // Scaled in 64 bits, since the product of two counts can exceed an int. With 1200 frames
        // and 600 samples, 300 becomes 150. Only the left edge is converted; the cursor and
        // m_rightMostIndex stay in the display's frames, which the next call relies on.
        leftMost = leftMost == n - 1 ? count - 1 : static_cast<int>(static_cast<long long>(leftMost) * count / n);
    }
}
