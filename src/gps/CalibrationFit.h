#pragma once

#include "platform/TrackerRecords.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

#include <utility>
#include <vector>

namespace kvz::gps {

// The least-squares fits behind the probe and needle calibrations.
class CalibrationFit {
public:
    using Record = tagDOUBLE_ALL_TIME_STAMP_Q_RECORD;

    static constexpr int kMaxProbeIterations = 10000;
    static constexpr int kPivotPasses = 10001;

    struct ProbeResult {
        // Columns: translation, depth axis, lateral axis.
        XMatrix3by3 calibration;
        int iterations = 0;
        double bestError = 0.0;
    };

    // The calibration under which every marked image point (depth, lateral)
    // of samples first to last (inclusive) lands on one tracker point,
    // keeping both image axes unit length and perpendicular.
    static ProbeResult FitProbe(const std::vector<Record>& samples,
                                const std::vector<std::pair<double, double>>& imagePoints, size_t first,
                                size_t last);

    // The needle tip in the sensor's frame from samples 0 to count - 1 taken
    // while the needle turned about its resting tip.
    static XVector3by1 FitPivot(const std::vector<Record>& samples, size_t count);
};

} // namespace kvz::gps
