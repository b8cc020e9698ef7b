#include "lumbo-image/predictions/PulsedWavePrediction.h"
#include "lumbo-image/predictions/ShippedScatterers.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/DisplaySetting.h"
#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <vector>

namespace lumbo_image {

namespace {

// The strip's bins across a whole pulse rate.
constexpr int kBins = 128;
// What the strip's wall filter adds to its cut-off while B images beside it, Hz.
constexpr double kDuplexWallFilter = 100;
// The strip's high-pass, unless an interrupted duplex asks for its own.
constexpr int kWallFilterOrder = 8;
// An interrupted duplex's high-pass under this order is set a hundred Hz
// higher.
constexpr int kDuplexRaisedUnder = 5;
// The spectrum display's shipped "Doppler Gain".
constexpr int kShippedGain = 65;
// The spectral window spans this many columns' pulses at most.
constexpr int kWindowColumns = 4;
// The gate's length and its beam's width are taken in at this many steps.
constexpr int kAlongSteps = 40, kAcrossSteps = 60;
// Across the beam out to this many times its two-way −6 dB width.
constexpr double kAcrossWidths = 1.5;

// The blood the gate takes in: its speeds as shares of the fastest on the
// gate's line, each weighted by the power the beam and the gate's window
// give it there.
double bloodInGate(const PulsedWavePrediction& p, const simulators::PciSimulatedPhantom& phantom,
                   std::vector<double>& shares, std::vector<double>& weights)
{
    double whole = 0, blood = 0;
    const BeamWidth beam = BeamWidth::current();
    for (int k = 0; k <= kAlongSteps; ++k) {
        double x = 0, z = 0;
        const double along = boardAlong(phantom, p.gate.start + p.gate.size * k / kAlongSteps);
        p.fired.position(along, x, z);
        const double width = beam.valid() ? beam.at(along) : 1000.0;
        // The demodulation's window lies over the gate.
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (k + 0.5) / (kAlongSteps + 1));
        for (int a = -kAcrossSteps; a <= kAcrossSteps; ++a) {
            const double off = kAcrossWidths * width * a / kAcrossSteps;
            const double px = x - p.fired.dirZ * off, pz = z + p.fired.dirX * off;
            // Two-way amplitude, half at half the width either side; power its square.
            const double amplitude = std::pow(2.0, -std::pow(2 * off / width, 2));
            whole += window * amplitude * amplitude;
            if (!p.vessel->contains(px, pz))
                continue;
            blood += window * amplitude * amplitude;
            const double speed = p.vessel->peak * (1 - std::pow(p.vessel->offAxis(px, pz) / p.vessel->radius, 2));
            if (speed > 0) {
                shares.push_back(speed / p.fastest);
                weights.push_back(window * amplitude * amplitude);
            }
        }
    }
    return whole > 0 ? blood / whole : 0;
}

// The two-way −6 dB width (µm) of the PW beam at the gate `depth` µm down
// its line: the shoot's own aperture focused there, at the PW frequency,
// with the receive aperture B opens at that depth.
double pulsedBeamWidth(const BeamWidth& beam, const DopplerSpread& spread, double depth, double frequency)
{
    int sound = lumboGetParam("soundvelocity");
    if (sound < 1)
        sound = 1540;
    const int bFrequency = lumboGetParam("B Tx Freq");
    if (!beam.valid() || spread.transmitAperture() <= 0 || frequency <= 0 || bFrequency <= 0)
        return beam.valid() ? beam.at(depth) : 0;
    const double wavelength = sound * 1e6 / frequency;
    // A row weighted alike opens 6 dB down at 1.2 λ z / D, one way; the
    // receive row's width scales with the wavelength.
    const double transmit = 1.2 * wavelength * depth / spread.transmitAperture();
    const double receive = beam.receiveWidth(depth) * bFrequency / frequency;
    return transmit * receive / std::hypot(transmit, receive);
}

// The band's mean at its peak over a right strip's black, dB, of the
// shipped board's blood filling the gate (a 6 mm vessel at 45°) at 25, 40,
// 60, 80 and 100 mm, each probe with its master preset's time gain and the
// shipped display gain; "no band" where its strip showed none.
struct MeasuredReach {
    int probe;
    int timeGain[4]; // "PW TGC (Analog)": start, knee and end levels, knee position
    double db[5];
};
constexpr double kNoBand = -10;
constexpr MeasuredReach kMeasured[] = {
    {1, {10, 90, 100, 60}, {19.6, 18.8, 17.7, 13.7, 5.9}},
    {2, {30, 58, 88, 50}, {30.7, 29.3, 27.4, 25.9, 24.5}},
    {3, {10, 100, 100, 55}, {14.6, 12.1, 7.5, kNoBand, kNoBand}},
};
constexpr double kMeasuredFrom = 25000, kMeasuredStep = 20000, kMeasuredFirstStep = 15000; // µm

// The level the measured table gives at `depth` µm; deeper than it, less
// the echo's whole loss beyond, as nothing more compensates it.
double measuredLevel(const MeasuredReach& reach, double depth, double frequency)
{
    if (depth <= kMeasuredFrom)
        return reach.db[0];
    const double at = depth <= kMeasuredFrom + kMeasuredFirstStep
                          ? (depth - kMeasuredFrom) / kMeasuredFirstStep
                          : 1 + (depth - kMeasuredFrom - kMeasuredFirstStep) / kMeasuredStep;
    const auto below = static_cast<std::size_t>(at);
    if (below + 1 >= std::size(reach.db)) {
        const double last = kMeasuredFrom + kMeasuredFirstStep + kMeasuredStep * (std::size(reach.db) - 2);
        return reach.db[std::size(reach.db) - 1] - kLossDbPerUmHz * frequency * (depth - last);
    }
    const double share = at - static_cast<double>(below);
    return reach.db[below] + share * (reach.db[below + 1] - reach.db[below]);
}

// The least mean level over black (dB) at which a right strip shows the
// band of blood filling `fill` of the gate's beam at the shipped display
// gain. With a shipped probe's own time gain, as measured there; with any
// other, from the least bright of the shipped probes at 25 mm (the small
// linear probe's 14.6 dB) less all the echo's loss deeper, as if no time
// gain compensated it. Less a margin, and the blood's scatterers weaker or
// sparser than the shipped board's.
double leastBandDb(const PulsedWavePrediction& p, const simulators::PciSimulatedPhantom& phantom, double fill)
{
    const double amplitude = std::abs(phantom.speckleAmplitude()), density = phantom.speckleDensity();
    if (fill <= 0 || amplitude <= 0 || density <= 0)
        return -99;
    int timeGain[4] = {};
    const bool readGain = lumboGetParamC("PW TGC (Analog)", timeGain) != 0;
    const int probe = lumboGetCurrentProbeID();
    double level = kMeasured[2].db[0] - kLossDbPerUmHz * p.frequency * std::max(p.gateZ - kMeasuredFrom, 0.0);
    for (const MeasuredReach& reach : kMeasured)
        if (readGain && reach.probe == probe && std::equal(timeGain, timeGain + 4, reach.timeGain))
            level = measuredLevel(reach, p.gateZ, p.frequency);
    return level - kBandLevelMargin + 20 * std::log10(amplitude / kShippedAmplitude) +
           10 * std::log10(density / kShippedDensity) + 10 * std::log10(fill);
}

} // namespace

double firedElement(int position, int density, int elements)
{
    if (density <= 1 || elements <= 0)
        return position;
    const int line = static_cast<int>(static_cast<double>(position) * density / elements);
    return line * (elements - 1.0) / (density - 1.0);
}

GatePlace dopplerGate(const ProbeGeometry& probe)
{
    GatePlace gate;
    gate.line = firedElement(lumboGetParam("M Horizontal Line Pos"),
                             lumboGetParam("B Line Density") + lumboGetParam("B Line Density (Adjust)"),
                             probe.elements());
    gate.start = lumboGetParam("M SV Start");
    gate.size = lumboGetParam("M SV Size");
    probe.position(gate.line, gate.start + gate.size / 2, gate.x, gate.z);
    gate.beam = probe.place(gate.x, gate.z);
    return gate;
}

FiredLine firedLine(const ProbeGeometry& probe, double line, int halfAperture, double focus)
{
    FiredLine fired;
    double focusX = 0, focusZ = 0;
    probe.position(line, focus, focusX, focusZ);
    const int half = std::max(1, halfAperture);
    const int element = static_cast<int>(std::floor(line));
    const int first = std::max(element - half + 1, 0), last = std::min(element + half, probe.elements() - 1);
    probe.position(first <= last ? (first + last) / 2.0 : line, 0, fired.x, fired.z);
    const double dx = focusX - fired.x, dz = focusZ - fired.z, length = std::hypot(dx, dz);
    if (length > 0) {
        fired.dirX = dx / length;
        fired.dirZ = dz / length;
    }
    return fired;
}

std::string PulsedWavePrediction::mismatch() const
{
    if (!sound.differs())
        return {};
    // A shift drawn through the presets' speed instead of the board's.
    const double share = 100 * scaleError();
    return format("the board's sound %.0f m/s, the presets' %.0f: speeds drawn %.1f %% %s", sound.board, sound.presets,
                  std::abs(share), share > 0 ? "fast" : "slow");
}

std::string PulsedWavePrediction::scaleText() const
{
    return format("the scale's %.3f m/s (%.0f Hz) %s the array", drawn(scaleEnd), scaleEnd,
                  cosine >= 0 ? "towards" : "away from");
}

PulsedWavePrediction predictPulsedWave(const ImagedField& field, const simulators::PciSimulatedPhantom& phantom)
{
    PulsedWavePrediction p;
    p.gate = dopplerGate(field.probe);
    p.sound = SoundScale::of(phantom);
    // The picture draws the gate at the presets' speed of sound; the echoes
    // come from as deep as the board's own takes them in that time.
    p.fired = firedLine(field.probe, p.gate.line, DopplerSpread::transmitHalfAperture(p.gate.beam.along),
                        boardAlong(phantom, DopplerSpread::transmitFocus(p.gate.beam.along)));
    p.fired.position(boardAlong(phantom, p.gate.start + p.gate.size / 2), p.gateX, p.gateZ);
    for (const auto& v : phantom.motion().vessels())
        if (!p.vessel && PhantomVessel(v).contains(p.gateX, p.gateZ))
            p.vessel.emplace(v);
    p.frequency = lumboGetParam("PW Tx Freq");
    p.prp = lumboGetParam("PW PRP") * 1e-6;
    if (!lumboGetParamI("PW Baseline", &p.baseline))
        p.baseline = 0;
    if (!p.vessel || p.frequency <= 0 || p.prp <= 0)
        return p;
    p.cosine = p.vessel->cosineTowardsArray(p.fired.dirX, p.fired.dirZ);
    const double cosine = std::max(std::abs(p.cosine), kLeastCosine);
    for (int step = 0; step <= kAlongSteps; ++step) {
        double x = 0, z = 0;
        p.fired.position(boardAlong(phantom, p.gate.start + p.gate.size * step / kAlongSteps), x, z);
        if (p.vessel->contains(x, z))
            p.fastest = std::max(p.fastest,
                                 p.vessel->peak * (1 - std::pow(p.vessel->offAxis(x, z) / p.vessel->radius, 2)));
    }
    // The echoes shift as the board's medium carries them; the strip turns
    // a shift into a speed through the presets' speed of sound.
    p.shift = 2 * p.fastest * 1e-6 * cosine * p.frequency / p.sound.board;
    p.drawnPerHz = p.sound.presets / (2 * p.frequency * cosine);
    // "PW Baseline" bins below the middle: flow towards the array has the
    // bins above the baseline.
    const double binHz = 1 / (p.prp * kBins);
    p.scaleEnd = (kBins / 2.0 + (p.cosine >= 0 ? p.baseline : -p.baseline)) * binHz;
    p.wallFilter = displaySetting(L"Spectrum", L"Wall Filter", 0) / 1000.0 / p.prp + kDuplexWallFilter;
    // The SDK's own filter: "Wall Filter" thousandths of the pulse rate,
    // whole Hz, within half the rate; where B interrupts the strip (frames
    // skipped in a duplex) of the duplex order, raised where that is low.
    const double halfRate = 0.5 / p.prp;
    p.stripFilter = std::min(std::floor(displaySetting(L"Spectrum", L"Wall Filter", 0) / 1000.0 / p.prp), halfRate);
    p.stripFilterOrder = kWallFilterOrder;
    if (lumboGetParam("PW Live") == 2 && lumboGetParam("Frames Skipped") > 0) {
        p.stripFilterOrder = displaySetting(L"Spectrum", L"Wall Filter Order (Duplex)", 3);
        if (p.stripFilterOrder >= 1 && p.stripFilterOrder < kDuplexRaisedUnder)
            p.stripFilter = std::min(p.stripFilter + kDuplexWallFilter, halfRate);
    }
    // "Doppler Gain" steps of "Doppler Digital Gain Range" hundredths of a
    // dB (45 against the shipped 65 drew a band 8.7 dB fainter).
    p.displayGain = displaySetting(L"Spectrum", L"Doppler Gain", kShippedGain);
    p.gainDb = (p.displayGain - kShippedGain) * displaySetting(L"Spectrum", L"Doppler Digital Gain Range", 40) / 100.0;
    if (p.fastest <= 0)
        return p;
    std::vector<double> shares, weights;
    p.leastBandDb = leastBandDb(p, phantom, bloodInGate(p, phantom, shares, weights));
    const DopplerSpread one = DopplerSpread::current(p.gate.beam.along, p.cosine);
    // The strip shows nothing of the band within its wall filter's leavings
    // about no shift, and its slower blood dimmed by the filter. Each spectrum is taken over a Hann window of the
    // strip's pulses, up to four columns' worth, as the SDK lays it.
    const int period = lumboGetParam("PW PRP"), linePeriod = lumboGetParam("PW LRP");
    const int perColumn = period > 0 ? std::max(linePeriod / period, 1) : 1;
    const DopplerSpread band = one.band(shares, weights, kClutterBins * binHz / p.shift);
    const int taps = std::min(kBins, kWindowColumns * perColumn);
    p.band = band.filtered(p.wallFilter / p.shift).windowed(taps, p.shift * p.prp);
    // The filter dims the band's peak, and a short window spreads it over
    // more bins, each then the fainter: measured at the shipped board's
    // vessel, where neither does much.
    if (band.valid() && p.band.valid() && band.peak() > 0 && p.band.peak() > 0)
        p.leastBandDb += 10 * std::log10(p.band.peak() / band.peak());
    const BeamWidth beam = BeamWidth::current();
    p.blood.phantom = &phantom;
    p.blood.vessel = *p.vessel;
    p.blood.x = p.gateX;
    p.blood.z = p.gateZ;
    p.blood.dirX = p.fired.dirX;
    p.blood.dirZ = p.fired.dirZ;
    p.blood.width = pulsedBeamWidth(beam, one, p.gate.beam.along, p.frequency);
    p.blood.fastest = p.fastest;
    p.blood.wavelength = p.sound.board * 1e6 / p.frequency;
    p.blood.towards = p.cosine >= 0 ? 1 : -1;
    EnvelopeForecast::lay(p.blood, DopplerSpread::demodulation(one.samples(), one.lowPass()), one.sampleRate(),
                          p.sound.board, p.blood.wavelength);
    p.drawing.from = kClutterBins * binHz / p.shift;
    p.drawing.wallFilter = p.stripFilter / p.shift;
    p.drawing.wallOrder = p.stripFilterOrder;
    p.drawing.shift = p.shift;
    p.drawing.prp = p.prp;
    p.drawing.taps = taps;
    p.drawing.perColumn = perColumn;
    p.drawing.bandDb = p.usualBandDb() + p.gainDb;
    p.top = p.band.valid() ? 1 + p.band.beyond(kBandTopDb) : 1;
    p.reach = p.band.valid() ? 1 + p.band.beyond(kBandReachDb) : 1;
    return p;
}

} // namespace lumbo_image
