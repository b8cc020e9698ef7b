#include "imgchain/CompoundBlanking.h"

#include "imgchain/CompoundAngles.h"
#include "imgchain/ScanInverseMapping.h"
#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

int compound::BlankingWeight(int e, int W)
{
    if (e < 0 || e >= W)
        return 0;
    if (e >= kTaperLines && e < W - kTaperLines)
        return 256;
    const int edge = e < kTaperLines ? e + 1 : W - e;
    return int((1.0 - std::cos(edge * std::numbers::pi / kTaperLines)) * 128.0);
}

namespace {

// Un-normalised weights of one angle, steered by deviation millidegrees.
void angleWeights(const prmsScanConvertBxIq& g, const KvzProbe& probe, int deviation, int width, int height,
                  std::uint16_t* weights)
{
    const URect rect = g.getImageRectLD(&probe);
    const int W = rect.right - rect.left + 1;
    const int H = rect.bottom - rect.top;
    const double steer = deviation * std::numbers::pi / 180000.0;
    // One mapping per angle: the per-pixel inverse is all that varies.
    const ScanInverseMapping mapping(rect, probe, g.m_soundVelocity, deviation, 0, g.m_lineDensity,
                                     g.m_samplingFreq, g.m_origin, g.m_microns, std::sin(steer), std::cos(steer));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            ScanInverseMapping::Position p;
            const bool mapped = mapping.locate(x, y, true, p);
            const bool inside = mapped && p.sample >= 0 && p.sample < H;
            weights[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint16_t(inside ? compound::BlankingWeight(p.line, W) : 0);
        }
}

} // namespace

void compound::BuildBlankingMasks(const prmsScanConvertBxIq& g, const KvzProbe* probe, int width, int height,
                                  std::uint16_t* const* masks, std::uint16_t* sum)
{
    const int M = g.m_numAngles - g.m_numSideFrames;
    const int c = M / 2;
    const std::size_t n = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (n == 0)
        return;
    std::memset(sum, 0, n * sizeof(std::uint16_t));
    for (int i = 0; i < M; ++i) {
        std::uint16_t* mask = masks[i];
        if (!probe) {
            std::memset(mask, 0, n * sizeof(std::uint16_t));
            continue;
        }
        // At the steering the angle's image is converted at: the inverse
        // mapping steers a convex image with the tables' own sign, so the
        // mask covers the pixels its image draws.
        angleWeights(g, *probe, steeringOf(g, probe, i), width, height, mask);
    }
    if (M <= 0)
        return;
    // The centre frame fades at its edges only where a steered frame covers
    // whole: where only the end lines of the steered frames reach, whose
    // apertures the array's end cuts, it keeps its weight, so that a target
    // there is drawn where and about as bright as the centre frame draws it.
    std::uint16_t* centre = masks[c];
    for (std::size_t p = 0; p < n; ++p) {
        if (!centre[p])
            continue;
        int steered = 0;
        for (int i = 0; i < M; ++i)
            if (i != c)
                steered = std::max(steered, int(masks[i][p]));
        centre[p] = std::uint16_t(steered >= 256 ? centre[p] : 256);
    }
    for (int i = 0; i < M; ++i) {
        const int times = i == c ? 2 : 1;
        for (std::size_t p = 0; p < n; ++p)
            sum[p] = std::uint16_t(sum[p] + times * masks[i][p]);
    }
    // The centre mask goes last: the others are normalised against its raw weights.
    for (int i = 0; i < M; ++i) {
        if (i == c)
            continue;
        std::uint16_t* mask = masks[i];
        for (std::size_t p = 0; p < n; ++p)
            mask[p] = centre[p] && sum[p] ? std::uint16_t(mask[p] * 256u / sum[p]) : 0;
    }
    std::uint16_t* mask = masks[c];
    for (std::size_t p = 0; p < n; ++p)
        mask[p] = mask[p] && sum[p] ? std::uint16_t(2u * (mask[p] * 256u / sum[p])) : 0;
}
