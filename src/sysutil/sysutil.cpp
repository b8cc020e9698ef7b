#include "sysutil/sysutil.h"

#include "foundation/CValueRound.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kRfSamplingFrequency = 40000000;
constexpr int kLineOverheadTicks = 650;
// Beyond this many samples, samples * 40000 no longer fits in 32 bits.
constexpr int kLargestExactLineSamples = 53686;

int narrow(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

std::int64_t ceilDivide(std::int64_t a, std::int64_t b)
{
    return b == 0 ? 0 : (a + b - 1) / b;
}

int samplesIn(double microns, int samplingFrequency, int speedOfSound)
{
    const double sampleSize = sysutil::GetSampleSize(samplingFrequency, speedOfSound);
    if (sampleSize == 0.0)
        return 0;
    return kvz::truncateTowardZero(microns / sampleSize);
}

// Solves a * r^2 - b * r + c = t for the smaller root r. Temperatures below
// the vertex have no real root; they give the vertex's reading, the nearest
// the sensor can report, instead of the square root of a negative number.
int smallerRoot(double a, double b, double c, double t)
{
    const double discriminant = b * b - (c - t) * (4 * a);
    return kvz::roundHalfAwayFromZero((b - std::sqrt(std::max(discriminant, 0.0))) / (2 * a));
}

void swapRows(std::uint8_t* bytes, std::size_t rowBytes, int height)
{
    for (int i = 0; i < height / 2; ++i) {
        std::uint8_t* top = bytes + static_cast<std::size_t>(i) * rowBytes;
        std::uint8_t* bottom = bytes + static_cast<std::size_t>(height - 1 - i) * rowBytes;
        std::swap_ranges(top, top + rowBytes, bottom);
    }
}

void mirrorRows(std::uint8_t* bytes, int width, int height, std::size_t pixelBytes)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * pixelBytes;
    for (int row = 0; row < height; ++row) {
        std::uint8_t* line = bytes + static_cast<std::size_t>(row) * rowBytes;
        for (int i = 0; i < width / 2; ++i) {
            std::uint8_t* left = line + static_cast<std::size_t>(i) * pixelBytes;
            std::uint8_t* right = line + static_cast<std::size_t>(width - 1 - i) * pixelBytes;
            std::swap_ranges(left, left + pixelBytes, right);
        }
    }
}

bool validImage(const void* data, int width, int height, int pixelBytes)
{
    return data != nullptr && width > 0 && height > 0 && pixelBytes > 0;
}

}  // namespace

int sysutil::round(double value)
{
    return kvz::roundHalfAwayFromZero(value);
}

int sysutil::CeilDivide(int a, int b)
{
    return narrow(ceilDivide(a, b));
}

int sysutil::RoundDivide(int a, int b)
{
    if (b == 0)
        return 0;
    return narrow((static_cast<std::int64_t>(a) + b / 2) / b);
}

double sysutil::GetSampleSize(int samplingFrequency, int speedOfSound)
{
    if (samplingFrequency == 0)
        return 0.0;
    // Taken in 64 bits: in 32 bits speeds above 2147 m/s overflow.
    const std::int64_t scaled = static_cast<std::int64_t>(speedOfSound) * 1000000;
    return static_cast<double>(scaled) / (2.0 * samplingFrequency);
}

int sysutil::MicronsToUSSamples(int microns, int samplingFrequency, int speedOfSound)
{
    return samplesIn(microns, samplingFrequency, speedOfSound);
}

int sysutil::USSamplesToMicrons(int samples, int samplingFrequency, int speedOfSound)
{
    return kvz::truncateTowardZero(samples * GetSampleSize(samplingFrequency, speedOfSound));
}

int sysutil::PixelsToUSSamples(int pixels, int samplingFrequency, int micronsPerPixel, int speedOfSound)
{
    return samplesIn(static_cast<double>(pixels) * micronsPerPixel, samplingFrequency, speedOfSound);
}

int sysutil::USSamplesToPixels(int samples, int samplingFrequency, int micronsPerPixel, int speedOfSound)
{
    if (micronsPerPixel == 0)
        return 0;
    return USSamplesToMicrons(samples, samplingFrequency, speedOfSound) / micronsPerPixel;
}

int sysutil::CalcNumRFSamples(int depth, int speedOfSound, int decimationShift)
{
    const double sampleSize = GetSampleSize(kRfSamplingFrequency, speedOfSound);
    const int samples = sampleSize == 0.0 ? 0 : round(depth / sampleSize);
    const int shifted = samples >> (decimationShift & 31);
    return narrow(2 * ceilDivide(shifted, 2));
}

int sysutil::CalcMonoPWSamples(int pulseRepetitionPeriod, int depth, int speedOfSound, int decimationShift)
{
    if (pulseRepetitionPeriod <= 100)
        return CalcNumRFSamples(depth, speedOfSound, decimationShift);
    return kvz::truncateTowardZero(CalcNumRFSamples(500, speedOfSound, decimationShift) *
                                   static_cast<double>(pulseRepetitionPeriod) / 100.0);
}

int sysutil::CalcLineDuration(int samples, int samplingFrequency, int extraTicks)
{
    const std::int64_t ticksPerSampleDivisor = samplingFrequency / 1000;
    const std::int64_t sampleTicks =
        samples <= kLargestExactLineSamples
            ? ceilDivide(static_cast<std::int64_t>(samples) * 40000, ticksPerSampleDivisor)
            : static_cast<std::int64_t>(samples) * ceilDivide(40000, ticksPerSampleDivisor);
    return narrow(sampleTicks + extraTicks + kLineOverheadTicks);
}

int sysutil::MaxShootPRFLimited(int pulseRepetitionPeriod, int pulsesWanted)
{
    // A period of 0 stands for the highest rate, which allows the fewest pulses.
    const int frequency = pulseRepetitionPeriod == 0 ? INT_MAX : 1000000 / pulseRepetitionPeriod;
    int limit = INT_MAX;
    if (frequency >= 15001)
        limit = 4;
    else if (frequency >= 12001)
        limit = 5;
    else if (frequency >= 10001)
        limit = 6;
    else if (frequency >= 5001)
        limit = 8;
    return std::min(pulsesWanted, limit);
}

int sysutil::CalcFitLines(int total, int minimum)
{
    // A minimum below 1 would let total / d stay above it for ever.
    minimum = std::max(minimum, 1);
    if (total < minimum)
        return 0;
    int best = 0;
    for (int d = 1; total / d >= minimum; ++d) {
        if (total % d == 0)
            best = d;
    }
    return best;
}

void sysutil::CalcFitLines(int total, int firstMinimum, int otherMinimum, int& divisor, int& count)
{
    divisor = 0;
    count = 0;
    firstMinimum = std::max(firstMinimum, 1);
    otherMinimum = std::max(otherMinimum, 1);
    if (total / 2 < firstMinimum)
        return;
    for (int d = 2; total / d >= firstMinimum; ++d) {
        if (total % d != 0)
            continue;
        const int rest = total - total / d;
        if (rest < otherMinimum)
            continue;
        for (int e = count + 1; rest / e >= otherMinimum; ++e) {
            if (rest % e == 0) {
                divisor = d;
                count = e;
            }
        }
    }
}

void sysutil::ConvertRect(const URect& in, int a, int b, URect& out)
{
    out = in;
    if (b == 0)
        return;
    out.left = narrow(static_cast<std::int64_t>(a) * in.left / b);
    out.right = narrow(static_cast<std::int64_t>(a) * in.right / b);
    if (out.right < a - 1 && a != b)
        ++out.right;
}

void sysutil::CropRect(URect& r, const URect& bounds)
{
    if (bounds.left >= bounds.right || bounds.top >= bounds.bottom)
        return;
    if (r.left < bounds.left) {
        r.left = bounds.left;
        if (r.left >= r.right)
            r.right = r.left + 1;
    }
    if (bounds.right < r.right) {
        r.right = bounds.right;
        if (r.left >= r.right)
            r.left = r.right - 1;
    }
    if (r.top < bounds.top) {
        r.top = bounds.top;
        if (r.top >= r.bottom)
            r.bottom = r.top + 1;
    }
    if (bounds.bottom < r.bottom) {
        r.bottom = bounds.bottom;
        if (r.top >= r.bottom)
            r.top = r.bottom - 1;
    }
}

void sysutil::InvertImage(std::uint32_t* pixels, int width, int height)
{
    InvertImageB(reinterpret_cast<std::uint8_t*>(pixels), std::abs(width), std::abs(height), 4);
}

void sysutil::InvertImageB(std::uint8_t* bytes, int width, int height, int bytesPerPixel)
{
    if (!validImage(bytes, width, height, bytesPerPixel))
        return;
    swapRows(bytes, static_cast<std::size_t>(width) * bytesPerPixel, height);
}

void sysutil::MirrorImage(std::uint32_t* pixels, int width, int height)
{
    MirrorImageB(reinterpret_cast<std::uint8_t*>(pixels), std::abs(width), std::abs(height), 4);
}

void sysutil::MirrorImageB(std::uint8_t* bytes, int width, int height, int bytesPerPixel)
{
    if (!validImage(bytes, width, height, bytesPerPixel))
        return;
    mirrorRows(bytes, width, height, static_cast<std::size_t>(bytesPerPixel));
}

double sysutil::RawTeeToTemperature(int raw)
{
    const double r = raw;
    return 0.00074594 * r * r - 3.4837 * r + 4084.5;
}

double sysutil::RawMiniTeeToTemperature(int raw)
{
    const double r = raw;
    return 0.0029365 * r * r - 13.113 * r + 14665.2;
}

double sysutil::RawTnTeeToPhase(int raw)
{
    return 0.06684 * raw - 43.04;
}

double sysutil::RawMiniTnTeeToPhase(int raw)
{
    return 0.0686 * raw - 29.23;
}

int sysutil::TemperatureToRawTnTee(double temperature)
{
    return smallerRoot(0.00074594, 3.4837, 4084.5, temperature);
}

int sysutil::TemperatureToRawMiniTnTee(double temperature)
{
    return smallerRoot(0.0029365, 13.113, 14665.2, temperature);
}

bool sysutil::readLineOfTextFromFile(std::FILE* file, std::string& line)
{
    line.clear();
    if (file == nullptr)
        return false;
    for (;;) {
        const int byte = std::fgetc(file);
        if (byte == EOF)
            return false;
        if (byte == '\n')
            return true;
        line.push_back(static_cast<char>(byte));
    }
}
