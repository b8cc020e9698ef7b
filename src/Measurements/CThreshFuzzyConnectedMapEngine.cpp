#include "Measurements/CThreshFuzzyConnectedMapEngine.h"

#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kSource = "src/Measurements/ThreshFuzzyConnectedMapEngine";
const wchar_t* const kParamFile = L"AFAlgoThreshParam.txt";

template <typename... Args>
void logDebug(const char* function, int line, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(kSource, function, line, kvzLogger::LOG_DEBUG, 0)(format, args...);
}

// 0 for a map whose values are all equal: nothing stands out of it.
Eigen::VectorXd normalised(const Eigen::VectorXd& values)
{
    if (values.size() == 0)
        return values;
    const double lo = values.minCoeff(), range = values.maxCoeff() - lo;
    if (!(range > 0.0))
        return Eigen::VectorXd::Zero(values.size());
    return (values.array() - lo) / range;
}

template <typename Write>
bool dump(const std::wstring& name, Write write)
{
    std::ofstream file(std::filesystem::path(kvzPath::getPath(kvzPath::Dump, name)), std::ios::binary);
    if (!file)
        return false;
    write(file);
    return true;
}

template <typename T>
void put(std::ofstream& file, T value)
{
    file.write(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

CThreshFuzzyConnectedMapEngine::CThreshFuzzyConnectedMapEngine() = default;

CThreshFuzzyConnectedMapEngine::CThreshFuzzyConnectedMapEngine(const Eigen::VectorXd& fc, int rows, int cols)
{
    setFc(fc, rows, cols);
}

void CThreshFuzzyConnectedMapEngine::setFc(const Eigen::VectorXd& fc, int rows, int cols)
{
    m_rows = rows;
    m_cols = cols;
    m_fc = normalised(fc);
    setBinNumber();
}

int CThreshFuzzyConnectedMapEngine::setBinNumber()
{
    m_searchStep = 0.0001;
    m_numOfDigi = 3;
    m_binNumber = 512;
    std::ifstream file(std::filesystem::path(kvzPath::getPath(kvzPath::AutoFollicleLUT, kParamFile)));
    if (!file)
        return m_binNumber;
    // Lines in a fixed order; the first that does not match ends the reading.
    std::string line;
    int bins = 0, digits = 0;
    double step = 0.0;
    if (std::getline(file, line) && std::sscanf(line.c_str(), "bin %d", &bins) == 1) {
        if (bins >= 2 && bins <= 4096)
            m_binNumber = bins;
        else
            logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"bin %d out of range\n", bins);
        if (std::getline(file, line) && std::sscanf(line.c_str(), "searchStep %lf", &step) == 1) {
            if (step > 0.0)
                m_searchStep = step;
            else
                logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"searchStep %lf out of range\n",
                         step);
            if (std::getline(file, line) && std::sscanf(line.c_str(), "numOfDigi %d", &digits) == 1) {
                if (digits >= 0 && digits <= 9)
                    m_numOfDigi = digits;
                else
                    logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__,
                             L"numOfDigi %d out of range\n", digits);
            }
        }
    }
    logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"bin %d searchStep %lf numOfDigi %d\n",
             m_binNumber, m_searchStep, m_numOfDigi);
    return m_binNumber;
}

bool CThreshFuzzyConnectedMapEngine::findThresh(Eigen::MatrixXd& output, std::vector<double>& thresholds, int index,
                                                double factor)
{
    double t = 0.0;
    if (index == -1) {
        calcThresh(thresholds);
        m_lastThresholds = thresholds;
        if (!thresholds.empty())
            t = thresholds.front();
    } else {
        thresholds = m_lastThresholds;
        // Every listed entry can be chosen, the last one included.
        if (index >= 0 && std::size_t(index) < m_lastThresholds.size())
            t = m_lastThresholds[std::size_t(index)];
    }
    const Eigen::VectorXd values = m_fc;
    thresh(output, values, m_rows, m_cols, t, factor);
    logDebug("CThreshFuzzyConnectedMapEngine::findThresh", __LINE__, L"DONE\n");
    return true;
}

bool CThreshFuzzyConnectedMapEngine::calcThresh(std::vector<double>& thresholds)
{
    thresholds.clear();
    if (m_fc.size() == 0)
        return false;
    const double lo = m_fc.minCoeff(), hi = m_fc.maxCoeff();
    const double tolerance = std::pow(10.0, -m_numOfDigi);
    double sum = 0.0;
    int counted = 0;
    for (const int n : {256, 192, 128, 64, 512}) {
        if (n > m_binNumber)
            continue;
        const double width = (hi - lo) / n;
        Eigen::VectorXd marks(n);
        for (int i = 0; i < n - 1; ++i)
            marks[i] = lo + (i + 1) * width - width / 2;
        marks[n - 1] = hi;
        Eigen::VectorXi histogram = Eigen::VectorXi::Zero(n);
        // A value counts in the first bin whose mark lies above it, none when
        // only the last mark does. The marks rise with i, so the bin guessed
        // from the width only needs a step or two to land on that first mark.
        if (width > 0.0)
            for (const double v : m_fc) {
                if (std::isnan(v))
                    continue; // above no mark
                int i = int(std::clamp(std::floor((v - lo) / width + 0.5), 0.0, double(n - 1)));
                while (i > 0 && marks[i - 1] > v)
                    --i;
                while (i < n - 1 && !(marks[i] > v))
                    ++i;
                if (i < n - 1)
                    ++histogram[i];
            }
        int peak = 0;
        for (int i = 1; i < n; ++i)
            if (histogram[i] > histogram[peak])
                peak = i;
        int end = n - 1;
        while (end > 1 && histogram[end] != 0)
            --end;
        const double r = RosinThresholding(peak, histogram[peak], end, peak, n - 1, histogram, 1);
        if (r < 1.0 - 1.0 / n) {
            const bool listed = std::any_of(thresholds.begin(), thresholds.end(),
                                            [&](double t) { return std::fabs(t - r) < tolerance; });
            if (!listed)
                thresholds.push_back(r);
            sum += r;
            ++counted;
        }
    }
    // No bin count gave a threshold: no mean either.
    if (counted)
        thresholds.insert(thresholds.begin(), sum / counted);
    return true;
}

double CThreshFuzzyConnectedMapEngine::RosinThresholding(int a, int b, int e, int c0, int c1,
                                                         const Eigen::VectorXi& h, int selector)
{
    const int n = int(h.size());
    const int s = a == e ? 1 : (b - h[e]) / (a - e);
    Eigen::VectorXd d = Eigen::VectorXd::Zero(n);
    for (int c = c0; c < c1; ++c) {
        const int g = h[c];
        if (g <= 0)
            continue;
        const double A = 1.0 + double(s) * s;
        const double B = -a - c - double(s) * g + double(s) * b - 2.0 * a * double(s) * s;
        const double C = std::pow(double(a) * s - b, 2) + double(a) * c + double(a) * s * g + double(a) * b * s -
                         double(b) * b;
        double x = -1.0;
        // The roots are a and the foot, always real; a double root (the
        // peak bin itself) may come back from the solver as a complex pair,
        // so the foot is then taken by projection onto the line.
        if (roots(A, B, C, selector, x).empty())
            x = a + ((c - a) + double(s) * (g - b)) / (1.0 + double(s) * s);
        d[c] = std::sqrt((x - c) * (x - c) + std::pow((x - a) * s + b - g, 2));
    }
    Eigen::Index k = 0;
    d.maxCoeff(&k);
    const double r = double(k) / n;
    return r > 1.0 / n ? r : 1.0 / n;
}

std::vector<double> CThreshFuzzyConnectedMapEngine::roots(double a, double b, double c, int selector,
                                                          double& chosen)
{
    Eigen::Matrix2d companion;
    companion << -b / a, -c / a, 1.0, 0.0;
    const Eigen::EigenSolver<Eigen::Matrix2d> solver(companion, false);
    std::vector<double> found;
    for (Eigen::Index i = 0; i < 2; ++i) {
        const std::complex<double> value = solver.eigenvalues()[i];
        if (value.imag() == 0.0 && value.real() >= 0.0)
            found.push_back(value.real());
    }
    if (found.empty())
        chosen = -1.0;
    else if (found.size() == 1)
        chosen = found[0];
    else
        chosen = selector == 1 ? std::max(found[0], found[1]) : std::min(found[0], found[1]);
    return found;
}

void CThreshFuzzyConnectedMapEngine::thresh(Eigen::MatrixXd& output, const Eigen::VectorXd& fc, int rows, int cols,
                                            double threshold, double factor)
{
    setFc(fc, rows, cols);
    if (m_fc.size() != Eigen::Index(rows) * cols || rows <= 0 || cols <= 0) {
        output.resize(0, 0);
        return;
    }
    Eigen::MatrixXd binary = Eigen::Map<const Eigen::MatrixXd>(m_fc.data(), rows, cols);
    logDebug("CThreshFuzzyConnectedMapEngine::thresh", __LINE__, L"\nthresholding with %4.3lf", threshold);
    binary = (binary.array() >= threshold).cast<double>();
    Eigen::MatrixXd enlarged;
    ResizeImgNearest(factor, binary, enlarged);
    const Eigen::MatrixXd smoothed = DiskFiltering(enlarged);
    const double lo = smoothed.minCoeff(), range = smoothed.maxCoeff() - lo;
    // A constant image has no border to show.
    output = range > 0.0 ? Eigen::MatrixXd((smoothed.array() - lo) / range * 255.0)
                         : Eigen::MatrixXd::Zero(smoothed.rows(), smoothed.cols());
}

void CThreshFuzzyConnectedMapEngine::ResizeImgNearest(double x, const Eigen::MatrixXd& source,
                                                      Eigen::MatrixXd& destination)
{
    const Eigen::Index rows = source.rows(), cols = source.cols();
    const Eigen::Index outRows = std::max<Eigen::Index>(1, Eigen::Index(std::floor(double(rows) * x)));
    const Eigen::Index outCols = std::max<Eigen::Index>(1, Eigen::Index(std::floor(double(cols) * x)));
    destination = Eigen::MatrixXd::Zero(outRows, outCols);
    if (!(x > 0.0) || rows == 0 || cols == 0)
        return;
    const double step = 1.0 / x;
    const long k = long(std::floor(x));
    long j = 0;
    long i = 0;
    for (double u = 0.5 / x; u < double(rows); u = 0.5 / x + double(++i) * step) {
        const long su = long(u);
        long column = 0;
        for (double v = 0.5 / x; v < double(cols); v = 0.5 / x + double(++column) * step, ++j) {
            const long sv = long(v);
            const long r = long(std::floor(double(su) * x)) + (k ? i % k : 0);
            const long c = long(std::floor(double(sv) * x)) + (k ? j % k : 0);
            if (r < outRows && c < outCols)
                destination(r, c) = source(su, sv);
        }
    }
}

Eigen::MatrixXd CThreshFuzzyConnectedMapEngine::DiskFiltering(const Eigen::MatrixXd& source)
{
    logDebug("CThreshFuzzyConnectedMapEngine::DiskFiltering", __LINE__, L"Gaussian 3 x 3 Filtering..");
    Eigen::Matrix3d kernel;
    kernel << 0.107, 0.1131, 0.107, 0.1131, 0.1196, 0.1131, 0.107, 0.1131, 0.107;
    return conv2d(source, kernel);
}

Eigen::MatrixXd CThreshFuzzyConnectedMapEngine::conv2d(const Eigen::MatrixXd& source, const Eigen::MatrixXd& kernel)
{
    const Eigen::Index rows = source.rows(), cols = source.cols();
    const Eigen::Index kr = kernel.rows(), kc = kernel.cols();
    Eigen::MatrixXd output = Eigen::MatrixXd::Zero(rows, cols);
    double s = kernel.size() ? kernel.sum() : 1.0;
    if (s < 0.000001)
        s = 1.0;
    if (kr == 3 && kc == 3) {
        // The smoothing kernel, summed in the order of Eigen's two-lane
        // reduction of a 3 x 3 block (rows 0 and 1 by lanes, then row 2), so
        // the result is the general path's without its per-pixel block set-up.
        const double* k = kernel.data();
        for (Eigen::Index j = kc; j < cols - kc; ++j)
            for (Eigen::Index i = kr; i < rows - kr; ++i) {
                const double* c0 = &source(i, j);
                const double* c1 = c0 + rows;
                const double* c2 = c1 + rows;
                double lane0 = c0[0] * k[0], lane1 = c0[1] * k[1];
                lane0 += c1[0] * k[3];
                lane1 += c1[1] * k[4];
                lane0 += c2[0] * k[6];
                lane1 += c2[1] * k[7];
                double sum = lane0 + lane1;
                sum += c0[2] * k[2];
                sum += c1[2] * k[5];
                sum += c2[2] * k[8];
                output(i, j) = sum / s;
            }
        return output;
    }
    for (Eigen::Index j = kc; j < cols - kc; ++j)
        for (Eigen::Index i = kr; i < rows - kr; ++i)
            output(i, j) = (source.block(i, j, kr, kc).array() * kernel.array()).sum() / s;
    return output;
}

double CThreshFuzzyConnectedMapEngine::ThreshRound(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return sysutil::round(value * scale) / scale;
}

int CThreshFuzzyConnectedMapEngine::findLeastChangeArea(const Eigen::VectorXd& v, double target)
{
    std::vector<Eigen::Index> near;
    for (Eigen::Index i = 0; i < v.size(); ++i)
        if (v[i] > target - 2 && v[i] < target + 2)
            near.push_back(i);
    if (near.size() < 2)
        return -1;
    for (Eigen::Index i = near.front(); i + 1 < v.size(); ++i)
        if (v[i] - v[i + 1] == 0.0)
            return int(i);
    return -1;
}

double CThreshFuzzyConnectedMapEngine::searchOptimalThresh(double, double d1, double d2, double d3, double d4,
                                                           double d5, const Eigen::VectorXi&, const Eigen::VectorXd&,
                                                           Eigen::VectorXd values, std::vector<double>& thresholds,
                                                           std::vector<double>& scores)
{
    const double lo = std::min(d2, d3), hi = std::max(d2, d3), m = std::max(d4, d5);
    double upper = lo <= d1 && d1 <= hi ? (hi + d1) / 2 : std::max(hi, m);
    const double lower = std::min(m, lo);
    if (upper - lower <= 0.011)
        upper = hi;
    logDebug("CThreshFuzzyConnectedMapEngine::searchOptimalThresh", __LINE__, L"gLower %4.3lf gUpper %4.3lf \n",
             lower, upper);
    const int n = sysutil::round((upper - lower) / m_searchStep);
    if (n <= 0) {
        thresholds.push_back(upper);
        scores.push_back(-1);
        return upper;
    }
    std::sort(values.begin(), values.end(), std::greater<double>());
    Eigen::VectorXd counts = Eigen::VectorXd::Zero(n);
    int first = 0;
    double level = upper;
    for (int i = 0; i < n; ++i) {
        counts[i] = double(std::count_if(values.begin(), values.end(), [&](double v) { return v > level; }));
        if (counts[i] < 36) {
            first = i;
            counts[i] = 0;
        }
        if (counts[i] > 15360)
            break;
        level -= m_searchStep;
    }
    Eigen::VectorXd increments(std::max(0, n - first - 1));
    for (Eigen::Index k = 0; k < increments.size(); ++k)
        increments[k] = counts[first + 1 + k] - counts[first + k];
    Eigen::VectorXi votes = Eigen::VectorXi::Zero(n);
    for (int target = 0; target <= 80; ++target) {
        const int idx = findLeastChangeArea(increments, target);
        if (idx < 0)
            break;
        ++votes[idx];
    }
    auto levelOf = [&](Eigen::Index idx) { return upper - double(first + idx) * m_searchStep; };
    double result = d1;
    bool chosen = false;
    for (int tries = 0; tries < n && !chosen; ++tries) {
        Eigen::Index idx = 0;
        const int count = votes.maxCoeff(&idx);
        if (levelOf(idx) >= 0) {
            result = ThreshRound(levelOf(idx), m_numOfDigi);
            thresholds.push_back(result);
            scores.push_back(count);
            chosen = true;
        }
        votes[idx] = 0;
    }
    for (int looked = 0, used = 0; looked < n && used < 4; ++looked) {
        Eigen::Index idx = 0;
        const int count = votes.maxCoeff(&idx);
        votes[idx] = 0;
        if (levelOf(idx) < 0)
            continue;
        const double w = ThreshRound(levelOf(idx), m_numOfDigi);
        if (std::any_of(thresholds.begin(), thresholds.end(), [&](double t) { return std::fabs(t - w) < 0.00001; }))
            continue;
        ++used;
        if (w > 0 && w < 1.0001) {
            thresholds.push_back(w);
            scores.push_back(count);
        }
    }
    if (thresholds.empty()) {
        thresholds.push_back(d1);
        scores.push_back(-1);
        return d1;
    }
    return chosen ? result : thresholds.front();
}

bool CThreshFuzzyConnectedMapEngine::SaveMatrix(const Eigen::MatrixXd& matrix, const std::wstring& name)
{
    return dump(name, [&](std::ofstream& file) {
        put(file, std::int32_t(matrix.rows()));
        put(file, std::int32_t(matrix.cols()));
        file.write(reinterpret_cast<const char*>(matrix.data()), std::streamsize(matrix.size() * sizeof(double)));
    });
}

bool CThreshFuzzyConnectedMapEngine::SaveVector(const Eigen::VectorXi& vector, const std::wstring& name)
{
    return dump(name, [&](std::ofstream& file) {
        put(file, std::int32_t(vector.size()));
        for (const int value : vector)
            put(file, std::int32_t(value));
    });
}

bool CThreshFuzzyConnectedMapEngine::SaveVector(const Eigen::VectorXd& vector, const std::wstring& name)
{
    return dump(name, [&](std::ofstream& file) {
        put(file, std::int32_t(vector.size()));
        file.write(reinterpret_cast<const char*>(vector.data()), std::streamsize(vector.size() * sizeof(double)));
    });
}
