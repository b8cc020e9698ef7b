// Small linear least-squares fits: the normal equations of a fit to a few
// terms, summed sample by sample, and solved in place.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumbo_image {

template <int Terms>
class LeastSquares {
public:
    // One sample: the terms' values there and the value fitted.
    void add(const double (&terms)[Terms], double value)
    {
        for (int i = 0; i < Terms; ++i) {
            for (int j = 0; j < Terms; ++j)
                m_normal[i][j] += terms[i] * terms[j];
            m_right[i] += terms[i] * value;
        }
        ++m_samples;
    }

    int samples() const { return m_samples; }

    // The fitted coefficients, by Gaussian elimination with partial
    // pivoting; false when the samples do not fix them.
    bool solve(double (&coefficients)[Terms]) const
    {
        double a[Terms][Terms];
        double b[Terms];
        std::copy(&m_normal[0][0], &m_normal[0][0] + Terms * Terms, &a[0][0]);
        std::copy(m_right, m_right + Terms, b);
        for (int col = 0; col < Terms; ++col) {
            int pivot = col;
            for (int row = col + 1; row < Terms; ++row)
                if (std::abs(a[row][col]) > std::abs(a[pivot][col]))
                    pivot = row;
            if (std::abs(a[pivot][col]) < 1e-9 * std::max(1.0, std::abs(m_normal[col][col])))
                return false;
            std::swap(a[col], a[pivot]);
            std::swap(b[col], b[pivot]);
            for (int row = col + 1; row < Terms; ++row) {
                const double f = a[row][col] / a[col][col];
                for (int k = col; k < Terms; ++k)
                    a[row][k] -= f * a[col][k];
                b[row] -= f * b[col];
            }
        }
        for (int row = Terms - 1; row >= 0; --row) {
            for (int k = row + 1; k < Terms; ++k)
                b[row] -= a[row][k] * coefficients[k];
            coefficients[row] = b[row] / a[row][row];
        }
        return true;
    }

private:
    double m_normal[Terms][Terms] = {};
    double m_right[Terms] = {};
    int m_samples = 0;
};

} // namespace lumbo_image
