/*
 * Forecasts, as a share of the fastest blood's shift, where the reader places a strip's envelope,
 * by synthesising that strip and reading it back. The static `lay` fills the gate's table `along`
 * first, because the constructor copies the gate and `valid` refuses one with fewer than two
 * entries. `follow` then asks `strip` for successive sweeps; `strip` turns the powers from
 * `spectra` into grey levels, and `follow` reads each image with `readEnvelope`. The const methods
 * keep nothing between calls, so each strip depends only on its arguments, the copied settings and
 * the phantom's motion.
 */
#include "lumbo-image/predictions/EnvelopeForecast.h"

#include "lumbo-image/checks/MotionFit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace lumbo_image {

namespace {

// A scatterer echoes from this far across the line, in the beam's widths.
constexpr double kEchoWidths = 1.5;

} // namespace

EnvelopeForecast::EnvelopeForecast(const GateBlood& gate, const StripDrawing& drawing)
    : m_gate(gate), m_drawing(drawing)
{
}

// Samples the sum of one Gaussian per tap at quarter-σ steps, the taps centred on the gate's
// middle and 3σ kept past the outermost. With one tap and a wavelength of 400 µm, σ is 100, `step`
// 25 and `from` -300, giving 25 entries up to +300.
void EnvelopeForecast::lay(GateBlood& gate, const std::vector<double>& taps, double sampleRate, double sound,
                           double wavelength)
{
    // Cleared before the checks, so refused input leaves an empty table, which `valid` rejects,
    // and not an earlier gate's. The check for empty taps also keeps `taps.size() - 1` from
    // wrapping below.
    gate.along.clear();
    if (taps.empty() || !(sampleRate > 0) || !(wavelength > 0))
        return;
    // The two-cycle pulse's Gaussian envelope: σ a quarter wavelength of
    // range, there and back.
    const double sigma = wavelength / 4, spacing = sound * 1e6 / (2 * sampleRate);
    const double half = (taps.size() - 1) * spacing / 2;
    gate.step = sigma / 4;
    gate.from = -half - 3 * sigma;
    for (double r = gate.from; r <= half + 3 * sigma; r += gate.step) {
        double sum = 0;
        for (std::size_t i = 0; i < taps.size(); ++i) {
            const double off = (r - (static_cast<double>(i) * spacing - half)) / sigma;
            sum += taps[i] * std::exp(-0.5 * off * off);
        }
        gate.along.push_back(sum);
    }
    // Compared by magnitude, since taps of either sign can make the largest entry a negative one;
    // the division then brings that magnitude to 1.
    const double peak = *std::max_element(gate.along.begin(), gate.along.end(),
                                          [](double a, double b) { return std::abs(a) < std::abs(b); });
    for (double& value : gate.along)
        value /= std::abs(peak);
}

bool EnvelopeForecast::valid() const
{
    // Shift, period, width and wavelength are divisors further on, and two entries are the least
    // that `spectra` can interpolate between. `strip` and `follow` test this before any work.
    return m_gate.phantom != nullptr && m_drawing.shift > 0 && m_drawing.prp > 0 && m_gate.fastest > 0 &&
           m_gate.along.size() > 1 && m_gate.width > 0 && m_gate.wavelength > 0;
}

std::vector<std::vector<double>> EnvelopeForecast::spectra(int width, int bins, double start) const
{
    const StripDrawing& d = m_drawing;
    const GateBlood& g = m_gate;
    const int taps = std::clamp(d.taps, 2, bins);
    // The bins share out one pulse repetition frequency: at a `prp` of 0.0002 s, 100 bins are 50
    // Hz each.
    const double binHz = 1 / (d.prp * bins);
    // What the wall filter leaves of each bin, towards the flow from no
    // shift: none within its leavings about no shift.
    std::vector<double> passed(static_cast<std::size_t>(bins), 0.0);
    for (int k = 0; k < bins; ++k) {
        // Bins past the middle stand for negative shifts, so the distance from no shift is taken
        // the shorter way round: of 128 bins, bin 120 lies 8 from zero, as bin 8 does, and both
        // are filtered alike.
        const double u = std::min(k, bins - k) * binHz / d.shift;
        // `u > 0` keeps bin 0 out of the division even where `from` is 0. The factor multiplies
        // power, not amplitude, so it is a half at the cut-off.
        if (u >= d.from && u > 0)
            passed[static_cast<std::size_t>(k)] = 1 / (1 + std::pow(d.wallFilter / u, 2 * std::max(d.wallOrder, 1)));
    }
    // A Hann window, falling to zero at both ends: five taps weigh 0, 0.5, 1, 0.5, 0.
    std::vector<double> window(static_cast<std::size_t>(taps));
    for (int i = 0; i < taps; ++i)
        window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (taps - 1));
    std::vector<std::complex<double>> twiddle(static_cast<std::size_t>(bins));
    for (int q = 0; q < bins; ++q)
        twiddle[static_cast<std::size_t>(q)] = std::polar(1.0, -2 * std::numbers::pi * q / bins);
    // Each pulse's echo, taken once: the columns' windows overlap. The blood
    // is the board's own where each pulse finds it, fresh blood coming in
    // at the vessel's start as the board lets it, however far a fast flow
    // goes in a window.
    const int perColumn = std::max(d.perColumn, 1);
    // The last column starts at (width - 1) * perColumn and still needs a whole window: 3 columns
    // of 4 pulses with 16 taps take 24 pulses, the last reading 8 to 23.
    const auto pulses = static_cast<std::size_t>((width - 1) * perColumn + taps);
    const double gateEnd = g.from + g.step * static_cast<double>(g.along.size() - 1);
    const double alongReach = std::max(-g.from, gateEnd), acrossReach = kEchoWidths * g.width;
    // Half the x extent of the tilted rectangle that the gate and beam cover. It only bounds the
    // request for blood; the exact test along and across the line follows for each scatterer.
    const double xReach = alongReach * std::abs(g.dirX) + acrossReach * std::abs(g.dirZ);
    std::vector<std::complex<double>> echo(pulses);
    std::vector<simulators::PciSimulatedScatterer> blood;
    for (std::size_t pulse = 0; pulse < pulses; ++pulse) {
        blood.clear();
        g.phantom->motion().bloodAt(start + static_cast<double>(pulse) * d.prp, 0, g.x - xReach, g.x + xReach,
                                    blood);
        for (const auto& s : blood) {
            const double dx = s.x - g.x, dz = s.z - g.z;
            const double along = dx * g.dirX + dz * g.dirZ, across = dx * g.dirZ - dz * g.dirX;
            // A fractional index into `along`. It must stay under the last index because the
            // interpolation also reads the next entry: with 25 entries `at` stays below 24, so
            // `below + 1` is at most 24.
            const double at = (along - g.from) / g.step;
            if (at < 0 || at >= static_cast<double>(g.along.size() - 1) || std::abs(across) > acrossReach)
                continue;
            // The gate's sensitivity along the line, the beam's two-way amplitude across it.
            const auto below = static_cast<std::size_t>(at);
            const double gate =
                g.along[below] + (at - static_cast<double>(below)) * (g.along[below + 1] - g.along[below]);
            // Half amplitude (-6 dB) at half a width off the line, and 2^-9, about 0.002, at the
            // 1.5 widths where scatterers are dropped, so the cut there is hardly a step.
            const double beam = std::pow(2.0, -std::pow(2 * across / g.width, 2));
            // The echo's phase follows its path there and back; the flow's
            // side drawn towards positive shifts.
            echo[pulse] +=
                s.amplitude * std::polar(gate * beam, -g.towards * 4 * std::numbers::pi * along / g.wavelength);
        }
    }
    std::vector<std::vector<double>> columns;
    for (int c = 0; c < width; ++c) {
        const auto first = static_cast<std::size_t>(c * perColumn);
        std::vector<double> power(static_cast<std::size_t>(bins));
        for (int k = 0; k < bins; ++k) {
            // A direct Fourier sum over the window. Taking `k * i` modulo `bins` is exact because
            // the twiddles repeat with that period, and fewer taps than bins act as zero padding,
            // giving a smoother spectrum but no finer resolution.
            std::complex<double> sum = 0;
            for (int i = 0; i < taps; ++i)
                sum += window[static_cast<std::size_t>(i)] * echo[first + static_cast<std::size_t>(i)] *
                       twiddle[static_cast<std::size_t>((k * i) % bins)];
            power[static_cast<std::size_t>(k)] = std::norm(sum) * passed[static_cast<std::size_t>(k)];
        }
        columns.push_back(std::move(power));
    }
    return columns;
}

// The size is set only once the black level is known, so the early returns give a default image,
// which `follow` tests for with `empty`.
RgbImage EnvelopeForecast::strip(const StripScale& scale, int width, int height, double start) const
{
    RgbImage image;
    const int bins = scale.bins;
    if (!valid() || bins <= 0 || width <= 0 || height <= 0)
        return image;
    const std::vector<std::vector<double>> columns = spectra(width, bins, start);
    // Averaged as linear power over all the columns, so one black level serves the whole strip and
    // brightness differences between columns survive.
    std::vector<double> mean(static_cast<std::size_t>(bins), 0.0);
    for (const auto& column : columns)
        for (int k = 0; k < bins; ++k)
            mean[static_cast<std::size_t>(k)] += column[static_cast<std::size_t>(k)] / width;
    // Black where the band's mean at its peak stands its level under it.
    const double black = *std::max_element(mean.begin(), mean.end()) * std::pow(10.0, -m_drawing.bandDb / 10);
    if (!(black > 0))
        return image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const double rowsPerBin = static_cast<double>(height) / bins;
    for (int y = 0; y < height; ++y) {
        // Rows become bins counted from the baseline. With 2 rows a bin, baseline 200 and side 1,
        // row 190 gives bin 5 and row 210 gives -5. Flooring puts row 201 in bin -1, where
        // truncation would make bin 0 twice as tall.
        const auto from = static_cast<long>(std::floor((scale.baselineRow - y) * scale.side / rowsPerBin));
        // C++'s remainder keeps the dividend's sign, so `bins` is added and the remainder taken
        // again: -5 of 128 becomes 123.
        const auto bin = static_cast<std::size_t>(((from % bins) + bins) % bins);
        for (int x = 0; x < width; ++x) {
            const double power = columns[static_cast<std::size_t>(x)][bin];
            // Bins the wall filter emptied have no logarithm and are drawn black. At 5.1 grey
            // levels a dB, 20 dB over black gives 102 and white is reached at 50 dB.
            const double grey =
                power > 0 ? std::clamp(m_drawing.greyPerDb * 10 * std::log10(power / black), 0.0, 255.0) : 0.0;
            const auto level = static_cast<std::uint32_t>(std::lround(grey));
            image.pixels[static_cast<std::size_t>(y) * width + x] = level << 16 | level << 8 | level;
        }
    }
    return image;
}

double EnvelopeForecast::share(const StripScale& scale, int width, int height) const
{
    double share = 1;
    return follow(scale, width, height, share) ? share : 1;
}

// `share` is written only on success, so a caller's value survives a false return.
bool EnvelopeForecast::follow(const StripScale& scale, int width, int height, double& share) const
{
    Sweeps read;
    if (!follow(scale, width, height, read))
        return false;
    share = read.peak;
    return true;
}

// Each sweep starts where the last one's columns end. An empty strip ends the forecast at once,
// whereas a sweep with no valid fit or no readable column is merely left out; `read` is untouched
// unless some sweep gave a share.
bool EnvelopeForecast::follow(const StripScale& scale, int width, int height, Sweeps& read) const
{
    if (!valid() || width <= 0 || height <= 0)
        return false;
    // The strip's height spans 1/prp Hz, so this is the fastest's shift in rows: 2000 Hz at 0.0002
    // s over 250 rows is 100 rows, and an envelope 80 rows out reads as 0.8.
    const double shiftRows = m_drawing.shift * m_drawing.prp * height;
    const double columnSeconds = std::max(m_drawing.perColumn, 1) * m_drawing.prp;
    std::vector<double> shares, troughs;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        const RgbImage image = strip(scale, width, height, sweep * width * columnSeconds);
        if (image.empty())
            return false;
        const DopplerEnvelope envelope = readEnvelope(image, scale);
        // Read as the check reads a pulsing strip: the cycle fitted to the
        // envelope, its top the peak, its bottom the trough.
        if (m_gate.vessel.pulses) {
            const SineFit fit = fitAbout(envelope.envelope, m_gate.vessel.periodSeconds / columnSeconds);
            if (fit.valid) {
                // Taking the magnitude keeps peak above trough whichever sign the fit gives: mean
                // 60 and amplitude -20 over 100 rows give 0.8 and 0.4.
                shares.push_back((fit.mean + std::abs(fit.amplitude)) / shiftRows);
                troughs.push_back((fit.mean - std::abs(fit.amplitude)) / shiftRows);
            }
            continue;
        }
        double sum = 0;
        int count = 0;
        // Columns without a reading are NaN, and a single one would spoil the whole mean.
        for (const double rows : envelope.envelope)
            if (!std::isnan(rows)) {
                sum += rows / shiftRows;
                ++count;
            }
        if (count > 0)
            shares.push_back(sum / count);
    }
    if (shares.empty())
        return false;
    // The upper middle value, without averaging: the third smallest of five, and also of four. It
    // reorders its argument.
    const auto median = [](std::vector<double>& values) {
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    // These are iterators into `shares`, so both must be read before `median` moves the values
    // beneath them.
    const auto [lowest, highest] = std::minmax_element(shares.begin(), shares.end());
    read.lowest = *lowest;
    read.highest = *highest;
    read.peak = median(shares);
    read.trough = troughs.empty() ? 0.0 : median(troughs);
    return true;
}

} // namespace lumbo_image
