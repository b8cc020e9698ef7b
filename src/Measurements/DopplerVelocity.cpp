/*
 * Converts display rows to signed velocities and decides from the current application whether
 * magnitudes are wanted.
 */
#include "Measurements/DopplerVelocity.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "commonui/CDopplerScaling.h"

namespace dopplervelocity {

namespace {
constexpr int kMagnitudeApplication = 7;
} // namespace

double RowVelocity(int row, int baseline)
{
    const float baselineRow = static_cast<float>(CDopplerScaling::GetPixelBaseline(baseline));
    const float perPixel = static_cast<float>(CDopplerScaling::GetVelPerPixel());
    // Baseline row 200, row 150 and 0.01 per pixel give 0.5.
    return static_cast<double>((baselineRow - static_cast<float>(row)) * perPixel);
}

bool PackageWantsMagnitudes()
{
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    // Without a collection the answer is false.
    return collection && collection->m_packages.GetApp() == kMagnitudeApplication;
}

} // namespace dopplervelocity
