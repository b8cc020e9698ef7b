#pragma once

#include <Eigen/Dense>

#include <vector>

// An IIR wall filter as a state-space model (controller canonical form) over
// records of N samples, with the initial state chosen to minimise the output
// energy ("projection initialisation"): the N x N matrix that filters a whole
// record at once, or that initial state followed by the plain recursion.
class CSPMatrixFilter
{
public:
    explicit CSPMatrixFilter(int numSamples);
    virtual ~CSPMatrixFilter() = default;
    CSPMatrixFilter(const CSPMatrixFilter&) = default;
    CSPMatrixFilter& operator=(const CSPMatrixFilter&) = default;

    // numCount numerator coefficients b0..(at least bn), the order n and the
    // denominator a1..an without a0. False, with no model, for n < 1, N < 1 or
    // fewer than n + 1 numerator coefficients.
    bool SetCoefficients(int numCount, const double* num, int order, const double* den);
    // b0..bn and a0..an (a0 taken as 1).
    bool SetCoefficients(const float* num, const float* den, int order);

    // Recomputed on every call.
    const Eigen::MatrixXd& GetFilterMatrix();
    // State for the first N samples of the record; false (state unchanged)
    // when numSamples is not N, the record is shorter or there is no model.
    bool ComputeInitState(const std::vector<double>& input, int numSamples, int unused = 0);
    // count samples from the current state; false (nothing written) when
    // either vector is shorter than count or there is no model.
    bool filter(const std::vector<double>& input, int count, std::vector<double>& output);

    // The model: x[k+1] = F x[k] + Q u[k], y[k] = G^T x[k] + b0 u[k]; B maps
    // the initial state and C the input to the N outputs.
    const Eigen::MatrixXd& GetF() const { return m_F; }
    const Eigen::VectorXd& GetQ() const { return m_Q; }
    const Eigen::VectorXd& GetG() const { return m_G; }
    const Eigen::MatrixXd& GetB() const { return m_B; }
    const Eigen::MatrixXd& GetC() const { return m_C; }
    const Eigen::VectorXd& GetState() const { return m_state; }
    const std::vector<double>& GetNumerator() const { return m_bCoeffs; }

protected:
    bool allocMem(int numSamples, int order);
    bool ComputeQVector();
    bool ComputeGVector();
    bool ComputeFMatrix();
    bool ComputeBMatrix();
    bool ComputeCMatrix();
    bool ComputeProjectionInitIOMatrix();

private:
    int order() const { return static_cast<int>(m_Q.size()); }
    bool computeModel();
    void dropModel();

    std::vector<double> m_aCoeffs;
    std::vector<double> m_bCoeffs;
    int m_numSamples;
    Eigen::MatrixXd m_B;
    Eigen::MatrixXd m_C;
    Eigen::VectorXd m_G;
    Eigen::MatrixXd m_F;
    Eigen::MatrixXd m_filterMatrix;
    Eigen::VectorXd m_state;
    Eigen::VectorXd m_Q;
    // Rank-revealing decomposition of B and an orthonormal basis of its columns.
    Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> m_stateSolver;
    Eigen::MatrixXd m_stateBasis;
};
