#pragma once

#include "imgchain/Audio.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/prmsFibro.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ColorMap;

// Elastography on one RF line fired repeatedly while a 75 Hz shear vibration
// passes: the axial displacement between lines is tracked by normalised
// correlation with cosine peak interpolation, differentiated along depth into
// strain, shown as a depth x time image, and turned into a stiffness two
// ways: from the phase gradient of the strain's 75 Hz component along depth
// and from the wave-front angle the operator draws.
class FibroProcessor : public ImageProcessor
{
public:
    FibroProcessor();
    ~FibroProcessor() override;
    // A copy would share the work arrays and the audio device.
    FibroProcessor(const FibroProcessor&) = delete;
    FibroProcessor& operator=(const FibroProcessor&) = delete;

    void SetFibroParams(const prmsFibro& p);
    void GetFibroParams(prmsFibro& out) const { out = m_fibroParams; }

    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;
    void ForceAllCalcs();

    // frame: E lines of N 16-bit samples one after the other. False, with
    // nothing done, without a frame or before CalcAll has built the arrays
    // for the current settings.
    bool Process(const unsigned char* frame, int unused = 0);

    // 0: stiffness from the operator's angle, 1: from the phase gradient,
    // 2: the phase fit's quality (percent); 0 for any other kind. Stiffness
    // is 3 v^2 (kPa for v in m/s).
    double GetElasticity(int kind);

    // dst holds width x height pixels; the map must be 256 rows high and is
    // read in its first column. No mask is supported.
    bool MergeToXRGB(std::int32_t* dst, const ColorMap& map, const std::uint8_t* mask) const;

protected:
    struct AlignedFree
    {
        void operator()(void* block) const;
    };
    template <typename T>
    using AlignedArray = std::unique_ptr<T[], AlignedFree>;

    void CalcFibro();
    void CalcScanConversion();
    void CopyInput(const unsigned char* frame);
    void CalcDisplacements();
    void CalcStrains();
    void FillImage();
    void FilterData();
    void CalcElasticity();
    void DeallocateArrays();

    // Cosine interpolation of the correlation curve c[0 .. count - 1] about its
    // largest positive value: the peak's offset from the curve's centre
    // (count / 2) and the fitted peak value.
    static void FitPeak(const double* c, int count, double& offset, double& peak);

    // Smoothing of a W x E matrix (rows windows, columns lines); columns wrap.
    void MedianFilter2D(float* m, int window);
    void MeanFilter2Dwin3(float* m);
    void MeanFilter2Dwin5(float* m);
    // weight[|row offset|][|column offset|] over a (2 half + 1) square.
    void GaussianFilter(float* m, const float (&weight)[3][3], int half);
    void HistogramEqualization();
    // Exact medians of 9 and 25 values; the array is reordered.
    static float OptimumMedian9(float* p);
    static float OptimumMedian25(float* p);
    // Ascending sort of p[first .. last].
    static void q_sort(float* p, int first, int last);

    // The two 16-bit lines to compare, upsampled as the settings ask.
    void PrepareLine(const std::int16_t* rf, std::int16_t* out, const std::int16_t*& line);
    // Sampling rate of the tracked lines and the depth of one window step.
    double UpsampledRate() const;
    double WindowSpacing() const;
    bool Ready() const;

    AlignedArray<std::int16_t> m_rf;
    AlignedArray<std::int16_t> m_refLine, m_curLine, m_upTemp;
    AlignedArray<float> m_displacement;
    AlignedArray<float> m_correlation;
    AlignedArray<float> m_strain;
    AlignedArray<float> m_filterScratch;
    AlignedArray<float> m_lockInRe, m_lockInIm;
    AlignedArray<float> m_lockInAmplitude, m_lockInPhase;
    AlignedArray<float> m_lockInCos, m_lockInSin;
    int m_lineStride = 0;
    int m_upsampledSamples = 0;
    int m_numWindows = 0;
    int m_windowStep = 0;
    int m_numEnsemble = 0;
    std::vector<std::int16_t> m_rowWindow;
    std::vector<std::array<std::int16_t, 2>> m_rowWeights;
    double m_elasticityAngle = 0.0;
    double m_elasticityPhase = 0.0;
    double m_phaseFitQuality = 0.0;
    prmsFibro m_fibroParams;
    bool m_needFibroCalc = false;
    char* m_burst = nullptr;
    std::uint32_t m_burstLength = 0;
    Audio m_audio;
    std::vector<std::uint8_t> m_imageMemory;
};
