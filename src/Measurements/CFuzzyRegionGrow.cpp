/*
 * Turns a grey image, its mask and a seed point into a map of connectedness values. setInput
 * stretches, transposes and reduces the image and derives local means and edge strengths;
 * readAffinity combines these with spatial weights from a table on disk, and afc spreads the
 * seed's strength along the resulting affinities. initFuzzyRegionGrow has to succeed before
 * ConstructFuzzyConnectednessMap, because the growth uses the working size, mask and affinities
 * left in the members. The table's header ties it to one image size, N and K, and a table that
 * does not fit is rebuilt. Other functions dump and reload single maps or load the table as column
 * blocks.
 */
#include "Measurements/CFuzzyRegionGrow.h"

#include "Measurements/FollicleImageKernels.h"

#include "foundation/HiResTimer.h"
#include "platform/FileName.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <queue>
#include <system_error>
#include <type_traits>

namespace {

constexpr const char* kFuzzyRegionSource = "src/Measurements/FuzzyRegionGrow";
const wchar_t* const kLutName = L"AFLut.lut";
// Rows, columns and N take 4 bytes each, K takes 8 and the record count 4: 3 * 4 + 8 + 4 = 24.
constexpr std::size_t kHeaderBytes = 24;
// A record is a 4-byte source index, a 4-byte target index and an 8-byte weight. Both indexes
// count from 1, which leaves 0 and below free to mean the end.
constexpr std::size_t kRecordBytes = 16;
constexpr int32_t kEndMarker = -1000;

// A macro, because __func__ and __LINE__ have to expand at the place that logs.
#define FRG_LOG(level) kvzLogger::kvzLogHelper(kFuzzyRegionSource, __func__, __LINE__, kvzLogger::level, 0)

// Writes the lowest byte first by shifting, so the file does not depend on the byte order of the
// machine: 258 in four bytes becomes 2, 1, 0, 0.
void putBytes(std::string& out, uint64_t bits, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
void putInt(std::string& out, int32_t value)
{
    putBytes(out, static_cast<uint32_t>(value), 4);
}
void putDouble(std::string& out, double value)
{
    // Copying the bytes takes over the exact bit pattern, so a value read back compares equal;
    // readLut relies on this for K.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putBytes(out, bits, 8);
}
uint64_t getBytes(const char* in, int bytes)
{
    uint64_t bits = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be widened as a negative
    // number and set all the higher bits.
    for (int i = 0; i < bytes; ++i)
        bits |= uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    return bits;
}
int32_t getInt(const char* in)
{
    return static_cast<int32_t>(static_cast<uint32_t>(getBytes(in, 4)));
}
double getDouble(const char* in)
{
    const uint64_t bits = getBytes(in, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Puts value at inner index q of a sorted list, over an entry already there.
void setEntry(std::vector<CFuzzyRegionGrow::Affinity>& row, int32_t q, double value)
{
    // Appending is the usual path, because the table lists its targets in rising order. The search
    // below serves records that come out of order or twice; for a repeated q the last value wins.
    if (row.empty() || row.back().q < q) {
        row.push_back({q, value});
        return;
    }
    const auto place = std::lower_bound(row.begin(), row.end(), q,
                                        [](const CFuzzyRegionGrow::Affinity& entry, int32_t inner) {
                                            return entry.q < inner;
                                        });
    if (place != row.end() && place->q == q)
        place->mu = value;
    else
        row.insert(place, {q, value});
}

std::filesystem::path dumpPath(const wchar_t* name)
{
    return platform::toPath(kvzPath::getPath(kvzPath::Dump, name));
}

template <typename T>
bool saveRaw(const wchar_t* name, int32_t w, int32_t h, const std::vector<T>& values)
{
    std::ofstream out(dumpPath(name), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::string bytes;
    putInt(bytes, w);
    putInt(bytes, h);
    // Doubles take 8 bytes each, every other type is written as a 4-byte integer.
    for (const T value : values) {
        if constexpr (std::is_same_v<T, double>)
            putDouble(bytes, value);
        else
            putInt(bytes, value);
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return true;
}

// The doubles of a dump whose header gives a positive size that the file
// holds in full.
bool loadRaw(const wchar_t* name, int32_t& w, int32_t& h, std::vector<double>& values)
{
    std::ifstream in(dumpPath(name), std::ios::binary);
    if (!in)
        return false;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8)
        return false;
    // The size test divides rather than multiplies, so large header values cannot overflow it.
    // With 24 data bytes there are 3 doubles, and a 2 x 2 header is refused because 3 / 2 = 1 is
    // less than 2.
    const int32_t width = getInt(file.data()), height = getInt(file.data() + 4);
    if (width <= 0 || height <= 0 || (file.size() - 8) / 8 / std::size_t(width) < std::size_t(height))
        return false;
    w = width;
    h = height;
    values.resize(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = getDouble(file.data() + 8 + 8 * i);
    return true;
}

} // namespace

bool CFuzzyRegionGrow::SaveDownsampledImg() const
{
    if (saveRaw(L"I.raw", m_w, m_h, m_img))
        return true;
    return saveRaw(L"Imask.raw", m_w, m_h, m_imgMask);
}

bool CFuzzyRegionGrow::LoadDownsampledImg()
{
    if (!loadRaw(L"I.raw", m_w, m_h, m_img))
        return false;
    // The means depend on the image and its size, so they are computed again for the loaded one.
    calcH();
    return true;
}

bool CFuzzyRegionGrow::SaveEdgeMap() const
{
    return saveRaw(L"edge.raw", m_w, m_h, m_edge);
}

bool CFuzzyRegionGrow::SaveFuzzyConnectedMap() const
{
    return saveRaw(L"FC.raw", m_w, m_h, m_FC);
}

bool CFuzzyRegionGrow::LoadFuzzyConnectedMap()
{
    return loadRaw(L"FC.raw", m_w, m_h, m_FC);
}

bool CFuzzyRegionGrow::SaveHMap() const
{
    return saveRaw(L"H.raw", m_w, m_h, m_H);
}

bool CFuzzyRegionGrow::LoadHMap()
{
    return loadRaw(L"H.raw", m_w, m_h, m_H);
}

// Only copies the values. The image, window, adjacency and weighting settings take effect at the
// next initFuzzyRegionGrow, while the threshold, the step and the bounds are read when the map is
// grown.
void CFuzzyRegionGrow::setParam(const FuzzyRegionGrowParam& param)
{
    m_afcThresh = param.afcThresh;
    m_afcStep = param.afcStep;
    m_boundY[0] = param.boundY[0];
    m_boundY[1] = param.boundY[1];
    m_boundX[0] = param.boundX[0];
    m_boundX[1] = param.boundX[1];
    m_aveWin = param.aveWin;
    m_adjacenyN = param.adjacenyN;
    m_adjacenyK = param.adjacenyK;
    m_ImgTF = param.ImgTF;
    m_EdgeTF = param.EdgeTF;
    m_kImg = param.kImg;
    m_kEdge = param.kEdge;
    FRG_LOG(LOG_DEBUG)(L"m_afcThresh %lf \n m_afcStep %lf m_boundY[0] %d\n m_boundY[1] %d\n m_boundX[0] %d\n "
                       L"m_boundX[1] %d\n  m_aveWin %d\n m_adjacenyN %d\n m_adjacenyK %lf\n m_ImgTF %lf\n "
                       L"m_EdgeTF %lf\n  m_kImg %lf\n m_kEdge %f\n",
                       m_afcThresh, m_afcStep, m_boundY[0], m_boundY[1], m_boundX[0], m_boundX[1], m_aveWin,
                       m_adjacenyN, m_adjacenyK, m_ImgTF, m_EdgeTF, m_kImg, m_kEdge);
}

// setInput comes first because it sets the working size against which CalcAffinity checks the
// table. False means unusable input or no usable table.
bool CFuzzyRegionGrow::initFuzzyRegionGrow(const unsigned char* img, const unsigned char* mask, int w, int h)
{
    if (!setInput(img, mask, w, h))
        return false;
    return CalcAffinity(2);
}

void CFuzzyRegionGrow::ConstructFuzzyConnectednessMap(const UPoint& seed)
{
    FRG_LOG(LOG_DEBUG)(L"ConstructFuzzyConnectednessMap...thresh %4.2f\n", m_afcThresh);
    // The coordinates change places because the working image is transposed. Input column 40, row
    // 80 arrives as the seed (10, 20) and is grown from working x = 20, y = 10.
    afc(m_afcThresh, true, seed.y, seed.x);
}

bool CFuzzyRegionGrow::setInput(const unsigned char* img, const unsigned char* mask, int w, int h)
{
    if (!img || !mask || w <= 0 || h <= 0) {
        FRG_LOG(LOG_ERROR)(L"no input image (%d x %d)", w, h);
        return false;
    }
    const std::size_t total = std::size_t(w) * std::size_t(h);
    m_img.assign(total, 0.0);
    m_imgMask.assign(total, 0);
    double lo = 255.0, hi = 0.0;
    for (int c = 0; c < w; ++c) {
        for (int r = 0; r < h; ++r) {
            // Each input column becomes a working row. With w = 4 and h = 3 the pixel in column 2,
            // row 1 moves from index 6 to index 7.
            const std::size_t source = std::size_t(r) * w + c, target = std::size_t(c) * h + r;
            // An exponent below 1 lifts the dark tones: with 0.75 a grey of 64 gives about 0.35
            // instead of 0.25. The stretch to the full range follows once the extremes are known.
            const double value = std::pow(img[source] / 255.0, m_ImgTF);
            m_img[target] = value;
            m_imgMask[target] = mask[source];
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
    }
    // A flat image has nothing to tell apart: all of it is 0.
    const double range = hi - lo;
    for (double& value : m_img)
        value = range > 0.0 ? (value - lo) / range : 0.0;
    // Width and height are swapped to match the transposed layout, and calcH already depends on
    // them.
    m_w = h;
    m_h = w;
    // The means are taken before the reduction, so m_aveWin counts pixels of the full-size image;
    // resizeImgNearest then samples them together with the image.
    calcH();
    resizeImgNearest(0.25);
    // A new object holds -1 in both members, so its first image writes a table. A change of N or K
    // alone does not show here; readLut finds it in the header.
    if (m_h != m_lutRows || m_w != m_lutCols)
        CalcAdjacenyMap(m_adjacenyN, m_adjacenyK, m_h, m_w);
    return true;
}

void CFuzzyRegionGrow::calcH()
{
    // The window is 2r + 1 pixels wide and a negative setting counts as 0, which makes each mean
    // the pixel itself. Pixels nearer than r to the border have no whole window and keep the mean
    // 0.
    const int r = std::max(0, m_aveWin), n = 2 * r + 1;
    m_H.assign(m_img.size(), 0.0);
    for (int y = r; y < m_h - r; ++y) {
        for (int x = r; x < m_w - r; ++x) {
            double sum = 0.0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    sum += m_img[std::size_t(y + dy) * m_w + (x + dx)];
            m_H[std::size_t(y) * m_w + x] = sum / (n * n);
        }
    }
}

void CFuzzyRegionGrow::resizeImgNearest(double scale)
{
    // A side under 4 pixels would round down to 0, so it is held at 1. A side of 2 then asks for
    // position floor(0.5 / 0.25) = 2, which the clamp in the loop brings back to 1.
    const int w = std::max(1, static_cast<int>(std::floor(m_w * scale)));
    const int h = std::max(1, static_cast<int>(std::floor(m_h * scale)));
    std::vector<double> img(std::size_t(w) * h), mean(img.size());
    std::vector<int32_t> mask(img.size());
    for (int j = 0; j < h; ++j) {
        // An image under four pixels across still samples inside itself.
        const int y = std::min(m_h - 1, static_cast<int>(std::floor((j + 0.5) / scale)));
        for (int i = 0; i < w; ++i) {
            const int x = std::min(m_w - 1, static_cast<int>(std::floor((i + 0.5) / scale)));
            const std::size_t source = std::size_t(y) * m_w + x, target = std::size_t(j) * w + i;
            img[target] = m_img[source];
            mask[target] = m_imgMask[source];
            mean[target] = m_H[source];
        }
    }
    // The size changes only now, since the loop above still indexes the full-size arrays with the
    // old m_w.
    m_w = w;
    m_h = h;
    m_img = std::move(img);
    m_imgMask = std::move(mask);
    m_H = std::move(mean);
    // Eigen stores matrices column by column, so passing m_w as the number of rows puts element
    // (x, y) at y * m_w + x, the index used by the working image. The flattened response is read
    // back in the same order.
    const Eigen::VectorXd edge = EdgeDetect(Eigen::Map<const Eigen::MatrixXd>(m_img.data(), m_w, m_h));
    m_edge.resize(edge.size());
    // The sign is dropped because readAffinity raises these values to a fractional power, which
    // has no real result for a negative number.
    for (Eigen::Index i = 0; i < edge.size(); ++i)
        m_edge[std::size_t(i)] = std::fabs(edge[i]);
}

Eigen::VectorXd CFuzzyRegionGrow::EdgeDetect(const Eigen::MatrixXd& m)
{
    FRG_LOG(LOG_DEBUG)(L"Edge detection 3 x 3 Filtering..");
    Eigen::Matrix3d kernel;
    // The outer weights add up to 19.6236 against -19.6239 in the centre, so an even area gives
    // almost no response. The kernel equals its own transpose, so the swapped axes of the working
    // image make no difference to it.
    kernel << 2.2619, 2.644, 2.2619, 2.644, -19.6239, 2.644, 2.2619, 2.644, 2.2619;
    const Eigen::MatrixXd response = conv2d(m, kernel);
    return Eigen::Map<const Eigen::VectorXd>(response.data(), response.size());
}

Eigen::MatrixXd CFuzzyRegionGrow::conv2d(const Eigen::MatrixXd& a, const Eigen::MatrixXd& kernel)
{
    return FollicleImageKernels::conv2d(a, kernel);
}

std::wstring CFuzzyRegionGrow::GetAdjacenyFileName() const
{
    return kvzPath::getPath(kvzPath::AutoFollicleLUT, kLutName);
}

// Writes a record for every pair of pixels whose row and column distances add up to at most N, a
// diamond around each target that includes the target itself; N = 2 gives 13 records away from the
// border. The weight is 1 / (1 + K * straight-line distance), so with K = 0.12 it is 1 for the
// pixel itself and about 0.81 at distance 2. Neighbours outside the image are left out.
void CFuzzyRegionGrow::CalcAdjacenyMap(int N, double K, int rows, int cols)
{
    m_lutRows = rows;
    m_lutCols = cols;
    std::string records;
    int32_t count = 0;
    const int total = rows * cols;
    // 2N² + 2N + 1 is the size of a full diamond, so this is an upper bound: pixels near the
    // border have fewer neighbours.
    records.reserve(std::size_t(std::max(0, total)) * std::size_t(2 * N * N + 2 * N + 1) * kRecordBytes);
    // The target runs in the outer loop, so the records come out sorted by target.
    // loadAdjacenyBlocks reads the file in one pass and depends on that order.
    for (int q = 0; q < total; ++q) {
        const int b = q / cols, d = q % cols;
        for (int dr = -N; dr <= N; ++dr) {
            const int a = b + dr;
            if (a < 0 || a >= rows)
                continue;
            // The row offset uses up part of the distance: with N = 2 a row one away reaches one
            // column to each side, a row two away only its middle column.
            const int reach = N - std::abs(dr);
            for (int dc = -reach; dc <= reach; ++dc) {
                const int c = d + dc;
                if (c < 0 || c >= cols)
                    continue;
                putInt(records, a * cols + c + 1);
                putInt(records, q + 1);
                putDouble(records, 1.0 / (1.0 + K * std::sqrt(double(dr * dr + dc * dc))));
                ++count;
            }
        }
    }
    std::string file;
    putInt(file, rows);
    putInt(file, cols);
    putInt(file, N);
    putDouble(file, K);
    putInt(file, count);
    file += records;
    putInt(file, kEndMarker);
    putInt(file, kEndMarker);
    putDouble(file, double(kEndMarker));

    // Written whole under a name of its own, then put in place: a reader
    // never meets half a table.
    const std::filesystem::path path = platform::toPath(GetAdjacenyFileName());
    std::filesystem::path temporary = path;
    temporary += ".";
    // The process number keeps two processes that build the table together from writing into the
    // same temporary file.
    temporary += std::to_string(::getpid());
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out write errors, such as a full disk, while the old table is still in
        // place. The enclosing block closes the stream before the rename.
        if (!out || !out.write(file.data(), std::streamsize(file.size())) || !(out.flush())) {
            FRG_LOG(LOG_DEBUG)(L"cannot write %s", platform::fromPath(temporary).c_str());
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        FRG_LOG(LOG_DEBUG)(L"cannot write %s", platform::fromPath(path).c_str());
        std::filesystem::remove(temporary, error);
    }
}

bool CFuzzyRegionGrow::readLut(std::string& file, int32_t& numNonZero, bool& missing)
{
    missing = false;
    // Opening at the end makes tellg give the file size; the -1 for a failed open or a failed
    // tellg is reported as missing.
    std::ifstream in(platform::toPath(GetAdjacenyFileName()), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 0) {
        missing = true;
        return false;
    }
    // In one read: the table of a 640 x 480 frame is some 4 MB.
    file.resize(std::size_t(size));
    in.seekg(0);
    in.read(file.data(), size);
    // Cut to the bytes really read, so the checks below do not count bytes that never arrived.
    file.resize(std::size_t(in.gcount()));
    FRG_LOG(LOG_DEBUG)(L"loading LUT...start...");
    if (file.size() < kHeaderBytes)
        return false;
    const char* data = file.data();
    // The fields are read at the offsets where CalcAdjacenyMap puts them: 0, 4, 8, 12 and 20. K
    // can be compared exactly below, because its bits are stored unchanged.
    const int32_t rows = getInt(data), cols = getInt(data + 4), N = getInt(data + 8);
    const double K = getDouble(data + 12);
    numNonZero = getInt(data + 20);
    // A table of another image or another fall-off, or one that claims more
    // records than it holds, is not used.
    if (rows != m_h || cols != m_w || N != m_adjacenyN || K != m_adjacenyK || numNonZero < 0 ||
        (file.size() - kHeaderBytes) / kRecordBytes < std::size_t(numNonZero)) {
        FRG_LOG(LOG_WARN)(L"LUT %d x %d N %d K %lf records %d does not fit %d x %d N %d K %lf", rows, cols, N, K,
                          numNonZero, m_h, m_w, m_adjacenyN, m_adjacenyK);
        return false;
    }
    m_lutRows = rows;
    m_lutCols = cols;
    return true;
}

// Fills m_affinity with one list per source pixel. A failure with missing false tells CalcAffinity
// that a table is there but does not fit, the one case in which it builds a new one.
bool CFuzzyRegionGrow::readAffinity(bool& missing)
{
    missing = false;
    // Maps loaded from dumps may not match the working size: nothing to
    // combine with a table then.
    const std::size_t pixels = m_w > 0 && m_h > 0 ? std::size_t(m_w) * std::size_t(m_h) : 0;
    if (m_img.size() != pixels || m_H.size() != pixels || m_edge.size() != pixels) {
        missing = true;
        return false;
    }
    std::string file;
    int32_t numNonZero = 0;
    if (!readLut(file, numNonZero, missing))
        return false;
    const char* data = file.data();
    const std::size_t total = pixels;
    m_affinity.resize(total);
    // Clearing the lists instead of replacing them keeps their memory for the next image of the
    // same size.
    for (auto& row : m_affinity)
        row.clear();

    // The power is taken once per pixel here, because each pixel turns up in many records, both as
    // source and as target.
    std::vector<double> edge(total);
    for (std::size_t i = 0; i < total; ++i)
        edge[i] = std::pow(m_edge[i], m_EdgeTF);
    HiResTimer timer;
    timer.start();
    int32_t processed = 0;
    for (int32_t record = 0; record < numNonZero; ++record) {
        const char* at = data + kHeaderBytes + std::size_t(record) * kRecordBytes;
        const int32_t p = getInt(at), q = getInt(at + 4);
        // An end marker stops the reading even when the header counts more records.
        if (q <= 0)
            break;
        // The indexes come from the file and address the arrays below, so each one is checked
        // first. On failure the lists filled so far are emptied, so no partial matrix is left.
        if (p <= 0 || std::size_t(p) > total || std::size_t(q) > total) {
            FRG_LOG(LOG_WARN)(L"LUT record %d (%d, %d) outside the image", record, p, q);
            for (auto& row : m_affinity)
                row.clear();
            return false;
        }
        const std::size_t source = std::size_t(p - 1), target = std::size_t(q - 1);
        // Rounded to single precision just as in loadPartialAdjacentyMap, so both readers work
        // with the same weight.
        const double lambda = static_cast<float>(getDouble(at + 8));
        // The weight shrinks as the brightness difference departs from the target's local mean and
        // as the edge strengths differ. For weight 0.893, brightness 0.6 and 0.5, mean 0.5, equal
        // edges and m_kImg = 0.1 the divisor is 1 + 0.1 * |0.1 - 0.5| = 1.04, which gives about
        // 0.859. Only the target's mean enters, so the two directions between a pair can differ.
        const double mu =
            lambda / (1.0 + m_kImg * std::fabs(std::fabs(m_img[source] - m_img[target]) - m_H[target]) +
                      m_kEdge * std::fabs(edge[source] - edge[target]));
        setEntry(m_affinity[source], static_cast<int32_t>(target), mu);
        ++processed;
    }
    timer.end();
    FRG_LOG(LOG_DEBUG)(L"Calculating Affinity...End %4.2lfms count %d numNonZero %d\n", timer.getLastTime(), processed,
                       numNonZero);
    return true;
}

const unsigned char* CFuzzyRegionGrow::loadPartialAdjacentyMap(SparseRows& work, CompressedRows& out,
                                                                const unsigned char* next, int, int, int firstCol,
                                                                int lastCol, const unsigned char* end)
{
    // Computed in 64 bits, so that extreme column numbers cannot overflow; a reversed range counts
    // as no columns.
    const int64_t width = std::max<int64_t>(0, int64_t(lastCol) - firstCol + 1);
    const auto clearWork = [&] {
        for (auto& row : work)
            row.clear();
    };
    // The first record skips the upper limit in the loop. If it lies past lastCol, the range test
    // then rejects it as an error instead of the block ending empty.
    bool first = lastCol >= 0;
    while (next && end - next >= std::ptrdiff_t(kRecordBytes)) {
        const char* at = reinterpret_cast<const char*>(next);
        const int32_t p = getInt(at), q = getInt(at + 4);
        if (q <= 0 || (!first && int64_t(q) - 1 > lastCol))
            break;
        first = false;
        // Turns the file's 1-based target into a column of this block: with firstCol = 100, target
        // 103 becomes column 2.
        const int64_t inner = int64_t(q) - 1 - firstCol;
        if (p <= 0 || std::size_t(p) > work.size() || inner < 0 || inner >= width) {
            FRG_LOG(LOG_WARN)(L"LUT record (%d, %d) outside the block %d..%d", p, q, firstCol, lastCol);
            clearWork();
            out.resize(Eigen::Index(work.size()), Eigen::Index(width));
            return nullptr;
        }
        setEntry(work[std::size_t(p - 1)], static_cast<int32_t>(inner), static_cast<float>(getDouble(at + 8)));
        next += kRecordBytes;
    }
    std::size_t entries = 0;
    for (const auto& row : work)
        entries += row.size();
    out.resize(Eigen::Index(work.size()), Eigen::Index(width));
    out.reserve(Eigen::Index(entries));
    // Eigen's low-level filling needs startVec for every row in order, empty ones too, and rising
    // columns within a row. setEntry keeps the lists sorted, which meets the second condition;
    // finalize then completes the row index.
    for (std::size_t row = 0; row < work.size(); ++row) {
        out.startVec(Eigen::Index(row));
        for (const Affinity& entry : work[row])
            out.insertBack(Eigen::Index(row), entry.q) = entry.mu;
    }
    out.finalize();
    // The caller passes the same work rows to the next block, so no entry of this one may stay
    // behind.
    clearWork();
    return next;
}

bool CFuzzyRegionGrow::loadAdjacenyBlocks()
{
    const auto emptyBlocks = [&](std::size_t pixels) {
        for (auto& block : m_lutBlocks)
            block.resize(Eigen::Index(pixels), 0);
    };
    std::string file;
    int32_t numNonZero = 0;
    bool missing = false;
    if (m_w <= 0 || m_h <= 0 || !readLut(file, numNonZero, missing)) {
        emptyBlocks(0);
        return false;
    }
    const int64_t pixels = int64_t(m_w) * m_h;
    // Rounded up, so that eight blocks always cover every pixel: 19200 pixels give 2400 columns
    // each.
    const int64_t blockWidth = (pixels + kLutBlocks - 1) / kLutBlocks;
    const auto* next = reinterpret_cast<const unsigned char*>(file.data()) + kHeaderBytes;
    const auto* end = next + std::size_t(numNonZero) * kRecordBytes;
    SparseRows work(static_cast<std::size_t>(pixels));
    for (int b = 0; b < kLutBlocks; ++b) {
        const int64_t firstCol = b * blockWidth, lastCol = std::min(pixels, firstCol + blockWidth) - 1;
        auto& block = m_lutBlocks[std::size_t(b)];
        // Rounding up can use up the pixels early. With 20 pixels the width is 3, block 6 takes
        // columns 18 and 19, and block 7 would start at 21, so it gets no columns.
        if (lastCol < firstCol) {
            block.resize(Eigen::Index(pixels), 0);
            continue;
        }
        // Each call goes on where the last one stopped, so the file is read once from front to
        // back.
        next = loadPartialAdjacentyMap(work, block, next, 0, 0, int(firstCol), int(lastCol), end);
        if (!next) {
            emptyBlocks(static_cast<std::size_t>(pixels));
            return false;
        }
    }
    // Every record is in a block, unless an end marker came early.
    if (next != end && getInt(reinterpret_cast<const char*>(next) + 4) > 0) {
        FRG_LOG(LOG_WARN)(L"LUT record past the last pixel %d", int(pixels));
        emptyBlocks(static_cast<std::size_t>(pixels));
        return false;
    }
    return true;
}

// Tries the table on disk, then at most once a rebuilt one, so a table that cannot be written ends
// in false and not in a loop. The affinities are emptied on failure, and afc then spreads nothing.
bool CFuzzyRegionGrow::CalcAffinity(int k)
{
    FRG_LOG(LOG_DEBUG)(L"Calculating Affinity...w %d h %d k %d", m_w, m_h, k);
    bool missing = false;
    bool loaded = readAffinity(missing);
    if (!loaded && !missing && m_w > 0 && m_h > 0) {
        // A stale or damaged table is built anew for this image.
        CalcAdjacenyMap(m_adjacenyN, m_adjacenyK, m_h, m_w);
        loaded = readAffinity(missing);
    }
    if (!loaded) {
        FRG_LOG(LOG_ERROR)(L"Cannot load LUT for auto follicle measurements.");
        for (auto& row : m_affinity)
            row.clear();
        return false;
    }
    return true;
}

// Grows from strong to weak in rounds. Each round takes the active pixels at the current level,
// notes in best the strongest affinity that reaches each neighbour, and raises a neighbour to the
// smaller of that affinity and the level if this beats both its old value and the threshold. A
// chain is so worth no more than its weakest link: from level 0.8 an affinity of 0.9 gives 0.8 and
// one of 0.6 gives 0.6. The loop ends when no active pixel is left.
void CFuzzyRegionGrow::afc(double thresh, bool adaptive, int x, int y)
{
    FRG_LOG(LOG_INFO)(L"(%d %d) w %d h %d ", x, y, m_w, m_h);
    const std::size_t total = m_w > 0 && m_h > 0 ? std::size_t(m_w) * std::size_t(m_h) : 0;
    // Negative seeds are outside too.
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) {
        FRG_LOG(LOG_ERROR)(L"(%d, %d) is outside W = %d and H %d", x, y, m_w, m_h);
        // A map of zeros in the full working size, so the result still matches getImgSize.
        m_FC.assign(total, 0.0);
        return;
    }
    HiResTimer timer;
    timer.start();
    std::vector<double> fc(total, 0.0), best(total, 0.0);
    // queued is never reset, so being reached activates a pixel at most once. One raised while
    // still active gets its new queue entry in consider.
    std::vector<char> queued(total, 0), touched(total, 0), isActive(total, 0);
    std::vector<int32_t> changed, touchedList, levelPixels;
    // The active pixels by their value, strongest first. An entry stands only
    // while its pixel is active and still has that value: a raised value
    // gets an entry of its own.
    std::priority_queue<std::pair<double, int32_t>> active;
    auto activate = [&](int32_t i) {
        isActive[std::size_t(i)] = 1;
        active.emplace(fc[std::size_t(i)], i);
    };

    // The seed block, clipped to the image.
    for (int sy = std::max(0, y - 1); sy <= std::min(m_h - 1, y + 1); ++sy) {
        for (int sx = std::max(0, x - 1); sx <= std::min(m_w - 1, x + 1); ++sx) {
            // The seed and its neighbours start at the highest value. They count as queued
            // already, so they spread only if the starting set below contains them.
            fc[std::size_t(sy) * m_w + sx] = 1.0;
            queued[std::size_t(sy) * m_w + sx] = 1;
        }
    }
    // Four zero bounds mean that no rectangle is set, and the pixels with a mask value above 0
    // start as active. Otherwise the rectangle decides, with both ends included and clipped to the
    // image.
    if (m_boundX[0] == 0 && m_boundX[1] == 0 && m_boundY[0] == 0 && m_boundY[1] == 0) {
        for (std::size_t i = 0; i < total; ++i)
            if (i < m_imgMask.size() && m_imgMask[i] > 0)
                activate(static_cast<int32_t>(i));
    } else {
        for (int ry = std::max(0, m_boundY[0]); ry <= std::min(m_h - 1, m_boundY[1]); ++ry)
            for (int rx = std::max(0, m_boundX[0]); rx <= std::min(m_w - 1, m_boundX[1]); ++rx)
                activate(ry * m_w + rx);
    }
    // std::priority_queue cannot change or remove inner entries, so outdated ones stay until they
    // reach the top. This has to run before active.top() is trusted as the strongest value or
    // active.empty() as the end.
    auto dropStale = [&] {
        while (!active.empty()) {
            const auto& [value, i] = active.top();
            if (isActive[std::size_t(i)] && fc[std::size_t(i)] == value)
                break;
            active.pop();
        }
    };

    double level = 1.0;
    int iteration = 0;
    dropStale();
    while (!active.empty()) {
        // Every active value is at most the level, so the pixels at the level
        // are the strongest ones and the next level is the strongest left.
        levelPixels.clear();
        while (!active.empty() && std::fabs(active.top().first - level) < m_afcStep) {
            const int32_t n = active.top().second;
            active.pop();
            // Marked inactive before dropStale runs, so a second entry for the same pixel is
            // thrown away as well.
            isActive[std::size_t(n)] = 0;
            levelPixels.push_back(n);
            dropStale();
        }
        // Starts as the strongest value still waiting; consider lifts it when a pixel gains a
        // higher one in this round.
        double next = active.empty() ? 0.0 : active.top().first;
        for (const int32_t n : levelPixels) {
            // After a failed table load the lists do not match the image, and indexing them would
            // run past their end.
            if (m_affinity.size() != total)
                continue;
            for (const Affinity& entry : m_affinity[std::size_t(n)]) {
                if (entry.mu > best[std::size_t(entry.q)]) {
                    best[std::size_t(entry.q)] = entry.mu;
                    if (!touched[std::size_t(entry.q)]) {
                        touched[std::size_t(entry.q)] = 1;
                        touchedList.push_back(entry.q);
                    }
                }
            }
        }

        int count = 0;
        double sum = 0.0;
        auto consider = [&](std::size_t i) {
            // Capping at the level keeps a strong affinity from making a pixel stronger than the
            // chain that leads to it. Both comparisons are strict, so a pixel that only reaches
            // the threshold stays as it is.
            const double v = best[i] < level ? best[i] : level;
            if (v > fc[i] && v > thresh) {
                fc[i] = v;
                changed.push_back(static_cast<int32_t>(i));
                if (isActive[i])
                    active.emplace(v, static_cast<int32_t>(i));
                ++count;
                sum += v;
                next = std::max(next, v);
            }
        };
        // The first two rounds look at every pixel: the seed block is lowered
        // after the first. Later the level only falls and the threshold stays,
        // so a pixel whose best affinity did not change cannot change either.
        if (iteration < 2) {
            for (std::size_t i = 0; i < total; ++i)
                consider(i);
        } else {
            // Sorted, the pixels are visited in the same order as in the full scan.
            std::sort(touchedList.begin(), touchedList.end());
            for (const int32_t i : touchedList)
                consider(std::size_t(i));
        }
        // Only the flags that were set are reset, which keeps late rounds with few pixels cheap.
        for (const int32_t i : touchedList)
            touched[std::size_t(i)] = 0;
        touchedList.clear();

        level = next;
        // Activation waits until every value of the round is final, so each new queue entry
        // carries the pixel's current value.
        for (const int32_t i : changed) {
            if (!queued[std::size_t(i)]) {
                queued[std::size_t(i)] = 1;
                if (!isActive[std::size_t(i)])
                    activate(i);
            }
        }
        changed.clear();

        // After the first round the seed pixels drop from 1 to the strongest value found below 1,
        // so the seed does not stand out from its surroundings. Those still active need a new
        // entry, because their old one no longer matches their value.
        if (iteration == 0 && adaptive) {
            double m = 0.0;
            for (const double value : fc)
                if (value < 1.0)
                    m = std::max(m, value);
            for (std::size_t i = 0; i < total; ++i) {
                if (fc[i] >= 1.0) {
                    fc[i] = m;
                    if (isActive[i])
                        active.emplace(m, static_cast<int32_t>(i));
                }
            }
            const double old = thresh;
            // The new threshold lies halfway between the old one and the average value gained in
            // this round: 0.1 and an average of 0.7 give 0.4. With no gains there is no average,
            // and the old threshold stays.
            if (count > 0)
                thresh = (sum / count + thresh) * 0.5;
            FRG_LOG(LOG_DEBUG)(L"%4.2lf update to thresh %4.2lf\n", old, thresh);
        }
        ++iteration;
        if (iteration % 50 == 0)
            FRG_LOG(LOG_DEBUG)(L"...%d", static_cast<int>(active.size()));
        dropStale();
    }
    // The member is replaced only here, so during the growth it still holds the previous map.
    m_FC = std::move(fc);
    timer.end();
    FRG_LOG(LOG_DEBUG)(L"\nfinal numIter: %d (%4.3lfms)\n", iteration, timer.getLastTime());
}
