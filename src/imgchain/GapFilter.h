#pragma once

#include <complex>
#include <memory>

// Synthesises the PW samples that duplex imaging leaves out: a complex AR
// model fitted (Burg) to the end of the stretch just received, driven by
// complex white Gaussian noise of the model's prediction-error power. The
// result has the spectrum of the recent flow; the caller cross-fades it with
// the real samples at both ends.
class GapFilter
{
public:
    static constexpr int kMaxFitSamples = 64;
    static constexpr int kMaxOrder = 21;

    GapFilter();
    ~GapFilter();
    GapFilter(const GapFilter&) = delete;
    GapFilter& operator=(const GapFilter&) = delete;

    // Output length L = gap + 2 (blend + transient) + 1, zeroed here. Negative
    // lengths are refused (the previous set-up stays).
    void Calculate(int blendLength, int gapLength, int transientLength);
    // Fits the last min(n, 64) samples at order floor(M / 3) and fills the
    // output; nothing happens for n < 2 * blend or null arrays.
    void GenerateMissPWData(const double* re, const double* im, int n);
    // The L output samples of the last synthesis (null before Calculate).
    void GetSynthesisOutput(double*& re, double*& im) const;
    int GetOutputLength() const;

    // The last fitted model: order p, coefficients a[0..p] (a[0] = 1),
    // reflection coefficients k[1..p] and error powers E[0..p].
    int GetModelOrder() const;
    std::complex<double> GetCoefficient(int j) const;
    std::complex<double> GetReflectionCoefficient(int m) const;
    double GetErrorPower(int m) const;

private:
    struct Record;
    void fitBurg(const double* re, const double* im, int first, int M);
    void synthesise();

    std::unique_ptr<Record> m_record;
};
