#include "Measurements/CThreshFuzzyConnectedMapEngine.h"

#include "Measurements/FollicleImageKernels.h"

#include "platform/FileName.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>
#include <time.h>

namespace {

constexpr const char* kFuzzyMapSource = "src/Measurements/ThreshFuzzyConnectedMapEngine";
const wchar_t* const kParamFile = L"AFAlgoThreshParam.txt";

template <typename... Args>
void logDebug(const char* function, int line, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(kFuzzyMapSource, function, line, kvzLogger::LOG_DEBUG, 0)(format, args...);
}

// A file modified this recently may still change within the same tick of
// the file system's clock, keeping its time stamp: it is read again.
constexpr std::int64_t kSettledNs = 1'000'000'000;

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The smoothing kernel; its elements sum to exactly 1.
Eigen::Matrix3d diskKernel()
{
    return FollicleImageKernels::gaussianKernel();
}

// conv2d with a 3 x 3 kernel of sum s over the rows x cols image whose
// column j column(j) gives, summed in the order of Eigen's two-lane reduction
// of a 3 x 3 block (rows 0 and 1 by lanes, then row 2), so the result is the
// general path's. Down a column the pixels are independent, so the compiler
// takes several at once; a sum of exactly 1 divides nothing. Columns are
// asked for in rising order.
template <typename Column>
void smooth3x3(const Eigen::MatrixXd& kernel, double s, Eigen::Index rows, Eigen::Index cols, Column column,
               Eigen::MatrixXd& output)
{
    output.resize(rows, cols);
    const double k00 = kernel(0, 0), k10 = kernel(1, 0), k20 = kernel(2, 0);
    const double k01 = kernel(0, 1), k11 = kernel(1, 1), k21 = kernel(2, 1);
    const double k02 = kernel(0, 2), k12 = kernel(1, 2), k22 = kernel(2, 2);
    const bool divide = s != 1.0;
    const Eigen::Index first = std::min<Eigen::Index>(3, rows), last = std::max(first, rows - 3);
    for (Eigen::Index j = 0; j < cols; ++j) {
        double* __restrict out = output.data() + j * rows;
        if (j < 3 || j >= cols - 3) {
            std::fill(out, out + rows, 0.0);
            continue;
        }
        std::fill(out, out + first, 0.0);
        std::fill(out + last, out + rows, 0.0);
        const double* __restrict c0 = column(j);
        const double* __restrict c1 = column(j + 1);
        const double* __restrict c2 = column(j + 2);
        for (Eigen::Index i = first; i < last; ++i) {
            double lane0 = c0[i] * k00, lane1 = c0[i + 1] * k10;
            lane0 += c1[i] * k01;
            lane1 += c1[i + 1] * k11;
            lane0 += c2[i] * k02;
            lane1 += c2[i + 1] * k12;
            double sum = lane0 + lane1;
            sum += c0[i + 2] * k20;
            sum += c1[i + 2] * k21;
            sum += c2[i + 2] * k22;
            out[i] = divide ? sum / s : sum;
        }
    }
}

template <typename Write>
bool dump(const std::wstring& name, Write write)
{
    std::ofstream file(platform::toPath(kvzPath::getPath(kvzPath::Dump, name)), std::ios::binary);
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
    normalise(fc);
    setBinNumber();
}

// 0 for a map whose values are all equal: nothing stands out of it. The map
// may be m_fc itself.
void CThreshFuzzyConnectedMapEngine::normalise(const Eigen::VectorXd& fc)
{
    if (fc.size() == 0) {
        m_fc.resize(0);
        return;
    }
    const double lo = fc.minCoeff(), range = fc.maxCoeff() - lo;
    if (!(range > 0.0)) {
        m_fc.setZero(fc.size());
        return;
    }
    // (v - 0) / 1 is v: a normalised map stays as it is.
    if (&fc == &m_fc && lo == 0.0 && range == 1.0)
        return;
    m_fc.resize(fc.size());
    m_fc = (fc.array() - lo) / range;
}

int CThreshFuzzyConnectedMapEngine::setBinNumber()
{
    m_searchStep = 0.0001;
    m_numOfDigi = 3;
    m_binNumber = 512;
    ParamFileStamp stamp;
    stamp.path = platform::toPath(kvzPath::getPath(kvzPath::AutoFollicleLUT, kParamFile)).string();
    struct stat info {};
    if (::stat(stamp.path.c_str(), &info) != 0) {
        m_paramStamp = ParamFileStamp();
        m_paramOpened = false;
        return m_binNumber;
    }
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
    stamp.size = std::int64_t(info.st_size);
    stamp.modified = nanoseconds(info.st_mtim);
    stamp.changed = nanoseconds(info.st_ctim);
    if (!(stamp == m_paramStamp)) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        m_paramOpened = readParamLines(stamp.path, m_paramLines);
        // Kept only once the file has stood still for a while.
        const bool settled = nanoseconds(now) - std::max(stamp.modified, stamp.changed) > kSettledNs;
        m_paramStamp = settled ? stamp : ParamFileStamp();
    }
    if (m_paramOpened)
        applyParamLines(m_paramLines);
    return m_binNumber;
}

bool CThreshFuzzyConnectedMapEngine::readParamLines(const std::string& path, ParamLines& lines)
{
    lines = ParamLines();
    std::ifstream file(path);
    if (!file)
        return false;
    // Lines in a fixed order; the first that does not match ends the reading.
    std::string line;
    if (!std::getline(file, line) || std::sscanf(line.c_str(), "bin %d", &lines.bins) != 1)
        return true;
    lines.lines = 1;
    if (!std::getline(file, line) || std::sscanf(line.c_str(), "searchStep %lf", &lines.step) != 1)
        return true;
    lines.lines = 2;
    if (std::getline(file, line) && std::sscanf(line.c_str(), "numOfDigi %d", &lines.digits) == 1)
        lines.lines = 3;
    return true;
}

void CThreshFuzzyConnectedMapEngine::applyParamLines(const ParamLines& lines)
{
    if (lines.lines >= 1) {
        if (lines.bins >= 2 && lines.bins <= 4096)
            m_binNumber = lines.bins;
        else
            logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"bin %d out of range\n", lines.bins);
    }
    if (lines.lines >= 2) {
        if (lines.step > 0.0)
            m_searchStep = lines.step;
        else
            logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"searchStep %lf out of range\n",
                     lines.step);
    }
    if (lines.lines >= 3) {
        if (lines.digits >= 0 && lines.digits <= 9)
            m_numOfDigi = lines.digits;
        else
            logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"numOfDigi %d out of range\n",
                     lines.digits);
    }
    logDebug("CThreshFuzzyConnectedMapEngine::setBinNumber", __LINE__, L"bin %d searchStep %lf numOfDigi %d\n",
             m_binNumber, m_searchStep, m_numOfDigi);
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
    thresh(output, m_fc, m_rows, m_cols, t, factor);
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
    // Equal neighbours fall in one bin: a map's runs (mostly of 0 around the
    // region) are binned once each. NaN, above every mark, is left out.
    m_runs.clear();
    for (Eigen::Index at = 0; at < m_fc.size();) {
        const double v = m_fc[at];
        Eigen::Index end = at + 1;
        while (end < m_fc.size() && m_fc[end] == v)
            ++end;
        if (!std::isnan(v))
            m_runs.emplace_back(v, int(end - at));
        at = end;
    }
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
        if (width > 0.0) {
            const double perBin = 1.0 / width;
            for (const auto& [v, count] : m_runs) {
                // Only a first guess: the steps below make it exact.
                const double guess = (v - lo) * perBin + 0.5;
                int i = guess < double(n - 1) ? (guess > 0.0 ? int(guess) : 0) : n - 1;
                while (i > 0 && marks[i - 1] > v)
                    --i;
                while (i < n - 1 && !(marks[i] > v))
                    ++i;
                if (i < n - 1)
                    histogram[i] += count;
            }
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
    logDebug("CThreshFuzzyConnectedMapEngine::thresh", __LINE__, L"\nthresholding with %4.3lf", threshold);
    m_binary.resize(rows, cols);
    m_binary = (Eigen::Map<const Eigen::MatrixXd>(m_fc.data(), rows, cols).array() >= threshold).cast<double>();
    // A whole factor is smoothed straight from the binary image, without
    // the enlarged one (the same values: each pixel fills a k x k block).
    const Eigen::Index k = factor >= 1.0 && factor <= 4096.0 ? Eigen::Index(factor) : 0;
    if (k >= 1 && double(k) == factor) {
        DiskFilteringEnlarged(m_binary, k, output);
    } else {
        ResizeImgNearest(factor, m_binary, m_enlarged);
        DiskFiltering(m_enlarged, output);
    }
    const double lo = output.minCoeff(), range = output.maxCoeff() - lo;
    // A constant image has no border to show. (h - 0) / 1 is h.
    if (!(range > 0.0))
        output.setZero();
    else if (lo == 0.0 && range == 1.0)
        output *= 255.0;
    else
        output.array() = (output.array() - lo) / range * 255.0;
}

void CThreshFuzzyConnectedMapEngine::ResizeImgNearest(double x, const Eigen::MatrixXd& source,
                                                      Eigen::MatrixXd& destination)
{
    const Eigen::Index rows = source.rows(), cols = source.cols();
    const Eigen::Index outRows = std::max<Eigen::Index>(1, Eigen::Index(std::floor(double(rows) * x)));
    const Eigen::Index outCols = std::max<Eigen::Index>(1, Eigen::Index(std::floor(double(cols) * x)));
    const long k = x >= 1.0 && x < double(std::numeric_limits<long>::max()) ? long(std::floor(x)) : 0;
    if (k >= 1 && double(k) == x && rows > 0 && cols > 0) {
        // A whole factor: position i lies at (i + 1/2) / k, a clear half
        // step from the next source row, so the visits land on row i / k
        // and destination row i, and likewise for columns. Every source
        // pixel fills a k x k block, written here column by column.
        destination.resize(outRows, outCols);
        for (Eigen::Index c = 0; c < outCols; ++c) {
            const double* from = source.data() + (c / k) * rows;
            double* to = destination.data() + c * outRows;
            for (Eigen::Index r = 0; r < rows; ++r, to += k)
                std::fill(to, to + k, from[r]);
        }
        return;
    }
    destination = Eigen::MatrixXd::Zero(outRows, outCols);
    if (!(x > 0.0) || rows == 0 || cols == 0)
        return;
    const double step = 1.0 / x;
    // Every row visits the same column positions: their source column (as
    // an offset into the source) and first destination column are worked
    // out once.
    std::vector<long> sourceColumn, firstColumn;
    for (long column = 0;; ++column) {
        const double v = 0.5 / x + double(column) * step;
        if (!(v < double(cols)))
            break;
        sourceColumn.push_back(long(v));
        firstColumn.push_back(long(std::floor(double(sourceColumn.back()) * x)));
    }
    const long visited = long(sourceColumn.size());
    for (long& column : sourceColumn)
        column *= long(rows);
    // The column offset counts on across rows: j mod k for the running
    // position j = i * visited + column.
    long offset = 0;
    long i = 0;
    const double* in = source.data();
    double* out = destination.data();
    for (double u = 0.5 / x; u < double(rows); u = 0.5 / x + double(++i) * step) {
        const long su = long(u);
        const long r = long(std::floor(double(su) * x)) + (k ? i % k : 0);
        if (r >= outRows) {
            if (k)
                offset = (offset + visited) % k;
            continue;
        }
        const double* from = in + su;
        double* to = out + r;
        for (long column = 0; column < visited; ++column) {
            const long c = firstColumn[std::size_t(column)] + offset;
            if (k && ++offset == k)
                offset = 0;
            if (c < outCols)
                to[c * outRows] = from[sourceColumn[std::size_t(column)]];
        }
    }
}

Eigen::MatrixXd CThreshFuzzyConnectedMapEngine::DiskFiltering(const Eigen::MatrixXd& source)
{
    Eigen::MatrixXd output;
    DiskFiltering(source, output);
    return output;
}

void CThreshFuzzyConnectedMapEngine::DiskFiltering(const Eigen::MatrixXd& source, Eigen::MatrixXd& output)
{
    logDebug("CThreshFuzzyConnectedMapEngine::DiskFiltering", __LINE__, L"Gaussian 3 x 3 Filtering..");
    conv2d(source, diskKernel(), output);
}

void CThreshFuzzyConnectedMapEngine::DiskFilteringEnlarged(const Eigen::MatrixXd& source, Eigen::Index k,
                                                           Eigen::MatrixXd& output)
{
    logDebug("CThreshFuzzyConnectedMapEngine::DiskFiltering", __LINE__, L"Gaussian 3 x 3 Filtering..");
    const Eigen::Index rows = source.rows() * k, cols = source.cols() * k;
    // Column j of the enlarged image is source column j / k with every
    // pixel k times; the three in use are kept in a ring.
    std::array<std::vector<double>, 3> ring;
    std::array<Eigen::Index, 3> held{-1, -1, -1};
    for (auto& column : ring)
        column.resize(std::size_t(rows));
    const Eigen::Matrix3d kernel = diskKernel();
    smooth3x3(kernel, kernel.sum(), rows, cols,
              [&](Eigen::Index j) {
                  const std::size_t slot = std::size_t(j % 3);
                  if (held[slot] != j) {
                      const double* from = source.data() + (j / k) * source.rows();
                      double* to = ring[slot].data();
                      for (Eigen::Index r = 0; r < source.rows(); ++r, to += k)
                          std::fill(to, to + k, from[r]);
                      held[slot] = j;
                  }
                  return static_cast<const double*>(ring[slot].data());
              },
              output);
}

Eigen::MatrixXd CThreshFuzzyConnectedMapEngine::conv2d(const Eigen::MatrixXd& source, const Eigen::MatrixXd& kernel)
{
    Eigen::MatrixXd output;
    conv2d(source, kernel, output);
    return output;
}

void CThreshFuzzyConnectedMapEngine::conv2d(const Eigen::MatrixXd& source, const Eigen::MatrixXd& kernel,
                                            Eigen::MatrixXd& output)
{
    const Eigen::Index rows = source.rows(), cols = source.cols();
    const Eigen::Index kr = kernel.rows(), kc = kernel.cols();
    double s = kernel.size() ? kernel.sum() : 1.0;
    if (s < 0.000001)
        s = 1.0;
    if (kr != 3 || kc != 3) {
        output = FollicleImageKernels::conv2d(source, kernel);
        return;
    }
    smooth3x3(kernel, s, rows, cols, [&](Eigen::Index j) { return source.data() + j * rows; }, output);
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
