#pragma once

#include <complex>
#include <vector>

// The signal-processing toolbox shared by the colour, spectral and vector
// Doppler processors and the IQ processor: analysis windows, FIR and IIR
// design, wall filtering, demodulation of range gates, byte medians and
// smoothers. Everything but the single-precision IIR design and the stored
// high-pass table is class-level and works only on its arguments.
//
// Coefficient arrays: b is the numerator, a the denominator with a[0] = 1; a
// filter of order N has N + 1 values in each.
class alignas(8) DopplerProcessor
{
public:
    // The kinds of IIR design and their prototypes.
    enum IirType { IIR_LOWPASS = 1, IIR_HIGHPASS = 2, IIR_BANDPASS = 3 };
    enum IirPrototype { IIR_BUTTERWORTH = 0, IIR_CHEBYSHEV = 1 };

    // Windows: 0 Hann, 1 Hamming, 2 Blackman, 3 flat-top, 4 Blackman-Harris,
    // 5 Blackman-Nuttall, 6 sinc, anything else rectangular. N = 1 gives 1;
    // N < 1 writes nothing.
    static void CalcWindow(float* values, int N, int type);
    static void CalcWindow(double* values, int N, int type);

    static double MATH_sinc(double x);

    // Windowed-sinc low-pass or high-pass (highpass != 0), fc a fraction of
    // Nyquist. An odd order is raised by one, so coefs must hold that many
    // plus one. False (nothing written) for a negative order or a null array.
    static bool FIR_GenerateCoefs(double fc, int order, double* coefs, int highpass);
    // Band-pass as low-pass * high-pass of the same order, order + 1 taps.
    // An odd order is refused: its component filters would be longer than
    // the product the caller sized for.
    static bool FIR_GenerateCoefsBPF(double fcenter, double bandwidth, int order, double* coefs);
    static void Convolve(const double* p, const double* q, double* r, int n);
    static void AdjustFilterGain(int n, double* coefs);

    // Block FIR of an I and a Q sequence from a zero delay line; the output
    // may be the input array.
    static void FIR_Perform(int count, const float* inI, const float* inQ, float* outI, float* outQ,
                            const float* coefs, int taps);
    static void FIR_Perform(int count, const double* inI, const double* inQ, double* outI, double* outQ,
                            const double* coefs, int taps);
    // One step of a transposed-form FIR; x and y are (I, Q), each state holds
    // taps - 1 values.
    static void FIR_Perform(const double* x, double* y, int taps, const double* coefs, double* stateI,
                            double* stateQ);

    // Butterworth or Chebyshev I design by the bilinear transform, peak gain
    // scaled to 0 dB. Low-pass cuts at fHigh, high-pass at fLow, band-pass
    // passes fLow..fHigh and needs an even N. False, with nothing written, for
    // codes outside 1..3 and 0..1, N < 1, cut-offs outside (0, fs/2) or a
    // Chebyshev ripple that is not positive.
    bool IIR_GenerateCoefs(int N, float* b, float* a, float fs, float fLow, float fHigh, float rippleDb,
                           int type, int prototype);
    static bool IIR_GenerateCoefs(int N, double* b, double* a, double fs, double fLow, double fHigh,
                                  double rippleDb, int type, int prototype);

    // Butterworth high-pass of order 1 to 3 from the stored table, cut-off
    // fc of Nyquist in steps of 0.02 (rounded down). Note the order: a is
    // written first. False, with nothing written, when disabled or out of
    // the table.
    bool IIR_GenerateCoefs_Matlab(int order, float* a, float* b, float fc, bool enable);

    static void IIR_Perform(int n, const double* inI, const double* inQ, double* outI, double* outQ,
                            const double* a, const double* b, int coefCount);
    static void IIR_PerformMatrix(int n, const float* inI, const float* inQ, float* outI, float* outQ,
                                  const float* matrix);
    static void IIR_PerformMatrix(int n, const double* inI, const double* inQ, double* outI, double* outQ,
                                  const double* matrix);
    // One step of a transposed direct-form II IIR; x and y are (I, Q). On the
    // first call the state is set for a steady input equal to x with zero
    // output, so a high-pass starts without a step transient.
    static void IIR_PerformPW(const double* x, double* y, const double* a, const double* b, int coefCount,
                              double* stateI, double* stateQ, bool& first);

    static void IQ_Generate(const short* rf, const double* tableI, const double* tableQ, double* I, double* Q,
                            int n);
    // One I and Q value per gate into I[0..gates-1] and Q[0..gates-1].
    static void IQ_Generate_MG(const short* rf, const double* tableI, const double* tableQ, double* I,
                               double* Q, short available, int gates, int gateLength);
    // First difference against the previous sample of any caller.
    static void IQ_PreFilter(const double* in, double* out);
    static void LinearRegressionFilter(int n, const double* inI, const double* inQ, double* outI,
                                       double* outQ);

    static void MedianFilter1D(unsigned char* data, int length, int window);
    static void MedianFilter2D(unsigned char* image, int rows, int columns, int window);
    static void GaussianFilter1D(unsigned char* data, int length, double sigma);
    static void sort(unsigned char* data, int n);
    static void sortDouble(double* data, int n);

    static int MATH_GetPower2(int n);
    static bool MATH_IsSignEqual(int a, int b);
    static double MATH_abs(double x) { return x < 0 ? -x : x; }
    static double MATH_sqr(double x) { return x * x; }
    static double MATH_max(double x, double y) { return x > y ? x : y; }
    static bool MATH_odd(int n) { return n % 2 != 0; }
    static void MATH_matrix_mult(const double* A, int rowsA, int colsA, const double* B, int colsB, double* C,
                                 int shift);

    // Set by the derived processors from their gain settings.
    double m_linearGain = 1.0;

private:
    struct PoleZeros
    {
        std::vector<std::complex<double>> poles; // conjugate pairs, the real pole first for odd N
        std::vector<double> zeros;
    };
    static bool IIR_LocatePoleZeros(int N, int prototype, int type, double fLow, double fHigh, double nyquist,
                                    double rippleDb, double fs, PoleZeros& out);
    static void IIR_AdjustFilterGain(int N, double* b, const double* a);

    // Previous (I, Q) sample of IQ_PreFilter, shared by every caller.
    static inline double s_preFilterI = 0.0;
    static inline double s_preFilterQ = 0.0;
};
