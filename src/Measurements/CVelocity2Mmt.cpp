/*
 * Reads one velocity per caliper and derives ratios and pressure gradients from the pair. Only the
 * held caliper's velocity is computed on each pass; the other one is taken from the results stored
 * earlier. The derived values are handed over as formulas that refer to both velocities by item
 * name.
 */
#include "Measurements/CVelocity2Mmt.h"

#include "Measurements/CMeasurementValue.h"
#include "Measurements/DopplerVelocity.h"

void CVelocity2Mmt::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"PSV", CValue::UNIT_CM_S, true);
    items.emplace_back(L"EDV", CValue::UNIT_CM_S, true);
    items.emplace_back(L"PSVPG", CValue::UNIT_MMHG, true);
    items.emplace_back(L"EDVPG", CValue::UNIT_MMHG, true);
    items.emplace_back(L"RI", CValue::UNIT_RATIO, true);
    items.emplace_back(L"SD", CValue::UNIT_RATIO, true);
}

void CVelocity2Mmt::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(3));
}

// A result that does not exist yet counts as zero, which keeps CalcValue from building a ratio
// that would divide by it.
CValue CVelocity2Mmt::Stored(const wchar_t* name) const
{
    const CMeasurementValue* stored = GetMeasurement(name);
    return stored ? stored->getValue() : CValue(0.0, CValue::UNIT_NONE);
}

void CVelocity2Mmt::CalcValue()
{
    const int active = GetCalMoving();
    CValue v(dopplervelocity::RowVelocity(GetCaliperPt(static_cast<unsigned>(active)).y, GetVariable(mvBaseline)),
             CValue::UNIT_M_S);
    if (GetVariable(mvInvert) != 0)
        v *= CValue(-1.0, CValue::UNIT_NONE);

    Results results;
    CValue psv;
    CValue edv;
    if (active == 0) {
        results.emplace_back(L"PSV", CValueVariant(v));
        psv = v;
        edv = Stored(L"EDV");
    } else {
        results.emplace_back(L"EDV", CValueVariant(v));
        edv = v;
        psv = Stored(L"PSV");
    }

    if (GetCaliperCount() < 2) {
        // With one caliper left, the derived results would rest on a velocity that is no longer
        // measured.
        for (const wchar_t* name : {L"RI", L"SD", L"PSVPG", L"EDVPG"})
            DeleteMeasurement(name);
    } else {
        const std::wstring psvName = GetToolItem(L"PSV").getName();
        const std::wstring edvName = GetToolItem(L"EDV").getName();
        const std::wstring psvTag = OwnTag(psvName, CValue::UNIT_NONE);
        const std::wstring edvTag = OwnTag(edvName, CValue::UNIT_NONE);
        const CValue zero(0.0, CValue::UNIT_NONE);
        // Each ratio is guarded by its own divisor. A PSV of 100 and an EDV of 25 give an RI of
        // 0.75 and an SD of 4; with an EDV of 0 the RI is still added and the SD is not.
        if (psv != zero)
            results.emplace_back(L"RI", Formula(L"RI", L"abs((" + psvTag + L" - " + edvTag + L") / " + psvTag + L")",
                                                CValue::UNIT_RATIO));
        if (edv != zero)
            results.emplace_back(L"SD", Formula(L"SD", L"abs(" + psvTag + L" / " + edvTag + L")", CValue::UNIT_RATIO));
        // The tag asks for metres per second although the item is declared in cm/s, because the
        // factor 4 yields mmHg only for that unit: 100 cm/s is 1 m/s and gives 4.
        results.emplace_back(L"PSVPG",
                             Formula(L"PSVPG", OwnTag(psvName, CValue::UNIT_M_S) + L"^2 * 4", CValue::UNIT_MMHG));
        results.emplace_back(L"EDVPG",
                             Formula(L"EDVPG", OwnTag(edvName, CValue::UNIT_M_S) + L"^2 * 4", CValue::UNIT_MMHG));
    }
    SetMeasurement(results);
}
