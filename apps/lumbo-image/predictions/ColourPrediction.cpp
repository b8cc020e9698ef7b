#include "lumbo-image/predictions/ColourPrediction.h"
#include "lumbo-image/predictions/ShippedScatterers.h"

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/DisplaySetting.h"
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo/lumbo.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumbo_image {

ColourWallFilter colourWallFilter()
{
    ColourWallFilter filter;
    filter.cutoff = std::max(displaySetting(L"B", L"Color WF Freq", 0), 0);
    filter.order = std::max(displaySetting(L"B", L"Color WF Order Color", filter.order), 1);
    return filter;
}

namespace {

// The receive clock; the colour's RF is taken at it over its decimation.
constexpr int kSequencerClock = 40000000;

// The band's σ as the colour's range filter leaves it, a share of a shift:
// its taps span the RF samples of as many colour samples as the display's
// "Color Window Factor" names, its cut-off "Color Cutoff Freq" hundredths of
// the RF rate.
double bandSpread(double frequency)
{
    const int decimation = std::clamp(lumboGetParam("Color RF Decimation"), 0, 8);
    const int sampleRate = lumboGetParam("Color Sampling Freq");
    const int rfRate = kSequencerClock >> decimation;
    const int window = std::max(displaySetting(L"B", L"Color Window Factor", 0), 0);
    const int taps = sampleRate > 0 ? rfRate / sampleRate * window : 0;
    const double lowPass = std::clamp(displaySetting(L"B", L"Color Cutoff Freq", 0) / 100.0, 0.0, 0.5);
    if (!(frequency > 0) || taps < 1)
        return 0;
    return DopplerSpread(frequency, taps, rfRate, lowPass, {0.0}, {0.0}, {1.0}, 1.0, 1.0).width();
}

// The blood's echo over the noise in a colour pixel of the shipped board's
// speckle (amplitude 300, 2 a square millimetre), dB, before the loss in
// the board; and the least a coloured pixel holds, its echo over the
// colour's threshold. Measured on the L64 at 8 MHz, where the noise turns
// the mean of slow flow near the wall filter's cut-off: the readings at
// 59.5 and 64.2 mm (47.6 and 51.4 dB lost) match blood 1.9 and 1.5 dB over
// the noise the filter leaves, the fainter one's pixels held about there
// by the threshold.
constexpr double kShippedEchoOverNoiseDb = 49.5;
constexpr double kLeastOverNoiseDb = 1.7;

} // namespace

ColourPrediction ColourPrediction::of(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    ColourPrediction at;
    at.field = field;
    at.phantom = &phantom;
    const ProbeGeometry& probe = field.probe;
    at.sound = SoundScale::of(phantom);
    const double frequency = lumboGetParam("Color Tx Freq");
    const double period = lumboGetParam("Color PRP");
    at.pulseRate = period > 0 ? 1e6 / period : 0.0;
    // The levels span half the pulse rate as the presets' speed of sound
    // turns a shift into a speed; the echoes shift as the board's medium
    // carries them.
    at.scale = nyquistSpeed(frequency, period);
    at.boardNyquist = at.scale * at.sound.board / at.sound.presets;
    at.hzPerSpeed = frequency > 0 ? 2 * frequency / (at.sound.board * 1e6) : 0.0;
    at.filter = colourWallFilter();
    at.response =
        WallFilterLift(at.filter.cutoff, at.filter.order, at.pulseRate, lumboGetParam("Color Ensemble"));
    at.pulseSpread = bandSpread(frequency);
    at.frequency = frequency;
    at.firing = ColourFiring::current(probe.elements());
    const int density = lumboGetParam("Color Line Density");
    at.lineSpacing = density > 1 ? (probe.elements() - 1.0) / (density - 1.0) : 0.0;
    // The board's pulse is two cycles within ±σ of its Gaussian window;
    // each colour sample sums the demodulated echo over a gate of as many
    // colour samples as the window factor, a σ of its length over √12. Both
    // are amplitudes: the power they weight the blood by is √2 narrower.
    const double sampling = lumboGetParam("Color Sampling Freq");
    if (frequency > 0 && sampling > 0) {
        const double perSecond = at.sound.board * 1e6 / 2;
        const double pulse = 0.5 / frequency * perSecond;
        const double gate = std::max(displaySetting(L"B", L"Color Window Factor", 3), 1) * perSecond / sampling;
        at.gateDepth = std::sqrt(pulse * pulse + gate * gate / 12) / std::numbers::sqrt2;
    }
    // As the display takes them where its file gives none.
    at.gain = displaySetting(L"B", L"Doppler Gain", 50);
    at.gainRange = displaySetting(L"B", L"Doppler Digital Gain Range", 0);
    // The box as set: across in lines, down in colour samples counted from
    // the pulse, drawn at the presets' speed.
    LumboRect rect{};
    const double rate = lumboGetParam("Color Sampling Freq");
    if (rate > 0 && probe.valid() && lumboGetParamR("Color Rect", &rect) && rect.right > rect.left &&
        rect.bottom > rect.top) {
        const double perSample = at.sound.presets * 1e6 / (2 * rate);
        at.box.firstLine = rect.left;
        at.box.lastLine = rect.right;
        at.box.nearest = rect.top * perSample;
        at.box.farthest = rect.bottom * perSample;
        at.boxSet = true;
        at.transmitFocused(rect);
    }
    return at;
}

void ColourPrediction::transmitFocused(const LumboRect& rect)
{
    // The sequencer focuses every colour shoot on the box's middle sample,
    // as deep as the presets' speed of sound takes it; without an F-number
    // no nearer than the least focus, and as wide as the colour's aperture
    // or what the B transmit curve opens there, the fewer; with one, as
    // wide as the F-number makes it at the focus.
    const int middle = rect.top + (rect.bottom - rect.top) / 2;
    double focus = static_cast<int>(
        middle * sysutil::GetSampleSize(lumboGetParam("Color Sampling Freq"), lumboGetParam("soundvelocity")));
    const int fNumber = lumboGetParam("Color Tx F Number");
    const int requested = lumboGetParam("Color Tx Aperture");
    const double pitch = field.probe.pitch();
    if (fNumber == 0) {
        focus = std::max(focus, static_cast<double>(lumboGetParam("Color Min Tx Focus Distance")));
        transmitHalf = std::clamp(DopplerSpread::curveAperture(requested, focus), 1, 64);
    } else {
        const double half = focus / (fNumber / 10.0) / pitch / 2;
        transmitHalf = std::min(std::max(std::isfinite(half) ? static_cast<int>(half) : requested, 4), requested);
    }
    // Delays laid out for the presets' speed of sound steer the shoot, in
    // the board's medium, by the sine of its turn times the board's speed
    // over theirs: as a focus nearer by that ratio does.
    transmitFocus = focus * sound.presets / sound.board;
}

FiredLine ColourPrediction::firedAt(double line) const
{
    const ProbeGeometry& probe = field.probe;
    const double fires = lineSpacing > 0 ? std::round(line / lineSpacing) * lineSpacing : line;
    if (transmitHalf > 0 && transmitFocus > 0 && probe.valid())
        return firedLine(probe, fires, transmitHalf, transmitFocus);
    // Without a focus, straight down the line.
    FiredLine straight;
    double x = 0, z = 0;
    probe.position(fires, 0, straight.x, straight.z);
    probe.position(fires, 1000, x, z);
    straight.dirX = (x - straight.x) / 1000;
    straight.dirZ = (z - straight.z) / 1000;
    return straight;
}

namespace {

// The place along the flowing vessel's axis nearest its middle, `clear` µm
// from its ends, for which holds(x, z) is true: from the middle out, in
// half millimetres.
template <typename Holds>
bool axisPlace(const PhantomVessel& vessel, double clear, Holds&& holds)
{
    const double length = vessel.length();
    if (vessel.peak <= 0 || length <= 2 * clear)
        return false;
    for (int step = 0; 500.0 * step <= length / 2 - clear; ++step)
        for (const double t : {length / 2 - 500.0 * step, length / 2 + 500.0 * step})
            if (holds(vessel.x1 + (vessel.x2 - vessel.x1) * t / length,
                      vessel.z1 + (vessel.z2 - vessel.z1) * t / length))
                return true;
    return false;
}

} // namespace

BeamPlace ColourPrediction::firedPlace(BeamPlace on) const
{
    const FiredLine fired = firedAt(on.line);
    on.dirX = fired.dirX;
    on.dirZ = fired.dirZ;
    return on;
}

bool ColourPrediction::drawsInBox(const PhantomVessel& vessel, double clear, double& drawnX, double& drawnZ) const
{
    if (!boxSet || !phantom)
        return false;
    return axisPlace(vessel, clear, [&](double x, double z) {
        BeamPlace at = field.probe.place(x, z);
        at.along = shownAlong(*phantom, at.along);
        field.probe.position(at.line, at.along, drawnX, drawnZ);
        return box.holds(at, clear, field.probe) && field.holds(drawnX, drawnZ, clear);
    });
}

bool ColourPrediction::misdrawn(const PhantomVessel& vessel, double clear, std::string& said) const
{
    double x = 0, z = 0;
    if (!phantom || !sound.differs() ||
        !axisPlace(vessel, clear, [&](double atX, double atZ) {
            x = atX;
            z = atZ;
            return field.holds(x, z, clear);
        }))
        return false;
    BeamPlace at = field.probe.place(x, z);
    double drawnX = 0, drawnZ = 0;
    field.probe.position(at.line, shownAlong(*phantom, at.along), drawnX, drawnZ);
    said = mismatchSaid() + format(": a right picture draws the vessel at %.1f, %.1f mm, this one at %.1f, %.1f mm",
                                 x / 1000, z / 1000, drawnX / 1000, drawnZ / 1000);
    return true;
}

std::optional<double> ColourPrediction::bloodOverNoiseDb(double along) const
{
    const double amplitude = phantom ? std::abs(phantom->speckleAmplitude()) : 0.0;
    const double density = phantom ? phantom->speckleDensity() : 0.0;
    if (!(amplitude > 0) || !(density > 0))
        return std::nullopt;
    return kShippedEchoOverNoiseDb - kLossDbPerUmHz * frequency * std::max(along, 0.0) +
           20 * std::log10(amplitude / kShippedAmplitude) + 10 * std::log10(density / kShippedDensity);
}

double ColourPrediction::bloodOverNoise(double along) const
{
    const std::optional<double> db = bloodOverNoiseDb(along);
    return db ? std::max(std::pow(10.0, *db / 10), leastOverNoise()) : 0.0;
}

double ColourPrediction::leastOverNoise()
{
    return std::pow(10.0, kLeastOverNoiseDb / 10);
}

double ColourPrediction::drawn(double boardSpeed) const
{
    return boardSpeed * sound.presets / sound.board;
}

double ColourPrediction::wrapped(double drawnSpeed) const
{
    return scale > 0 ? std::remainder(drawnSpeed, 2 * scale) : drawnSpeed;
}

std::string ColourPrediction::boxSaid() const
{
    return format("the colour box as set spans lines %.0f to %.0f and %.1f to %.1f mm down them as drawn",
                  box.firstLine, box.lastLine, box.nearest / 1000, box.farthest / 1000);
}

std::string ColourPrediction::gainSaid() const
{
    return format("the colour's \"Doppler Gain\" %d over a span of %d dB multiplies every echo by none", gain,
                  gainRange);
}

std::string ColourPrediction::soundSaid() const
{
    if (!sound.differs())
        return {};
    const double share = 100 * (sound.presets - sound.board) / sound.board;
    return format("the presets' sound %.0f m/s, the board's %.0f: speeds drawn %.1f %% %s", sound.presets,
                  sound.board, std::abs(share), share > 0 ? "fast" : "slow");
}

std::string ColourPrediction::mismatchSaid() const
{
    return sound.differs() ? soundSaid() + ", depths " + sound.drawn() : std::string();
}

} // namespace lumbo_image
