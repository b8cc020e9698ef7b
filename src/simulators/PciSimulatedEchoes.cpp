#include "simulators/PciSimulatedEchoes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simulators {

namespace {

constexpr double kTick = 25e-9;           // receive timing and sampling
constexpr double kDelayTick = 12.5e-9;    // transmit delays
constexpr double kGainStep = 385.0;       // µm of depth per gain point
constexpr double kGainRange = 48.0;       // dB over the 12-bit analog code
constexpr double kNoise = 2.0;            // counts, after the gain

uint64_t mix(uint64_t v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ULL;
    v ^= v >> 33;
    return v;
}

} // namespace

PciSimulatedEchoes::PciSimulatedEchoes(const PciSimulatedPhantom& phantom, PciSimulatedProbeGeometry probe,
                                       int revision)
    : phantom_(phantom), probe_(probe), decoder_(revision)
{
}

double PciSimulatedEchoes::elementAngle(double element) const
{
    return probe_.radius > 0 ? (element - (probe_.elements - 1) / 2.0) * probe_.pitch / probe_.radius : 0.0;
}

PciSimulatedBeam PciSimulatedEchoes::beam(const PciSimulatedRayline& line, const PciSimulatedRayline& previous,
                                          const std::vector<uint32_t>& transmit) const
{
    PciSimulatedBeam beam;
    beam.decimation = 1u << line.rfDecim;
    beam.firstTick = static_cast<double>(line.tempoRf) - line.enableReception - line.loadValueDl;
    const size_t size = decoder_.blockWords();
    if (size == 0 || previous.baseShoot + size > transmit.size()) {
        beam.problem = "no shoot block at " + std::to_string(previous.baseShoot);
        return beam;
    }
    const PciSimulatedShoot shoot = decoder_.decode(transmit.data() + previous.baseShoot);
    beam.frequency = shoot.frequency();
    if (shoot.active.empty() || beam.frequency <= 0) {
        beam.problem = "shoot at " + std::to_string(previous.baseShoot) + " fires nothing";
        return beam;
    }
    // Channels are elements; one past the probe means a transmit wrap this
    // model does not follow.
    double sumE = 0;
    int first = probe_.elements, last = -1;
    for (const auto& c : shoot.active) {
        if (c.channel >= probe_.elements) {
            beam.problem = "channel " + std::to_string(c.channel) + " beyond the probe's elements";
            return beam;
        }
        first = std::min(first, c.channel);
        last = std::max(last, c.channel);
        sumE += c.channel;
    }
    const double n = static_cast<double>(shoot.active.size());
    const double centre = sumE / n;
    // Least-squares slope of the delays over the element position along the row.
    double meanD = 0;
    for (const auto& c : shoot.active)
        meanD += c.delay;
    meanD /= n;
    double sxx = 0, sxd = 0;
    for (const auto& c : shoot.active) {
        const double dx = (c.channel - centre) * probe_.pitch;
        sxx += dx * dx;
        sxd += dx * (c.delay - meanD);
    }
    const double slope = sxx > 0 ? sxd / sxx : 0.0; // ticks per µm
    beam.sinSteer = std::clamp(slope * kDelayTick * phantom_.sound() * 1e6, -1.0, 1.0);
    const double phi = elementAngle(centre);
    if (probe_.radius > 0) {
        beam.x = probe_.radius * std::sin(phi);
        beam.z = probe_.radius * std::cos(phi) - probe_.radius;
    } else {
        beam.x = (centre - (probe_.elements - 1) / 2.0) * probe_.pitch;
    }
    const double theta = phi + std::asin(beam.sinSteer);
    beam.dirX = std::sin(theta);
    beam.dirZ = std::cos(theta);
    beam.aperture = (last - first + 1) * probe_.pitch;
    beam.valid = true;
    return beam;
}

void PciSimulatedEchoes::synthesise(const PciSimulatedBeam& beam, const PciSimulatedRayline& line, size_t lineIndex,
                                    const std::vector<uint32_t>& coefficient, uint32_t* out, uint64_t& clipped) const
{
    // Two 16-bit samples a word, the earlier one in the low half.
    const size_t count = 2 * static_cast<size_t>(line.samples);
    std::vector<float> rf(count, 0.0f);
    const double c = phantom_.sound() * 1e6; // µm/s
    // Depth of a sample: round trip in ticks × c / 80 MHz.
    const double umPerTick = c * kTick / 2.0;
    const double step = beam.decimation;
    if (beam.valid && count > 0) {
        const double f = beam.frequency;
        const double lambda = c / f;
        const double sigma = 0.5 / f / kTick / step; // samples: a two-cycle window
        const double reach = 3.0 * sigma;
        const double phasePerSample = 2.0 * std::numbers::pi * f * kTick * step;
        const double attenuation = 0.5 * (f / 1e6) * 2.0 / 1e4 / 20.0 * std::numbers::ln10; // neper per µm
        const double firstDepth = beam.firstTick * umPerTick;
        const double lastDepth = (beam.firstTick + static_cast<double>(count) * step) * umPerTick;
        for (const PciSimulatedPhantom::Point& p : phantom_.scatterers()) {
            const double rx = p.x - beam.x;
            const double rz = p.z - beam.z;
            const double axial = rx * beam.dirX + rz * beam.dirZ;
            if (axial <= 0 || axial < firstDepth - reach * step * umPerTick ||
                axial > lastDepth + reach * step * umPerTick)
                continue;
            const double lateral = rx * beam.dirZ - rz * beam.dirX;
            const double width = std::max(0.7 * lambda * axial / beam.aperture, probe_.pitch);
            if (std::abs(lateral) > 3.0 * width)
                continue;
            const double weight = p.amplitude * std::exp(-0.5 * lateral * lateral / (width * width)) *
                                  std::exp(-attenuation * axial);
            const double at = (axial / umPerTick - beam.firstTick) / step;
            const auto from = static_cast<long>(std::max(0.0, std::ceil(at - reach)));
            const auto to = static_cast<long>(std::min(static_cast<double>(count) - 1, std::floor(at + reach)));
            for (long k = from; k <= to; ++k) {
                const double d = static_cast<double>(k) - at;
                rf[static_cast<size_t>(k)] += static_cast<float>(
                    weight * std::exp(-0.5 * d * d / (sigma * sigma)) * std::cos(phasePerSample * d));
            }
        }
    }
    const uint64_t seed = mix(phantom_.seed() * 0x9E3779B97F4A7C15ULL + lineIndex);
    for (size_t k = 0; k < count; ++k) {
        const double depth = (beam.firstTick + static_cast<double>(k) * step) * umPerTick;
        const auto point = static_cast<uint32_t>(std::clamp(depth / kGainStep, 0.0, static_cast<double>(line.countGain)));
        const size_t word = static_cast<size_t>(line.baseGain) + point;
        const uint32_t code = word < coefficient.size() ? coefficient[word] & 0xFFF : 0;
        const double gain = std::pow(10.0, code / 4095.0 * kGainRange / 20.0);
        const uint64_t r = mix(seed + k);
        // The sum of two uniforms: a cheap, bounded, seeded noise.
        const double noise = ((r & 0xFFFF) + ((r >> 16) & 0xFFFF)) / 65535.0 - 1.0;
        double v = rf[k] * gain + kNoise * 2.45 * noise;
        if (v > 32767 || v < -32768) {
            ++clipped;
            v = std::clamp(v, -32768.0, 32767.0);
        }
        const auto sample = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v)));
        if (k % 2 == 0)
            out[k / 2] = sample;
        else
            out[k / 2] |= static_cast<uint32_t>(sample) << 16;
    }
}

} // namespace simulators
