/*
 * Builds the multi-line texts for a running calibration and the debug block of one tracker record.
 * The functions keep no state and format only their arguments, so the caller supplies method, step
 * and sample count on each call. Three-line needle texts are joined by one helper, and the debug
 * block turns its angles into degrees through another.
 */
#include "Zones/GpsStatusTexts.h"

#include "platform/WideFormat.h"

namespace {

// Continuation lines of the needle steps line up under the first line's text.
const wchar_t* const kMore = L"\r\n                     ";

// The indent goes before the second and third line only. Both pointers must be non-null, since
// they are appended to a string.
std::wstring lines(const std::wstring& first, const wchar_t* second, const wchar_t* third)
{
    return first + kMore + second + kMore + third;
}

double degrees(double radians)
{
    return radians * 180 / 3.14159265;
}

}  // namespace

std::wstring GpsStatusTexts::ProbeCalibration(int samples, double clickX, double clickY, const XVector3by1& sensor)
{
    // -1 marks no click, and one coordinate other than -1 is enough: (-1, 12.5) still prints as a
    // distance point, not as a sensor position.
    if (clickX != -1 || clickY != -1)
        return platform::wformat(L"GPS Tracking Probe Calibration...\r\nIteration #%d\r\nDist pts: %.02f %.02f",
                                 samples, clickX, clickY);
    return platform::wformat(L"GPS Tracking Probe Calibration...\r\nIteration #%d\r\nTest pts: %.02f %.02f %.02f",
                             samples, sensor[0], sensor[1], sensor[2]);
}

std::wstring GpsStatusTexts::NeedleCalibration(int method, int step, int samples, const XVector3by1& sensor)
{
    if (method == 1) {
        switch (step) {
        case 0:
            // The position string is a temporary, but it lives until the return statement ends,
            // and lines has copied it by then.
            return lines(platform::wformat(L"GPS Needle Calibration Step 1/3: Data #%d/%d", samples,
                                           kNeedleTipSamples),
                         L"Rotate needle by the tip, press button at each stop.",
                         platform::wformat(L"Pos: %.1f %.1f %.1f", sensor[0], sensor[1], sensor[2]).c_str());
        case 1:
            return lines(L"GPS Needle Calibration Step 2/3", L"Lay the needle flat inside the calibration canal.",
                         L"Press button when ready.");
        case 2:
            return lines(L"GPS Needle Calibration Step 3/3",
                         L"Push the needle further along the calibration canal.", L"Press button when ready.");
        default:
            return {};
        }
    }
    if (method == 2) {
        switch (step) {
        case 0:
            return L"GPS Tracking Needle Calibration...\r\n Not useful step.";
        case 1:
            return L"GPS Tracking Needle Calibration...\r\nPlace the needle in position 1.";
        case 2:
            return L"GPS Tracking Needle Calibration...\r\nPlace the needle in position 2.";
        default:
            return {};
        }
    }
    return {};
}

std::wstring GpsStatusTexts::Debug(const kvz::gps::Params& p)
{
    // The arguments must keep the order of the 13 format fields. The two divided by 1000 go from
    // microns to mm, so 12500 prints as 12.50; the qualities are cast to int to match %d.
    return platform::wformat(L"AngleInPlane=%.02f\r\nAngleOutPlane=%.02f\r\nsurfaceAngle=%.02f\r\nDistance=%.02f\r\n"
                             L"InterLineNumber=%.02f\r\nInterRadius=%.02f\r\nVertLineNumber=%.02f\r\n"
                             L"VertRadius=%.02f\r\nQuality(Probe)=%d\r\nQuality(Needle)=%d\r\nxEEprom=%.02f\r\n"
                             L"baseAEeprom=%.02f\r\naEeprom=%.02f\r\n",
                             degrees(p.AngleInPlane), degrees(p.AngleOutPlane), degrees(p.surfaceAngle), p.Distance,
                             p.InterLineNumber, p.InterRadius, p.VertLineNumber / 1000, p.VertRadius / 1000,
                             static_cast<int>(p.probeQuality), static_cast<int>(p.needleQuality), p.xEEprom,
                             p.baseAEeprom, p.aEeprom);
}
