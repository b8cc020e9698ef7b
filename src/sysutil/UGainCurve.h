#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Eight control values on the scale 0 to 255, evenly spaced over a range.
class UGainCurve {
public:
    static constexpr int kPointCount = 8;

    explicit UGainCurve(int value = 0);
    UGainCurve(const UGainCurve& other);
    explicit UGainCurve(const std::wstring& text);

    UGainCurve& operator=(const UGainCurve& other);
    bool operator==(const UGainCurve& other) const;
    bool operator!=(const UGainCurve& other) const;

    // One smooth value per position 0 .. count - 1 between minimum and maximum.
    void Interpolate(std::vector<double>& values, int minimum, int maximum, int count) const;

    std::wstring ToString() const;

    std::array<std::int32_t, kPointCount> points;
};
