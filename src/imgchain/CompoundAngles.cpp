/*
 * Turns a frame's index in the cycle into its steering angle and counts the doublings that lift a
 * line density to a target; no state is kept.
 */
#include "imgchain/CompoundAngles.h"

#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

int compound::GetBXAngle(const prmsScanConvertBxIq& geometry, int i)
{
    // With A = 7 and S = 2, M is 5 and c is 2: frame 0 gets -m_angles[1], frame 4 +m_angles[1],
    // frame 5 m_newAngles[0] signed by m_steerSide.
    const int A = geometry.m_numAngles;
    const int M = A - geometry.m_numSideFrames;
    const int c = M / 2;
    if (i < 0 || i >= A || i == c)
        return 0;
    if (i < M) {
        const int k = std::min(std::abs(i - c), 4);
        const int angle = geometry.m_angles[std::size_t(k - 1)];
        return i < c ? -angle : angle;
    }
    const int k = std::min(i - M, 2);
    const int angle = geometry.m_newAngles[std::size_t(k)];
    return geometry.m_steerSide ? angle : -angle;
}

int compound::steeringOf(const prmsScanConvertBxIq& geometry, const KvzProbe* probe, int i)
{
    const int angle = GetBXAngle(geometry, i);
    if (!probe)
        return angle;
    // The absolute value keeps the lower bound below the upper one, as std::clamp requires.
    const int most = std::abs(probe->m_maxSteerAngle);
    return std::clamp(angle, -most, most);
}

int compound::upsampleRepetitions(int density, int target)
{
    if (density <= 0)
        return 0;
    int repetitions = 0;
    // 48 towards 128 goes 96, 192: two repetitions.
    while (density < target && density <= std::numeric_limits<int>::max() / 2) {
        density *= 2;
        ++repetitions;
    }
    return repetitions;
}

int compound::upsampledLineDensity(int density, int target)
{
    return density << upsampleRepetitions(density, target);
}
