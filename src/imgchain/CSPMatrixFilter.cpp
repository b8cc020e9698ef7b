#include "imgchain/CSPMatrixFilter.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>

namespace {

void logRefusal(const char* function, const wchar_t* what, int a, int b)
{
    kvzLogger::kvzLogHelper(__FILE__, function, __LINE__, kvzLogger::LOG_ERROR, 0)(what, a, b);
}

} // namespace

CSPMatrixFilter::CSPMatrixFilter(int numSamples)
    : m_aCoeffs(static_cast<std::size_t>(std::max(numSamples + 1, 0)), 0.0),
      m_bCoeffs(static_cast<std::size_t>(std::max(numSamples + 1, 0)), 0.0),
      m_numSamples(numSamples)
{
}

bool CSPMatrixFilter::SetCoefficients(int numCount, const double* num, int order, const double* den)
{
    if (!num || (order >= 1 && (!den || numCount < order + 1))) {
        logRefusal(__func__, L"filter of order %d needs %d numerator coefficients and a denominator", order,
                   order + 1);
        return false;
    }
    const bool sized = allocMem(m_numSamples, order);
    m_bCoeffs.assign(num, num + std::max(numCount, 0));
    if (!sized) {
        dropModel();
        return false;
    }
    std::copy(den, den + order, m_aCoeffs.begin() + 1);
    return computeModel();
}

bool CSPMatrixFilter::SetCoefficients(const float* num, const float* den, int order)
{
    if (!num || !den || !allocMem(m_numSamples, order)) {
        dropModel();
        return false;
    }
    std::copy(num, num + order + 1, m_bCoeffs.begin());
    std::copy(den, den + order + 1, m_aCoeffs.begin());
    return computeModel();
}

void CSPMatrixFilter::dropModel()
{
    // A refused design leaves no half-old model for filter() to run.
    m_Q.resize(0);
    m_G.resize(0);
    m_state.resize(0);
    m_F.resize(0, 0);
    m_B.resize(0, 0);
    m_C.resize(0, 0);
    m_filterMatrix.resize(0, 0);
    m_stateBasis.resize(0, 0);
}

bool CSPMatrixFilter::computeModel()
{
    return ComputeQVector() && ComputeGVector() && ComputeFMatrix() && ComputeBMatrix() && ComputeCMatrix();
}

bool CSPMatrixFilter::allocMem(int numSamples, int order)
{
    if (numSamples < 1 || order < 1) {
        logRefusal(__func__, L"state-space filter of %d samples and order %d refused", numSamples, order);
        return false;
    }
    m_aCoeffs.assign(order + 1, 0.0);
    m_bCoeffs.assign(order + 1, 0.0);
    m_B.setZero(numSamples, order);
    m_C.setZero(numSamples, numSamples);
    m_filterMatrix.setZero(numSamples, numSamples);
    m_F.setZero(order, order);
    m_G.setZero(order);
    m_Q.setZero(order);
    m_state.setZero(order);
    return true;
}

bool CSPMatrixFilter::ComputeQVector()
{
    m_Q.setZero();
    m_Q(order() - 1) = 1.0;
    return true;
}

bool CSPMatrixFilter::ComputeGVector()
{
    const int n = order();
    for (int i = 0; i < n; ++i)
        m_G(i) = m_bCoeffs[n - i] - m_aCoeffs[n - i] * m_bCoeffs[0];
    return true;
}

bool CSPMatrixFilter::ComputeFMatrix()
{
    const int n = order();
    m_F.setZero();
    for (int i = 0; i + 1 < n; ++i)
        m_F(i, i + 1) = 1.0;
    for (int j = 0; j < n; ++j)
        m_F(n - 1, j) = -m_aCoeffs[n - j];
    return true;
}

bool CSPMatrixFilter::ComputeBMatrix()
{
    m_B.setZero();
    Eigen::RowVectorXd row = m_G.transpose();
    for (int k = 0; k < m_numSamples; ++k) {
        m_B.row(k) = row;
        row = row * m_F;
    }
    // The projection needs the column space of B, not (B^T B)^-1: for the
    // high orders and low cut-offs of the wall filters B^T B is singular to
    // working precision (condition 1e16 and more for an order-8 Butterworth
    // at 0.02 of Nyquist) and an LU inverse of it gives a matrix that is no
    // projection at all. A rank-revealing decomposition of B gives an
    // orthonormal basis of that space and the minimum-norm least-squares
    // state. Both agree with the normal equations wherever those are well
    // conditioned, and a B of lower rank (fewer samples than the order, or a
    // numerator that is b0 times the denominator, B = 0) just has a smaller
    // basis.
    m_stateSolver.compute(m_B);
    const Eigen::Index rank = m_stateSolver.rank();
    // A basis of no columns needs no product (Eigen would offset the empty
    // matrix's null data on the way).
    if (rank == 0)
        m_stateBasis.resize(m_numSamples, 0);
    else
        m_stateBasis = m_stateSolver.householderQ() * Eigen::MatrixXd::Identity(m_numSamples, rank);
    return true;
}

bool CSPMatrixFilter::ComputeCMatrix()
{
    ComputeQVector();
    m_C.setZero();
    // Lower-triangular Toeplitz of the impulse response h(0) = b0,
    // h(d) = G^T F^(d-1) Q.
    Eigen::VectorXd v = m_Q;
    for (int d = 0; d < m_numSamples; ++d) {
        double h = m_bCoeffs[0];
        if (d > 0) {
            h = m_G.dot(v);
            v = m_F * v;
        }
        for (int i = d; i < m_numSamples; ++i)
            m_C(i, i - d) = h;
    }
    return true;
}

bool CSPMatrixFilter::ComputeProjectionInitIOMatrix()
{
    m_filterMatrix = m_C - m_stateBasis * (m_stateBasis.transpose() * m_C);
    return true;
}

const Eigen::MatrixXd& CSPMatrixFilter::GetFilterMatrix()
{
    if (order() > 0)
        ComputeProjectionInitIOMatrix();
    return m_filterMatrix;
}

bool CSPMatrixFilter::ComputeInitState(const std::vector<double>& input, int numSamples, int)
{
    if (order() == 0 || numSamples != m_numSamples || input.size() < static_cast<std::size_t>(m_numSamples))
        return false;
    const Eigen::Map<const Eigen::VectorXd> u(input.data(), m_numSamples);
    m_state = m_stateSolver.solve(-(m_C * u));
    return true;
}

bool CSPMatrixFilter::filter(const std::vector<double>& input, int count, std::vector<double>& output)
{
    const int n = order();
    if (n == 0 || count < 0 || input.size() < static_cast<std::size_t>(count) ||
        output.size() < static_cast<std::size_t>(count))
        return false;
    const double b0 = m_bCoeffs[0];
    // F is a companion matrix: x <- F x + Q u shifts the state up by one and
    // puts the feedback sum in the last entry, so no temporary is needed.
    for (int k = 0; k < count; ++k) {
        const double u = input[k];
        output[k] = b0 * u + m_G.dot(m_state);
        const double last = m_F.row(n - 1).dot(m_state) + m_Q(n - 1) * u;
        for (int i = 0; i + 1 < n; ++i)
            m_state(i) = m_state(i + 1);
        m_state(n - 1) = last;
    }
    return true;
}
