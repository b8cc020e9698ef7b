#include "Reporting/CLinearRegression.h"

namespace {

// Spread of x below which the points count as sharing one x, relative to the
// sum of squares it is computed from.
constexpr double kLinearRegressionSpreadNoise = 1e-12;

} // namespace

void CLinearRegression::AddItem(double x, double y)
{
    if (m_sumX == 0.0)
        m_firstX = x;
    ++m_count;
    m_lastX = x;
    m_sumX += x;
    m_sumXY += x * y;
    m_sumXX += x * x;
    m_sumY += y;
}

void CLinearRegression::Reset()
{
    m_sumX = 0.0;
    m_sumY = 0.0;
    m_sumXY = 0.0;
    m_sumXX = 0.0;
    m_count = 0;
}

double CLinearRegression::YLookup(double x) const
{
    if (m_count == 0)
        return 0.0;
    const double n = m_count;
    const double sxx = m_sumXX - m_sumX * m_sumX / n;
    // Points of one x leave the spread at rounding noise rather than at 0
    // (three points at 0.7 leave 2e-16), which would make the slope huge.
    if (sxx <= kLinearRegressionSpreadNoise * m_sumXX)
        return 0.0;
    const double slope = (m_sumXY - m_sumY * m_sumX / n) / sxx;
    const double intercept = (m_sumY - m_sumX * slope) / n;
    return intercept + slope * x;
}
