/*
 * Turns a drawn line or a spectral envelope into published Doppler results and marker arrows.
 * Samples collect in a CDopplerTrace as FFT bins; PublishTraceResults scales and analyses them,
 * stores the values of cycle 0 and keeps three sample indexes as markers. DrawMarkers later turns
 * those indexes into columns and asks the tool for the matching rows. Within PublishTraceResults
 * results and markers change together, so no arrow stays behind for a withdrawn result.
 */
#include "Measurements/DopplerTraceTool.h"

#include "commonui/CDopplerScaling.h"
#include "commonui/spectralTraceData.h"
#include "platform/gui/CDC.h"

#include <cmath>
#include <map>

namespace {

// The results of the range and drawn trace tools, in their order.
constexpr const wchar_t* kTraceResults[] = {L"PSV", L"EDV", L"AT", L"RI", L"PI", L"SD",
                                            L"VTI", L"PGr", L"MGr", L"MV", L"HR"};

struct TraceResultKind {
    CDopplerTrace::TraceValue kind;
    CValue::UnitType unit;
    // Stored value per analysis value: seconds from milliseconds, bpm from
    // beats per millisecond.
    double factor;
};

const std::map<std::wstring, TraceResultKind>& resultKinds()
{
    // Built on the first call, so it does not depend on the order in which other files initialise
    // their statics. Each name in kTraceResults needs an entry here, because the lookups use at(),
    // which throws for an unknown name.
    static const std::map<std::wstring, TraceResultKind> kinds{
        {L"PSV", {CDopplerTrace::PSV, CValue::UNIT_M_S, 1}},   {L"EDV", {CDopplerTrace::EDV, CValue::UNIT_M_S, 1}},
        {L"AT", {CDopplerTrace::AT, CValue::UNIT_S, 1e-3}},    {L"RI", {CDopplerTrace::RI, CValue::UNIT_RATIO, 1}},
        {L"PI", {CDopplerTrace::PI, CValue::UNIT_RATIO, 1}},   {L"SD", {CDopplerTrace::SD, CValue::UNIT_RATIO, 1}},
        {L"VTI", {CDopplerTrace::VTI, CValue::UNIT_MM, 1}},    {L"PGr", {CDopplerTrace::PGr, CValue::UNIT_MMHG, 1}},
        {L"MGr", {CDopplerTrace::MGr, CValue::UNIT_MMHG, 1}},  {L"MV", {CDopplerTrace::MV, CValue::UNIT_M_S, 1}},
        {L"HR", {CDopplerTrace::HR, CValue::UNIT_BPM, 1000}},
    };
    return kinds;
}

// EDV is left out, so it keeps its sign even when magnitudes are asked for.
bool isMagnitudeResult(const std::wstring& name)
{
    return name == L"PSV" || name == L"VTI" || name == L"MV";
}

} // namespace

void DopplerTraceTool::GetItems(std::vector<CToolItem>& items) const
{
    for (const wchar_t* name : kTraceResults) {
        CValue::UnitType unit = resultKinds().at(name).unit;
        // Stored in millimetres, shown in centimetres.
        if (unit == CValue::UNIT_MM)
            unit = CValue::UNIT_CM;
        // Only the offered unit is centimetres; TraceResult still hands out VTI as UNIT_MM.
        items.emplace_back(name, unit, true);
    }
}

void DopplerTraceTool::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(3));
}

void DopplerTraceTool::ScaleTrace(CDopplerTrace& trace) const
{
    const int fft = CDopplerScaling::GetPWFFT();
    // Inversion only negates the velocity per bin; baseline and samples stay as they are. For
    // example, a display height of 256 at 0.01 per pixel over 128 bins gives 0.02 per bin, or
    // -0.02 when inverted.
    const double sign = GetVariable(mvInvert) != 0 ? -1.0 : 1.0;
    // Without an FFT size no velocity is known: every sample reads 0 and no
    // cycle is found.
    const double perBin =
        fft == 0 ? 0.0 : sign * (CDopplerScaling::GetPWDisplayHeight() * CDopplerScaling::GetVelPerPixel()) / fft;
    trace.SetBaseline(GetVariable(mvBaseline));
    trace.SetFFTSize(fft);
    trace.SetVelocityPerBin(perBin);
    // The division gives milliseconds, so a variable value of 5000 means 5 ms per sample.
    trace.SetMsPerSample(GetVariable(mvLRP) / 1000.0);
}

CValue DopplerTraceTool::TraceResult(const CDopplerTrace& trace, int cycle, const std::wstring& name, bool magnitudes)
{
    const TraceResultKind& kind = resultKinds().at(name);
    // The factor is applied in double and the product then rounded to float. An AT of 80 ms
    // becomes 0.08 s, and an HR of 0.00125 beats per millisecond becomes 75 bpm.
    float value = static_cast<float>(trace.GetValue(cycle, kind.kind) * kind.factor);
    if (magnitudes && isMagnitudeResult(name))
        value = std::fabs(value);
    return CValue(static_cast<double>(value), kind.unit);
}

void DopplerTraceTool::PublishTraceResults(CDopplerTrace& trace, bool magnitudes)
{
    // The scale has to be in place before Analyze, and the cycle count, values and marker indexes
    // can be read only after it.
    ScaleTrace(trace);
    trace.Analyze();
    // Without a cycle the earlier values have to go, or they would stand beside a trace they no
    // longer describe.
    if (trace.GetCycleCount() == 0) {
        for (const wchar_t* name : kTraceResults)
            DeleteMeasurement(name);
        ClearMarkers();
        return;
    }
    Results results;
    for (const wchar_t* name : kTraceResults)
        results.emplace_back(name, CValueVariant(TraceResult(trace, 0, name, magnitudes)));
    SetMeasurement(results);
    SetMarkers(trace, 0);
}

void DopplerTraceTool::RemoveResults(std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names)
        DeleteMeasurement(name);
}

void DopplerTraceTool::SetMarkers(const CDopplerTrace& trace, int cycle)
{
    m_peakMarker = trace.GetCycleIndex(cycle, CDopplerTrace::Peak);
    m_minimumMarker = trace.GetCycleIndex(cycle, CDopplerTrace::Minimum);
    m_endMarker = trace.GetCycleIndex(cycle, CDopplerTrace::End);
}

void DopplerTraceTool::ClearMarkers()
{
    m_peakMarker = kNoMarker;
    m_minimumMarker = kNoMarker;
    m_endMarker = kNoMarker;
}

void DopplerTraceTool::DrawMarkerArrow(CDC* dc, int x, int y, bool down, int tip, int base)
{
    if (!dc)
        return;
    // Rows grow downwards, so -1 puts the triangle above the point. At (100, 50), pointing down
    // with tip 3 and base 10, the tip is at (100, 47) and the base runs from (95, 40) to (105,
    // 40).
    const int side = down ? -1 : 1;
    dc->MoveTo(x, y + side * tip);
    dc->LineTo(x - 5, y + side * base);
    dc->LineTo(x + 5, y + side * base);
    dc->LineTo(x, y + side * tip);
}

void DopplerTraceTool::DrawMarkers(CDC* dc, int firstColumn, int endColumn, const std::function<int(int)>& rowAt,
                                   bool large) const
{
    if (!dc)
        return;
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    // The previous pen is selected again at the end, because a GDI pen must not be destroyed while
    // a device context still holds it.
    CPen* previous = dc->SelectObject(&pen);
    const int tip = large ? kLargeTip : kSmallTip;
    const int base = large ? kLargeBase : kSmallBase;
    for (const auto& [marker, down] : {std::pair{m_peakMarker, true}, {m_endMarker, true}, {m_minimumMarker, false}}) {
        const int column = firstColumn + marker;
        // This also skips kNoMarker. The test comes before rowAt, which therefore sees only
        // columns from firstColumn up to, but not including, endColumn.
        if (marker < 0 || column >= endColumn)
            continue;
        DrawMarkerArrow(dc, column, rowAt(column), down, tip, base);
    }
    dc->SelectObject(previous);
}

int DopplerTraceTool::EnvelopeRow(unsigned char bin, int height)
{
    // Dividing in double keeps the fraction until the final truncation: bin 64 of 256 over a
    // height of 200 gives row 50.
    return static_cast<int>(static_cast<double>(bin) / CDopplerScaling::GetPWFFT() * height);
}

const unsigned char* DopplerTraceTool::Envelope() const
{
    // Null stands for both missing and empty trace data, so callers have to test for it.
    if (!m_traceData || m_traceData->isEmpty())
        return nullptr;
    return m_traceData->getDataSet(TRACE_FARTHER);
}

bool DopplerTraceTool::SampleLine(const std::vector<UPoint>& line, CDopplerTrace& trace, int clientHeight)
{
    if (clientHeight <= 0)
        return false;
    const double binsPerRow = static_cast<double>(CDopplerScaling::GetPWFFT()) / clientHeight;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const UPoint& a = line[i - 1];
        const UPoint& b = line[i];
        // Right to left adds nothing: time only runs forward.
        if (a.x >= b.x)
            continue;
        // The strict x order checked above also keeps this divisor from being zero.
        const double slope = static_cast<double>(b.y - a.y) / (b.x - a.x);
        const double intercept = b.y - b.x * slope;
        // The right end is left to the next segment, so a shared point is sampled once and the
        // line's last column not at all. From (10, 100) to (20, 120) come ten samples; column 15
        // lies at row 110, which is bin 55 at 0.5 bins per row.
        for (int x = a.x; x < b.x; ++x)
            trace.AddSample((x * slope + intercept) * binsPerRow);
    }
    return true;
}

int DopplerTraceTool::RowAt(const std::vector<UPoint>& line, int column)
{
    if (line.size() < 2)
        return -1;
    std::size_t right = 1;
    // Stops at the first point at or beyond the column, or at the last point. A column outside the
    // line is therefore extrapolated from its first or last segment.
    while (line[right].x < column && right + 1 < line.size())
        ++right;
    const UPoint& l = line[right - 1];
    const UPoint& r = line[right];
    if (l.x == r.x)
        return r.y;
    // Multiplying before the integer division keeps the slope: from (0, 0) to (10, 5), column 3
    // gives 15 / 10, truncated to row 1.
    return (r.y - l.y) * (column - l.x) / (r.x - l.x) + l.y;
}
