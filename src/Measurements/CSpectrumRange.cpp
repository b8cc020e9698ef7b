/*
 * Turns the stretch of a ready-made envelope between two caliper columns into Doppler results.
 * Range is the gate that calculation, envelope drawing and the action list pass first: it turns
 * the two calipers into an ascending column pair or refuses. All three then walk the same
 * half-open span, so the envelope value under the right-hand caliper is not sampled, drawn or
 * listed.
 */
#include "Measurements/CSpectrumRange.h"

#include "Measurements/DopplerVelocity.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/spectralTraceData.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CDC.h"

#include <utility>

CSpectrumRange::CSpectrumRange()
{
    m_drawLines = true;
}

void CSpectrumRange::Move(const UPoint& point)
{
    CaliperPairTool::Move(OnTopEdge(point));
}

// Valid columns run from 0 to the set size minus 1, so an empty trace refuses any caliper.
// Calipers at 40 and 12 give first 12 and last 40, a span of 28 samples; on one shared column the
// span is empty. The outputs may have been overwritten even when it returns false.
bool CSpectrumRange::Range(int& first, int& last) const
{
    if (!Envelope() || GetCaliperCount() < 2)
        return false;
    first = GetCaliperPt(0).x;
    last = GetCaliperPt(1).x;
    const int lines = m_traceData->getSetSize();
    const auto onEnvelope = [lines](int column) { return column >= 0 && column <= lines - 1; };
    if (!onEnvelope(first) || !onEnvelope(last))
        return false;
    if (first > last)
        std::swap(first, last);
    return true;
}

void CSpectrumRange::CalcValue()
{
    int first = 0;
    int last = 0;
    if (!Range(first, last))
        return;
    const unsigned char* envelope = Envelope();
    CDopplerTrace trace;
    for (int k = first; k < last; ++k)
        trace.AddSample(envelope[k]);
    PublishTraceResults(trace, dopplervelocity::PackageWantsMagnitudes());
}

void CSpectrumRange::Draw(CDC* dc, bool mask)
{
    CRect client;
    if (!ClientRect(client))
        return;
    for (const CCaliper& caliper : GetCalipers())
        DrawColumnLine(dc, caliper.GetPos().x, mask);
    int first = 0;
    int last = 0;
    // The envelope's rows need the FFT size it was taken at.
    if (dc && Range(first, last) && CDopplerScaling::GetPWFFT() != 0) {
        const unsigned char* envelope = Envelope();
        const int height = client.Height();
        CPen pen(PS_SOLID, 1, mask ? RGB(0, 0, 0) : RGB(0, 255, 0));
        CPen* previous = dc->SelectObject(&pen);
        for (int k = first; k < last; ++k) {
            const int row = EnvelopeRow(envelope[k], height);
            if (k == first)
                dc->MoveTo(k, row);
            else
                dc->LineTo(k, row);
        }
        // A GDI pen must not be destroyed while selected, so the old one goes back before pen
        // leaves scope.
        dc->SelectObject(previous);
        DrawMarkers(dc, first, last, [&](int column) { return EnvelopeRow(envelope[column], height); }, false);
    }
    CMeasurement::Draw(dc, mask);
}

void CSpectrumRange::FillActionList(const kvzXMLNode& element) const
{
    int first = 0;
    int last = 0;
    if (!element.isValid() || !Range(first, last))
        return;
    const unsigned char* envelope = Envelope();
    kvzXMLNode parent = element;
    // The moves follow the calipers' index order, even when caliper 0 is the right-hand one and
    // the trace entries ascend towards it.
    AppendMove(parent, GetCaliperPt(0));
    parent.createElement(L"trigger", nullptr);
    for (int k = first; k < last; ++k) {
        kvzXMLNode trace = parent.createElement(L"trace", nullptr);
        trace.setAttributeInt(L"index", k);
        trace.setAttributeInt(L"value", envelope[k]);
    }
    AppendMove(parent, GetCaliperPt(1));
    parent.createElement(L"trigger", nullptr);
}
