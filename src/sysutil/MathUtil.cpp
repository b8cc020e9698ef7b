#include "sysutil/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

class SquareMatrix {
public:
    SquareMatrix(const double* values, int n) : m_n(n), m_values(values, values + static_cast<std::size_t>(n) * n) {}

    double& at(int r, int c) { return m_values[static_cast<std::size_t>(r) * m_n + c]; }

    void swapRows(int a, int b)
    {
        if (a == b)
            return;
        for (int c = 0; c < m_n; ++c)
            std::swap(at(a, c), at(b, c));
    }

    void swapColumns(int a, int b)
    {
        if (a == b)
            return;
        for (int r = 0; r < m_n; ++r)
            std::swap(at(r, a), at(r, b));
    }

    void copyTo(double* values) const { std::copy(m_values.begin(), m_values.end(), values); }

private:
    int m_n;
    std::vector<double> m_values;
};

XMatrix3by3 fromColumns(const XVector3by1& a, const XVector3by1& b, const XVector3by1& c)
{
    XMatrix3by3 m;
    m.setCol(0, a);
    m.setCol(1, b);
    m.setCol(2, c);
    return m;
}

}  // namespace

bool MathUtil::invert(double* values, int n)
{
    if (values == nullptr || n <= 0)
        return false;
    // Eliminated on a copy so that a singular matrix leaves the caller's
    // values as they were.
    SquareMatrix m(values, n);
    std::vector<int> pivotRows(n);
    std::vector<int> pivotColumns(n);
    for (int k = 0; k < n; ++k) {
        int row = k;
        int col = k;
        double largest = -1.0;
        for (int r = k; r < n; ++r) {
            for (int c = k; c < n; ++c) {
                if (std::fabs(m.at(r, c)) > largest) {
                    largest = std::fabs(m.at(r, c));
                    row = r;
                    col = c;
                }
            }
        }
        if (!(largest >= XVector3by1::kTolerance))
            return false;
        pivotRows[k] = row;
        pivotColumns[k] = col;
        m.swapRows(k, row);
        m.swapColumns(k, col);

        const double pivot = m.at(k, k);
        m.at(k, k) = 1.0 / pivot;
        for (int c = 0; c < n; ++c) {
            if (c != k)
                m.at(k, c) *= 1.0 / pivot;
        }
        for (int r = 0; r < n; ++r) {
            if (r == k)
                continue;
            for (int c = 0; c < n; ++c) {
                if (c != k)
                    m.at(r, c) -= m.at(r, k) * m.at(k, c);
            }
        }
        for (int r = 0; r < n; ++r) {
            if (r != k)
                m.at(r, k) = -m.at(r, k) / pivot;
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        m.swapRows(k, pivotColumns[k]);
        m.swapColumns(k, pivotRows[k]);
    }
    m.copyTo(values);
    return true;
}

XMatrix3by3 MathUtil::getRotationMatrix(const XVector3by1& a, const XVector3by1& a2, const XVector3by1& b,
                                        const XVector3by1& b2)
{
    if (a.orthonormalize(b) == 0.0 || a2.orthonormalize(b2) == 0.0)
        return XMatrix3by3().identity();
    XMatrix3by3 from = fromColumns(a, b, a.cross(b));
    from.invert();
    const XMatrix3by3 to = fromColumns(a2, b2, a2.cross(b2));
    return to * from;
}

XMatrix3by3 MathUtil::getRotationMatrixByNormalization(const XVector3by1& a, const XVector3by1& a2,
                                                       const XVector3by1& b, const XVector3by1& b2)
{
    const XVector3by1 e = a.normalize();
    const XVector3by1 f = a.orthonormalize(b);
    const XVector3by1 g = a2.normalize();
    const XVector3by1 h = a2.orthonormalize(b2);
    if (f == 0.0 || h == 0.0)
        return XMatrix3by3().identity();
    const XMatrix3by3 from = fromColumns(e, f, e.cross(f));
    const XMatrix3by3 to = fromColumns(g, h, g.cross(h));
    return to * XMatrix3by3::transpose(from);
}
