/*
 * Collects points, fits a polynomial in a shifted and scaled variable t, and evaluates it through
 * the same shift and scale. m_centre and m_scale therefore belong to the coefficients and must
 * change only together with them. Points added after Compute have no effect on YLookup until the
 * next Compute.
 */
#include "widgets/CPolynomialRegression.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

#include "sysutil/kvzLogger.h"

CPolynomialRegression::CPolynomialRegression() = default;

CPolynomialRegression::~CPolynomialRegression() = default;

void CPolynomialRegression::AddItem(double x, double y) { m_points.push_back(Point{x, y}); }

int CPolynomialRegression::GetItemCount() { return static_cast<int>(m_points.size()); }

void CPolynomialRegression::Compute(int order) {
    // Returns before anything is cleared, so a negative order leaves an earlier fit in place.
    if (m_points.empty() || order < 0)
        return;
    m_coefficients.clear();
    const int count = GetItemCount();
    const int columns = order + 1;
    // Fewer distinct x values than coefficients leave the system singular;
    // rounding may hide that from the solver.
    std::vector<double> xs;
    for (const Point& point : m_points)
        xs.push_back(point.x);
    std::sort(xs.begin(), xs.end());
    // Counts distinct values, for which unique needs them sorted: 1, 1, 2 count as two, enough for
    // order 1 but not for order 2.
    const bool enoughPoints = std::unique(xs.begin(), xs.end()) - xs.begin() >= columns;
    m_centre = 0.0;
    for (const Point& point : m_points)
        m_centre += point.x / count;
    m_scale = 0.0;
    for (const Point& point : m_points)
        m_scale = std::max(m_scale, std::fabs(point.x - m_centre));
    // When all x are equal this avoids dividing by zero; t is then 0, and a fit of order 0 still
    // works.
    if (m_scale == 0.0)
        m_scale = 1.0;
    if (enoughPoints) {
        Eigen::MatrixXd design(count, columns);
        Eigen::VectorXd values(count);
        for (int i = 0; i < count; ++i) {
            // For x of 10, 20 and 30 the centre is 20 and the scale 10, so t is -1, 0 and 1.
            const double t = (m_points[static_cast<size_t>(i)].x - m_centre) / m_scale;
            double power = 1.0;
            for (int j = 0; j < columns; ++j, power *= t)
                design(i, j) = power;
            values(i) = m_points[static_cast<size_t>(i)].y;
        }
        const Eigen::VectorXd solution = design.colPivHouseholderQr().solve(values);
        if (solution.allFinite())
            m_coefficients.assign(solution.data(), solution.data() + columns);
    }
    if (m_coefficients.empty())
        kvzLogger::kvzLogHelper(__FILE__, "CPolynomialRegression::Compute", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Polynomial fit of order %d from %d points is singular", order, count);
}

double CPolynomialRegression::YLookup(double x) {
    const double t = (x - m_centre) / m_scale;
    double sum = 0.0;
    // Horner's scheme, highest power first: coefficients 1, 2, 3 at t = 2 give 3, then 8, then 17.
    // Without coefficients the sum stays 0.
    for (auto it = m_coefficients.rbegin(); it != m_coefficients.rend(); ++it)
        sum = sum * t + *it;
    return sum;
}

void CPolynomialRegression::Reset() {
    m_points.clear();
    m_coefficients.clear();
    m_centre = 0.0;
    m_scale = 1.0;
}
