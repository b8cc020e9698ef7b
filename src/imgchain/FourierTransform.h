#pragma once

#include <fftw3.h>

// One complex FFT of a fixed size and direction: a plan with its own input
// and output arrays. The transform is unscaled in both directions.
class FourierTransform
{
public:
    FourierTransform() = default;
    ~FourierTransform();
    // Two owners of one plan would free it twice.
    FourierTransform(const FourierTransform&) = delete;
    FourierTransform& operator=(const FourierTransform&) = delete;

    // Releases the current plan and arrays.
    void Destroy();
    // Makes the plan for N points, forward for inverse == 0, else inverse.
    // The array contents are undefined until cleared or set. False (nothing
    // held) for N < 1 or when memory runs out.
    bool initFFT(int N, int inverse);
    void clearFFTInputOutput(int N);

    // Indices outside the planned size are ignored (setters) or read as 0.
    // Inline: the processors call these once per point of every line.
    void setFFTInputR(int k, double v)
    {
        if (inRange(k))
            m_input[k][0] = v;
    }
    void setFFTInputI(int k, double v)
    {
        if (inRange(k))
            m_input[k][1] = v;
    }
    double getFFTInputR(int k) const { return inRange(k) ? m_input[k][0] : 0.0; }
    double getFFTInputI(int k) const { return inRange(k) ? m_input[k][1] : 0.0; }
    double getFFTOutputR(int k) const { return inRange(k) ? m_output[k][0] : 0.0; }
    double getFFTOutputI(int k) const { return inRange(k) ? m_output[k][1] : 0.0; }

    // out[k] = sum in[n] e^(-+j 2 pi k n / N); the input is left as it was.
    void perform(int unused = 0);

private:
    bool inRange(int k) const { return m_input && k >= 0 && k < m_size; }

    fftw_complex* m_input = nullptr;
    fftw_complex* m_output = nullptr;
    fftw_plan m_plan = nullptr;
    int m_size = 0;
};
