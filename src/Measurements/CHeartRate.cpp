/*
 * Turns the time between two calipers into a heart rate. CalcValue takes the interval in seconds,
 * divides it by the beat count read from the profile at construction, and stores the beats per
 * minute as HR. Draw adds a column line through each caliper, but only while there is a zone.
 */
#include "Measurements/CHeartRate.h"

#include "Measurements/CMeasurementsApp.h"
#include "Measurements/MeasurementSettings.h"

CHeartRate::CHeartRate()
{
    m_beats = CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"HRBeats", 1);
    m_drawLines = true;
}

void CHeartRate::Move(const UPoint& point)
{
    CaliperPairTool::Move(OnTopEdge(point));
}

void CHeartRate::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"HR", CValue::UNIT_BPM, true);
}

void CHeartRate::GetDisplays(std::set<EDisplayType>& displays) const
{
    for (const int display : {1, 3, 10})
        displays.insert(static_cast<EDisplayType>(display));
}

void CHeartRate::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    float beat = Interval();
    // With 2 beats over 1.6 s one beat lasts 0.8 s, which gives 75 bpm. A count of 0 leaves the
    // interval undivided, and an interval of 0 gives a rate of 0.
    if (m_beats != 0)
        beat /= static_cast<float>(m_beats);
    const float rate = beat == 0.0f ? 0.0f : (1.0f / beat) * 60.0f;
    SetMeasurement(L"HR", CValue(static_cast<double>(rate), CValue::UNIT_BPM));
}

void CHeartRate::Draw(CDC* dc, bool mask)
{
    if (!Zone())
        return;
    for (const CCaliper& caliper : GetCalipers())
        DrawColumnLine(dc, caliper.GetPos().x, mask);
    CMeasurement::Draw(dc, mask);
}
