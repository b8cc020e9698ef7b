/*
 * Recomputes Doppler results from the envelope of the displayed sweep. CalcValue copies the
 * envelope into a temporary trace, scales and analyses it, picks one heart cycle, and stores that
 * cycle's results and markers before signalling a refresh. DrawArrows later reads the envelope
 * again to place those markers at their height.
 */
#include "Measurements/CRTSAMmt.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/CaptureProtocols.h"
#include "commonui/spectralTraceData.h"

namespace {

// The live tool's own order of its results.
constexpr const wchar_t* kLiveResults[] = {L"PSV", L"EDV", L"AT", L"RI", L"PI", L"SD",
                                           L"PGr", L"MGr", L"MV", L"VTI", L"HR"};

bool modeWantsMagnitudes()
{
    const CModeVariableCollection* modes = CModeVariableCollection::getInstance();
    return modes && modes->GetAppID() == 7;
}

} // namespace

CRTSAMmt::CRTSAMmt()
{
    m_caliperStyle = L"";
}

void CRTSAMmt::GetItems(std::vector<CToolItem>& items) const
{
    for (const auto& [name, unit] :
         {std::pair{L"PSV", CValue::UNIT_M_S}, {L"EDV", CValue::UNIT_M_S}, {L"MV", CValue::UNIT_M_S},
          {L"AT", CValue::UNIT_S}, {L"RI", CValue::UNIT_RATIO}, {L"PI", CValue::UNIT_RATIO},
          {L"SD", CValue::UNIT_RATIO}, {L"PGr", CValue::UNIT_MMHG}, {L"MGr", CValue::UNIT_MMHG},
          {L"VTI", CValue::UNIT_CM}, {L"HR", CValue::UNIT_BPM}})
        items.emplace_back(name, unit, true);
}

// With cycles ending at 100, 220 and 340 and the current line at 300, cycle 1 is chosen. Cycle 0
// is also the answer when none has ended, so the caller must first make sure that the trace has a
// cycle.
int CRTSAMmt::ChosenCycle(const CDopplerTrace& trace) const
{
    const int current = m_traceData->getCurrentLine();
    int chosen = 0;
    for (int cycle = 0; cycle < trace.GetCycleCount(); ++cycle) {
        if (trace.GetCycleIndex(cycle, CDopplerTrace::End) < current)
            chosen = cycle;
    }
    return chosen;
}

void CRTSAMmt::CalcValue()
{
    // Without an envelope the earlier results and markers stay as they were.
    const unsigned char* envelope = Envelope();
    if (!envelope)
        return;
    CDopplerTrace trace;
    for (int k = 0; k < m_traceData->getSetSize(); ++k)
        trace.AddSample(envelope[k]);
    // Scaling has to come between collecting the samples and the analysis, which finds the cycles
    // that everything below depends on.
    ScaleTrace(trace);
    trace.Analyze();
    // With no cycle to report, the results and markers of an earlier pass must go, or they would
    // be shown against a sweep they do not belong to.
    if (trace.GetCycleCount() == 0) {
        RemoveResults({L"PSV", L"EDV", L"MV", L"AT", L"RI", L"PI", L"SD", L"VTI", L"PGr", L"MGr", L"HR"});
        ClearMarkers();
        m_refreshSignal(this);
        return;
    }
    const int cycle = ChosenCycle(trace);
    const bool magnitudes = modeWantsMagnitudes();
    Results results;
    if (CaptureProtocols::m_bOn) {
        // A capture protocol records the time integral and the rate only.
        RemoveResults({L"PSV", L"EDV", L"MV", L"AT", L"RI", L"PI", L"SD", L"PGr", L"MGr"});
        for (const wchar_t* name : {L"VTI", L"HR"})
            results.emplace_back(name, CValueVariant(TraceResult(trace, cycle, name, magnitudes)));
    } else {
        for (const wchar_t* name : kLiveResults)
            results.emplace_back(name, CValueVariant(TraceResult(trace, cycle, name, magnitudes)));
    }
    SetMeasurement(results);
    // The markers take the same cycle as the results, so the arrows point at what the numbers
    // describe.
    SetMarkers(trace, cycle);
    m_refreshSignal(this);
}

void CRTSAMmt::DrawArrows(CDC* dc, CRect rect) const
{
    const unsigned char* envelope = Envelope();
    if (!envelope || CDopplerScaling::GetPWFFT() == 0)
        return;
    const int height = rect.Height();
    DrawMarkers(dc, 0, m_traceData->getSetSize(), [&](int column) { return EnvelopeRow(envelope[column], height); },
                false);
}
