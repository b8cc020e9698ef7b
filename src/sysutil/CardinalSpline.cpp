#include "sysutil/CardinalSpline.h"

#include "foundation/CValueRound.h"

#include <cmath>
#include <cstdint>

namespace CardinalSpline {

namespace {

float chord(const UPoint& a, const UPoint& b)
{
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
    const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
    const float squares = static_cast<float>(dx * dx) + static_cast<float>(dy * dy);
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

struct FloatPoint {
    float x;
    float y;
};

FloatPoint scaledDifference(float scale, const UPoint& to, const UPoint& from)
{
    return {scale * static_cast<float>(to.x - from.x), scale * static_cast<float>(to.y - from.y)};
}

int coordinate(float h00, int p1, float h01, int p2, float h10, float t1, float h11, float t2)
{
    return kvz::truncateTowardZero(h00 * static_cast<float>(p1) + h01 * static_cast<float>(p2) + h10 * t1 +
                                   h11 * t2);
}

// The points of one segment from p[1] towards p[2], ending on p[2].
void appendSegment(const UPoint* p, const float* chords, float tension, unsigned samples,
                   std::vector<UPoint>& segment)
{
    segment.clear();
    if (samples == 0)
        return;
    const float a = chords[0];
    const float b = chords[1];
    const float c = chords[2];
    const FloatPoint t1 = scaledDifference(2 * tension * b / (a + b), p[2], p[0]);
    const FloatPoint t2 = scaledDifference(2 * tension * b / (b + c), p[3], p[1]);
    for (unsigned k = 1; k < samples; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(samples);
        const float t2p = t * t;
        const float t3p = t2p * t;
        const float h00 = 2 * t3p - 3 * t2p + 1;
        const float h01 = 3 * t2p - 2 * t3p;
        const float h10 = t3p - 2 * t2p + t;
        const float h11 = t3p - t2p;
        segment.emplace_back(coordinate(h00, p[1].x, h01, p[2].x, h10, t1.x, h11, t2.x),
                             coordinate(h00, p[1].y, h01, p[2].y, h10, t1.y, h11, t2.y));
    }
    segment.push_back(p[2]);
}

}  // namespace

unsigned Interpolate(const UPoint* points, unsigned count, float tension, std::vector<UPoint>& out,
                     unsigned wanted)
{
    out.clear();
    if (points == nullptr || count < 4 || wanted < 4)
        return 0;

    const unsigned segments = count - 3;
    std::vector<float> chords(count - 1);
    for (unsigned j = 0; j + 1 < count; ++j)
        chords[j] = chord(points[j], points[j + 1]);

    float total = 0;
    for (unsigned i = 0; i < segments; ++i)
        total += chords[i + 1];
    // Coincident points leave the sample shares or a tangent without a value.
    if (!(total > 0))
        return 0;
    for (unsigned j = 0; j + 1 < chords.size(); ++j) {
        if (!(chords[j] + chords[j + 1] > 0))
            return 0;
    }

    std::vector<unsigned> samples(segments);
    unsigned assigned = 0;
    for (unsigned i = 0; i < segments; ++i) {
        samples[i] = static_cast<unsigned>(chords[i + 1] * static_cast<float>(wanted) / total);
        assigned += samples[i];
    }
    for (unsigned i = 0; i < segments && assigned < wanted; ++i, ++assigned)
        ++samples[i];

    out.reserve(wanted);
    std::vector<UPoint> segment;
    for (unsigned i = 0; i < segments; ++i) {
        appendSegment(points + i, chords.data() + i, tension, samples[i], segment);
        out.insert(out.end(), segment.begin(), segment.end());
    }
    if (out.size() > wanted)
        out.resize(wanted);
    while (out.size() < wanted)
        out.push_back(out.back());
    return static_cast<unsigned>(out.size());
}

}  // namespace CardinalSpline
