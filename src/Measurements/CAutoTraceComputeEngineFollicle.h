#pragma once

#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CFuzzyRegionGrow.h"
#include "Measurements/CThreshFuzzyConnectedMapEngine.h"
#include "adaptfilt/ASRFilter.h"
#include "sysutil/UPoint.h"

#include <Eigen/Dense>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The follicle boundary engine: from one seed inside a dark, roughly
// elliptical structure of an 8-bit B image it finds the closed outline, as
// image points ordered by angle around the seed. Two ways lead there: the
// generic path (speckle-reduced copies, an elliptical region of interest by
// region growing, an edge strength image along rays, edge candidates and a
// two-model Kalman tracker round them) and the fuzzy path the follicle tool
// uses (a fuzzy connectedness map thresholded at a candidate level, then the
// same edge, candidate and tracking stages). When no stage gives an outline
// the answer is three points around the seed, never an empty or broken one.
class CAutoTraceComputeEngineFollicle : public CAutoTraceComputeEngine {
public:
    struct EllipseRegionDescriptor {
        double orientation = 0;  // degrees, major axis, rows pointing up
        double minorAxisLength = 0;
        double majorAxisLength = 0;
        double eccentricity = 0;
        int centroidX = 0;
        int centroidY = 0;
    };

    struct FuzzyConnectedMap {
        Eigen::VectorXd map;  // one value per pixel of the fuzzy grow's working image
        int32_t width = -1;
        int32_t height = -1;
        std::vector<double> thresholds;
    };

    enum postFiltType { ePostFiltNone = 0, ePostFiltBright = 2 };

    // One constant-velocity model of the boundary radius round the rays.
    struct AutoTraceKalmanFilter {
        AutoTraceKalmanFilter();
        AutoTraceKalmanFilter(double q, double r, double T, int n);
        void PrintAutoTraceKalmanFilter() const;

        Eigen::Vector2d X, Xhat0;
        Eigen::Matrix2d P, P0, Q;
        double S = 1;
        Eigen::Vector2d W, V;
        double R = 1;
        double w = 1;
        Eigen::Matrix2d A;
        Eigen::RowVector2d H;
        double M = 2;
        double d = 1, z = 1, E = 1, y = 1;
    };

    // The mixing of the two models: their probabilities and the combination.
    struct AutoTraceCombinedState {
        AutoTraceCombinedState();
        AutoTraceCombinedState(int nModel, double a, double b);
        AutoTraceCombinedState(const AutoTraceCombinedState& other);
        // rComb of the target is kept.
        AutoTraceCombinedState& operator=(const AutoTraceCombinedState& other);
        void PrintAutoTraceCombinedState() const;

        std::array<double, 2> cBar{1, 1};
        std::array<double, 2> hat{1, 1};
        Eigen::Matrix2d Xc = Eigen::Matrix2d::Ones();
        std::array<double, 4> pij{0.6, 0.4, 0.4, 0.6};
        int nModel = 2;
        std::array<double, 2> modeP{0.5, 0.5};
        int r = -1;
        double theta = 0;
        double dr = 1.0;
        double da = 0;
        double rComb = 0;
        Eigen::Matrix2d P = Eigen::Matrix2d::Ones();
    };

    CAutoTraceComputeEngineFollicle();
    ~CAutoTraceComputeEngineFollicle() override;
    CAutoTraceComputeEngineFollicle(const CAutoTraceComputeEngineFollicle&) = delete;
    CAutoTraceComputeEngineFollicle& operator=(const CAutoTraceComputeEngineFollicle&) = delete;

    void CalcOutputBoundary(std::vector<UPoint>& boundary) override;
    void ResetAlgorithmParam() override;
    // Stores level modulo the number of thresholds (-1 with none) and
    // answers level unchanged.
    int SetOverallLevel(int level) override;
    void ResetInputImg(const unsigned char* image, const Gdiplus::Rect& rect) override;
    void ResetSeed(const UPoint& seed, float roiX, float roiY) override;

    const unsigned char* GetCoarseImg() const { return dataOf(m_coarseImg); }
    const unsigned char* GetDetailImg() const { return dataOf(m_detailImg); }
    const unsigned char* GetEdgeStrengthmap() const { return dataOf(m_edgeStrengthImg); }
    const unsigned char* GetLabelImg() const { return dataOf(m_labelImg); }

    // The fuzzy path: true when the image is new or the post-filter type
    // changed, and the fuzzy grow was prepared again.
    bool PostProcessInputImage(int sumIntensity);
    void CalcOutputBoundaryFuzzyMethod(std::vector<UPoint>& boundary, FuzzyConnectedMap& fcMap);
    // The boundary at one threshold of a stored map; true exactly when the
    // three fallback points were given.
    bool ChooseOutputBoundary(std::vector<UPoint>& boundary, const Eigen::VectorXd& map, int width, int height,
                              double threshold, const UPoint& seed);
    void GenerateEllipseCoordinates3(int scale, std::vector<int>& radii, std::vector<double>& angles, int width,
                                     int height);
    bool GenerateEdgeStrengthmap(const unsigned char* image, int width, int height, const UPoint& seed);
    bool ExtractEdgeCandidates(const UPoint& seed, int width, int height, double scale);
    void TestCalXhat0_P0();

    static Eigen::MatrixXd GausissainFilt(const Eigen::MatrixXd& image);
    static Eigen::MatrixXd conv2d(const Eigen::MatrixXd& image, const Eigen::MatrixXd& kernel);

    // The tracker's pseudo-random start; a fixed seed repeats a run exactly.
    void SeedRandom(unsigned seed) { m_random.seed(seed); }

    // The seed of the input image in the fuzzy path's transposed
    // half-resolution frame, through the 4:1 reduced image.
    static UPoint FuzzyCentre(const UPoint& seed);
    // The three points around seed that stand for "no boundary found".
    static std::vector<UPoint> FallbackBoundary(const UPoint& seed);

private:
    friend class FollicleEngineProbe;  // white-box access for the unit tests

    static const unsigned char* dataOf(const std::vector<uint8_t>& image)
    {
        return image.empty() ? nullptr : image.data();
    }
    int width() const { return m_inputRect.Width; }
    int height() const { return m_inputRect.Height; }
    int nextRandom();

    // Pre-processing.
    void PostProcessInputImage();
    void DecimateImg(int step, const unsigned char* source, int width, int height, std::vector<int>& destination,
                     int& outWidth, int& outHeight) const;
    void ResizeImgNearest(double scale, const unsigned char* source1, const unsigned char* source2, int width,
                          int height, std::vector<uint8_t>& destination1, std::vector<uint8_t>& destination2,
                          int& outWidth, int& outHeight) const;

    // Region of interest and polar sampling.
    void EstiROIThresh(const UPoint& seed, int& threshold, int& radius) const;
    int EstiROIInEllipseCoordinates(double& angle);
    void GenerateEllipseCoordinates(const EllipseRegionDescriptor& descriptor, double radius, std::vector<int>& radii,
                                    std::vector<double>& angles) const;
    void GenerateEllipseCoordinates2(EllipseRegionDescriptor& descriptor, int scale, std::vector<int>& radii,
                                     std::vector<double>& angles);
    int XCORD(int radius, double cosPhi, double cosTheta, double sinPhi, double sinTheta) const;
    int YCORD(int radius, double cosPhi, double cosTheta, double sinPhi, double sinTheta) const;

    // Edge strength and candidates.
    bool GenerateEdgeStrengthmap(int size, double angle);
    void SmoothCandidates();
    void SmoothCandidates2();
    // The fit of degree order at every candidate's angle, with the mean and
    // spread of the candidates' deviations from it; false without a fit.
    bool candidateDeviations(int order, std::vector<double>& fit, std::vector<double>& deviation, double& limit) const;
    void placeCandidate(std::size_t k, double radius);

    // Tracking.
    void FindBoundaryByIMMPDF();
    void CalXhat0_P0(AutoTraceKalmanFilter& filter1, AutoTraceKalmanFilter& filter2,
                     const AutoTraceCombinedState& state) const;
    void ApplyPDFfilter(AutoTraceKalmanFilter& filter, const std::vector<int>& radii, const std::vector<int>& strengths,
                        const std::vector<UPoint>& points) const;
    void CombineEstModels(const AutoTraceKalmanFilter& filter1, const AutoTraceKalmanFilter& filter2,
                          AutoTraceCombinedState& state, double& radius, double& change) const;
    // One try round the candidates; true when both models stayed in range.
    bool trackOnce();

    // Output and the fuzzy path.
    void SortXYInAngleSequence(const std::vector<UPoint>& points, const UPoint& centre, std::vector<UPoint>& out) const;
    void initFuzzyRegionGrow(postFiltType type);
    bool GenerateEdgeStrengthmapFuzzyGrow(double scale, const UPoint& seed, int level);
    // The edge image from a thresholded map (R x C, element r + R * c) and its
    // candidates around centre, in the transposed half-resolution frame.
    bool edgesFromThresholded(const Eigen::MatrixXd& thresholded, const UPoint& centre, double scale);
    // The tracked, angle-ordered boundary into boundary when there are candidates.
    void trackInto(std::vector<UPoint>& boundary);
    int EstiROIInEllipseCoordinatesRegionGrowMethod(double& angle);
    int GenerateBWMapRegionGrow(const std::vector<int>& values, std::vector<uint8_t>& bw, int width, int height,
                                UPoint& seed);
    void RegionLabeling(const std::vector<uint8_t>& bw, int width, int height);
    void CalcRegionProps(int label, EllipseRegionDescriptor& descriptor) const;
    // The factor of the region-of-interest axes for a region of size pixels.
    double RoiEnlargement(int size) const;
    int SeedWindowSum() const;

    // Diagnostic files in the named folder Dump.
    void SaveData(int width, int height, const unsigned char* pixels, const std::wstring& name) const;
    void SaveDoubleData(int width, int height, const double* values, const std::wstring& name) const;
    void SavePolar(const std::vector<int>& radii, const std::vector<double>& angles, const std::wstring& name) const;
    void SaveXY(int w, int h, const std::vector<UPoint>& points, const std::wstring& name) const;
    void SaveXY(int w, int h, const double* x, const double* y, const std::wstring& name) const;
    void SaveKVZ_POINTArray(const std::vector<UPoint>& points, const std::wstring& name) const;

    int m_postFiltType = -1;
    int m_overallLevel = -1;
    std::vector<double> m_thresholds;
    std::array<int, 5> m_coarseFilterParams{10, 10, 5, 10, 80};
    std::array<int, 5> m_detailFilterParams{80, 0, 8, 57, 1};
    double m_ellipseMargin = 0.0;
    int m_roiThreshOffset = 0;
    int m_roiEnlargeTenths = 0;
    int m_candidatesPerRay = 1;
    std::array<int, 2> m_processNoise{10, 10};
    std::array<int, 2> m_measurementNoise{100, 100};
    int m_edgeOuterOffset = 18;
    int m_edgeInnerOffset = 4;
    int m_numModels = 2;
    std::unique_ptr<ASRFilter> m_asrFilter;
    std::vector<uint8_t> m_coarseImg;
    std::vector<uint8_t> m_detailImg;
    std::vector<uint8_t> m_labelImg;
    int m_numLabels = 0;
    std::vector<std::vector<UPoint>> m_regionPixels;
    std::vector<int> m_polarRadii;
    std::vector<double> m_polarAngles;
    double m_angleStep;
    std::vector<uint8_t> m_edgeStrengthImg;
    std::vector<int> m_edgeCandidatesRadius;
    std::vector<double> m_edgeCandidatesAngle;
    std::vector<UPoint> m_edgeCandidatesPoint;
    std::vector<int> m_edgeCandidatesStrength;
    std::vector<std::vector<UPoint>> m_modelBoundaries;
    std::vector<UPoint> m_roiEllipse;
    bool m_inputDirty = false;
    // The coarse and detail images must be filtered anew. Apart from
    // m_inputDirty, which the fuzzy path clears: either path run first on an
    // image leaves the other's preparation due.
    bool m_filtersStale = false;
    UPoint m_workSeed{0, 0};
    double m_growthStopThreshold = 0.06;
    int m_growTolerance = 15;
    int m_prevRoiSize = 0;
    CFuzzyRegionGrow m_fuzzyRegionGrow;
    CThreshFuzzyConnectedMapEngine m_threshEngine;
    // The fuzzy path's candidates lie in the transposed frame (x along the
    // image rows): the tracker turns them back into image points.
    bool m_candidatesTransposed = false;
    std::mt19937 m_random{1};
};
