#pragma once

#include "imgchain/AudioDirectionFilter.h"
#include "imgchain/AudioSmoother.h"
#include "imgchain/DopplerProcessor.h"
#include "imgchain/FourierTransform.h"
#include "imgchain/GapBridge.h"
#include "imgchain/GapFilter.h"
#include "imgchain/GrayMap.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/prmsMapPw.h"
#include "imgchain/prmsPwDoppler.h"
#include "imgchain/prmsPwSpectrum.h"
#include "imgchain/prmsScanConvertSpectrum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CSPMatrixFilter;
class DopplerAudio;

enum VecMode { VEC_SINGLE = 0, VEC_DUPLEX = 1 };

// Vector Doppler: two receive apertures look at one sample volume from -theta
// and +theta; their two Doppler velocities combine into a speed and a flow
// angle without operator angle correction. One packet (both apertures' gates
// of one pulse) per call; every line period one strip column is drawn, a
// speed trace or the spectrum of the better-aligned aperture.
class VecDopProcessor : public ImageProcessor, public DopplerProcessor
{
public:
    static constexpr int kRingLength = 100000;
    static constexpr int kSigmaSteps = 119; // sigma 0.5 .. 59.5

    VecDopProcessor();
    ~VecDopProcessor() override;
    // Copies would share the sound driver and the transform plan.
    VecDopProcessor(const VecDopProcessor&) = delete;
    VecDopProcessor& operator=(const VecDopProcessor&) = delete;

    void SetScParams(const prmsScanConvertSpectrum& p);
    void SetMapCompressionParams(const prmsMapPw& p);
    void SetDopplerParams(const prmsPwDoppler& p);
    void SetSpectrumParams(const prmsPwSpectrum& p);
    void SetSoundDriver(DopplerAudio* driver) { m_soundDriver = driver; }
    void SetProcessAudioOnly(bool on) { m_processAudioOnly = on; }

    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;

    // The display's "Live" value 2 is duplex; a change recalculates at once.
    void SetVecMode(VecMode mode);
    VecMode GetVecMode() const { return m_vecMode; }

    // The number of lines the packet completed; a null packet gives 0.
    // gapFollows marks the last packet before a duplex gap.
    int Process(const unsigned char* packet, bool playAudio, bool gapFollows = false);
    void ResetDoppler();

    void GetScParams(prmsScanConvertSpectrum& out) const { out = m_sc; }
    void GetMapCompressionParams(prmsMapPw& out) const { out = m_map; }
    void GetDopplerParams(prmsPwDoppler& out) const { out = m_pwPrms; }
    void GetSpectrumParams(prmsPwSpectrum& out) const { out = m_spectrum; }

    int GetCurrentLine() const { return m_currentLine; }
    void SetCurrentLine(int line) { m_currentLine = line; }
    void IncCurrentLine() { m_currentLine = m_currentLine + 1 >= m_width ? 0 : m_currentLine + 1; }

    // Trace rows move with the strip; the image itself is not moved.
    void ShiftSpectrumData(int n);
    // Row k (1, 2, 3) of the smoothed traces, row 0 for any other k.
    unsigned char* GetTraceData(int k);
    unsigned char* getTraceData() { return m_traces.empty() ? nullptr : m_traces.data(); }
    int getTraceSize() const { return int(m_traces.size()); }
    void resetTrace();
    void SetTraceCineBuffer(std::vector<unsigned char>* cine) { m_traceCineBuffer = cine; }
    std::vector<unsigned char>* GetTraceCineBuffer() const { return m_traceCineBuffer; }
    int getActualAngle() const { return m_actualAngle; }
    int getActualAmplitude() const { return m_actualAmplitude; }
    int getShootAngle() const { return m_pwPrms.m_vecReceiveAngle; }

    static unsigned char Median(const unsigned char* five);
    static int MedianInt(const int* five);

protected:
    struct Aperture
    {
        std::vector<double> ringI, ringQ;
        std::vector<double> stateI, stateQ;
    };

    void CalcDoppler();
    int CalculateNumFFT() const;
    bool ProcessVecIQ(const double* x, bool playAudio);
    int ProcessVecMono(const unsigned char* packet, bool playAudio);
    int ProcessVecDuplex(const unsigned char* packet, bool playAudio, bool gapFollows);
    void SetupProjectionInitFilterDuplex(int order, const double* b, const double* a);
    int fillGap(bool playAudio);

    // Velocities in cm/s from the newest samples of one aperture's rings.
    double AutoCorrVelocity(const double* ringI, const double* ringQ, double& width) const;
    double SpectrumVelocity(const double* ringI, const double* ringQ, double& sigma, double& error);
    double calculateGaussianSigma(const double* p, int N, int b, double& error) const;
    static double interpolate(double a, double b, double c, double d);
    // Speed 0 and angle 0 where the geometry divides by zero.
    static void ComputeVelAng(double vB, double vA, double theta, double& speed, double& angle);
    static double PhaseWrap(double a, double limit);
    double ApplyForgettingFactor(double value, double old, double f) const;
    void FFTSpectrum(int n, const double* ringI, const double* ringQ, unsigned char* out);
    void FFTShift(unsigned char* line) const;
    void FFT(int n, const double* ringI, const double* ringQ, unsigned char* out);
    void GenerateFFTSpectrum(int l, unsigned char* line);
    void GenerateTimeSeriesSpectrum(const double* values, unsigned char* line, int& position, bool bright) const;
    void SmoothLine(unsigned char* line, int mw, int gw, bool map, double* floating);
    void ScanConvertFFT_vecD();
    bool PlaySoundW(const double* pair);
    void AudioSmoothFilter(int& a, int& b);
    void sendAudio(int a, int b);
    // The envelope of a spectrum line into the raw trace rows (upper edge,
    // lower edge, the edge farther from c, mean bin) at the current line,
    // then their trailing averages into the smoothed rows. No road calls
    // them: the drawn traces come from the velocity estimates.
    void DetectPeaks(const unsigned char* line, int c, int medianWidth = 9, int edgeStep = 5, int minLevel = 20);
    void AveragePeaks();

    int fftLength(int d) const;
    double ringAt(const double* ring, int k) const;
    double velocityScale() const;
    void endSample();

    VecMode m_vecMode = VEC_SINGLE;
    prmsScanConvertSpectrum m_sc;
    prmsMapPw m_map;
    prmsPwDoppler m_pwPrms;
    prmsPwSpectrum m_spectrum;
    std::vector<unsigned char> m_imageMemory;
    std::vector<unsigned char> m_traces, m_rawTraces; // four rows of width each
    std::vector<unsigned char>* m_traceCineBuffer = nullptr;
    GrayMap m_grayMap;
    std::vector<std::int16_t> m_rowBin;
    std::vector<std::array<std::int16_t, 2>> m_rowWeights;
    int m_currentLine = 0;
    int m_ringPos = 0;
    int m_lineCounter = 0;
    int m_actualAngle = 0;
    int m_actualAmplitude = 0;
    bool m_flowValid = true;
    int m_apertureVotes = 0;
    int m_aperture = 0;
    bool m_needDopplerCalc = false;
    bool m_firstSample = true;
    Aperture m_apA, m_apB;
    std::vector<double> m_speed, m_angle, m_speedPlus, m_speedMinus;
    double m_prevSpeed = 0, m_prevAngle = 0, m_prevSpeedPlus = 0, m_prevSpeedMinus = 0;
    bool m_ringWrapped = false;
    int m_tracePos[3] = {0, 0, 0};
    double m_b[9] = {}, m_a[9] = {};
    bool m_wallDesigned = false;
    std::vector<double> m_demodI, m_demodQ;
    std::vector<unsigned char> m_line, m_peakWork;
    std::vector<double> m_fftWindow;
    int m_fftWindowLength = -1;
    std::vector<double> m_gaussTable; // kSigmaSteps rows of m_fftSize distances
    double m_lastSigmaA = 0, m_lastSigmaB = 0, m_lastWidthA = 0, m_lastWidthB = 0;
    FourierTransform m_fft;
    bool m_fftReady = false;
    DopplerAudio* m_soundDriver = nullptr;
    bool m_processAudioOnly = false;
    AudioDirectionFilter m_audioFilter;
    AudioSmoother m_audioSmoother;
    int m_duplexCount = 0;
    bool m_gapFilled = false;
    GapBridge m_bridgeA, m_bridgeB;
    GapFilter m_gapFilter;
    int m_numProjectInitSample = 31;
    std::unique_ptr<CSPMatrixFilter> m_matrixFilter;
};
