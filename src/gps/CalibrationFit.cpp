/*
 * Fits calibrations by least squares from tracked samples that all touch one fixed but unknown
 * point. FitProbe finds an offset and two image axes, and FitPivot finds a tip offset. Both
 * alternate between two steps: take the mean of the predicted points as the target, then solve for
 * the parameters that best hit it. The target is therefore never an input.
 */
#include "gps/CalibrationFit.h"

#include "sysutil/MathUtil.h"

#include <array>
#include <cmath>

namespace kvz::gps {

namespace {

using Column9 = std::array<double, 9>;

XVector3by1 positionOf(const CalibrationFit::Record& record)
{
    return XVector3by1(record.x, record.y, record.z);
}

// The three rows of the design matrix for one sample: S^T times the
// calibration's columns weighted by (1, depth, lateral).
std::array<Column9, 3> designRows(const CalibrationFit::Record& record, double depth, double lateral)
{
    std::array<Column9, 3> rows{};
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j) {
            // The indices are swapped on purpose: row r takes column r of s, which applies the
            // transpose. Entries 0-2 belong to the offset, 3-5 to the depth axis and 6-8 to the
            // lateral axis.
            const double s = record.s[j][r];
            rows[r][j] = s;
            rows[r][3 + j] = s * depth;
            rows[r][6 + j] = s * lateral;
        }
    return rows;
}

// rows and positions run in parallel: entry i of both comes from the same sample.
struct ProbeSystem {
    std::vector<std::array<Column9, 3>> rows;
    std::vector<XVector3by1> positions;

    // The target each sample predicts under c.
    std::vector<XVector3by1> targets(const Column9& c) const
    {
        std::vector<XVector3by1> out;
        out.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            double q[3] = {};
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 9; ++j)
                    q[r] += rows[i][r][j] * c[j];
            out.push_back(XVector3by1(q[0], q[1], q[2]) + positions[i]);
        }
        return out;
    }
};

XVector3by1 meanOf(const std::vector<XVector3by1>& points)
{
    XVector3by1 sum;
    for (const XVector3by1& p : points)
        sum += p;
    // Needs at least one point, since the sums are divided by the count.
    return XVector3by1(sum.x / points.size(), sum.y / points.size(), sum.z / points.size());
}

} // namespace

CalibrationFit::ProbeResult CalibrationFit::FitProbe(const std::vector<Record>& samples,
                                                     const std::vector<std::pair<double, double>>& imagePoints,
                                                     size_t first, size_t last)
{
    ProbeSystem system;
    // last is included: first 4 and last 9 use six samples. Both vectors must reach index last,
    // and first must not exceed it.
    for (size_t i = first; i <= last; ++i) {
        system.rows.push_back(designRows(samples[i], imagePoints[i].first, imagePoints[i].second));
        system.positions.push_back(positionOf(samples[i]));
    }

    // The normal matrix depends only on the samples, so it is built once; each iteration changes
    // just the right-hand side and the constraints.
    std::array<Column9, 9> m{};
    for (const auto& block : system.rows)
        for (const Column9& row : block)
            for (int a = 0; a < 9; ++a)
                for (int b = 0; b < 9; ++b)
                    m[a][b] += row[a] * row[b];

    // The start has zero offset and the axes (-1, 0, 0) and (0, 1, 0), which already satisfy the
    // constraints. It is also what the caller gets if no iteration brings the error below the
    // initial best.
    Column9 c = {0, 0, 0, -1, 0, 0, 0, 1, 0};
    ProbeResult result;
    result.calibration.assignByCol(c.data());
    double best = 500000000.0;
    int k = 0;
    double change = 0.0;
    do {
        // k counts finished solves and is tested before the next one, so at most
        // kMaxProbeIterations + 1 solves run.
        if (k > kMaxProbeIterations)
            break;
        const std::vector<XVector3by1> q = system.targets(c);
        const XVector3by1 mean = meanOf(q);

        std::array<double, 12> rhs{};
        for (size_t i = 0; i < system.rows.size(); ++i) {
            const XVector3by1 b = mean - system.positions[i];
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 9; ++j)
                    rhs[j] += 2.0 * system.rows[i][r][j] * b[r];
        }
        // The constraints |depth| = |lateral| = 1 and depth . lateral = 0,
        // linearised about the current value: J c' = J c - h(c). The
        // opposite sign would linearise about the mirrored axes, and the
        // iteration then settles on a biased calibration.
        rhs[9] = c[3] * c[3] + c[4] * c[4] + c[5] * c[5] + 1;
        rhs[10] = c[6] * c[6] + c[7] * c[7] + c[8] * c[8] + 1;
        // J c is twice the dot product and h(c) is the product itself, so one remains.
        rhs[11] = c[3] * c[6] + c[4] * c[7] + c[5] * c[8];

        // With the start value, the first row reads -2 c'[3] = 2 and gives c'[3] = -1: the length
        // along the old axis is held, while the other components may turn it.
        std::array<Column9, 3> jac{};
        for (int j = 0; j < 3; ++j) {
            jac[0][3 + j] = 2 * c[3 + j];
            jac[1][6 + j] = 2 * c[6 + j];
            jac[2][3 + j] = c[6 + j];
            jac[2][6 + j] = c[3 + j];
        }

        // Unknowns 0-8 are the calibration and 9-11 the multipliers of the constraints. The lower
        // right 3 by 3 block stays zero. One sample is not enough: it gives m a rank of at most 3,
        // and three constraints cannot settle the other six unknowns.
        std::array<double, 144> kkt{};
        for (int a = 0; a < 9; ++a) {
            for (int b = 0; b < 9; ++b)
                kkt[a * 12 + b] = 2 * m[a][b];
            for (int j = 0; j < 3; ++j) {
                kkt[a * 12 + 9 + j] = jac[j][a];
                kkt[(9 + j) * 12 + a] = jac[j][a];
            }
        }
        MathUtil::invert(kkt.data(), 12);
        std::array<double, 12> s{};
        for (int a = 0; a < 12; ++a)
            for (int b = 0; b < 12; ++b)
                s[a] += kkt[a * 12 + b] * rhs[b];

        Column9 next{};
        for (int j = 0; j < 9; ++j)
            next[j] = s[j];
        // g is what the solution leaves of each linearised constraint, so the penalty is near zero
        // when the solve is accurate.
        double penalty = 0.0;
        for (int j = 0; j < 3; ++j) {
            double g = -rhs[9 + j];
            for (int a = 0; a < 9; ++a)
                g += jac[j][a] * next[a];
            penalty += s[9 + j] * g;
        }
        const std::vector<XVector3by1> moved = system.targets(next);
        const XVector3by1 movedMean = meanOf(moved);
        double error = -penalty;
        for (const XVector3by1& p : moved)
            error += (p - movedMean).norm2();

        // Must be taken before best is updated; afterwards the difference would be 0 for every
        // improvement and end the loop at once.
        change = best - error;
        // A worse iterate still becomes the next start, but the result keeps the best one. With
        // best 12.0 and error 12.0004 the change is -0.0004: the loop ends and 12.0 stands.
        if (error < best) {
            best = error;
            result.calibration.assignByCol(next.data());
        }
        c = next;
        ++k;
    } while (std::fabs(change) > 0.001);
    result.iterations = k;
    result.bestError = best;
    return result;
}

// Uses the first count samples; count must be at least 1 and no more than the vector holds. The
// orientations must differ: with one rotation shared by all, each pass returns the tip it began
// with.
XVector3by1 CalibrationFit::FitPivot(const std::vector<Record>& samples, size_t count)
{
    std::vector<XMatrix3by3> rotations;
    std::array<double, 9> m{};
    for (size_t i = 0; i < count; ++i) {
        rotations.push_back(XMatrix3by3(samples[i]));
        const XMatrix3by3 product = XMatrix3by3::transpose(rotations.back()) * rotations.back();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r * 3 + c] += product(r, c);
    }
    MathUtil::invert(m.data(), 3);
    XMatrix3by3 inverse;
    inverse.assignByRow(m.data());
    XVector3by1 tip(10.0, 30.0, -10.0);
    // The number of passes is fixed and convergence is not tested, so the starting tip has some
    // influence on the result.
    for (int pass = 0; pass < kPivotPasses; ++pass) {
        std::vector<XVector3by1> q;
        for (size_t i = 0; i < count; ++i)
            q.push_back(rotations[i] * tip + positionOf(samples[i]));
        const XVector3by1 mean = meanOf(q);
        XVector3by1 atb;
        // The transpose brings each sample's vector to the common point back into the sensor's
        // frame, where the tip is constant.
        for (size_t i = 0; i < count; ++i)
            atb += XMatrix3by3::transpose(rotations[i]) * (mean - positionOf(samples[i]));
        tip = inverse * atb;
    }
    return tip;
}

} // namespace kvz::gps
