#pragma once

#include "imgchain/AudioDirectionFilter.h"
#include "imgchain/AudioSmoother.h"
#include "imgchain/DopplerProcessor.h"
#include "imgchain/FourierTransform.h"
#include "imgchain/GapFilter.h"
#include "imgchain/GrayMap.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/SpectralTraceType.h"
#include "imgchain/SpectrumHolder.h"
#include "imgchain/prmsMapPw.h"
#include "imgchain/prmsPwDoppler.h"
#include "imgchain/prmsPwSpectrum.h"
#include "imgchain/prmsScanConvertSpectrum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CSPMatrixFilter;
class GapBridge;
class DopplerAudio;

// How the spectral processor is fed: the spectrum alone, simultaneously with
// B or colour imaging (duplex or triplex, with gaps), or multi-gate.
enum PWMode { PW_SPECTRUM_ONLY = 0, PW_SIMULTANEOUS = 1, PW_MULTI_GATE = 2 };

// Pulsed- and continuous-wave Doppler: one packet per call (the RF samples
// of one pulse's range gate, or one CW quadrature pair) becomes one wall-
// filtered complex sample, one stereo audio frame and, every line period,
// one spectral line with its four envelope traces in a scrolling strip.
// Duplex gaps are bridged with synthetic flow from the gap filler.
class PWProcessor : public ImageProcessor, public DopplerProcessor
{
public:
    static constexpr int kRingLength = 100000;
    // Blocks of the line store.
    static constexpr int kImageBlock = 0;
    static constexpr int kLineBlock = 1;
    static constexpr int kTraceBlock = 2;    // 2..5 smoothed traces
    static constexpr int kRawTraceBlock = 6; // 6..9 raw traces

    PWProcessor();
    ~PWProcessor() override;
    PWProcessor(const PWProcessor&) = delete;
    PWProcessor& operator=(const PWProcessor&) = delete;

    // The displays' "Live" variable: 2 is simultaneous, 3 multi-gate.
    static PWMode PWModeFromLive(int live);

    void SetScParams(const prmsScanConvertSpectrum& p);
    void SetMapCompressionParams(const prmsMapPw& p);
    void SetDopplerParams(const prmsPwDoppler& p);
    void SetSpectrumParams(const prmsPwSpectrum& p);
    void GetScParams(prmsScanConvertSpectrum& out) const { out = m_sc; }
    void GetMapCompressionParams(prmsMapPw& out) const { out = m_map; }
    void GetDopplerParams(prmsPwDoppler& out) const { out = m_pwPrms; }
    void GetSpectrumParams(prmsPwSpectrum& out) const { out = m_spectrum; }

    void SetPWMode(PWMode mode);
    PWMode GetPWMode() const { return m_pwMode; }
    void SetCW(bool cw) { m_cw = cw; }
    void SetSoundDriver(DopplerAudio* driver) { m_soundDriver = driver; }
    void SetProcessAudioOnly(bool on) { m_processAudioOnly = on; }

    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;
    virtual void CalcScanConversion();

    // The number of spectral lines the packet completed.
    int Process(const unsigned char* packet, bool playAudio, int firstLine, bool gapFollows);
    // Packets that never came: their time passes on the strip as silence,
    // every spectral line that falls in it left blank. The number of lines
    // that completed.
    int SkipPackets(int packets, int firstLine);
    void ScanConvertFFT(int startLine, int endLine);
    void ResetDoppler();

    int GetCurrentLine() const { return m_holder.GetCurrentLine(); }
    void SetCurrentLine(int line) { m_holder.SetCurrentLine(line); }
    void IncCurrentLine() { m_holder.IncCurrentLine(); }
    const int* getCurrentLinePtr() const { return m_holder.GetCurrentLinePtr(); }
    void ShiftSpectrumData(int n);

    // k: an eTraceType; null for any other value.
    unsigned char* GetTraceData(int k) const;
    std::array<unsigned char*, 4> getTraceData() const;
    int getTraceSize() const { return m_width; }
    void resetTrace();
    void copyTraceData(const PWProcessor& other);

    const SpectrumHolder& holder() const { return m_holder; }

    // Median of five bytes.
    static unsigned char Median(const unsigned char* five);

protected:
    struct FilterRecord
    {
        std::vector<double> b, a, stateI, stateQ;
        int order = 0;
        bool designed = false;
        bool first = true;
        void setOrder(int n);
        void clear();
        // Samples pass unchanged without a design.
        void step(const double* x, double* y);
    };

    void CalcDoppler();
    void CalcMapCompression();
    int CalculateNumFFT() const;
    void GenerateCoeffs(double fc, int n, std::vector<double>& h) const;
    void FFT(int n, const double* ringI, const double* ringQ, unsigned char* out);
    void AdjustFFT(unsigned char* line);
    void AdjustFFT_MG();
    void DetectPeaks(const unsigned char* line, int c, int medianWidth, int edgeStep, int minLevel);
    void AveragePeaks();
    void SetTrace(int upper, int lower, int farther, int mean);
    int GetWallFilterOrder(PWMode mode, bool cw) const;
    bool ProcessIQ(const double* x, bool playAudio, int firstLine, bool applyFilter);
    void ProcessIQ_MG(const double* I, const double* Q, int firstLine);
    bool ProcessCW(const unsigned char* packet, bool playAudio, int firstLine);
    // CW pairs per decimated sample.
    int cwDecimation() const;
    void blankLine(int firstLine);
    bool ProcessPWMono(const unsigned char* packet, bool playAudio, int firstLine);
    void ProcessPWMono_MG(const unsigned char* packet, int firstLine);
    int ProcessPWDuplexTriplex(const unsigned char* packet, bool gapFollows, bool playAudio, int firstLine);
    void ProjectInitAndFilterData(int n, int p);
    void SetupProjectionInitFilterDuplex(int order, const double* b, const double* a);
    void GenerateMissingData(int n);
    void BlendWithGap(int n);
    int ProcessBlendSignal(bool playAudio, int firstLine);
    void AudioSmoothFilter(int& a, int& b);
    void sendAudio(int a, int b);

    bool duplexRoad() const;
    int baseline() const;
    int fftLength(int d) const;
    void rotateAndInvert(unsigned char* line);
    void advanceRing() { m_ringPos = m_ringPos + 1 >= kRingLength ? 0 : m_ringPos + 1; }
    void audioChain(const double* x);
    int fillGap(bool playAudio, int firstLine);

    SpectrumHolder m_holder;
    prmsScanConvertSpectrum m_sc;
    prmsMapPw m_map;
    prmsPwDoppler m_pwPrms;
    prmsPwSpectrum m_spectrum;
    GrayMap m_grayMap;
    GapFilter m_gapFilter;
    std::vector<std::int16_t> m_rowBin;
    std::vector<std::array<std::int16_t, 2>> m_rowWeights;
    int m_ringPos = 0;
    // Samples the ring has taken since the start, up to its length.
    int m_filled = 0;
    int m_lineCounter = 0;
    int m_mgLineCounter = 0;
    int m_cwDecimCounter = 0;
    bool m_cw = false;
    bool m_needDopplerCalc = false;
    int m_mgGateLength = 16;
    int m_mgGateCount = 0;
    std::vector<unsigned char> m_line, m_mgLines, m_scratch, m_peakWork;
    std::vector<double> m_window;
    int m_windowLength = -1;
    std::vector<double> m_ringI, m_ringQ;
    std::vector<double> m_mgRingI, m_mgRingQ;
    FilterRecord m_wallFilter;
    std::vector<double> m_mgStateI, m_mgStateQ;
    FilterRecord m_cwFilter;
    std::vector<double> m_demodI, m_demodQ;
    DopplerAudio* m_soundDriver = nullptr;
    std::unique_ptr<FourierTransform> m_fft;
    bool m_fftReady = false;
    bool m_processAudioOnly = false;
    PWMode m_pwMode = PW_SPECTRUM_ONLY;
    int m_duplexCount = 0;
    bool m_gapFilled = false;
    std::unique_ptr<GapBridge> m_bridge;
    std::vector<double> m_mgI, m_mgQ;
    AudioDirectionFilter m_audioFilter;
    AudioSmoother m_audioSmoother;
    std::unique_ptr<CSPMatrixFilter> m_matrixFilter;
    int m_numProjectInitSample = 31;
};
