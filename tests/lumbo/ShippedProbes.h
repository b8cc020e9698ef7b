#pragma once

// The probes the shipped defaults plug, as the imaging tests place points
// under them: connector, probe code, elements, pitch and radius (0 for a
// straight array) in micrometres.
namespace lumbo_test {

struct ShippedProbe {
    const char* name;
    int connector;
    int code;
    int elements;
    double pitch;
    double radius;
};

inline constexpr ShippedProbe kShippedLinear{"Linear", 0, 1, 128, 300, 0};
inline constexpr ShippedProbe kShippedConvex{"Convex", 1, 2, 128, 475, 60000};
inline constexpr ShippedProbe kShippedSmallLinear{"L64", 2, 3, 64, 250, 0};

} // namespace lumbo_test
