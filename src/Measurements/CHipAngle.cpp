/*
 * Measures a hip from up to six calipers and derives its Graf type. CalcValue turns the caliper
 * pairs into three line lengths and the angles of the second and third lines against the first,
 * and keeps the angles in m_alpha and m_beta. Both getProperties overloads end in PropertiesOf and
 * Classify: one uses the angles CalcValue left, the other picks them by name from the values
 * passed in. On both paths an angle of 0 means that it was not measured.
 */
#include "Measurements/CHipAngle.h"

#include <initializer_list>

namespace {

mmtproperty::MmtProperty Determined(const wchar_t* type)
{
    mmtproperty::MmtProperty property;
    property.name = L"Graf";
    property.value = type;
    property.kind = 3;
    return property;
}

// The operator chooses; the first option is the value offered.
mmtproperty::MmtProperty Choice(std::initializer_list<const wchar_t*> options)
{
    // The list needs at least one entry, since its first is read here. That entry also goes into
    // options below, so the default stays among the choices.
    mmtproperty::MmtProperty property = Determined(*options.begin());
    property.kind = 2;
    for (const wchar_t* option : options)
        property.options.emplace_back(option);
    return property;
}

std::vector<mmtproperty::MmtProperty> PropertiesOf(double alpha, double beta)
{
    std::vector<mmtproperty::MmtProperty> properties;
    // Alpha decides the type, so without it there is nothing to report. A negative alpha does
    // reach Classify, comes back with an empty value and is dropped below.
    if (alpha == 0)
        return properties;
    mmtproperty::MmtProperty property = CHipAngle::Classify(alpha, beta);
    if (!property.value.IsEmpty())
        properties.push_back(property);
    return properties;
}

} // namespace

CHipAngle::CHipAngle() : CAngleMeasurement(6) {}

mmtproperty::MmtProperty CHipAngle::Classify(double alpha, double beta)
{
    // The limits are tested from the highest down, so each branch needs only its lower bound. An
    // alpha of 62 with a beta of 50 gives Ia, 45 with 80 gives IId, and 55 gives a choice whatever
    // beta is.
    if (alpha >= 60) {
        if (beta == 0)
            return Choice({L"Ia-b", L"Ia", L"Ib"});
        return Determined(beta <= 55 ? L"Ia" : L"Ib");
    }
    if (alpha >= 50)
        return Choice({L"IIa-b", L"IIa", L"IIb"});
    if (alpha >= 43) {
        if (beta == 0)
            return Choice({L"IIc-d", L"IIc", L"IId"});
        return Determined(beta <= 77 ? L"IIc" : L"IId");
    }
    if (alpha >= 0)
        return Choice({L"III-IV", L"III", L"IV"});
    return Determined(L"");
}

void CHipAngle::CalcValue()
{
    Results results;
    // All three lengths start at 0, which the angle steps below take as a line that is not placed
    // or has no length.
    CValue base(0.0f, CValue::UNIT_UM), alphaLine = base, betaLine = base;
    const unsigned int count = GetCaliperCount();
    if (count >= 6) {
        betaLine = CalcDistance(GetCaliperPt(4), GetCaliperPt(5));
        results.emplace_back(L"Roof", betaLine);
        m_calipers[5].SetText(L"β", false, true);
    } else {
        // The results list holds only what exists now, so a value left from a state with more
        // calipers is deleted by name.
        DeleteMeasurement(L"Roof");
    }
    if (count >= 4) {
        alphaLine = CalcDistance(GetCaliperPt(2), GetCaliperPt(3));
        results.emplace_back(L"Incl", alphaLine);
        m_calipers[3].SetText(L"α", false, true);
    } else {
        DeleteMeasurement(L"Incl");
    }
    if (count >= 2) {
        base = CalcDistance(GetCaliperPt(0), GetCaliperPt(1));
        results.emplace_back(L"Base", base);
    } else {
        DeleteMeasurement(L"Base");
    }
    // An angle needs a length on both of its lines. Otherwise it is reset to 0 with its unit kept,
    // and PropertiesOf and Classify then see it as not measured.
    if (base.getValue() != 0 && alphaLine.getValue() != 0) {
        m_alpha = Fold(CalcAngle(GetCaliperPt(0), GetCaliperPt(1), GetCaliperPt(2), GetCaliperPt(3)));
        results.emplace_back(L"(A)", m_alpha);
    } else {
        DeleteMeasurement(L"(A)");
        m_alpha = CValue(0.0f, m_alpha.getUnit());
    }
    if (base.getValue() != 0 && betaLine.getValue() != 0) {
        m_beta = Fold(CalcAngle(GetCaliperPt(0), GetCaliperPt(1), GetCaliperPt(4), GetCaliperPt(5)));
        results.emplace_back(L"(B)", m_beta);
    } else {
        DeleteMeasurement(L"(B)");
        m_beta = CValue(0.0f, m_beta.getUnit());
    }
    SetMeasurement(results);
}

// Odd indices close a pair, so a line appears once its second caliper exists: with five calipers
// the pairs 0-1 and 2-3 are drawn, and 4 waits for 5.
void CHipAngle::Draw(CDC* dc, bool mask)
{
    // Forced: the hip lines stay even when measurement lines are switched off.
    for (unsigned int i = 1; i < GetCaliperCount() && i < 6; i += 2)
        DrawLine(dc, GetCaliperPt(i - 1), GetCaliperPt(i), mask, 0, m_drawDashes, true);
    CMeasurement::Draw(dc, mask);
}

void CHipAngle::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"Base", CValue::UNIT_MM, true);
    items.emplace_back(L"Incl", CValue::UNIT_MM, true);
    items.emplace_back(L"Roof", CValue::UNIT_MM, true);
    items.emplace_back(L"(A)", CValue::UNIT_DEG, true);
    items.emplace_back(L"(B)", CValue::UNIT_DEG, true);
}

void CHipAngle::GetDisplays(std::set<EDisplayType>& displays) const
{
    for (const int type : {0, 2, 4, 6, 7, 9})
        displays.insert(static_cast<EDisplayType>(type));
}

bool CHipAngle::IsComplete() const
{
    return GetCaliperCount() >= 6;
}

std::vector<mmtproperty::MmtProperty> CHipAngle::getProperties() const
{
    // From the calipers a type is given only when all six are placed. The other overload has no
    // such condition and can report a type from an alpha alone.
    if (!hasProperty())
        return {};
    return PropertiesOf(m_alpha.getValue(), m_beta.getValue());
}

std::vector<mmtproperty::MmtProperty> CHipAngle::getProperties(
    const std::set<std::pair<std::wstring, CValue>>& values) const
{
    double alpha = 0, beta = 0;
    for (const auto& [name, value] : values) {
        if (name == L"(A)")
            alpha = value.getValue();
        else if (name == L"(B)")
            beta = value.getValue();
        if (alpha != 0 && beta != 0)
            break;
    }
    return PropertiesOf(alpha, beta);
}
