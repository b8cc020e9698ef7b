// A finished tool written as a test case: its inputs (variables, calipers)
// and its expected outputs, for regression runs of the tools.
#include "Measurements/CMeasurement.h"

#include "Measurements/CMeasurementValue.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/spectralTraceData.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/WideFormat.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzPath.h"

#include <cmath>
#include <map>

namespace {

// The types for which DumpState also records the Doppler scaling settings.
bool isDopplerType(int type)
{
    switch (type) {
    case 4: case 7: case 15: case 23: case 24: case 30: case 34: case 45: return true;
    default: return false;
    }
}

// Pads with zeros to three digits: 7 becomes "007", while 1000 keeps its four digits.
std::wstring number(int n)
{
    return platform::wformat(L"%03d", n);
}

} // namespace

// Appends this tool to the test file as a new element. If the file doesn't open or has no root
// element, nothing is written.
void CMeasurement::DumpState() const
{
    const std::wstring path = kvzPath::getPath(kvzPath::Dump, L"tests/measurements-tests.xml");
    kvzXMLFile file;
    if (!file.open(path, false))
        return;
    kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return;
    // Existing tests are renumbered from 1 in file order, which closes gaps left by removed ones.
    // With three tests present they become 001 to 003 and the new one 004.
    int count = 0;
    for (kvzXMLNode child = root.getFirstChild(); child.isValid(); ++child)
        child.setAttribute(L"id", number(++count));

    kvzXMLNode test = root.createElement(L"measurementtest", nullptr);
    test.setAttribute(L"id", number(count + 1));
    test.setAttributeInt(L"type", GetType());
    // Pairs each attribute name with the variable it records, so another variable needs only one
    // more entry.
    const std::pair<const wchar_t*, tMeasurementVariable> variables[] = {
        {L"micronsX", mvMicronsX}, {L"micronsY", mvMicronsY}, {L"LRP", mvLRP},   {L"Sv", mvSV},
        {L"Baseline", mvBaseline}, {L"Invert", mvInvert},     {L"PRP", mvPRP}, {L"Freq", mvFreq}};
    for (const auto& [name, index] : variables)
        test.setAttributeInt(name, GetVariable(index));
    // These settings are read from CDopplerScaling and not from the tool, so the dump records
    // their values at the time of the call.
    if (isDopplerType(GetType())) {
        test.setAttributeInt(L"PWPRP", CDopplerScaling::GetPWPRP());
        test.setAttributeInt(L"PWFreq", CDopplerScaling::GetPWFreq());
        test.setAttributeInt(L"PWFFT", CDopplerScaling::GetPWFFT());
        test.setAttributeInt(L"PWVesselAngle", CDopplerScaling::GetPWVesselAngle());
        test.setAttributeInt(L"PWDisplayHeight", CDopplerScaling::GetPWDisplayHeight());
        test.setAttributeInt(L"PWLRP", CDopplerScaling::GetPWLRP());
        test.setAttributeInt(L"VSound", CDopplerScaling::GetVSound());
    }
    // A tool of this type without trace data records a size of 0, so the attribute is present
    // either way.
    if (GetType() == 7)
        test.setAttributeInt(L"SpectSize", m_traceData ? m_traceData->getSetSize() : 0);
    // Starts as all zeros, so a tool without a zone window records a client size of 0 by 0.
    RECT client{0, 0, 0, 0};
    if (CWnd* window = m_zoneWindow ? CWnd::FromHandle(m_zoneWindow) : nullptr)
        window->GetClientRect(&client);
    test.setAttributeInt(L"clientWidth", client.right - client.left);
    test.setAttributeInt(L"clientHeight", client.bottom - client.top);
    // Both lists skip an incomplete tool, whose test element then holds attributes only.
    FillActionList(test);
    FillOutputList(test);
    file.save(path.c_str());
}

// Writes the calipers in their stored order as move and trigger pairs; an incomplete tool adds
// nothing.
void CMeasurement::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    // A trigger after each caliper's move, so that a replay through Move and
    // Trigger places every caliper where it stands.
    kvzXMLNode parent = element;
    for (const CCaliper& caliper : m_calipers) {
        kvzXMLNode move = parent.createElement(L"move", nullptr);
        move.setAttributeInt(L"x", caliper.GetPos().x);
        move.setAttributeInt(L"y", caliper.GetPos().y);
        parent.createElement(L"trigger", nullptr);
    }
}

// Writes the accepted range of each published value in its display unit. Null entries are skipped.
void CMeasurement::FillOutputList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    kvzXMLNode parent = element;
    // Counts the values per item id, so two values of one item get index 0 and 1 and can be told
    // apart.
    std::map<std::wstring, int> seen;
    for (const CMeasurementValue* value : m_values) {
        if (!value)
            continue;
        const std::wstring& itemId = value->getToolItem().getId();
        kvzXMLNode item = parent.createElement(L"item", nullptr);
        item.setAttribute(L"id", itemId);
        item.setAttributeInt(L"index", seen[itemId]++);
        item.setAttribute(L"unit", CValue::StringFromUnit(value->getDisplayUnit()));
        // Converted on a copy, so dumping does not change the unit of the published value.
        CValue shown = value->getValue();
        const double v = shown.convert(value->getDisplayUnit()).getValue();
        // The tolerance is a thousandth of the value: 200 is accepted from 199.8 to 200.2. Zero
        // would give an empty range, so it gets a fixed 0.001. The absolute value keeps the low
        // bound below the high one for negative results.
        const double tolerance = v == 0 ? 0.001 : std::fabs(v) / 1000;
        item.setAttributeDouble(L"valueLow", v - tolerance, 4);
        item.setAttributeDouble(L"valueHigh", v + tolerance, 4);
    }
}
