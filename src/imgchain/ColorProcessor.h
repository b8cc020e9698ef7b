#pragma once

#include "imgchain/DopplerProcessor.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/LogCompression.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/prmsColorDoppler.h"
#include "imgchain/prmsColorThresholds.h"
#include "imgchain/prmsFilterColor.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/MemoryBlock.h"
#include "sysutil/URect.h"

#include <cstdint>
#include <vector>

class ColorMap;

// The colour processor's mode; the display picks its colour maps by it.
enum dopplerMode : int { DOPPLER_POWER = 0, DOPPLER_VELOCITY = 1, DOPPLER_TISSUE = 2, DOPPLER_FLOW = 3 };

// Colour flow: every colour line arrives as an ensemble of RF lines fired at
// the pulse repetition frequency. The processor demodulates and range-gates
// them, removes clutter with the wall filters applied as E x E matrices over
// the ensemble, estimates the lag-one autocorrelation, smooths, upsamples
// laterally, suppresses flashes, persists, thresholds and encodes velocity,
// variance and power as byte planes (velocity 127 = still), and scan-converts
// them into the colour box images X, Y, T (and Z in flow mode).
//
// CalcDoppler prepares every table and buffer; the per-frame road allocates
// nothing.
class ColorProcessor : public ImageProcessor, public DopplerProcessor {
public:
    ColorProcessor();
    ~ColorProcessor() override;
    ColorProcessor(const ColorProcessor&) = delete;
    ColorProcessor& operator=(const ColorProcessor&) = delete;

    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;
    virtual void ClearBuffers();
    // Colour over the B image (grey table of 256 entries, mask bytes or null),
    // and the colour alone on black; no colour where a mask byte is 0. False,
    // writing nothing, without the buffers or for a map that is not 256 rows
    // high.
    virtual bool MergeToXRGBColor(const std::uint8_t* bImage, std::int32_t* destination,
                                  const std::int32_t* greyTable, const ColorMap& map,
                                  const std::uint8_t* mask) const;
    virtual bool GetXRGBColorOnly(std::int32_t* destination, const ColorMap& map,
                                  const std::uint8_t* mask = nullptr) const;

    void SetScParams(const prmsScanConvert& params);
    void SetFilterParams(const prmsFilterColor& params);
    void SetDopplerParams(const prmsColorDoppler& params);
    void SetThresholdParams(const prmsColorThresholds& params);
    void GetScParams(prmsScanConvert& params) const { params = m_scParams; }
    void GetFilterParams(prmsFilterColor& params) const { params = m_filterParams; }
    void GetDopplerParams(prmsColorDoppler& params) const { params = m_dopplerParams; }
    void GetThresholdParams(prmsColorThresholds& params) const { params = m_thresholds; }
    void SetDopplerMode(dopplerMode mode);
    dopplerMode GetDopplerMode() const { return m_dopplerMode; }
    void GetColorBox(URect& box) const { box = m_colorBox; }

    const std::uint8_t* GetImageX() const { return m_imageX.Ptr(); }
    const std::uint8_t* GetImageY() const { return m_imageY.Ptr(); }
    const std::uint8_t* GetImageZ() const { return m_imageZ.Ptr(); }
    const std::uint8_t* GetImageT() const { return m_imageT.Ptr(); }

    // The frame holds, line after line, E RF lines of N_rf samples each.
    // False, doing nothing, for a null frame, a height that is not a multiple
    // of 4, missing buffers (settings that could not be processed, or no
    // recalculation yet) or, in flow mode, an ensemble index out of range.
    bool Process(const std::uint8_t* frame, bool newFrame, int flowIndex);

protected:
    virtual void CalcScanConversion();
    virtual void CalcDoppler();
    virtual void ScanConvertColor(const std::uint8_t* source, std::uint8_t* destination, int lines, int samples,
                                  std::uint8_t wrapThreshold);

    void GenerateDopplerImages();
    void GenerateFlowImages(int flowIndex);
    void ProcessDoppler(const std::int16_t* frame);
    // The stages of ProcessDoppler: one line's RF into I and Q, one sample's
    // range-gated ensemble, the wall matrices over it, its estimates; then,
    // after all lines, smoothing and upsampling through encoding.
    void DemodulateLine(const std::int16_t* frame, int line);
    void GateSample(int sample);
    void ApplyWallMatrices();
    void EstimateSample(int line, int sample);
    void SmoothEstimates();
    void UpsampleAndEncode();
    void EncodePlanes();
    void ApplyPersistency(float* current, const float* previous, int count, float factor) const;
    void ApplyPersistencyVelocity(float* current, const float* previous, int count, float factor) const;
    float Threshold(float power, float clutterPower) const;

    // Lag-one autocorrelation of n samples: variance 1 - |R1|/R0, power
    // 10 log10(|R1| + 1) in dB, and R1. Outputs may be null.
    static void AutoCorrelate(int n, const float* inI, const float* inQ, float* variance, float* power, float* re,
                              float* im);
    static void GenerateCoeffs(float cutoff, int taps, float* out);
    // False, with the identity written, when the wall filter cannot be modelled.
    static bool GenerateMatrix(const float* numerator, const float* denominator, int order, int ensemble,
                               float* matrix);

    // Scratch for the spatial filters, sized once so filtering allocates nothing.
    struct FilterWork {
        std::vector<float> scratch;
        std::vector<float> pass;
        std::vector<float> kernelLine;
        std::vector<float> kernelSample;
    };
    static void SpatialFiltering(float* image, FilterWork& work, int samples, int lines, int medianWindow,
                                 int kernelSize, float sigmaLine, float sigmaSample);
    static void MedianFilter2D(float* destination, const float* source, int samples, int lines, int window);
    static void GaussianFilter2D(float* destination, const float* source, FilterWork& work, int samples, int lines,
                                 int kernelSize, float sigmaLine, float sigmaSample);
    static void GaussianFilter2D(std::uint8_t* destination, const std::uint8_t* source, int samples, int lines,
                                 int kernelSize, float sigma);
    static void StatisticalFilter2D(std::uint8_t* destination, const std::uint8_t* source, int width, int height,
                                    int kernelSize, int threshold);
    static void UpsampleImage(float* destination, const float* source, int lines, int samples, int factor);
    static void DownsampleImage(float* destination, const float* source, int lines, int samples, int factor);
    // The histories shift by one frame; a pixel falls to the min-of-max of
    // the last three frames where that is smaller in magnitude, so a flash
    // lasting one frame goes.
    static void flashSupression(float* image, float* h1, float* h2, float* h3, int count);
    static void Mixing(int count, float* inI, float* inQ, float angle);

    bool HasBuffers() const;
    void FreeBuffers();
    bool AllocateBuffers();

    prmsColorDoppler m_dopplerParams;
    prmsScanConvert m_scParams;
    prmsFilterColor m_filterParams;
    prmsColorThresholds m_thresholds;
    ScanConverter m_scanConverter;
    MemoryBlock m_planes;
    MemoryBlock m_imageX;
    MemoryBlock m_imageY;
    MemoryBlock m_imageZ;
    MemoryBlock m_imageT;
    dopplerMode m_dopplerMode = DOPPLER_VELOCITY;
    URect m_colorBox;
    bool m_needDopplerCalc = false;

    int m_taps = 0;
    int m_rfPerSample = 0;
    int m_gateFactor = 0;
    int m_colorLines = 0;
    int m_colorSamples = 0;
    int m_rfSampleCount = 0;
    int m_ensembleSize = 0;

    std::vector<std::int16_t> m_sinTable;
    std::vector<std::int16_t> m_cosTable;
    std::vector<float> m_rfI;
    std::vector<float> m_rfQ;
    // The ensemble arrays hold E rounded up to four: the vector kernels read
    // whole groups of four.
    std::vector<float> m_ensI;
    std::vector<float> m_ensQ;
    std::vector<float> m_powerI;
    std::vector<float> m_powerQ;
    std::vector<float> m_velocityI;
    std::vector<float> m_velocityQ;
    std::vector<float> m_rangeFilter;
    std::vector<float> m_wallDenPower;
    std::vector<float> m_wallNumPower;
    std::vector<float> m_wallDenVelocity;
    std::vector<float> m_wallNumVelocity;
    std::vector<float> m_wallMatrixPower;
    std::vector<float> m_wallMatrixVelocity;

    std::vector<float> m_powerImg;
    std::vector<float> m_r1ReImg;
    std::vector<float> m_r1ImImg;
    std::vector<float> m_varianceImg;
    std::vector<float> m_clutterImg;
    FilterWork m_filterWork;

    int m_upFactor = 1;
    std::vector<float> m_upPower;
    std::vector<float> m_upRe;
    std::vector<float> m_upIm;
    std::vector<float> m_upVariance;
    std::vector<float> m_upVelocity;
    std::vector<float> m_upClutter;
    std::vector<float> m_upWeight;
    std::vector<float> m_flashPower[3];
    std::vector<float> m_prevPower;
    std::vector<float> m_prevRe;
    std::vector<float> m_prevIm;
    std::vector<float> m_flowPower;
    std::vector<float> m_flowUp;
    std::vector<std::uint8_t> m_flowBytes;
    LogCompression m_flowCompression;
};
