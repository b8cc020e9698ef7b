#include "lumbo-image/session/ModeAim.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo-image/predictions/PulsedWavePrediction.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace lumbo_image {

namespace {

// The colour scale set for the flow: its fastest along the colour lines
// kept within this share of the scale's top. Each pixel's colour is the
// mean shift of a short ensemble, spread about the flow's own; flow near
// the top wraps in the pixels spread past it, drawn the other way.
constexpr double kColourScaleShare = 0.6;

// The shortest colour pulse period (µs) the box allows, as the sequencer
// times a colour line: the echoes from the box's bottom are in, with the
// line's fixed overhead, before the next pulse leaves.
int shortestColourPeriod(int bottomSample)
{
    const int ticks = sysutil::CalcLineDuration(std::max(bottomSample, 0), lumboGetParam("Color Sampling Freq"),
                                                lumboGetParam("B tempo delay zero value"));
    return (ticks + 39) / 40 + 1;
}

// The fastest flow of the vessel along the colour lines, µm/s, its axis
// followed in tenths: a curved array's lines meet it at changing angles.
double fastestAlongLines(const PhantomVessel& vessel, const ProbeGeometry& probe)
{
    double fastest = 0;
    for (int k = 0; k <= 10; ++k) {
        const double x = vessel.x1 + (vessel.x2 - vessel.x1) * k / 10, z = vessel.z1 + (vessel.z2 - vessel.z1) * k / 10;
        const BeamPlace at = probe.place(x, z);
        fastest = std::max(fastest, vessel.peak * std::abs(vessel.cosineTowardsArray(at.dirX, at.dirZ)));
    }
    return fastest;
}

// The colour pulse period for the vessel: a shorter one where its flow
// along the lines comes near the top of the scale, as the spectral scale;
// never shorter than the box's depth allows (the period has no range of its
// own: the sequencer refuses what the box's lines cannot time), and
// lengthened to that where the box lies deeper than the period reaches.
// Flow faster than that scale shows wraps, as on any board.
int colourPeriod(const PhantomVessel& vessel, const ProbeGeometry& probe, int bottomSample)
{
    const int period = lumboGetParam("Color PRP");
    const double along = fastestAlongLines(vessel, probe);
    const double shown = nyquistSpeed(lumboGetParam("Color Tx Freq"), period);
    int wanted = period;
    if (shown > 0 && along > kColourScaleShare * shown)
        wanted = static_cast<int>(std::floor(period * kColourScaleShare * shown / along));
    return std::max(wanted, shortestColourPeriod(bottomSample));
}

// The colour box, its size kept, centred on the vessel's echoes: across on
// the line through the vessel's middle, down on the colour sample its
// echoes come back in from there; within the B image.
void aimColourBox(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    const Aim<PhantomVessel> vessel = flowInPicture(phantom, field);
    const int colourRate = lumboGetParam("Color Sampling Freq");
    const int bRate = lumboGetParam("b-sampl freq");
    LumboRect box{};
    LumboRect image{};
    if (!vessel.target || colourRate <= 0 || bRate <= 0 || !lumboGetParamR("Color Rect", &box) ||
        !lumboGetParamR("b-image rect", &image))
        return;
    const BeamPlace at = field.probe.place(vessel.target->centreX(), vessel.target->centreZ());
    // The B image's samples as colour samples: both count time from the line's start.
    const double toColour = static_cast<double>(colourRate) / bRate;
    const int first = static_cast<int>(std::ceil(std::min(image.top, image.bottom) * toColour));
    const int last = static_cast<int>(std::floor(std::max(image.top, image.bottom) * toColour));
    const auto place = [](double centre, int size, int least, int most) {
        return std::clamp(static_cast<int>(std::lround(centre - size / 2.0)), least, std::max(least, most - size));
    };
    const int width = std::min(box.right - box.left, std::abs(image.right - image.left));
    const int height = std::min(box.bottom - box.top, last - first);
    const int left = place(at.line, width, std::min(image.left, image.right), std::max(image.left, image.right));
    const int top = place(echoSample(phantom, at.along, colourRate), height, first, last);
    // Each setting is sequenced as it is set: a box deeper than the period
    // times would be refused, so a longer period goes in before the box and
    // a shorter one after it.
    const int period = lumboGetParam("Color PRP");
    const int wanted = colourPeriod(*vessel.target, field.probe, top + height);
    if (wanted > period)
        lumboSetParamI("Color PRP", wanted);
    lumboSetParamR("Color Rect", left, top, left + width, top + height);
    if (wanted < period)
        lumboSetParamI("Color PRP", wanted);
}

// The shortest pulse period (µs) the gate's line allows, as the sequencer
// times that line: the echoes from the gate's far end are in, with the
// line's fixed overhead and the longest pulse train it may transmit, before
// the next pulse leaves. The sequencer refuses anything shorter.
int shortestPeriod(int gateStart, int gateSize)
{
    constexpr int kClock = 40000000; // the sequencer's ticks a second
    const int sound = lumboGetParam("soundvelocity");
    const double sampleSize = sysutil::GetSampleSize(kClock, sound);
    if (sampleSize <= 0)
        return 0;
    const double steer = lumboGetParam("M Steer Angle") * std::numbers::pi / 180000;
    const int samples = sysutil::CalcNumRFSamples(std::max(gateSize, 0), sound, 0) +
                        static_cast<int>(std::lround(std::max(gateStart, 0) / sampleSize) / std::cos(steer));
    const int frequency = lumboGetParam("PW Tx Freq");
    const int pulses = std::max(lumboGetParam("PW Max Pulses"), lumboGetParam("PW Num Pulses"));
    const int train = frequency > 0 ? static_cast<int>(std::ceil(static_cast<double>(kClock) / frequency)) * pulses : 0;
    const int ticks = sysutil::CalcLineDuration(samples, kClock, lumboGetParam("B tempo delay zero value")) + train;
    // A microsecond over for the rounding of the Doppler samples to whole pairs.
    return (ticks + 39) / 40 + 1;
}

// The spectral scale a sonographer sets for the flow: the band a right strip
// shows (PulsedWavePrediction), out to its top, kept within this share of
// the scale on the flow's side. Flow near the top of the scale wraps past
// it, the fastest rows fall off the strip's top and the spectrum reads slow
// (measured: a 2,090 Hz shift on a 2,500 Hz scale read 5 % slow, on a
// 3,570 Hz scale right).
constexpr double kTopShare = 0.75;

// A flow whose peak shift lies under this share of the scale gets a lower
// scale, as a sonographer sets it: on the presets' scale a slow flow's
// band lies near the wall filter and is a few rows high, the spectral
// window's spread about a narrow band (measured: 0.03 to 0.1 m/s at 45°
// read 16 to 90 % fast on 2,500 to 4,400 Hz scales).
constexpr double kSlowShare = 0.25;
// A lower scale keeps the band's top at this share of it.
constexpr double kSlowTopShare = 0.6;
// At most this many times the presets' period: the strip's spectra, each
// 128 pulses long, then still follow the flow (measured: ten times it on
// the convex probe draws streaks across the whole strip).
constexpr int kLongestPeriods = 4;

// The share of the strip's height the flow's side of the baseline may take
// at most: the rest, across the baseline, shows the strip's own noise
// clear of what the wall filter leaves about no shift.
constexpr double kMostFlowSide = 0.9375;

SpectralAim lastAim;

// A shorter pulse period where the band a right strip shows comes near the
// scale's end, a longer one where it takes little of it; a scale that holds
// it well is kept. Never shorter than the gate's depth allows: the period
// has no range of its own, the sequencer refuses what the gate's line
// cannot time. Where that period still leaves the band near the scale's
// end, the baseline moves away from the flow's side to give it more of the
// strip; flow faster than that scale shows wraps, as on any board. A
// pulsing vessel's peak is its systole's.
void aimSpectralScale(const ImagedField& field, const simulators::PciSimulatedPhantom& phantom)
{
    constexpr int kBins = 128;
    const int period = lumboGetParam("PW PRP");
    int userBaseline = 0;
    const bool hasBaseline = lumboGetParamI("PW Baseline", &userBaseline);
    lastAim = {period, period, userBaseline, userBaseline};
    const PulsedWavePrediction predicted = predictPulsedWave(field, phantom);
    if (!predicted.vessel || predicted.shift <= 0 || period <= 0)
        return;
    // The band out to its top, Hz; half the pulse rate with the baseline in the middle.
    const double top = predicted.shift * predicted.top;
    const double half = 0.5e6 / period;
    int wanted = period;
    if (top > kTopShare * half)
        wanted = static_cast<int>(std::floor(0.5e6 * kTopShare / top));
    else if (predicted.shift < kSlowShare * half)
        wanted = static_cast<int>(std::floor(0.5e6 * kSlowTopShare / top));
    wanted = std::min(wanted, kLongestPeriods * period);
    wanted = std::max(wanted, shortestPeriod(lumboGetParam("M SV Start"), lumboGetParam("M SV Size")));
    if (wanted != period)
        lumboSetParamI("PW PRP", wanted);
    // The share of the pulse rate the flow's side then needs, half of it
    // with the baseline in the strip's middle.
    const double rate = 1e6 / wanted;
    const double side = std::clamp(top / (kTopShare * rate), 0.5, kMostFlowSide);
    const int moved = static_cast<int>(std::ceil((side - 0.5) * kBins));
    // "PW Baseline" counts bins below the middle: flow towards the array shows above it.
    const int baseline = predicted.cosine >= 0 ? moved : -moved;
    if (hasBaseline && baseline != userBaseline)
        lumboSetParamI("PW Baseline", baseline);
    lastAim.period = wanted;
    lastAim.baseline = hasBaseline ? baseline : userBaseline;
}

// How far down a whole line of the probe it crosses the vessel's axis, µm:
// the gate goes on a line of the array, which at depth may lie a millimetre
// and more beside the spot aimed at, wider than a small vessel. `fallback`
// where the line runs along the axis.
double alongToAxis(const ProbeGeometry& probe, int line, const PhantomVessel& vessel, double fallback)
{
    double x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    probe.position(line, 0, x0, z0);
    probe.position(line, 1000, x1, z1);
    const double dx = (x1 - x0) / 1000, dz = (z1 - z0) / 1000; // a µm along the line
    const double ux = vessel.x2 - vessel.x1, uz = vessel.z2 - vessel.z1;
    const double across = dx * uz - dz * ux;
    if (std::abs(across) < 1e-6 * std::hypot(ux, uz))
        return fallback;
    const double along = ((vessel.x1 - x0) * uz - (vessel.z1 - z0) * ux) / across;
    return along > 0 ? along : fallback;
}

} // namespace

const SpectralAim& spectralAim()
{
    return lastAim;
}

int modeDepth(const ImagingMode& mode, const RunTargets& run)
{
    if (mode.number != 1 || run.depthAsked || !run.phantom)
        return run.depthMm;
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
    if (!wall.target)
        return run.depthMm;
    const WallOnLine shown = shownWall(*run.phantom, wallOnLine(*wall.target, field.probe));
    return std::clamp(std::max(run.depthMm, depthHolding(shown)), kLeastDepth, kMostDepth);
}

Search aimMode(const ImagingMode& mode, const RunTargets& run)
{
    Search search;
    if (!run.phantom)
        return search;
    const ImagedField field = ImagedField::current();
    if (mode.layout == Layout::ColourOverB) {
        aimColourBox(*run.phantom, field);
        return search;
    }
    if (mode.layout != Layout::StripBesideB)
        return search;
    // The mode's own line and gate settings. The configuration's line and
    // gate, which the strip's line, window and gate follow, are computed
    // from them where the mode binds them (the SDK refuses setting those)
    // and then already read what the mode's settings took; a mode that does
    // not bind them has them set to the same directly.
    const auto aim = [](const char* position, const char* depth, int line, int start) {
        lumboSetParamI(position, line);
        lumboSetParamI(depth, start);
        for (const auto& [bound, own] : {std::pair{"M Horizontal Line Pos", position}, std::pair{"M SV Start", depth}})
            if (const int took = lumboGetParam(own); lumboGetParam(bound) != took)
                lumboSetParamI(bound, took);
    };
    if (mode.number == 1) {
        lumboSetParamI("M SV Size", static_cast<int>(field.depth));
        const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
        if (!wall.target) {
            aim("m-mline pos", "m-mline depth", lumboGetParam("M Horizontal Line Pos"), 0);
            return search;
        }
        // Where the wall's echo shows along the line, which with the
        // configured speed of sound off the board's lies off the wall; the
        // check then names what the lines show.
        const WallOnLine shown = shownWall(*run.phantom, wallOnLine(*wall.target, field.probe));
        aim("m-mline pos", "m-mline depth", static_cast<int>(shown.line), 0);
        // Clear of the point targets and cysts that the line passes.
        const auto [from, to] = wallSearch(*run.phantom, field.probe, shown, 3000);
        search = {from, to};
        return search;
    }
    const Aim<PhantomVessel> vessel =
        vesselInPicture(*run.phantom, field, mode.number == 3 ? VesselChoice::PulsingToo : VesselChoice::Steady);
    if (!vessel.target)
        return search;
    const int size = lumboGetParam("M SV Size");
    // A gate where another vessel's blood flows too shows both flows; one
    // the beam's width beside it, the other's too.
    const BeamWidth beam = BeamWidth::current();
    const double middle = field.probe.place(vessel.target->centreX(), vessel.target->centreZ()).along;
    const GateSpot spot =
        gateSpot(*run.phantom, *vessel.target, field.probe, size, beam.valid() ? beam.at(middle) : 1000.0);
    const BeamPlace at = field.probe.place(spot.x, spot.z);
    // On the vessel where the picture draws it: its echoes come back at the
    // board's speed of sound.
    const int line = static_cast<int>(std::lround(at.line));
    aim("pw-gate pos", "pw-gate depth", line,
        static_cast<int>(std::lround(shownAlong(*run.phantom, alongToAxis(field.probe, line, *vessel.target, at.along)) -
                                     size / 2.0)));
    // Continuous wave has no pulse period to set its scale by: its strip
    // keeps the baseline in the middle.
    if (mode.number == 3)
        aimSpectralScale(field, *run.phantom);
    else if (int baseline = 0; lumboGetParamI("PW Baseline", &baseline) && baseline != 0)
        lumboSetParamI("PW Baseline", 0);
    return search;
}

} // namespace lumbo_image
