/*
 * Measures one distance and derives a volume from it, which goes out as formula text over the
 * distance's tag and not as a finished number.
 */
#include "Measurements/C1DistVolume.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CValueVariant.h"

#include <iomanip>
#include <sstream>

void C1DistVolume::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
    items.emplace_back(L"Vol", CValue::UNIT_ML, true);
}

void C1DistVolume::GetDisplays(std::set<EDisplayType>& displays) const
{
    // No volume on the live 3D display.
    for (const int type : {0, 2, 4, 6, 7, 9})
        displays.insert(static_cast<EDisplayType>(type));
}

void C1DistVolume::CalcValue()
{
    Results results;
    double distance = 0;
    if (GetCaliperCount() < 2) {
        DeleteMeasurement(L"DST");
    } else {
        const CValue dst = CalcDistance(GetCaliperPt(0), GetCaliperPt(1));
        distance = dst.getValue();
        results.emplace_back(L"DST", CValueVariant(dst));
    }
    // A missing or zero distance withdraws the volume, so an old one does not outlast its
    // diameter.
    if (distance != 0) {
        // The tag asks for centimetres although the item is listed in millimetres: 20 mm enters as
        // 2, and 2^3 * 0.5236 gives 4.19 ml.
        const std::wstring tag =
            CCalculation::createMeasurementTag(GetID(), GetToolItem(L"DST").getId(), L"", CValue::UNIT_CM, -1, -1);
        std::wostringstream formula;
        // The stream's default of six digits would cut the factor to 0.523599.
        formula << tag << L"^3*" << std::setprecision(16) << m_volumeFactor;
        const CCalculation volume(GetID(), L"Vol", formula.str(), CValue::UNIT_ML);
        results.emplace_back(L"Vol", CValueVariant(volume, GetFetus(), GetColumnId()));
    } else {
        DeleteMeasurement(L"Vol");
    }
    SetMeasurement(results);
}
