/*
 * Builds a polyline from the calipers and samples it into a Doppler trace whenever a caliper moves
 * or is taken away. Trigger passes the lock from caliper to caliper and appends a new one after
 * the last. Move steers the locked one and pushes the pointer back between its neighbours, so that
 * index order stays left-to-right order.
 */
#include "Measurements/CSpectrumTracePoints.h"

#include "Measurements/DopplerVelocity.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <climits>

CSpectrumTracePoints::CSpectrumTracePoints()
{
    m_drawLines = true;
}

std::vector<UPoint> CSpectrumTracePoints::CaliperLine() const
{
    std::vector<UPoint> line;
    for (const CCaliper& caliper : GetCalipers())
        line.push_back(caliper.GetPos());
    return line;
}

// Needs a zone and a locked caliper, which Move checks first: the cast would turn -1 into a huge
// index. Only the pointer is moved here, not the caliper, and its row is kept. With neighbours at
// x 100 and 140, a pointer at 150 goes back to 140. The outer calipers get 0 or 99999 as the limit
// on their open side.
void CSpectrumTracePoints::KeepBetweenNeighbours(const UPoint& point)
{
    const unsigned active = static_cast<unsigned>(GetCalMoving());
    const UPoint previous = active > 0 ? GetCaliperPt(active - 1) : UPoint(0, 0);
    const UPoint next = active + 1 < GetCaliperCount() ? GetCaliperPt(active + 1) : UPoint(99999, 99999);
    POINT warp{point.x, point.y};
    if (point.x > next.x)
        warp.x = next.x;
    else if (point.x < previous.x)
        warp.x = previous.x;
    else
        return;
    Zone()->ClientToScreen(&warp);
    platform::gui::setCursorPos(warp.x, warp.y);
}

void CSpectrumTracePoints::Move(const UPoint& point)
{
    CMeasurement::Move(point);
    if (!Zone())
        return;
    if (GetCaliperCount() == 0)
        PlaceFirst(point);
    if (GetCaliperCount() >= 2 && GetCalMoving() != -1)
        KeepBetweenNeighbours(point);
    if (GetCalMoving() != -1)
        CalcValue();
}

// With calipers 0 to 2 and 1 locked, a trigger locks 2; the next one adds caliper 3 and locks
// that.
void CSpectrumTracePoints::Trigger()
{
    const int active = GetCalMoving();
    const int count = static_cast<int>(GetCaliperCount());
    if (active == -1 && count > 0) {
        LockToNearestCaliper();
    } else if (active != -1 && active < count - 1) {
        LockToCaliper(static_cast<unsigned>(active + 1));
    } else if (active != -1) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(GetCaliperCount() - 1);
    }
    CMeasurement::Trigger();
}

bool CSpectrumTracePoints::GoBack()
{
    const int active = GetCalMoving();
    if (GetCaliperCount() <= 1 || active == -1)
        return false;
    m_calipers.erase(m_calipers.begin() + active);
    // The erased caliper's successor now has its index. If the last one was erased, that index is
    // out of range and the lock falls to the new last caliper.
    if (!LockToCaliper(static_cast<unsigned>(active)))
        LockToCaliper(GetCaliperCount() - 1);
    CalcValue();
    return true;
}

void CSpectrumTracePoints::CalcValue()
{
    if (!Zone() || GetCaliperCount() < 2)
        return;
    CDopplerTrace trace;
    // Without a client height no row can be turned into a velocity.
    if (!SampleLine(CaliperLine(), trace, ClientHeight()))
        return;
    PublishTraceResults(trace, dopplervelocity::PackageWantsMagnitudes());
}

void CSpectrumTracePoints::Draw(CDC* dc, bool mask)
{
    for (unsigned i = 1; i < GetCaliperCount(); ++i)
        DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, 0, false, false);
    if (GetCaliperCount() >= 2) {
        const std::vector<UPoint> line = CaliperLine();
        DrawMarkers(dc, line.front().x, INT_MAX, [&](int column) { return RowAt(line, column); }, true);
    }
    CMeasurement::Draw(dc, mask);
}
