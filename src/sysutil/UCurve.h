#pragma once

#include <cstdint>
#include <string>

// A two-piece straight-line curve over a width: the levels are percent of a
// height at x = 0, at the knee and at x = width; the knee lies at
// kneePosition percent of the width.
class UCurve {
public:
    UCurve();
    UCurve(int startLevel, int kneeLevel, int endLevel, int kneePosition);
    UCurve(const UCurve& other);
    explicit UCurve(const std::wstring& text);

    UCurve& operator=(const UCurve& other);
    bool operator==(const UCurve& other) const;
    bool operator!=(const UCurve& other) const;

    // The height at x, averaged over 11 positions one 32nd of the width apart.
    double GetHeightAtX(int width, int height, int x) const;

    std::wstring ToString() const;

    std::int32_t startLevel;
    std::int32_t kneeLevel;
    std::int32_t endLevel;
    std::int32_t kneePosition;

protected:
    double GetHeightNoAvg(int width, int height, double x) const;
};
