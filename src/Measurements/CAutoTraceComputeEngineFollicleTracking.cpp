// The follicle engine's boundary tracker: two constant-velocity Kalman models
// of the radius from ray to ray, mixed as an interacting multiple model and
// each weighing its candidates by probabilistic data association.

#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include "Measurements/FollicleEngineLog.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void followPrintPair(const wchar_t* format, double a, double b)
{
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::Print", __LINE__)(format, a, b);
}

void followPrintOne(const wchar_t* format, double a)
{
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::Print", __LINE__)(format, a);
}

// The caller's format holds the label and the first row. The second row prints under seven fixed
// blanks, so a label must fill seven characters for the columns to line up.
void followPrintMatrix(const wchar_t* first, const Eigen::Matrix2d& m)
{
    followPrintPair(first, m(0, 0), m(0, 1));
    followPrintPair(L"       [%lf %lf]\n", m(1, 0), m(1, 1));
}

} // namespace

// The state is a radius and its rate of change. H = (1, 0) picks out the radius as the measured
// part, and A here moves the state over a step of length 1.
CAutoTraceComputeEngineFollicle::AutoTraceKalmanFilter::AutoTraceKalmanFilter()
    : X(1, 1), Xhat0(1, 1), P(Eigen::Matrix2d::Ones()), P0(Eigen::Matrix2d::Ones()), Q(Eigen::Matrix2d::Ones()),
      W(1, 1), V(1, 1), H(1, 0)
{
    A << 1, 1, 0, 1;
}

// Delegates first, then replaces the parts that depend on the step. q and r are standard
// deviations: Q is q squared times the covariance that a random acceleration, constant over one
// step T, adds to radius and rate. With T = 0.1 and q = 10 its rows are (0.0025, 0.05) and (0.05,
// 1).
CAutoTraceComputeEngineFollicle::AutoTraceKalmanFilter::AutoTraceKalmanFilter(double q, double r, double T, int n)
    : AutoTraceKalmanFilter()
{
    Q << std::pow(T, 4) / 4, std::pow(T, 3) / 2, std::pow(T, 3) / 2, T * T;
    Q *= q * q;
    R = r * r;
    A << 1, T, 0, 1;
    M = n;
}

void CAutoTraceComputeEngineFollicle::AutoTraceKalmanFilter::PrintAutoTraceKalmanFilter() const
{
    followPrintPair(L"X      [%lf %lf]\n", X[0], X[1]);
    followPrintPair(L"Xhat0  [%lf %lf]\n", Xhat0[0], Xhat0[1]);
    followPrintMatrix(L"P      [%lf %lf]\n", P);
    followPrintMatrix(L"P0     [%lf %lf]\n", P0);
    followPrintMatrix(L"Q      [%lf %lf]\n", Q);
    followPrintOne(L"S      [%lf]\n", S);
    followPrintPair(L"W      [%lf %lf]\n", W[0], W[1]);
    followPrintPair(L"V      [%lf %lf]\n", V[0], V[1]);
    followPrintOne(L"R      [%lf]\n", R);
    followPrintOne(L"w      [%lf]\n", w);
    followPrintMatrix(L"A      [%lf %lf]\n", A);
    followPrintPair(L"H      [%lf %lf]\n", H[0], H[1]);
    followPrintOne(L"M      [%lf]\n", M);
    followPrintOne(L"d      [%lf]\n", d);
    followPrintOne(L"z      [%lf]\n", z);
    followPrintOne(L"E      [%lf]\n", E);
    followPrintOne(L"y      [%lf]\n", y);
}

CAutoTraceComputeEngineFollicle::AutoTraceCombinedState::AutoTraceCombinedState() = default;

CAutoTraceComputeEngineFollicle::AutoTraceCombinedState::AutoTraceCombinedState(int models, double a, double b)
    : nModel(models), dr(a), da(b)
{
}

// Goes through the assignment below, so the new object keeps its own initial rComb instead of
// taking the source's.
CAutoTraceComputeEngineFollicle::AutoTraceCombinedState::AutoTraceCombinedState(const AutoTraceCombinedState& other)
{
    *this = other;
}

CAutoTraceComputeEngineFollicle::AutoTraceCombinedState&
CAutoTraceComputeEngineFollicle::AutoTraceCombinedState::operator=(const AutoTraceCombinedState& other)
{
    // rComb belongs to the target and survives the assignment. Code that copies a state has to set
    // the combined radius itself.
    const double keep = rComb;
    cBar = other.cBar;
    hat = other.hat;
    Xc = other.Xc;
    pij = other.pij;
    nModel = other.nModel;
    modeP = other.modeP;
    r = other.r;
    theta = other.theta;
    dr = other.dr;
    da = other.da;
    P = other.P;
    rComb = keep;
    return *this;
}

void CAutoTraceComputeEngineFollicle::AutoTraceCombinedState::PrintAutoTraceCombinedState() const
{
    followPrintPair(L"cBar  [%lf %lf]\n", cBar[0], cBar[1]);
    followPrintPair(L"hat   [%lf %lf]\n", hat[0], hat[1]);
    followPrintPair(L"Xc    [%lf %lf]\n", Xc(0, 0), Xc(0, 1));
    followPrintPair(L"Xc    [%lf %lf]\n", Xc(1, 0), Xc(1, 1));
    followPrintPair(L"pij   [%lf %lf]\n", pij[0], pij[1]);
    followPrintPair(L"pij   [%lf %lf]\n", pij[2], pij[3]);
    followPrintPair(L"modeP [%lf %lf]\n", modeP[0], modeP[1]);
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::Print", __LINE__)(L"r      %d\n", r);
    followPrintOne(L"theta  %lf\n", theta);
    followPrintOne(L"dr     %lf\n", dr);
    followPrintOne(L"da     %lf\n", da);
    followPrintPair(L"P     [%lf %lf]\n", P(0, 0), P(0, 1));
    followPrintPair(L"P     [%lf %lf]\n", P(1, 0), P(1, 1));
}

void CAutoTraceComputeEngineFollicle::CalXhat0_P0(AutoTraceKalmanFilter& filter1, AutoTraceKalmanFilter& filter2,
                                                  const AutoTraceCombinedState& state) const
{
    const auto mix = [&state](AutoTraceKalmanFilter& f, double p0, double p1, double cBar) {
        f.Xhat0.setZero();
        f.P0.setZero();
        const double p[2] = {p0, p1};
        // p and modeP are read at two places at most, whatever M says. With M below 1 the loop
        // does not run and Xhat0 and P0 stay zero.
        for (int i = 0; i < int(f.M) && i < 2; ++i) {
            const double mu = p[i] * state.modeP[std::size_t(i)] / cBar;
            f.Xhat0 += f.X * mu;
            const Eigen::Vector2d delta = f.X - f.Xhat0;
            f.P0 += (f.P + delta * delta.transpose()) * mu;
        }
    };
    mix(filter1, state.pij[0], state.pij[1], state.cBar[0]);
    mix(filter2, state.pij[2], state.pij[3], state.cBar[1]);
}

// One predict and update step. The candidates are not gated but weighted, and their weighted mean
// acts as the single measurement. Xhat0 and P0 are inputs from CalXhat0_P0; X, P, S and W are
// results that CombineEstModels and the range check in trackOnce read.
void CAutoTraceComputeEngineFollicle::ApplyPDFfilter(AutoTraceKalmanFilter& f, const std::vector<int>& radii,
                                                     const std::vector<int>& strengths,
                                                     const std::vector<UPoint>&) const
{
    const Eigen::Vector2d xBar = f.A * f.Xhat0;
    const Eigen::Matrix2d pBar = f.A * f.P0 * f.A.transpose() + f.Q;
    f.S = (f.H * pBar * f.H.transpose())(0, 0) + f.R;
    f.W = pBar * f.H.transpose() / f.S;
    double total = 0, zHat = 0, zeta = 0;
    // The weights start at zero, so radii without a matching strength count for nothing.
    std::vector<double> e(radii.size());
    for (std::size_t k = 0; k < radii.size() && k < strengths.size(); ++k) {
        const double dz = radii[k] - f.d, s = strengths[k];
        // A normal density of the distance from d with variance S, scaled by the squared strength:
        // at equal distance a strength of 200 outweighs one of 100 four to one.
        e[k] = std::exp(-dz * dz / (2 * f.S)) * s * s / std::sqrt(2 * std::numbers::pi * f.S);
        total += e[k];
    }
    // The total is zero for empty lists, or when no candidate has strength or all are so far off
    // that the exponential underflows. The division is then skipped, and zHat and zeta stay 0.
    if (total > 0)
        for (std::size_t k = 0; k < e.size(); ++k) {
            const double beta = e[k] / total;
            zHat += beta * radii[k];
            zeta += beta * double(radii[k]) * radii[k];
        }
    // z and d are read as the previous call left them and are replaced further down. Moving those
    // assignments up would change both the weights and the residual.
    f.E = zHat - f.z;
    const double h = (f.H * xBar)(0, 0);
    f.d = (h - f.d) * f.W[0] + xBar[0];
    f.X = xBar + f.W * f.E;
    f.P = (Eigen::Matrix2d::Identity() - f.W * f.H) * pBar + (zeta - f.y * f.y) * f.W * f.W.transpose();
    f.z = h;
}

// Turns the two S values into new model probabilities, then blends states and covariances with
// them. Both filters must have been through ApplyPDFfilter for this step.
void CAutoTraceComputeEngineFollicle::CombineEstModels(const AutoTraceKalmanFilter& filter1,
                                                       const AutoTraceKalmanFilter& filter2,
                                                       AutoTraceCombinedState& state, double& radius,
                                                       double& change) const
{
    // Depends on S alone. For positive S it peaks at S = 4 with about 0.121 and has fallen to
    // about 0.039 at S = 100. A zero S would divide by zero and so yields 0.
    const auto likelihood = [](double S) {
        return S == 0 ? 0.0 : std::exp(-2 / S) / std::sqrt(2 * std::numbers::pi * std::abs(S));
    };
    state.hat = {likelihood(filter1.S), likelihood(filter2.S)};
    const auto& p = state.pij;
    // pij is laid out by target: entries 0 and 1 lead into the first model, 2 and 3 into the
    // second. These sums still use the probabilities of the previous step.
    const double c1 = state.modeP[0] * p[0] + state.modeP[1] * p[1];
    const double c2 = state.modeP[0] * p[2] + state.modeP[1] * p[3];
    const double a = c1 * state.hat[0], b = c2 * state.hat[1];
    // Both likelihoods underflowed: no step tells the models apart, and the
    // previous probabilities stand.
    if (a + b > 0 && std::isfinite(a + b))
        state.modeP = {a / (a + b), b / (a + b)};
    const double mu1 = state.modeP[0], mu2 = state.modeP[1];
    const Eigen::Vector2d xc = mu1 * filter1.X + mu2 * filter2.X;
    state.Xc.col(0) = xc;
    const Eigen::Vector2d t = filter1.X - mu1 * filter1.X, D = filter2.X - xc;
    state.P = mu1 * (filter1.P + t * t.transpose()) + mu2 * (filter2.P + D * D.transpose());
    radius = xc[0];
    change = xc[1];
    state.rComb = radius;
    // Computed again with the updated probabilities, because the next CalXhat0_P0 divides by these
    // sums and multiplies by the same modeP.
    state.cBar = {p[0] * mu1 + p[1] * mu2, p[2] * mu1 + p[3] * mu2};
}

// Runs one try over all candidates and appends the points to m_modelBoundaries, one list per pass.
// The filters and the state carry over from pass to pass, so a later pass starts from where the
// earlier one ended. The caller ensures that there are candidates and enough lists.
bool CAutoTraceComputeEngineFollicle::trackOnce()
{
    constexpr const char* function = "CAutoTraceComputeEngineFollicle::FindBoundaryByIMMPDF";
    const std::size_t n = m_edgeCandidatesRadius.size();
    const double T = m_angleStep;
    double lambda[2], alpha[2], beta[2];
    for (int j = 0; j < 2; ++j) {
        // The closed-form steady-state gains of an alpha-beta tracker for each noise pair. They
        // feed the log lines at the end and do not steer the filters.
        const double l = m_processNoise[std::size_t(j)] * T * T / m_measurementNoise[std::size_t(j)];
        const double root = std::sqrt(l * l + 8 * l);
        lambda[j] = l;
        alpha[j] = -(l * l + 8 * l - (l + 4) * root) / 8;
        beta[j] = (l * l + 4 * l - l * root) / (4 * T);
    }
    const double m = m_edgeCandidatesRadius[n / 2];
    AutoTraceCombinedState state(2, m, T);
    // The random fraction lets a second try begin from a different combined radius than the first.
    const double start = m + (nextRandom() % 100) / 100.0;
    state.rComb = start;
    const auto model = [&](int j, std::size_t index) {
        AutoTraceKalmanFilter f(m_processNoise[std::size_t(j)], m_measurementNoise[std::size_t(j)], T, 2);
        f.X = Eigen::Vector2d(m_edgeCandidatesRadius[index], std::cos(T) / (T * std::cos(m_edgeCandidatesAngle[index])));
        f.d = m;
        f.y = start;
        return f;
    };
    // The models start from different candidates. With 40 of them these are entries 10 and 5,
    // while the common centre m is entry 20. A single candidate gives index 0 for all three.
    AutoTraceKalmanFilter filter1 = model(0, n / 4), filter2 = model(1, n / 8);
    std::vector<int> radii, strengths;
    std::vector<UPoint> points;
    std::size_t visited = 0;
    for (int pass = 0; pass < m_numModels; ++pass) {
        FollicleEngineLog::at(function, __LINE__)(L"m_edgeCandidatesAngle %d\n", int(n));
        for (std::size_t k = 0; k < n; ++k) {
            radii.push_back(m_edgeCandidatesRadius[k]);
            strengths.push_back(m_edgeCandidatesStrength[k]);
            points.push_back(m_edgeCandidatesPoint[k]);
            // A step runs on every second candidate, so it weighs two radii. The count and the
            // collected lists go on across passes: with five candidates the first pass steps at k
            // = 1 and 3, and its fifth candidate pairs with the first of the next pass, which
            // steps at k = 0, 2 and 4.
            if (++visited % 2 != 0)
                continue;
            CalXhat0_P0(filter1, filter2, state);
            ApplyPDFfilter(filter1, radii, strengths, points);
            ApplyPDFfilter(filter2, radii, strengths, points);
            double rho = 0, change = 0;
            CombineEstModels(filter1, filter2, state, rho, change);
            // The covariance update subtracts y squared, so both filters need this step's combined
            // radius before the next one. They get the value before it is clamped below.
            filter1.y = filter2.y = state.rComb;
            // A diverged model is no radius: its point stays in the image's
            // range, and the try fails the range check below.
            rho = std::isfinite(rho) ? std::clamp(rho, -1e6, 1e6) : 0.0;
            const double phi = m_edgeCandidatesAngle[k];
            // The fuzzy path's angles are measured from the image rows.
            const double alongX = m_candidatesTransposed ? std::sin(phi) : std::cos(phi);
            const double alongY = m_candidatesTransposed ? std::cos(phi) : std::sin(phi);
            // Polar to image coordinates around the seed, plus one on each axis. With rho 40, phi
            // 0 and seed (100, 80) the point is (141, 81), or (101, 121) when transposed.
            m_modelBoundaries[std::size_t(pass)].emplace_back(sysutil::round(rho * alongX + m_workSeed.x) + 1,
                                                              sysutil::round(rho * alongY + m_workSeed.y) + 1);
            radii.clear();
            strengths.clear();
            points.clear();
        }
    }
    FollicleEngineLog::at(function, __LINE__)(L"lamda %6.6lf %6.6lf", lambda[0], lambda[1]);
    FollicleEngineLog::at(function, __LINE__)(L"W1   [%6.6lf %6.6lf]", alpha[0], beta[0]);
    FollicleEngineLog::at(function, __LINE__)(L"W2   [%6.6lf %6.6lf]", alpha[1], beta[1]);
    FollicleEngineLog::at(function, __LINE__)(L"KS S %4.2lf %4.2lf W [%6.6lf %6.6lf] W [%6.6lf %6.6lf]  ", filter1.S,
                                              filter2.S, filter1.W[0], filter1.W[1], filter2.W[0], filter2.W[1]);
    // For a noise of 300 the upper limit is 110000. A NaN fails both comparisons and so counts as
    // out of range.
    const auto inRange = [](double S, int r) { return S <= double(r * r + 20000) && S > 0; };
    return inRange(filter1.S, m_measurementNoise[0]) && inRange(filter2.S, m_measurementNoise[1]);
}

// Replaces the candidate boundaries by tracked ones if one of two tries succeeds, and otherwise
// leaves them as they were.
void CAutoTraceComputeEngineFollicle::FindBoundaryByIMMPDF()
{
    // trackOnce indexes the candidates at n / 2 and the lists by pass number without further
    // checks.
    if (m_edgeCandidatesRadius.empty() || m_modelBoundaries.size() < std::size_t(m_numModels))
        return;
    const std::vector<std::vector<UPoint>> candidates = m_modelBoundaries;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Empties the inner lists but keeps their number, which trackOnce relies on, and drops the
        // points of a failed first try.
        for (auto& list : m_modelBoundaries)
            list.clear();
        if (trackOnce())
            return;
    }
    m_modelBoundaries = candidates;
}

// Writes its results to the log for reading and checks nothing itself. The methods it calls are
// const and work on local filters, so the engine's tracking data stays untouched.
void CAutoTraceComputeEngineFollicle::TestCalXhat0_P0()
{
    AutoTraceCombinedState state(2, 0.02, 0.03);
    state.rComb = 30.0;
    AutoTraceKalmanFilter a(10000, 300, std::numbers::pi / 256, 2), b(1000, 295, std::numbers::pi / 256, 2);
    CalXhat0_P0(a, b, state);
    a.PrintAutoTraceKalmanFilter();
    b.PrintAutoTraceKalmanFilter();
    state.PrintAutoTraceCombinedState();
    ApplyPDFfilter(b, {2, 4}, {210, 150}, {UPoint(100, 150), UPoint(80, 70)});
    b.PrintAutoTraceKalmanFilter();
}
