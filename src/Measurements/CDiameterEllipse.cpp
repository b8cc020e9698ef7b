/*
 * Derives the area and circumference of an ellipse from the two diameters that the base class
 * measures, and publishes them together with the axes.
 */
#include "Measurements/CDiameterEllipse.h"

#include "Measurements/EllipseWidth.h"

void CDiameterEllipse::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"AR", CValue::UNIT_CM2, true);
    items.emplace_back(L"CIR", CValue::UNIT_MM, true);
    items.emplace_back(L"SA", CValue::UNIT_MM, true);
    items.emplace_back(L"LA", CValue::UNIT_MM, true);
}

void CDiameterEllipse::CalcValue()
{
    Results results;
    CValue shortAxis;
    CValue longAxis;
    if (AddDiameters(results, L"SA", L"LA", shortAxis, longAxis)) {
        // Both axes must be in micrometres before they are multiplied, because the results are
        // labelled UNIT_UM2 and UNIT_UM. Axes of 20000 and 10000 give 10000 × 5000 × π, about
        // 1.57e8 µm² or 1.57 cm².
        longAxis.convert(CValue::UNIT_UM);
        shortAxis.convert(CValue::UNIT_UM);
        const double la = longAxis.getValue();
        const double sa = shortAxis.getValue();
        // π as the single-precision constant that stored results were made with.
        const double pi = static_cast<double>(3.14159265358979323846f);
        results.emplace_back(L"AR", CValueVariant(CValue(la * 0.5 * sa * 0.5 * pi, CValue::UNIT_UM2)));
        results.emplace_back(L"CIR", CValueVariant(CValue(EllipseWidth::Circumference(sa, la), CValue::UNIT_UM)));
    }
    // Runs without a complete pair too, passing on whatever AddDiameters has put into the results.
    Publish(results);
}
