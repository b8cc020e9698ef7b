#include "widgets/CPolynomialRegression.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commonui/MatrixFunctions.h"
#include "sysutil/kvzLogger.h"

namespace {

// x to the power n (n >= 0) by repeated squaring; 0 to the power 0 is 1.
double regressionPower(double x, int n) {
    double result = 1.0;
    double base = x;
    while (n > 0) {
        if (n & 1)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

} // namespace

CPolynomialRegression::CPolynomialRegression() = default;

CPolynomialRegression::~CPolynomialRegression() { Reset(); }

void CPolynomialRegression::AddItem(double x, double y) { m_points.push_back(new Point{x, y}); }

int CPolynomialRegression::GetItemCount() { return static_cast<int>(m_points.size()); }

void CPolynomialRegression::Compute(int order) {
    m_order = order;
    if (m_points.empty() || order < 0)
        return;
    DeleteMatrices();
    const int count = GetItemCount();
    const int columns = order + 1;
    m_design = new double[static_cast<size_t>(count) * columns];
    m_values = new double[count];
    // The solver leaves a singular system's solution unwritten; starting
    // from NaN shows that no solution came back.
    m_coefficients = new double[columns];
    for (int k = 0; k < columns; ++k)
        m_coefficients[k] = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < columns; ++j)
            MAT_SetMatrixElement(i, j, count, columns, m_design, regressionPower(m_points[i]->x, order - j));
        m_values[i] = m_points[i]->y;
    }
    // Fewer distinct x values than coefficients leave the system singular;
    // rounding may hide that from the solver.
    std::vector<double> xs;
    for (const Point* point : m_points)
        xs.push_back(point->x);
    std::sort(xs.begin(), xs.end());
    const bool enoughPoints = std::unique(xs.begin(), xs.end()) - xs.begin() >= columns;
    if (enoughPoints)
        MAT_LeastSquares(m_design, count, columns, m_values, m_coefficients);
    for (int k = 0; k < columns; ++k) {
        if (!std::isfinite(m_coefficients[k])) {
            kvzLogger::kvzLogHelper(__FILE__, "CPolynomialRegression::Compute", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Polynomial fit of order %d from %d points is singular", order, count);
            delete[] m_coefficients;
            m_coefficients = nullptr;
            return;
        }
    }
}

double CPolynomialRegression::YLookup(double x) {
    if (m_coefficients == nullptr)
        return 0.0;
    double sum = 0.0;
    for (int k = 0; k <= m_order; ++k)
        sum += m_coefficients[k] * regressionPower(x, m_order - k);
    return sum;
}

void CPolynomialRegression::Reset() {
    for (Point* point : m_points)
        delete point;
    m_points.clear();
    m_order = 0;
    DeleteMatrices();
}

void CPolynomialRegression::DeleteMatrices() {
    delete[] m_design;
    delete[] m_values;
    delete[] m_coefficients;
    m_design = nullptr;
    m_values = nullptr;
    m_coefficients = nullptr;
}
