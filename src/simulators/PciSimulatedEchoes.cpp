#include "simulators/PciSimulatedEchoes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <tuple>

namespace simulators {

namespace {

constexpr double kTick = 25e-9;           // receive timing and sampling
constexpr double kDelayTick = 12.5e-9;    // transmit delays
constexpr double kGainStep = 385.0;       // µm of depth per gain point
constexpr double kGainRange = 48.0;       // dB over the 12-bit analog code
constexpr double kDigitalRange = 24.0;    // dB over 1024 codes of the digital half, bits 16-29
constexpr double kDigitalFull = 1024.0;
// The front end's noise, as a real one's: each element's own at its input,
// ahead of the analog gain (counts at 0 dB of it, root mean square), which
// the receive aperture sums as noise sums; and the converter's after that
// gain, before the digital. A 3.5 MHz probe's speckle stays above the sum
// to about 150 mm of the 0.5 dB/cm/MHz phantom.
constexpr double kElementNoise = 0.3;
constexpr double kConverterNoise = 0.1;
constexpr double kFocusMargin = 2000;     // µm beyond a line's samples that its focusing covers

uint64_t mix(uint64_t v)
{
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdULL;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ULL;
    v ^= v >> 33;
    return v;
}

// The seeded noise from `at` on, `count` samples, handed to `each` in runs
// (the first sample's index, the run's noise, its length): it wraps at the
// table's end.
template <typename Each>
void seededNoise(const std::vector<float>& noise, size_t at, size_t count, const Each& each)
{
    for (size_t k = 0; k < count; at = 0) {
        const size_t run = std::min(count - k, noise.size() - at);
        each(k, noise.data() + at, run);
        k += run;
    }
}

// Signal plus the converter's noise as converted, times the digital gain,
// rounded to 16 bits; the samples clipped. Free of branches, so that it
// runs a vector at a time.
uint32_t quantise(const float* rf, const float* noise, const float* digital, int32_t* samples, size_t n)
{
    uint32_t clips = 0;
    constexpr auto converter = static_cast<float>(kConverterNoise);
    for (size_t k = 0; k < n; ++k) {
        const float v = (rf[k] + converter * noise[k]) * digital[k];
        clips += static_cast<uint32_t>(v > 32767.0f) + static_cast<uint32_t>(v < -32768.0f);
        const float c = std::min(std::max(v, -32768.0f), 32767.0f);
        samples[k] = static_cast<int32_t>(c + std::copysign(0.5f, c));
    }
    return clips;
}

} // namespace

PciSimulatedEchoes::PciSimulatedEchoes(const PciSimulatedPhantom& phantom, PciSimulatedProbeGeometry probe,
                                       int revision)
    : phantom_(phantom), probe_(probe), decoder_(revision), noise_(kNoiseSamples)
{
    // The sum of two uniforms: a cheap, bounded noise, the same for the same seed.
    const uint64_t seed = mix(phantom.seed());
    for (size_t k = 0; k < kNoiseSamples; ++k) {
        const uint64_t r = mix(seed + k);
        const double uniforms = static_cast<double>((r & 0xFFFF) + ((r >> 16) & 0xFFFF)) / 65535.0;
        noise_[k] = static_cast<float>(2.45 * (uniforms - 1.0)); // of unit deviation
    }
}

double PciSimulatedEchoes::elementAngle(double element) const
{
    return probe_.radius > 0 ? (element - (probe_.elements - 1) / 2.0) * probe_.pitch / probe_.radius : 0.0;
}

std::pair<double, double> PciSimulatedEchoes::elementPlace(double element) const
{
    if (probe_.radius <= 0)
        return {(element - (probe_.elements - 1) / 2.0) * probe_.pitch, 0.0};
    const double phi = elementAngle(element);
    return {probe_.radius * std::sin(phi), probe_.radius * std::cos(phi) - probe_.radius};
}

void PciSimulatedEchoes::KeepPatternsOf(PciSimulatedEchoes& before)
{
    // Kept within bounds when tables keep bringing rows of their own.
    constexpr size_t kMostPatterns = 4096;
    if (before.probe_.pitch == probe_.pitch && before.patterns_.size() <= kMostPatterns)
        patterns_.swap(before.patterns_);
}

PciSimulatedBeam PciSimulatedEchoes::beam(const PciSimulatedRayline& line, const PciSimulatedRayline& previous,
                                          const std::vector<uint32_t>& transmit,
                                          const std::vector<uint32_t>* delay) const
{
    PciSimulatedBeam beam;
    beam.decimation = 1u << line.rfDecim;
    beam.firstTick = static_cast<double>(line.tempoRf) - line.enableReception - line.loadValueDl;
    const size_t size = decoder_.blockWords();
    if (size == 0 || previous.baseShoot + size > transmit.size()) {
        beam.problem = "no shoot block at " + std::to_string(previous.baseShoot);
        return beam;
    }
    PciSimulatedShoot shoot = decoder_.decode(transmit.data() + previous.baseShoot);
    beam.frequency = shoot.frequency();
    // Channels are elements; a channel past the probe's last element drives
    // nothing (a probe of fewer elements than channels leaves them
    // unconnected), so the beam is what the probe's own elements fire.
    std::erase_if(shoot.active, [this](const auto& c) { return c.channel >= probe_.elements; });
    if (shoot.active.empty() || beam.frequency <= 0) {
        beam.problem = "shoot at " + std::to_string(previous.baseShoot) + " fires no element of the probe";
        return beam;
    }
    double sumE = 0;
    int first = probe_.elements, last = -1;
    for (const auto& c : shoot.active) {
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
    std::tie(beam.x, beam.z) = elementPlace(centre);
    const double theta = elementAngle(centre) + std::asin(beam.sinSteer);
    beam.dirX = std::sin(theta);
    beam.dirZ = std::cos(theta);
    beam.aperture = (last - first + 1) * probe_.pitch;
    beam.valid = true;
    if (delay)
        beam.focusing = focusing(beam, centre, shoot, line, *delay);
    return beam;
}

std::shared_ptr<const PciSimulatedFocusing> PciSimulatedEchoes::focusing(const PciSimulatedBeam& beam, double centre,
                                                                        const PciSimulatedShoot& shoot,
                                                                        const PciSimulatedRayline& line,
                                                                        const std::vector<uint32_t>& delay) const
{
    PciSimulatedFocusDecoder::Record record;
    if (line.countDl + 1 != PciSimulatedFocusDecoder::kRecordWords ||
        !PciSimulatedFocusDecoder::decode(delay, line.baseDl, record))
        return nullptr;
    // Where an element lies against the beam: down its axis and beside it.
    const auto against = [&](double element) {
        const auto [x, z] = elementPlace(element);
        const double rx = x - beam.x, rz = z - beam.z;
        return std::make_pair(rx * beam.dirX + rz * beam.dirZ, rx * beam.dirZ - rz * beam.dirX);
    };
    std::vector<PciSimulatedFocusing::Transmitter> transmitters;
    for (const auto& c : shoot.active) {
        const auto [along, across] = against(c.channel);
        transmitters.push_back({across, along, static_cast<double>(c.delay)});
    }
    // The receive multiplexer gives channel h the element of h's place among
    // every 32 or 64 (as many as the record serves) nearest the shoot's centre.
    const bool upper = std::any_of(record.begin() + 32, record.end(), [](const auto& c) { return c.weight > 0; });
    const int channels = upper ? 64 : 32;
    std::vector<PciSimulatedFocusing::Receiver> receivers;
    for (int h = 0; h < channels; ++h) {
        const PciSimulatedFocusDecoder::Channel& channel = record[static_cast<size_t>(h)];
        const double element = h + channels * std::round((centre - h) / channels);
        if (channel.weight == 0 || element < 0 || element >= probe_.elements)
            continue;
        const auto [along, across] = against(element);
        receivers.push_back({across, along, channel});
    }
    if (receivers.empty())
        return nullptr;
    const double sound = phantom_.sound();
    const double umPerTick = sound * 1e6 * kTick / 2.0;
    const double window = 2.0 * line.samples * beam.decimation;
    const double nearest = std::max(0.0, beam.firstTick * umPerTick - kFocusMargin);
    const double farthest = (beam.firstTick + window) * umPerTick + kFocusMargin;
    const auto patterns = [this](const std::vector<double>& positions, const std::vector<double>& weights) {
        // Rows alike but for where they sit share a pattern.
        std::vector<int64_t> key;
        key.reserve(2 * positions.size());
        for (size_t e = 0; e < positions.size(); ++e) {
            key.push_back(std::llround(positions[e] - positions.front()));
            key.push_back(std::llround(weights[e] * 256));
        }
        auto& pattern = patterns_[key];
        if (!pattern)
            pattern = std::make_shared<const PciSimulatedAperture>(positions, weights, probe_.pitch);
        return pattern;
    };
    const PciSimulatedFocusing::Medium medium{sound, sound * 1e6 / beam.frequency};
    // Lines alike in every input (the lines of an ensemble, a line seen
    // again in another frame of the pass) share one focusing: its inputs
    // bit for bit, so that a shared one is the one each would have built.
    std::vector<uint64_t> key;
    key.reserve(4 + 3 * transmitters.size() + 11 * receivers.size());
    const auto put = [&key](double v) { key.push_back(std::bit_cast<uint64_t>(v)); };
    put(medium.sound);
    put(medium.wavelength);
    put(nearest);
    put(farthest);
    for (const PciSimulatedFocusing::Transmitter& t : transmitters) {
        put(t.across);
        put(t.along);
        put(t.delay);
    }
    key.push_back(receivers.size());
    for (const PciSimulatedFocusing::Receiver& r : receivers) {
        put(r.across);
        put(r.along);
        key.push_back(uint64_t{r.channel.startDepth} << 32 | r.channel.weight);
        put(r.channel.startDelay);
        for (double slope : r.channel.slopes)
            put(slope);
        put(r.channel.focusDelay);
    }
    auto& kept = focusings_[key];
    if (!kept)
        kept = std::make_shared<const PciSimulatedFocusing>(transmitters, receivers, medium, nearest, farthest,
                                                            patterns);
    return kept;
}

void PciSimulatedEchoes::synthesise(const PciSimulatedBeam& beam, const PciSimulatedRayline& line, size_t lineIndex,
                                    const std::vector<uint32_t>& coefficient, uint32_t* out, uint64_t& clipped)
{
    const size_t count = 2 * static_cast<size_t>(line.samples);
    rf_.assign(count, 0.0f);
    if (beam.valid && count > 0)
        addEchoes(beam, count);
    // Each line reads the phantom's noise from its own seeded offsets on,
    // one for the elements' noise and one for the converter's.
    const uint64_t lineSeed = mix(phantom_.seed() * 0x9E3779B97F4A7C15ULL + lineIndex);
    addInputNoise(beam, lineSeed & (kNoiseSamples - 1));
    applyGain(beam, line, coefficient);
    samples_.resize(count);
    seededNoise(noise_, (lineSeed >> 32) & (kNoiseSamples - 1), count, [&](size_t k, const float* noise, size_t run) {
        clipped += quantise(rf_.data() + k, noise, digital_.data() + k, samples_.data() + k, run);
    });
    // Two 16-bit samples a word, the earlier one in the low half.
    for (size_t w = 0; w < line.samples; ++w)
        out[w] = static_cast<uint16_t>(samples_[2 * w]) |
                 static_cast<uint32_t>(static_cast<uint16_t>(samples_[2 * w + 1])) << 16;
}

void PciSimulatedEchoes::addInputNoise(const PciSimulatedBeam& beam, size_t at)
{
    // The aperture's share of an element's noise at each sample's depth: by
    // the focus record's channels open there, else the shoot's elements
    // alike; a noise line hears one element's.
    share_.resize(rf_.size());
    const PciSimulatedFocusing* focusing = beam.focusing.get();
    if (focusing) {
        const double umPerTick = phantom_.sound() * 1e6 * kTick / 2.0;
        for (size_t k = 0; k < share_.size(); ++k)
            share_[k] = focusing->noiseShare((beam.firstTick + static_cast<double>(k) * beam.decimation) * umPerTick);
    } else {
        const double channels = beam.valid ? std::max(1.0, std::round(beam.aperture / probe_.pitch)) : 1.0;
        std::fill(share_.begin(), share_.end(), static_cast<float>(1 / std::sqrt(channels)));
    }
    constexpr auto element = static_cast<float>(kElementNoise);
    seededNoise(noise_, at, rf_.size(), [&](size_t k, const float* noise, size_t run) {
        for (size_t j = 0; j < run; ++j)
            rf_[k + j] += element * share_[k + j] * noise[j];
    });
}

void PciSimulatedEchoes::applyGain(const PciSimulatedBeam& beam, const PciSimulatedRayline& line,
                                   const std::vector<uint32_t>& coefficient)
{
    // The curve holds a point per 385 µm of depth: the samples go by in
    // runs of one gain, a hundred runs a line.
    const double umPerTick = phantom_.sound() * 1e6 * kTick / 2.0;
    const double firstPoint = beam.firstTick * umPerTick / kGainStep;
    const double pointsPerSample = beam.decimation * umPerTick / kGainStep;
    const auto count = static_cast<double>(rf_.size());
    digital_.resize(rf_.size());
    size_t k = 0;
    while (k < rf_.size()) {
        const auto point = static_cast<uint32_t>(std::clamp(firstPoint + static_cast<double>(k) * pointsPerSample, 0.0,
                                                            static_cast<double>(line.countGain)));
        size_t end = rf_.size();
        if (point < line.countGain)
            end = static_cast<size_t>(std::clamp(std::ceil((point + 1 - firstPoint) / pointsPerSample),
                                                 static_cast<double>(k + 1), count));
        const size_t word = static_cast<size_t>(line.baseGain) + point;
        const uint32_t coded = word < coefficient.size() ? coefficient[word] : 0;
        const uint32_t code = coded & 0xFFF;
        const uint32_t digitalCode = (coded >> 16) & 0x3FFF;
        const auto gain = static_cast<float>(std::pow(10.0, code / 4095.0 * kGainRange / 20.0));
        const auto digital = static_cast<float>(std::pow(10.0, digitalCode / kDigitalFull * kDigitalRange / 20.0));
        for (; k < end; ++k) {
            rf_[k] *= gain;
            digital_[k] = digital;
        }
    }
}

void PciSimulatedEchoes::addEchoes(const PciSimulatedBeam& beam, size_t count)
{
    const double c = phantom_.sound() * 1e6; // µm/s
    // Depth of a sample: round trip in ticks × c / 80 MHz.
    const double umPerTick = c * kTick / 2.0;
    const double step = beam.decimation;
    const double f = beam.frequency;
    if (!pulse_ || pulse_->frequency() != f || pulse_->samplePeriod() != kTick * step)
        pulse_.emplace(f, kTick * step);
    const PciSimulatedPulse& pulse = *pulse_;
    const double margin = pulse.reach() * step * umPerTick;
    const double nearest = std::max(0.0, beam.firstTick * umPerTick - margin);
    const double farthest = (beam.firstTick + static_cast<double>(count) * step) * umPerTick + margin;
    if (farthest <= 0)
        return;
    const double widthPerDepth = 0.7 * (c / f) / beam.aperture;
    const double attenuation = 0.5 * (f / 1e6) * 2.0 / 1e4 / 20.0 * std::numbers::ln10; // neper per µm
    const PciSimulatedFocusing* focusing = beam.focusing.get();
    const double reach = focusing ? focusing->reach() : 3.0 * std::max(widthPerDepth * farthest, probe_.pitch);
    // Only scatterers in the band the beam reaches count; its x extent
    // (x = axial × dirX + lateral × dirZ) bounds the search in the
    // phantom's x order.
    const double side = reach * std::abs(beam.dirZ);
    const double xFrom = beam.x + std::min(nearest * beam.dirX, farthest * beam.dirX) - side;
    const double xTo = beam.x + std::max(nearest * beam.dirX, farthest * beam.dirX) + side;
    const auto length = static_cast<long>(pulse.length());
    const auto add = [&](const PciSimulatedScatterer& p) {
        const double rx = p.x - beam.x;
        const double rz = p.z - beam.z;
        const double axial = rx * beam.dirX + rz * beam.dirZ;
        if (axial <= 0 || axial < nearest || axial > farthest)
            return;
        const double lateral = rx * beam.dirZ - rz * beam.dirX;
        float weight = 0;
        if (focusing) {
            const float profile = std::abs(lateral) < reach ? focusing->weight(axial, lateral) : 0.0f;
            if (profile == 0)
                return;
            weight = static_cast<float>(p.amplitude * profile * std::exp(-attenuation * axial));
        } else {
            const double width = std::max(widthPerDepth * axial, probe_.pitch);
            if (std::abs(lateral) > 3.0 * width)
                return;
            weight = static_cast<float>(
                p.amplitude * std::exp(-0.5 * lateral * lateral / (width * width) - attenuation * axial));
        }
        const PciSimulatedPulse::Placement echo = pulse.place((axial / umPerTick - beam.firstTick) / step);
        const long from = std::max(0L, echo.first);
        const long to = std::min(static_cast<long>(count), echo.first + length);
        for (long k = from; k < to; ++k)
            rf_[static_cast<size_t>(k)] += weight * echo.row[k - echo.first];
    };
    const std::vector<PciSimulatedScatterer>& still = stillAt(beam.frame);
    const auto addStill = [&] {
        auto p = std::lower_bound(still.begin(), still.end(), xFrom,
                                  [](const PciSimulatedScatterer& s, double x) { return s.x < x; });
        for (; p != still.end() && p->x <= xTo; ++p)
            add(*p);
    };
    if (&still == &phantom_.scatterers())
        stillEchoes(beam, addStill);
    else
        addStill();
    movingAt(beam, xFrom, xTo);
    for (const PciSimulatedScatterer& m : moving_)
        add(m);
}

template <typename Add>
void PciSimulatedEchoes::stillEchoes(const PciSimulatedBeam& beam, const Add& add)
{
    const std::vector<PciSimulatedScatterer>& still = phantom_.scatterers();
    const BeamKey key{beam.x,         beam.z,        beam.dirX,    beam.dirZ,    beam.aperture,
                      beam.frequency, beam.firstTick, beam.decimation, beam.focusing.get(), rf_.size(),
                      still.data(),   still.size()};
    if (const auto kept = stillEchoes_.find(key); kept != stillEchoes_.end()) {
        std::copy(kept->second.rf.begin(), kept->second.rf.end(), rf_.begin());
        return;
    }
    add();
    if (keptSamples_ + rf_.size() > kKeptSamples)
        return;
    stillEchoes_.emplace(key, KeptEchoes{beam.focusing, rf_});
    keptSamples_ += rf_.size();
}

const std::vector<PciSimulatedScatterer>& PciSimulatedEchoes::stillAt(uint64_t frame)
{
    const PciSimulatedMotion& motion = phantom_.motion();
    const double strain = motion.strainAt(frame);
    if (strain == 0)
        return phantom_.scatterers();
    if (compressedFrame_ != frame) {
        // Compression moves scatterers only in depth: the x order holds.
        compressed_ = phantom_.scatterers();
        for (PciSimulatedScatterer& p : compressed_)
            p.z = motion.compress(p.x, p.z, strain);
        compressedFrame_ = frame;
    }
    return compressed_;
}

void PciSimulatedEchoes::movingAt(const PciSimulatedBeam& beam, double xFrom, double xTo)
{
    moving_.clear();
    const PciSimulatedMotion& motion = phantom_.motion();
    const double strain = motion.strainAt(beam.frame);
    motion.bloodAt(beam.time, strain, xFrom, xTo, moving_);
    for (const PciSimulatedMotion::Wall& wall : motion.walls()) {
        // A layer echoes from where the axis crosses it, or from its end
        // nearer the axis.
        const double z = motion.wallDepth(wall, beam.time);
        const double along = beam.dirZ > 0 ? (z - beam.z) / beam.dirZ : 0.0;
        const double x = std::clamp(beam.x + along * beam.dirX, wall.x1, wall.x2);
        moving_.push_back({x, motion.compress(x, z, strain), wall.amplitude});
    }
}

} // namespace simulators
