#pragma once

#include <concepts>

// The position and rotation records of the electromagnetic tracker, as the
// tracking library receives them: a position x, y, z and a 3 x 3 rotation
// array s. Any record with those members converts to the geometry types.
template <class Record>
concept TrackerPositionRecord = requires(const Record& r) {
    { r.x } -> std::convertible_to<double>;
    { r.y } -> std::convertible_to<double>;
    { r.z } -> std::convertible_to<double>;
};

template <class Record>
concept TrackerRotationRecord = requires(const Record& r) {
    { r.s[0][0] } -> std::convertible_to<double>;
};
