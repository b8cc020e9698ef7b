/*
 * Turns the value of a variable into the text the zone shows. FormatValue writes the plain decimal
 * and, when a function id is set, hands over to Convert, a chain of exact comparisons in which the
 * matching id returns. The branches share the helpers above them: unit conversion through CValue,
 * pulse rates from a period, and bounded lookup in name lists. Some branches also read the zone's
 * other values, the current mode or the variable's ranges, so the same number can read differently
 * from one state to the next.
 */
#include "Zones/CZoneNumber.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "sysutil/sysutil.h"
#include "variables/CVariable.h"

#include <cwchar>
#include <initializer_list>
#include <string>

namespace zone_number {

using Unit = CValue::UnitType;

CString formatted(double value, Unit unit, unsigned decimals)
{
    return CString(CValue(value, unit).format(decimals, true));
}

CString converted(double value, Unit from, Unit to, unsigned decimals)
{
    CValue shown(value, from);
    shown.convert(to);
    return CString(shown.format(decimals, true));
}

// The pulse rate of a period in µs; a period of 0 has none and is shown
// as the period itself.
CString pulseRate(int period, double cycles, Unit to, unsigned decimals)
{
    // The early return keeps a zero period out of the division. Otherwise 200 µs with one cycle
    // gives 5000 Hz, or 5 kHz, and with 0.5 cycles half of that.
    if (period == 0)
        return formatted(0.0, CValue::UNIT_US, decimals);
    CValue rate = CValue(cycles, CValue::UNIT_NONE) / CValue(period, CValue::UNIT_US);
    rate.convert(to);
    return CString(rate.format(decimals, true));
}

// Fits text with one decimal, where 5.0 becomes 5 and 2.5 stays. With two decimals 5.05 would lose
// its ".0" and read 55.
CString withoutPointZero(CString text)
{
    text.Replace(L".0", L"");
    return text;
}

// The name at index, or null past the names.
const wchar_t* nameAt(std::initializer_list<const wchar_t*> names, int index)
{
    if (index < 0 || index >= static_cast<int>(names.size()))
        return nullptr;
    return names.begin()[index];
}

CString nameOrEmpty(std::initializer_list<const wchar_t*> names, int value)
{
    const wchar_t* name = nameAt(names, value);
    return CString(name ? name : L"");
}

// The name of the range that holds the value, by the number of ranges.
const wchar_t* rangeName(int index, int count, bool& known)
{
    // The flag tells two failures apart: a count without a name list clears it, while an index
    // outside a known list leaves it set and returns null. Convert shows the first as empty text
    // and the second as "?Format".
    known = true;
    switch (count) {
    case 2:
        return nameAt({L"Low", L"Med"}, index);
    case 3:
        return nameAt({L"Low", L"Med", L"High"}, index);
    case 4:
        return nameAt({L"Low", L"Med", L"High1", L"High2"}, index);
    case 5:
        return nameAt({L"Low", L"Med1", L"Med2", L"High1", L"High2"}, index);
    default:
        known = false;
        return nullptr;
    }
}

// Without mode variables the result is -1, which matches no mode tested in Convert, so "pw_mode"
// then names CW.
int modeID()
{
    return CZone::m_modevariables ? static_cast<int>(CZone::m_modevariables->GetModeID()) : -1;
}

} // namespace zone_number

CString CZoneNumber::FormatValue(const CVariable<int>& variable, CString& raw) const
{
    const int v = variable.GetValue();
    // Set before the function id is looked at, because UpdateZone may send raw whichever
    // conversion applies.
    raw = CString(platform::wformat(L"%d", v));
    const std::wstring function = GetStringVariable("Number function ID", L"");
    if (function.empty())
        return TranslateStr(raw);
    const CString text = Convert(function, variable);
    return TranslateStr(text);
}

CString CZoneNumber::FormatFrequency(int v) const
{
    const int second = GetIntVariable("2nd Value", 0, 0, nullptr, nullptr);
    const bool research = utilsOrvena::IsResearchModeActive();
    int value = v;
    bool harmonic = GetIntVariable("3rd Value", 0, 0, nullptr, nullptr) != 0;
    // In research mode the second value replaces v only when it is not 0; outside it the
    // true-frequency setting alone decides, so a second value of 0 then shows as W.Band. The
    // replacement also drops the harmonic H.
    if ((second != 0 && research) || (utilsOrvena::ShowTrueFrequency() && !research)) {
        value = second;
        harmonic = false;
    }
    if (value < 0)
        return CString(L"EPI");
    if (value == 0)
        return CString(L"W.Band");
    // Cut, not rounded, to one decimal: 12340000 gives 12 and 340000 / 100000 = 3, hence 12.3M.
    return CString(platform::wformat(L"%s%d.%dM", harmonic ? L"H" : L"", value / 1000000, (value % 1000000) / 100000));
}

CString CZoneNumber::Convert(const std::wstring& f, const CVariable<int>& variable) const
{
    using namespace zone_number;
    const int v = variable.GetValue();
    const Unit own = variable.GetUnit();
    const auto other = [this](const char* id) { return GetIntVariable(id, 0, 0, nullptr, nullptr); };
    const auto ranges = [&variable](int& index, int& count) {
        // Preset so that a call that sets neither leaves an index and a count no name list
        // accepts.
        index = -1;
        count = 0;
        variable.GetRangeIndex(index, count);
    };
    if (f == L"dynrg") {
        const std::wstring text = sysutil::GetProfileStringW(L"Settings", L"DynamicRangeDisplayMultiplier", L"1");
        const float multiplier = static_cast<float>(std::wcstod(text.c_str(), nullptr));
        return formatted(static_cast<float>(v) * multiplier, CValue::UNIT_DB, 0);
    }
    if (f == L"gamma") {
        // Two slopes that meet at 1.0 for v = 8: steps of 0.05 below, 0.25 above. The result is
        // cut to tenths, so v = 9 gives 1.25 and reads 1.2.
        const double g = v <= 8 ? v * 0.05 + 0.6 : (v - 8) * 0.25 + 1.0;
        const int tenths = static_cast<int>(10.0 * g);
        return CString(platform::wformat(L"%d.%d", tenths / 10, tenths % 10));
    }
    if (f == L"mhz")
        return FormatFrequency(v);
    if (f == L"power")
        return CString(platform::wformat(L"%d", v - 15));
    if (f == L"pw_mode") {
        const int mode = modeID();
        const wchar_t* doppler = mode == 3 ? L"PW" : mode == 19 ? L"VecDop" : L"CW";
        if (v == 0)
            return CString(L"B");
        if (v == 1)
            return CString(doppler);
        if (v == 2)
            return CString(std::wstring(L"B/") + doppler);
        return CString(L"MGPW");
    }
    if (f == L"triplex_mode") {
        const int mode = modeID();
        if (v == 0)
            return CString(L"B/C");
        if (v == 1)
            return CString(mode == 3 || mode == 4 ? L"PW" : L"CW");
        return CString(L"Triplex");
    }
    if (f == L"oa_quad_mode")
        return CString(v == 0 ? L"Active Top" : L"Active Bottom");
    // A decimal appears only when it is needed: 15000 reads as 15 degrees, 12500 as 12.5.
    if (f == L"degrees")
        return converted(v, CValue::UNIT_MDEG, CValue::UNIT_DEG, v % 1000 != 0 ? 1 : 0);
    if (f == L"lowmedhigh") {
        int index = -1;
        int count = 0;
        ranges(index, count);
        bool known = false;
        const wchar_t* name = rangeName(index, count, known);
        if (!known)
            return CString();
        return CString(name ? name : L"?Format");
    }
    if (f == L"medhighmax") {
        int index = -1;
        int count = 0;
        ranges(index, count);
        const wchar_t* name = nameAt({L"Med", L"High", L"Max"}, index);
        return CString(name ? name : L"?Format");
    }
    if (f == L"reglrg")
        return CString(v == 0 ? L"Reg" : L"Lrg");
    // "percent" asks the variable for its percentage, while "zoompercent" below takes v as one
    // already.
    if (f == L"percent")
        return formatted(variable.GetValuePercent().getValue(), CValue::UNIT_PERCENT, 0);
    if (f == L"zoompercent")
        return formatted(v, CValue::UNIT_PERCENT, 0);
    if (f == L"prf_hz")
        return pulseRate(v, 1.0, CValue::UNIT_HZ, 0);
    if (f == L"prf_khz")
        return withoutPointZero(pulseRate(v, 1.0, CValue::UNIT_KHZ, 1));
    if (f == L"prf_khz vecDop")
        return withoutPointZero(pulseRate(v, 0.5, CValue::UNIT_KHZ, 1));
    if (f == L"hz")
        return converted(v, own, CValue::UNIT_HZ, 0);
    if (f == L"volumerate") {
        const int second = other("2nd Value");
        // The cast keeps the fraction: 25 over 2 reads 12.5, and a second value of 0 is caught
        // before the division.
        return CString(second == 0 ? std::wstring(L"0.0")
                                   : platform::wformat(L"%.1f", static_cast<double>(v) / second));
    }
    if (f == L"mm_from_microns")
        return converted(v, CValue::UNIT_UM, CValue::UNIT_MM, 1);
    if (f == L"cm_from_microns")
        return converted(v, own, CValue::UNIT_CM, 1);
    if (f == L"s_from_ms")
        return converted(v, CValue::UNIT_MS, CValue::UNIT_S, 1);
    if (f == L"meter_per_second")
        return converted(v, own, CValue::UNIT_M_S, 0);
    if (f == L"live2b") {
        const bool vertical = GetStringVariable("Additional Info", L"") == L"Vertical";
        return nameOrEmpty(vertical ? std::initializer_list<const wchar_t*>{L"Top", L"Bottom"}
                                    : std::initializer_list<const wchar_t*>{L"LT", L"RT"},
                           v);
    }
    if (f == L"live4b")
        return nameOrEmpty({L"ULT", L"URT", L"BLT", L"BRT"}, v);
    if (f == L"sector")
        return v <= 100 ? converted(v, own, CValue::UNIT_PERCENT, 0) : CString(L"Ext");
    if (f == L"rfmode")
        return nameOrEmpty({L"B", L"RF", L"B/RF"}, v);
    if (f == L"wallfilterhz") {
        // Here v is in thousandths of the pulse rate, whose period is the third value when the
        // fourth is set and else the second. A period of 200 µs is 5000 Hz, so v = 50 gives 250
        // Hz.
        const int period = other("4th Value") != 0 ? other("3rd Value") : other("2nd Value");
        CValue prf =
            period == 0 ? CValue(0, CValue::UNIT_US) : CValue(1.0, CValue::UNIT_NONE) / CValue(period, CValue::UNIT_US);
        prf = prf * CValue(v / 1000.0, CValue::UNIT_NONE);
        prf.convert(CValue::UNIT_HZ);
        return CString(prf.format(0, true));
    }
    if (f == L"biplane2b")
        return nameOrEmpty({L"X", L"Y"}, v);
    if (f == L"dize_data_type")
        return nameOrEmpty({L"B Data", L"RF Data"}, v);
    return CString(L"?Format");
}
