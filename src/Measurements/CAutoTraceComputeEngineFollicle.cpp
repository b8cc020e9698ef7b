/*
 * Sets up the follicle engine and drives its generic path. Each new image rereads the parameter
 * file, sizes the two filtered copies and marks both the filters and the fuzzy grow as due.
 * CalcOutputBoundary then filters on demand, estimates the region, builds the edge image, extracts
 * candidates, tracks them and sorts the result by angle, with three points round the seed as the
 * answer when a stage fails. An image must be set before a boundary is asked for.
 */
#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include "Measurements/FollicleBoundaryOrder.h"
#include "Measurements/FollicleEngineLog.h"
#include "Measurements/FollicleImageKernels.h"
#include "platform/FileName.h"
#include "sysutil/kvzPath.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

namespace {

const wchar_t* const kFollicleParamFile = L"AFAlgoParam.txt";

// One value of the parameter file with the range it may take.
struct FollicleParamValue {
    double value;
    double lowest;
    double highest;
};

// The values of the parameter file in its order, with their defaults.
struct FollicleParamFile {
    // Lines 1 and 2: the coarse filter settings, then the tracking noises.
    std::array<FollicleParamValue, 5> coarse{{{10, 0, 1000}, {10, 0, 1000}, {5, 0, 1000}, {10, 0, 1000}, {80, 0, 1000}}};
    // The lowest value is 1 here, not 0 as for the filter settings, so a 0 in the file is refused
    // and the default stays.
    std::array<FollicleParamValue, 4> noise{{{10, 1, 1e6}, {10, 1, 1e6}, {100, 1, 1e6}, {100, 1, 1e6}}};
    // Lines 3 to 8: the fuzzy grow's values in their field order.
    std::array<FollicleParamValue, 13> fuzzy{{{0.1, 0, 1},
                                              {1e-08, 0, 1},
                                              {0, 0, 10000},
                                              {0, 0, 10000},
                                              {0, 0, 10000},
                                              {0, 0, 10000},
                                              {0, 0, 50},
                                              {2, 1, 10},
                                              {0.12, 0, 10},
                                              {0.77, 1e-3, 10},
                                              {0.8, 1e-3, 10},
                                              {0.1, 0, 10},
                                              {0.0019, 0, 10}}};
};

// Takes the values a line gave; one outside its range keeps its default.
void followParamLine(FollicleParamValue* const* targets, const double* read, int count, int line)
{
    for (int n = 0; n < count; ++n) {
        FollicleParamValue& target = *targets[n];
        if (std::isfinite(read[n]) && read[n] >= target.lowest && read[n] <= target.highest) {
            target.value = read[n];
            continue;
        }
        // The value logged as the default is target.value, which still holds it because the caller
        // fills a fresh FollicleParamFile and visits each entry once.
        FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::ResetAlgorithmParam", __LINE__, kvzLogger::LOG_WARN)(
            L"AFAlgoParam.txt line %d value %d (%lf) is outside %lf to %lf: the default %lf is kept", line, n + 1,
            read[n], target.lowest, target.highest, target.value);
    }
}

// Reads the lines in order; the first line that does not give all its
// values ends the reading, so the later values keep their defaults.
void readFollicleParamFile(FollicleParamFile& values)
{
    // A file that cannot be opened is no error: every default stays in force and nothing is logged
    // here.
    std::ifstream file(platform::toPath(kvzPath::getPath(kvzPath::AutoFollicleLUT, kFollicleParamFile)));
    if (!file)
        return;
    // Rows with fewer than five entries are padded with null pointers. The matching string in
    // kinds limits how many are used, so a row and its kind must keep the same length.
    FollicleParamValue* const lines[8][5] = {
        {&values.coarse[0], &values.coarse[1], &values.coarse[2], &values.coarse[3], &values.coarse[4]},
        {&values.noise[0], &values.noise[1], &values.noise[2], &values.noise[3]},
        {&values.fuzzy[0], &values.fuzzy[1]},
        {&values.fuzzy[2], &values.fuzzy[3], &values.fuzzy[4], &values.fuzzy[5]},
        {&values.fuzzy[6]},
        {&values.fuzzy[7], &values.fuzzy[8]},
        {&values.fuzzy[9], &values.fuzzy[10]},
        {&values.fuzzy[11], &values.fuzzy[12]}};
    // Which values of a line are integers ("%d") and which are not ("%lf").
    const char* const kinds[8] = {"iiiii", "iiii", "ff", "iiii", "i", "if", "ff", "ff"};
    std::string text;
    for (int line = 0; line < 8 && std::getline(file, text); ++line) {
        const std::string kind = kinds[line];
        double read[5] = {};
        const char* at = text.c_str();
        int count = 0;
        // %n gives the characters consumed, which moves the reading position on to the next value.
        // An integer field holding "0.5" yields 0 and leaves ".5", so a following integer fails
        // and the line ends there.
        for (const char k : kind) {
            int used = 0;
            if (k == 'i') {
                int value = 0;
                // %n does not count towards sscanf's result, so one converted value gives 1; an
                // empty rest of the line gives EOF and also stops the loop.
                if (std::sscanf(at, "%d%n", &value, &used) != 1)
                    break;
                read[count] = value;
            } else if (std::sscanf(at, "%lf%n", &read[count], &used) != 1) {
                break;
            }
            at += used;
            ++count;
        }
        followParamLine(lines[line], read, count, line + 1);
        if (count < int(kind.size()))
            return;
    }
}

} // namespace

// The angle step of pi / 256 makes 512 steps in a full turn. ResetAlgorithmParam runs here as
// well, so its values replace the header's initial ones, such as 0.01 for the 0.06 of
// m_growthStopThreshold.
CAutoTraceComputeEngineFollicle::CAutoTraceComputeEngineFollicle()
    : CAutoTraceComputeEngine(eFollicleEngine), m_asrFilter(std::make_unique<ASRFilter>()),
      m_angleStep(std::numbers::pi / 256)
{
    m_numModels = 2;
    m_modelBoundaries.assign(std::size_t(m_numModels), {});
    ResetAlgorithmParam();
    m_overallLevel = -1;
}

CAutoTraceComputeEngineFollicle::~CAutoTraceComputeEngineFollicle() = default;

// Starts from fresh defaults and rereads the file at each call, from the constructor and from
// every ResetInputImg. An edited file therefore takes effect with the next image, and a value
// removed from it goes back to its default. Settings changed in between are lost.
void CAutoTraceComputeEngineFollicle::ResetAlgorithmParam()
{
    FollicleParamFile values;
    readFollicleParamFile(values);
    CFuzzyRegionGrow::FuzzyRegionGrowParam param;
    param.afcThresh = values.fuzzy[0].value;
    param.afcStep = values.fuzzy[1].value;
    // The casts lose nothing: the fields cast here are read with %d, and their defaults are whole
    // numbers.
    param.boundY[0] = int32_t(values.fuzzy[2].value);
    param.boundY[1] = int32_t(values.fuzzy[3].value);
    param.boundX[0] = int32_t(values.fuzzy[4].value);
    param.boundX[1] = int32_t(values.fuzzy[5].value);
    param.aveWin = int32_t(values.fuzzy[6].value);
    param.adjacenyN = int32_t(values.fuzzy[7].value);
    param.adjacenyK = values.fuzzy[8].value;
    param.ImgTF = values.fuzzy[9].value;
    param.EdgeTF = values.fuzzy[10].value;
    param.kImg = values.fuzzy[11].value;
    param.kEdge = values.fuzzy[12].value;
    m_fuzzyRegionGrow.setParam(param);

    for (std::size_t n = 0; n < m_coarseFilterParams.size(); ++n)
        m_coarseFilterParams[n] = int(values.coarse[n].value);
    m_processNoise = {int(values.noise[0].value), int(values.noise[1].value)};
    m_measurementNoise = {int(values.noise[2].value), int(values.noise[3].value)};
    // The detail filter's settings and the ones below are fixed here; only the coarse filter, the
    // noises and the fuzzy grow follow the file.
    m_detailFilterParams = {80, 0, 8, 57, 1};
    m_ellipseMargin = 0.0;
    m_roiThreshOffset = 0;
    m_roiEnlargeTenths = 0;
    m_candidatesPerRay = 1;
    m_edgeOuterOffset = 18;
    m_edgeInnerOffset = 4;
    m_growthStopThreshold = 0.01;
    m_growTolerance = 15;
}

int CAutoTraceComputeEngineFollicle::SetOverallLevel(int level)
{
    // With no candidates there is nothing to choose: the engine keeps choosing.
    const int count = int(m_thresholds.size());
    // With 5 thresholds, level 7 stores 2. The remainder keeps the sign of level, so -1 stores -1,
    // the same value as no chosen level.
    m_overallLevel = count > 0 ? level % count : -1;
    return level;
}

// The base call must come first, since width(), height() and m_inputImg describe the new image
// only after it. Without pixels the size is 0, and the empty buffers make CalcOutputBoundary
// return early.
void CAutoTraceComputeEngineFollicle::ResetInputImg(const unsigned char* image, const Gdiplus::Rect& rect)
{
    CAutoTraceComputeEngine::ResetInputImg(image, rect);
    ResetAlgorithmParam();
    const std::size_t size = m_inputImg.Ptr() ? std::size_t(width()) * std::size_t(height()) : 0;
    m_coarseImg.assign(size, 0);
    m_detailImg.assign(size, 0);
    // Two flags because each path clears only its own: the fuzzy path m_inputDirty, the generic
    // path m_filtersStale.
    m_inputDirty = true;
    m_filtersStale = true;
}

void CAutoTraceComputeEngineFollicle::ResetSeed(const UPoint& seed, float roiX, float roiY)
{
    CAutoTraceComputeEngine::ResetSeed(seed, roiX, roiY);
    // A level chosen for the previous seed must not carry over to the new one.
    m_overallLevel = -1;
}

int CAutoTraceComputeEngineFollicle::nextRandom()
{
    // The generator gives 32 bits; dropping the top one keeps the result from turning negative as
    // an int.
    return int(m_random() & 0x7FFFFFFF);
}

std::vector<UPoint> CAutoTraceComputeEngineFollicle::FallbackBoundary(const UPoint& seed)
{
    // A seed at (100, 50) gives (99, 49), (100, 51) and (101, 51), a small triangle that has the
    // three points a boundary needs.
    return {UPoint(seed.x - 1, seed.y - 1), UPoint(seed.x, seed.y + 1), UPoint(seed.x + 1, seed.y + 1)};
}

void CAutoTraceComputeEngineFollicle::CalcOutputBoundary(std::vector<UPoint>& boundary)
{
    // Without an image the boundary stays empty. The three-point fallback is kept for a search
    // that ran on an image and found nothing.
    boundary.clear();
    if (!m_inputImg.Ptr() || m_coarseImg.empty() || m_detailImg.empty())
        return;
    // Filtering waits for the first search on an image; further seeds on the same image reuse both
    // copies.
    if (m_filtersStale)
        PostProcessInputImage();
    // The stages work from this copy, while the fallback below uses m_seed, the point the caller
    // set.
    m_workSeed = m_seed;
    // The fuzzy path works in a transposed frame and shares the tracker, so the flag must be
    // cleared or these points would be turned as well.
    m_candidatesTransposed = false;
    constexpr const char* function = "CAutoTraceComputeEngineFollicle::CalcOutputBoundary";
    bool failed = false;
    double angle = 0;
    const int size = EstiROIInEllipseCoordinatesRegionGrowMethod(angle);
    // Steps 2 and 3 run and log even after a failure here; failed stays true once set, so tracking
    // is skipped at the end.
    failed = size < 1;
    FollicleEngineLog::at(function, __LINE__)(failed ? L"CalcOutputBoundary FAIL Step 1 - EstiROIInEllipseCoordinates()...\n"
                                                     : L"CalcOutputBoundary Pass Step 1 - EstiROIInEllipseCoordinates()...\n");
    const bool edges = GenerateEdgeStrengthmap(size, angle);
    failed = failed || !edges;
    FollicleEngineLog::at(function, __LINE__)(edges ? L"CalcOutputBoundary Pass Step 2 - GenerateEdgeStrengthmap...\n"
                                                    : L"CalcOutputBoundary FAIL Step 2 - GenerateEdgeStrengthmap...\n");
    const bool candidates = ExtractEdgeCandidates(m_workSeed, width(), height(), 1.0);
    failed = failed || !candidates;
    FollicleEngineLog::at(function, __LINE__)(candidates ? L"CalcOutputBoundary Pass Step 3 - ExtractEdgeCandidates...\n"
                                                         : L"CalcOutputBoundary FAIL Step 3 - ExtractEdgeCandidates...\n");
    if (!failed && !m_edgeCandidatesRadius.empty()) {
        FindBoundaryByIMMPDF();
        // Only the last model's boundary is used. The constructor sizes m_modelBoundaries to two
        // entries, as back() needs a vector that is not empty.
        SortXYInAngleSequence(m_modelBoundaries.back(), m_workSeed, boundary);
        // Fewer than three points enclose no area, so such a result is replaced by the fallback.
        if (boundary.size() >= 3)
            return;
    }
    FollicleEngineLog::at(function, __LINE__)(L"CalcOutputBoundary FAIL Step 4 - Find boundary...\n");
    boundary = FallbackBoundary(m_seed);
}

// Fills both copies from the same input. The two runs differ only in the five leading settings,
// and each target must already hold width x height bytes, which ResetInputImg sees to.
void CAutoTraceComputeEngineFollicle::PostProcessInputImage()
{
    if (!m_inputImg.Ptr())
        return;
    ASRFilter::setEnabled(true);
    const auto filter = [this](std::vector<uint8_t>& target, const std::array<int, 5>& s) {
        m_asrFilter->applyFilter(m_inputImg.Ptr(), target.data(), width(), height(), s[0], s[1], s[2], s[3], s[4], 0, 0,
                                 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7, 1, 1, 1);
    };
    filter(m_coarseImg, m_coarseFilterParams);
    filter(m_detailImg, m_detailFilterParams);
    m_filtersStale = false;
}

bool CAutoTraceComputeEngineFollicle::PostProcessInputImage(int sumIntensity)
{
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::PostProcessInputImage", __LINE__, kvzLogger::LOG_DEBUG)(
        L"sumIntensity %d", sumIntensity);
    if (!m_inputImg.Ptr())
        return false;
    // 54 still gives ePostFiltNone; 55 is the first sum that gives ePostFiltBright.
    const postFiltType type = sumIntensity > 54 ? ePostFiltBright : ePostFiltNone;
    // m_postFiltType starts at -1, which equals neither type, so the first call with an image
    // always prepares the grow. False here means the earlier preparation still holds, not that
    // something failed.
    if (!m_inputDirty && type == m_postFiltType)
        return false;
    initFuzzyRegionGrow(type);
    // Recorded after the grow is prepared, so an exception from it leaves the preparation due for
    // the next call.
    m_postFiltType = type;
    m_inputDirty = false;
    return true;
}

void CAutoTraceComputeEngineFollicle::DecimateImg(int step, const unsigned char* source, int width, int height,
                                                  std::vector<int>& destination, int& outWidth, int& outHeight) const
{
    // A plain pass-through that uses no engine state, as are the methods below; a change to the
    // arithmetic belongs in the called function and reaches its other callers too.
    FollicleImageKernels::DecimateImg(step, source, width, height, destination, outWidth, outHeight);
}

void CAutoTraceComputeEngineFollicle::ResizeImgNearest(double scale, const unsigned char* source1,
                                                       const unsigned char* source2, int width, int height,
                                                       std::vector<uint8_t>& destination1,
                                                       std::vector<uint8_t>& destination2, int& outWidth,
                                                       int& outHeight) const
{
    FollicleImageKernels::ResizeImgNearest(scale, source1, source2, width, height, destination1, destination2, outWidth,
                                           outHeight);
}

Eigen::MatrixXd CAutoTraceComputeEngineFollicle::GausissainFilt(const Eigen::MatrixXd& image)
{
    return FollicleImageKernels::GausissainFilt(image);
}

Eigen::MatrixXd CAutoTraceComputeEngineFollicle::conv2d(const Eigen::MatrixXd& image, const Eigen::MatrixXd& kernel)
{
    return FollicleImageKernels::conv2d(image, kernel);
}

void CAutoTraceComputeEngineFollicle::SortXYInAngleSequence(const std::vector<UPoint>& points, const UPoint& centre,
                                                            std::vector<UPoint>& out) const
{
    // The centre decides the order, so it must be the seed the candidates were taken around:
    // CalcOutputBoundary passes m_workSeed to both.
    FollicleBoundaryOrder::SortXYInAngleSequence(points, centre, out);
}
