#pragma once

#include <cstdint>
#include <vector>

// The heart cycles of a spectral Doppler velocity envelope and the Doppler
// indices of one cycle. The envelope is given as one sample per spectral
// line, in FFT bins counted from the top bin; every comparison follows the
// direction of the mean velocity, so an inverted spectrum yields the same
// cycles.
class CDopplerTrace {
public:
    struct DopplerCycle {
        int32_t start = 0;
        int32_t peak = 0;
        int32_t minimum = 0;
        int32_t end = 0;
    };
    enum CyclePoint { Start, Peak, Minimum, End };
    enum TraceValue { PSV, EDV, AT, RI, PI, SD, MV, VTI, PGr, HR, MGr };

    CDopplerTrace();
    virtual ~CDopplerTrace() = default;

    void Reset();
    void AddSample(double bin) { m_samples.push_back(bin); }
    void SetBaseline(int32_t baseline) { m_baseline = baseline; }
    void SetFFTSize(int32_t size) { m_fftSize = size; }
    void SetVelocityPerBin(double velocity) { m_velocityPerBin = velocity; }
    void SetMsPerSample(double ms) { m_msPerSample = ms; }

    void Analyze();
    int GetCycleCount() const { return static_cast<int>(m_cycles.size()); }
    // 0 for a cycle that was not found.
    int GetCycleIndex(int cycle, CyclePoint point) const;
    // 0 for a cycle that was not found; times in milliseconds, VTI in
    // millimetres, gradients in mmHg.
    double GetValue(int cycle, TraceValue kind) const;

    // Metres per second at a bin position.
    double VelocityAt(double bin) const;
    // Over [first, end) of the samples; 0 for an empty or invalid range.
    double MeanVelocity(int first, int end) const;
    double MeanGradient(int first, int end) const;
    double PeakVelocity(int first, int end) const;

private:
    double Velocity(int k) const { return VelocityAt(m_samples[static_cast<std::size_t>(k)]); }
    bool ValidRange(int first, int end) const;
    bool MoreExtreme(double a, double b) const;
    bool Above(double v, double threshold) const;
    bool Below(double v, double threshold) const;
    void FindPeaks(double threshold);
    void FindStart(DopplerCycle& cycle, double threshold) const;
    void FindLastEnd(DopplerCycle& cycle) const;
    void FindMinimum(DopplerCycle& cycle) const;
    double Milliseconds(int from, int to) const;

    std::vector<double> m_samples;
    int32_t m_baseline = 0;
    int32_t m_fftSize = 128;
    double m_velocityPerBin = 1.0;
    double m_msPerSample = 1.0;
    double m_meanVelocity = 0;
    double m_peakVelocity = 0;
    std::vector<DopplerCycle> m_cycles;
};
