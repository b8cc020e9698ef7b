#pragma once

#include "sysutil/KvzStateDumper.h"

#include <cstdint>
#include <string>
#include <vector>

class UCurve;

// A receive setting that changes with depth: one integer point per depth
// step, point 0 the shallowest, in the caller's unit.
class DynamicReceptionFunction : public KvzStateDumper {
public:
    DynamicReceptionFunction() = default;
    DynamicReceptionFunction(const DynamicReceptionFunction& other);
    // No points for a null other.
    explicit DynamicReceptionFunction(const DynamicReceptionFunction* other);
    explicit DynamicReceptionFunction(std::vector<int32_t> points);
    DynamicReceptionFunction& operator=(const DynamicReceptionFunction& other);
    ~DynamicReceptionFunction() override = default;

    void CreateLinear(int from, int to, int count);
    // Point i = from + percents[i] * (to - from) / 100.
    void CreateFromPoints(const int* percents, int from, int to, int count, int unused1, int unused2);
    // The curve, held at its start value for the first delay points.
    void CreateFromCurve(const UCurve& curve, int from, int to, int count, int delay);
    // The curve with its last delay samples moved to the front.
    void CreateFromCurveWithDelayAdjustment(const UCurve& curve, int from, int to, int count, int delay);
    void AddLinearSegment(int from, int to, int count);
    // A power curve of exponent 1 / k that stays short of to.
    void AddExpSegment(int from, int to, int count, double k);
    // count points; the old last point repeats beyond the old end. An empty
    // function gives count zeros.
    void CopyPoints(int count);
    void Resample(int count);
    // The last point takes other's first point (its own first for null).
    void SetLastPointTo(const DynamicReceptionFunction* other);
    // The largest of the points within distance (points 100 units apart);
    // 0 when that is negative or there is none.
    int GetMaxToDistance(int distance) const;

    const std::vector<int32_t>& GetPoints() const { return m_points; }
    int GetCount() const { return static_cast<int>(m_points.size()); }

    // "<name>_dynamicreceptionfunction_.csv", or for an empty name
    // "<seconds>_dynamicreceptionfunction_<instance>.csv", in folder.
    void dump(const std::wstring& folder, const std::wstring& name) const;
    void dump(const std::wstring& folder) const override;

private:
    static void appendLinear(std::vector<int32_t>& points, int from, int to, int count);
    // The first samples values of the curve over width count, at least 0.
    static std::vector<int32_t> curveSamples(const UCurve& curve, int from, int to, int count, int samples);

    std::vector<int32_t> m_points;
};
