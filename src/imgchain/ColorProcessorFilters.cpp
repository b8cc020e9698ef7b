// The colour processor's stateless stages: estimation, filter design and the
// image filters between estimation and encoding.
#include "imgchain/CSPMatrixFilter.h"
#include "imgchain/ColorProcessor.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

// The vector kernel's AutoCorrelateSSE is not used here: its R0 includes the
// last sample and its power comes from R0, where the estimators below want
// R0 without the last sample and the power of R1.
void ColorProcessor::AutoCorrelate(int n, const float* inI, const float* inQ, float* variance, float* power,
                                   float* re, float* im)
{
    if (n < 2)
        return;
    float sumRe = 0.0f;
    float sumIm = 0.0f;
    float r0 = 0.0f;
    for (int k = 0; k + 1 < n; ++k) {
        sumRe += inI[k] * inI[k + 1] + inQ[k] * inQ[k + 1];
        sumIm += inI[k] * inQ[k + 1] - inQ[k] * inI[k + 1];
        r0 += inI[k] * inI[k] + inQ[k] * inQ[k];
    }
    const float scale = 1.0f / float(n - 1);
    const float r1Re = sumRe * scale;
    const float r1Im = sumIm * scale;
    const float magnitude = std::sqrt(r1Re * r1Re + r1Im * r1Im);
    r0 *= scale;
    if (variance)
        *variance = r0 != 0.0f ? 1.0f - magnitude / r0 : 0.0f;
    if (power)
        *power = 10.0f * std::log10(magnitude + 1.0f);
    if (re)
        *re = r1Re;
    if (im)
        *im = r1Im;
}

void ColorProcessor::GenerateCoeffs(float cutoff, int taps, float* out)
{
    if (taps <= 0 || !out)
        return;
    if (cutoff == 0.0f) {
        std::fill_n(out, taps, 1.0f / float(taps));
        return;
    }
    std::vector<float> window(std::size_t(taps) + 1);
    CalcWindow(window.data(), taps + 1, 0);
    float sum = 0.0f;
    for (int i = 0; i < taps; ++i) {
        out[i] = float(MATH_sinc(double((i - taps / 2) * cutoff))) * window[std::size_t(i)];
        sum += out[i];
    }
    if (sum != 0.0f)
        for (int i = 0; i < taps; ++i)
            out[i] /= sum;
}

bool ColorProcessor::GenerateMatrix(const float* numerator, const float* denominator, int order, int ensemble,
                                    float* matrix)
{
    if (ensemble < 1 || !matrix)
        return false;
    CSPMatrixFilter filter(ensemble);
    if (!filter.SetCoefficients(numerator, denominator, order))
        return false;
    const Eigen::MatrixXd& m = filter.GetFilterMatrix();
    if (m.rows() != ensemble || m.cols() != ensemble || !m.allFinite())
        return false;
    for (int i = 0; i < ensemble; ++i)
        for (int k = 0; k < ensemble; ++k)
            matrix[i * ensemble + k] = float(m(i, k));
    return true;
}

namespace
{
// The vector kernels filter windows of 3 and 5 smaller than the image.
bool medianApplies(int samples, int lines, int window)
{
    return (window == 3 || window == 5) && window < samples && window < lines;
}

// Normalised one-dimensional Gaussian of 2h + 1 taps; the two-dimensional
// kernel is the product of one along the lines and one along the samples.
void gaussianTaps(float* taps, int h, float sigma)
{
    float sum = 0.0f;
    for (int i = -h; i <= h; ++i) {
        taps[i + h] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
        sum += taps[i + h];
    }
    for (int i = 0; i <= 2 * h; ++i)
        taps[i] /= sum;
}

// out[s] = sum over j of w[j] * base[s + j * stride] for a symmetric kernel
// of k = 2h + 1 taps: mirrored taps share one multiply, and four samples at a
// time keep their sum in a register. A Fixed half width unrolls the taps, and
// out never overlaps the taps, so they are broadcast once, not per store.
template <int Fixed>
void weightedSumOf(float* __restrict out, const float* base, std::size_t stride, const float* __restrict w, int h,
                   int count)
{
    if constexpr (Fixed > 0)
        h = Fixed;
    const std::size_t last = 2 * std::size_t(h) * stride;
    int s = 0;
    for (; s + 4 <= count; s += 4) {
        const float* p = base + s;
        __m128 acc = _mm_mul_ps(_mm_set1_ps(w[h]), _mm_loadu_ps(p + std::size_t(h) * stride));
        for (int j = 0; j < h; ++j) {
            const std::size_t near = std::size_t(j) * stride;
            const __m128 pair = _mm_add_ps(_mm_loadu_ps(p + near), _mm_loadu_ps(p + last - near));
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(w[j]), pair));
        }
        _mm_storeu_ps(out + s, acc);
    }
    for (; s < count; ++s) {
        float sum = 0.0f;
        for (int j = 0; j <= 2 * h; ++j)
            sum += w[j] * base[std::size_t(s) + std::size_t(j) * stride];
        out[s] = sum;
    }
}

// The processor's kernels are 3 and 5 wide.
void weightedSum(float* out, const float* base, std::size_t stride, const float* w, int h, int count)
{
    if (h == 1)
        weightedSumOf<1>(out, base, stride, w, h, count);
    else if (h == 2)
        weightedSumOf<2>(out, base, stride, w, h, count);
    else
        weightedSumOf<0>(out, base, stride, w, h, count);
}

// The rows and columns within h of an edge, which the filter leaves as they are.
void copyBorder(float* destination, const float* source, int samples, int lines, int h)
{
    const std::size_t S = std::size_t(samples);
    for (int line = 0; line < lines; ++line) {
        const std::size_t row = std::size_t(line) * S;
        if (line < h || line >= lines - h) {
            std::memcpy(destination + row, source + row, sizeof(float) * S);
            continue;
        }
        std::memcpy(destination + row, source + row, sizeof(float) * std::size_t(h));
        std::memcpy(destination + row + S - std::size_t(h), source + row + S - std::size_t(h),
                    sizeof(float) * std::size_t(h));
    }
}
} // namespace

void ColorProcessor::SpatialFiltering(float* image, FilterWork& work, int samples, int lines, int medianWindow,
                                      int kernelSize, float sigmaLine, float sigmaSample)
{
    if (medianWindow == 1 && kernelSize == 1)
        return;
    // Without a median the Gaussian works in place: it reads its source only
    // in its first pass.
    if (!medianApplies(samples, lines, medianWindow)) {
        GaussianFilter2D(image, image, work, samples, lines, kernelSize, sigmaLine, sigmaSample);
        return;
    }
    MedianFilter2D(work.scratch.data(), image, samples, lines, medianWindow);
    GaussianFilter2D(image, work.scratch.data(), work, samples, lines, kernelSize, sigmaLine, sigmaSample);
}

void ColorProcessor::MedianFilter2D(float* destination, const float* source, int samples, int lines, int window)
{
    if (!medianApplies(samples, lines, window))
        std::memmove(destination, source, sizeof(float) * std::size_t(samples) * std::size_t(lines));
    else if (window == 3)
        CVectormath::MedianFilter2DWin3(destination, source, samples, samples, lines);
    else
        CVectormath::MedianFilter2DWin5(destination, source, samples, samples, lines);
}


void ColorProcessor::GaussianFilter2D(float* destination, const float* source, FilterWork& work, int samples,
                                      int lines, int kernelSize, float sigmaLine, float sigmaSample)
{
    const std::size_t count = std::size_t(samples) * std::size_t(lines);
    int k = kernelSize;
    if (!(sigmaLine * sigmaSample > 0.0f) || k <= 1 || k >= samples || k >= lines) {
        if (destination != source)
            std::memmove(destination, source, sizeof(float) * count);
        return;
    }
    if (k % 2 == 0)
        ++k;
    const int h = k / 2;
    if (destination != source)
        copyBorder(destination, source, samples, lines, h);
    work.kernelLine.resize(std::size_t(k));
    work.kernelSample.resize(std::size_t(k));
    work.pass.resize(count);
    gaussianTaps(work.kernelLine.data(), h, sigmaLine);
    gaussianTaps(work.kernelSample.data(), h, sigmaSample);
    const float* wl = work.kernelLine.data();
    const float* ws = work.kernelSample.data();
    float* pass = work.pass.data();
    // Along the samples on every line, then along the lines; only pixels a
    // half kernel from every edge change.
    const std::size_t S = std::size_t(samples);
    const int inner = samples - 2 * h;
    for (int line = 0; line < lines; ++line)
        weightedSum(pass + std::size_t(line) * S + std::size_t(h), source + std::size_t(line) * S, 1, ws, h, inner);
    for (int line = h; line < lines - h; ++line)
        weightedSum(destination + std::size_t(line) * S + std::size_t(h),
                    pass + std::size_t(line - h) * S + std::size_t(h), S, wl, h, inner);
}

void ColorProcessor::GaussianFilter2D(std::uint8_t* destination, const std::uint8_t* source, int samples,
                                      int lines, int kernelSize, float sigma)
{
    const std::size_t count = std::size_t(samples) * std::size_t(lines);
    std::vector<float> in(source, source + count);
    std::vector<float> out(count);
    FilterWork work;
    GaussianFilter2D(out.data(), in.data(), work, samples, lines, kernelSize, sigma, sigma);
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = std::uint8_t(std::clamp(out[i], 0.0f, 255.0f));
}

void ColorProcessor::StatisticalFilter2D(std::uint8_t* destination, const std::uint8_t* source, int width,
                                         int height, int kernelSize, int threshold)
{
    std::memmove(destination, source, std::size_t(width) * std::size_t(height));
    const int h = kernelSize / 2;
    if (kernelSize < 1)
        return;
    const float n = float(kernelSize * kernelSize);
    for (int y = h; y + (kernelSize - 1 - h) < height; ++y) {
        for (int x = h; x + (kernelSize - 1 - h) < width; ++x) {
            float sum = 0.0f;
            float squares = 0.0f;
            for (int j = 0; j < kernelSize; ++j)
                for (int i = 0; i < kernelSize; ++i) {
                    const float v = source[std::size_t(y - h + j) * std::size_t(width) + std::size_t(x - h + i)];
                    sum += v;
                    squares += v * v;
                }
            const float mean = sum / n;
            const float sigma = std::sqrt(std::max(squares / n - mean * mean, 0.0f));
            if (int(sigma) < threshold)
                destination[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(mean);
        }
    }
}

void ColorProcessor::UpsampleImage(float* destination, const float* source, int lines, int samples, int factor)
{
    const std::size_t S = std::size_t(samples);
    if (factor < 2 || lines < 2) {
        std::memmove(destination, source, sizeof(float) * S * std::size_t(lines));
        return;
    }
    for (int i = 0; i < lines; ++i) {
        const float* line = source + std::size_t(i) * S;
        // After the last line there is nothing to interpolate towards.
        const float* next = i + 1 < lines ? line + S : line;
        float* out = destination + std::size_t(i) * std::size_t(factor) * S;
        std::memcpy(out, line, sizeof(float) * S);
        for (int m = 1; m < factor; ++m)
            CVectormath::Average(out + std::size_t(m) * S, line, next, samples, float(factor - m) / float(factor));
    }
}

void ColorProcessor::DownsampleImage(float* destination, const float* source, int lines, int samples, int factor)
{
    const std::size_t S = std::size_t(samples);
    const int step = std::max(factor, 1);
    for (int i = 0; i * step < lines; ++i)
        std::memmove(destination + std::size_t(i) * S, source + std::size_t(i * step) * S, sizeof(float) * S);
}

void ColorProcessor::flashSupression(float* image, float* h1, float* h2, float* h3, int count)
{
    const std::size_t n = std::size_t(std::max(count, 0));
    std::memcpy(h3, h2, sizeof(float) * n);
    std::memcpy(h2, h1, sizeof(float) * n);
    std::memcpy(h1, image, sizeof(float) * n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = std::min(std::max(h1[i], h2[i]), std::max(h2[i], h3[i]));
        if (std::fabs(a) < std::fabs(image[i]))
            image[i] = a;
    }
}

void ColorProcessor::Mixing(int count, float* inI, float* inQ, float angle)
{
    for (int i = 0; i < count; ++i) {
        const float c = std::cos(float(i) * angle);
        const float s = std::sin(float(i) * angle);
        const float re = inI[i];
        inI[i] = re * c - inQ[i] * s;
        inQ[i] = re * s + inQ[i] * c;
    }
}
