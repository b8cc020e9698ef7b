/*
 * Opens the follicle engine's inner stages and working data to tests by forwarding to one engine
 * held by reference. A test usually writes a stage's input through the references returned here,
 * calls the stage, and reads the result from the same members. Nothing is copied or buffered in
 * between, so whatever one stage leaves behind is what the next one finds.
 */
#pragma once

#include "Measurements/CAutoTraceComputeEngineFollicle.h"

#include <string>
#include <vector>

// White-box access to the follicle engine's stages and members.
class FollicleEngineProbe {
public:
    using Engine = CAutoTraceComputeEngineFollicle;
    using Descriptor = Engine::EllipseRegionDescriptor;
    using Filter = Engine::AutoTraceKalmanFilter;
    using State = Engine::AutoTraceCombinedState;

    // Binds without taking ownership; the engine has to outlive the probe.
    explicit FollicleEngineProbe(Engine& engine) : e(engine) {}

    // Members.
    int overallLevel() const { return e.m_overallLevel; }
    std::vector<double>& thresholds() { return e.m_thresholds; }
    const std::array<int, 5>& coarseParams() const { return e.m_coarseFilterParams; }
    const std::array<int, 5>& detailParams() const { return e.m_detailFilterParams; }
    const std::array<int, 2>& processNoise() const { return e.m_processNoise; }
    const std::array<int, 2>& measurementNoise() const { return e.m_measurementNoise; }
    // The writable twin of processNoise(), for tests that push the tracker out of range.
    std::array<int, 2>& processNoiseToSet() { return e.m_processNoise; }
    double growthStop() const { return e.m_growthStopThreshold; }
    int growTolerance() const { return e.m_growTolerance; }
    int candidatesPerRayValue() const { return e.m_candidatesPerRay; }
    // Sets the count; candidatesPerRayValue() reads it.
    void candidatesPerRay(int n) { e.m_candidatesPerRay = n; }
    void roiEnlargeTenths(int n) { e.m_roiEnlargeTenths = n; }
    void prevRoiSize(int n) { e.m_prevRoiSize = n; }
    int postFiltType() const { return e.m_postFiltType; }
    double angleStep() const { return e.m_angleStep; }
    UPoint& workSeed() { return e.m_workSeed; }
    // Radii and angles together describe the rays. Stages that find them empty report failure, so
    // a test fills them by hand or through one of the layout stages first.
    std::vector<int>& radii() { return e.m_polarRadii; }
    std::vector<double>& angles() { return e.m_polarAngles; }
    std::vector<uint8_t>& edgeImage() { return e.m_edgeStrengthImg; }
    std::vector<uint8_t>& coarse() { return e.m_coarseImg; }
    std::vector<uint8_t>& detail() { return e.m_detailImg; }
    // The four candidate lists run in parallel: index k means the same candidate in each. A test
    // that fills them by hand must keep their lengths equal for the stages that read them.
    std::vector<int>& candidateRadius() { return e.m_edgeCandidatesRadius; }
    std::vector<double>& candidateAngle() { return e.m_edgeCandidatesAngle; }
    std::vector<UPoint>& candidatePoint() { return e.m_edgeCandidatesPoint; }
    std::vector<int>& candidateStrength() { return e.m_edgeCandidatesStrength; }
    // Edge extraction stores its candidate points in entry 0, and the tracker writes its passes to
    // entries 0 and 1.
    std::vector<std::vector<UPoint>>& passes() { return e.m_modelBoundaries; }
    std::vector<std::vector<UPoint>>& regions() { return e.m_regionPixels; }
    int numLabels() const { return e.m_numLabels; }
    const std::vector<uint8_t>& labels() const { return e.m_labelImg; }
    // When on, the tracker takes the candidate angles as measured from the image rows, which
    // mirrors its points across the diagonal.
    void transposed(bool on) { e.m_candidatesTransposed = on; }

    // Stages.
    void postProcess() { e.PostProcessInputImage(); }
    void estiROIThresh(const UPoint& seed, int& threshold, int& radius) const { e.EstiROIThresh(seed, threshold, radius); }
    // Writes to the engine's own ray lists, so a test reads the outcome from radii() and angles().
    void ellipse(const Descriptor& d, double radius) { e.GenerateEllipseCoordinates(d, radius, e.m_polarRadii, e.m_polarAngles); }
    // The descriptor is passed as a mutable reference, unlike in ellipse(), and the work seed is
    // set as well: centroid (10,20) at scale 2 gives (20,40).
    void ellipse2(Descriptor& d, int scale) { e.GenerateEllipseCoordinates2(d, scale, e.m_polarRadii, e.m_polarAngles); }
    bool edges(int size, double angle) { return e.GenerateEdgeStrengthmap(size, angle); }
    void smooth() { e.SmoothCandidates(); }
    void smooth2() { e.SmoothCandidates2(); }
    void track() { e.FindBoundaryByIMMPDF(); }
    // Being const protects only the reference in this class, not the engine or the filters passed
    // in.
    void mix(Filter& a, Filter& b, const State& s) const { e.CalXhat0_P0(a, b, s); }
    void pdf(Filter& f, const std::vector<int>& r, const std::vector<int>& s) const { e.ApplyPDFfilter(f, r, s, {}); }
    void combine(const Filter& a, const Filter& b, State& s, double& r, double& c) const { e.CombineEstModels(a, b, s, r, c); }
    int bwGrow(const std::vector<int>& values, std::vector<uint8_t>& bw, int w, int h, UPoint seed)
    {
        return e.GenerateBWMapRegionGrow(values, bw, w, h, seed);
    }
    void label(const std::vector<uint8_t>& bw, int w, int h) { e.RegionLabeling(bw, w, h); }
    // Turns the stage's output parameter into a return value, starting from a fresh descriptor on
    // each call.
    Descriptor props(int label) const
    {
        Descriptor d;
        e.CalcRegionProps(label, d);
        return d;
    }
    double enlargement(int size) const { return e.RoiEnlargement(size); }
    void decimate(int step, const unsigned char* src, int w, int h, std::vector<int>& out, int& ow, int& oh) const
    {
        e.DecimateImg(step, src, w, h, out, ow, oh);
    }
    void saveXY(int w, int h, const std::vector<UPoint>& points, const std::wstring& name) const { e.SaveXY(w, h, points, name); }
    void savePoints(const std::vector<UPoint>& points, const std::wstring& name) const { e.SaveKVZ_POINTArray(points, name); }
    void savePolar(const std::vector<int>& r, const std::vector<double>& a, const std::wstring& name) const
    {
        e.SavePolar(r, a, name);
    }

private:
    Engine& e;
};
