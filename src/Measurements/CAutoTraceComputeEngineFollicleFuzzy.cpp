// The follicle engine's fuzzy path: a fuzzy connectedness map from the seed,
// thresholded at a candidate level, whose border becomes the edge image of
// the candidates and the tracker.

#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include "Measurements/CMeasurementsApp.h"
#include "Measurements/FollicleEngineLog.h"
#include "Measurements/MeasurementSettings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kFollicleFuzzyFunction = "CAutoTraceComputeEngineFollicle::CalcOutputBoundaryFuzzyMethod";

} // namespace

// Smooths the input image and hands it to the region grower with a scan mask. Without an image it
// returns early and the grower keeps its earlier state.
void CAutoTraceComputeEngineFollicle::initFuzzyRegionGrow(postFiltType)
{
    const int W = width(), H = height();
    const unsigned char* image = m_inputImg.Ptr();
    if (!image || W <= 0 || H <= 0)
        return;
    // The matrix is indexed (x, y), with the width as its rows. All loops here must keep that
    // order, or the image would come out transposed.
    Eigen::MatrixXd pixels(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            pixels(x, y) = image[std::size_t(y) * W + x];
    const Eigen::MatrixXd filtered = GausissainFilt(pixels);
    std::vector<unsigned char> smooth(std::size_t(W) * std::size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            smooth[std::size_t(y) * W + x] = static_cast<unsigned char>(std::clamp(filtered(x, y), 0.0, 255.0));
    // Until a display has set the mask, the whole image counts as scanned.
    const unsigned char* mask = GetImageMask();
    // Declared outside the branch because mask may point into it until the call at the end.
    std::vector<unsigned char> open;
    if (!mask) {
        open.assign(smooth.size(), 255);
        mask = open.data();
    }
    m_fuzzyRegionGrow.initFuzzyRegionGrow(smooth.data(), mask, W, H);
}

// Adds up to 7 by 7 pixels around the seed, at most 49 * 255 = 12495; a seed at (0, 0) sums 4 by
// 4. The input image must be present, which the caller checks first.
int CAutoTraceComputeEngineFollicle::SeedWindowSum() const
{
    // The window is clipped to the image: a seed near its edge sums what lies inside.
    int sum = 0;
    for (int y = std::max(0, m_seed.y - 3); y <= std::min(height() - 1, m_seed.y + 3); ++y)
        for (int x = std::max(0, m_seed.x - 3); x <= std::min(width() - 1, m_seed.x + 3); ++x)
            sum += m_inputImg.Ptr()[std::size_t(y) * width() + x];
    return sum;
}

// Needs candidates from a finished extraction. With none it returns without touching the boundary,
// so callers judge success by the number of points.
void CAutoTraceComputeEngineFollicle::trackInto(std::vector<UPoint>& boundary)
{
    if (m_edgeCandidatesRadius.empty())
        return;
    // The earlier steps may have moved the working seed. Tracking and sorting by angle both have
    // to run about the seed that was asked for.
    m_workSeed = m_seed;
    FindBoundaryByIMMPDF();
    SortXYInAngleSequence(m_modelBoundaries.back(), m_workSeed, boundary);
}

// Ends in one of four ways: a dummy circle, a tracked boundary, the fallback boundary around the
// seed, or an empty boundary when the images are not ready.
void CAutoTraceComputeEngineFollicle::CalcOutputBoundaryFuzzyMethod(std::vector<UPoint>& boundary,
                                                                    FuzzyConnectedMap& fcMap)
{
    ResetAlgorithmParam();
    boundary.clear();
    fcMap.map.setZero();
    fcMap.thresholds.clear();
    const UPoint seed = m_seed;
    if (CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"UseDummyTrace", 0) != 0) {
        const int R = nextRandom() % 10 + 20;
        // 180 steps of 0.0349 radians, two degrees each, make one full turn, so the dummy is a
        // closed circle.
        for (int i = 0; i < 180; ++i) {
            const double a = i * 0.03490658503988659;
            boundary.emplace_back(seed.x + int(std::cos(a) * R), seed.y + int(std::sin(a) * R));
        }
        fcMap.thresholds.assign(3, 0.0);
        return;
    }
    const bool onImage = seed.x >= 0 && seed.y >= 0 && seed.x < width() && seed.y < height();
    const unsigned char* mask = m_orgImgMask.Ptr() ? GetImageMask() : nullptr;
    // The position is tested before the mask is indexed, so a seed off the image never reads it.
    // Without an input image this branch is skipped and the check below returns an empty boundary.
    if (m_inputImg.Ptr() && (!onImage || (mask && mask[std::size_t(width()) * seed.y + seed.x] == 0))) {
        FollicleEngineLog::at(kFollicleFuzzyFunction, __LINE__)(L"CalcOutputBoundary FAIL - seed is out of bound...\n");
        boundary = FallbackBoundary(seed);
        return;
    }
    if (!m_inputImg.Ptr() || m_coarseImg.empty())
        return;
    // Read before PostProcessInputImage runs, so nothing that call does can change the level used
    // here. If it returns true, the level becomes -1, which makes the grower rebuild its map.
    const int previousLevel = m_overallLevel;
    const int level = PostProcessInputImage(SeedWindowSum()) ? -1 : previousLevel;
    // The grower works at a quarter of the image size: a seed at (203, 118) becomes (50, 29),
    // fractions dropped.
    const UPoint reducedSeed(int(seed.x * 0.25), int(seed.y * 0.25));
    const bool grown = GenerateEdgeStrengthmapFuzzyGrow(2.0, reducedSeed, level);
    if (grown) {
        FollicleEngineLog::at(kFollicleFuzzyFunction, __LINE__)(
            L"CalcOutputBoundary Success Step 1 - GenerateEdgeStrengthmapFuzzyGrow()...\n");
        // The vector needs a name because the Eigen view only points into it; it must live until
        // the assignment has read it.
        const std::vector<double> map = m_fuzzyRegionGrow.getFC();
        fcMap.map = Eigen::Map<const Eigen::VectorXd>(map.data(), Eigen::Index(map.size()));
        fcMap.thresholds = m_thresholds;
        m_fuzzyRegionGrow.getImgSize(fcMap.width, fcMap.height);
    } else {
        FollicleEngineLog::at(kFollicleFuzzyFunction, __LINE__)(
            L"CalcOutputBoundary FAIL Step 1 - GenerateEdgeStrengthmapFuzzyGrow()...\n");
    }
    if (grown) {
        trackInto(boundary);
        // Fewer than three points enclose no area, so such a result is replaced by the fallback.
        if (boundary.size() >= 3)
            return;
    }
    FollicleEngineLog::at(kFollicleFuzzyFunction, __LINE__)(L"CalcOutputBoundary FAIL Step 4 - Find boundary...\n");
    boundary = FallbackBoundary(seed);
}

// Gives the seed's place in the thresholded image, which has twice the grower's resolution and its
// axes swapped. Seed (203, 118) reduces to (50, 29) and lands at (58, 100). Halving and doubling
// in whole numbers matches the centre that GenerateEdgeStrengthmapFuzzyGrow computes at scale 2.
UPoint CAutoTraceComputeEngineFollicle::FuzzyCentre(const UPoint& seed)
{
    const UPoint reduced(int(seed.x * 0.25), int(seed.y * 0.25));
    return UPoint(2 * reduced.y, 2 * reduced.x);
}

// Eigen stores columns one after another, so the flat data reads as an image whose x is the matrix
// row. That is why R is passed as the width and C as the height.
bool CAutoTraceComputeEngineFollicle::edgesFromThresholded(const Eigen::MatrixXd& thresholded, const UPoint& centre,
                                                           double scale)
{
    const int R = int(thresholded.rows()), C = int(thresholded.cols());
    m_edgeStrengthImg.resize(std::size_t(R) * std::size_t(C));
    const double* values = thresholded.data();
    // The values are inverted so that strongly connected pixels turn dark, and the edge measure
    // weighs dark pixels most.
    for (std::size_t i = 0; i < m_edgeStrengthImg.size(); ++i)
        m_edgeStrengthImg[i] = static_cast<uint8_t>(std::clamp(255 - values[i], 0.0, 255.0));
    // Must be set before the extraction below, which reads it to swap the fallback points back to
    // image order.
    m_candidatesTransposed = true;
    std::vector<int> radii;
    std::vector<double> angles;
    // Called for the member radii and angles it fills, which the next two calls read. The local
    // copies only satisfy its signature.
    GenerateEllipseCoordinates3(int(scale), radii, angles, R, C);
    GenerateEdgeStrengthmap(m_edgeStrengthImg.data(), R, C, centre);
    return ExtractEdgeCandidates(centre, R, C, scale);
}

bool CAutoTraceComputeEngineFollicle::GenerateEdgeStrengthmapFuzzyGrow(double scale, const UPoint& seed, int level)
{
    // Only level -1 grows a new map and passes it to the threshold engine. Any other level works
    // on the map set by an earlier call, so a -1 call has to come first.
    if (level == -1) {
        m_fuzzyRegionGrow.ConstructFuzzyConnectednessMap(seed);
        int w = 0, h = 0;
        m_fuzzyRegionGrow.getImgSize(w, h);
        const std::vector<double> map = m_fuzzyRegionGrow.getFC();
        m_threshEngine.setFc(Eigen::Map<const Eigen::VectorXd>(map.data(), Eigen::Index(map.size())), w, h);
    }
    Eigen::MatrixXd T;
    m_threshEngine.findThresh(T, m_thresholds, level, scale);
    const int s = int(scale);
    // An empty result stops here, before its dimensions are used. The seed coordinates are swapped
    // because the thresholded image is transposed.
    const bool ok = T.size() > 0 && edgesFromThresholded(T, UPoint(s * seed.y, s * seed.x), scale);
    FollicleEngineLog::at("CAutoTraceComputeEngineFollicle::GenerateEdgeStrengthmapFuzzyGrow", __LINE__)(
        ok ? L"CalcOutputBoundary Pass Step 3 - ExtractEdgeCandidates...\n"
           : L"CalcOutputBoundary FAIL Step 3 - ExtractEdgeCandidates...\n");
    return ok;
}

// Retraces from a map and threshold the caller supplies, without growing again. True is returned
// only when the fallback boundary was put in; a tracked boundary and a failed extraction both
// return false, the latter leaving the boundary as it was.
bool CAutoTraceComputeEngineFollicle::ChooseOutputBoundary(std::vector<UPoint>& boundary, const Eigen::VectorXd& map,
                                                           int width, int height, double threshold, const UPoint& seed)
{
    constexpr const char* function = "CAutoTraceComputeEngineFollicle::ChooseOutputBoundary";
    Eigen::MatrixXd T;
    m_threshEngine.thresh(T, map, width, height, threshold, 2.0);
    // The seed argument only centres the rays. Tracking and the fallback below go by m_seed.
    if (T.size() == 0 || !edgesFromThresholded(T, FuzzyCentre(seed), 2.0)) {
        FollicleEngineLog::at(function, __LINE__)(L"CalcOutputBoundary FAIL Step 3 - ExtractEdgeCandidates...\n");
        return false;
    }
    FollicleEngineLog::at(function, __LINE__)(L"CalcOutputBoundary Pass Step 3 - ExtractEdgeCandidates...\n");
    trackInto(boundary);
    if (boundary.size() >= 3)
        return false;
    FollicleEngineLog::at(function, __LINE__)(L"CalcOutputBoundary FAIL Step 4 - Find boundary...\n");
    boundary = FallbackBoundary(m_seed);
    return true;
}
