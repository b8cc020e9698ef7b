#pragma once

#include "gps/Params.h"

#include <array>
#include <cstdint>
#include <mutex>

// The tracking zone's window of recent tracker records and their filtered
// combination: an average, optionally over three-point medians, with the
// in-plane and surface angles unwrapped across the +-pi seam and the sensor
// qualities taken from the newest sample that has a reading.
class GpsSampleWindow {
public:
    static constexpr int kCapacity = 30;

    struct Result {
        kvz::gps::Params params;
        bool signFolded = false;
    };

    // Quality classes of the combined reading, 0 = no reading, 5 = best.
    struct Classes {
        int probe = 0;
        int needle = 0;
        int fiducial = 0;
        int combined = 0;
    };

    GpsSampleWindow();

    // Window thread. The window holds 30 records, so the count is kept
    // within 1 to 30 whatever the zone variable says.
    void setConfiguration(int averageTimes, int medianOn);

    // Tracker thread: records the newest sample and filters the window.
    void push(const kvz::gps::Params& sample);

    // Window thread.
    Result read() const;

    bool angleWrapSurface() const;
    bool angleWrapInPlane() const;

    static int qualityClass(uint16_t quality);
    static Classes classesOf(const kvz::gps::Params& params, bool needlePortActive, bool fiducialConfigured);

private:
    void filter(int count, bool medianOn);

    std::array<kvz::gps::Params, kCapacity> raw;
    std::array<kvz::gps::Params, kCapacity> medians;
    bool m_angleWrapSurface = false;
    bool m_angleWrapInPlane = false;
    bool signFolded = false;

    mutable std::mutex configLock;
    int count = 1;
    int medianOn = 0;

    mutable std::mutex resultLock;
    kvz::gps::Params result;
};
