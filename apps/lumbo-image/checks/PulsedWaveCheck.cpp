#include "lumbo-image/checks/PulsedWaveCheck.h"

#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo-image/checks/MotionFit.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/session/TimeStrip.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace lumbo_image {

GatePlace dopplerGate(const ProbeGeometry& probe)
{
    GatePlace gate;
    gate.line = lumboGetParam("M Horizontal Line Pos");
    gate.start = lumboGetParam("M SV Start");
    gate.size = lumboGetParam("M SV Size");
    probe.position(gate.line, gate.start + gate.size / 2, gate.x, gate.z);
    gate.beam = probe.place(gate.x, gate.z);
    return gate;
}

namespace {

// A reading of the strip is held to the board's within this share.
constexpr double kSpeedShare = 0.10;
// A pulsing vessel's peak systolic and end-diastolic speeds, each within
// this share of its peak, and the cycle's period within this share.
constexpr double kPulseShare = 0.10;
// Flow shifted by more than this share of the scale's end spreads past it:
// its wrapping is not held against the picture.
constexpr double kNearTheEnd = 0.8;

// How the strip's rows map onto Doppler shifts and speeds along the vessel.
struct SpectralScale {
    StripScale rows;
    double hzPerRow = 0;
    double metresPerHz = 0; // speed along the vessel (m/s) a Hz of shift
    double end = 0;         // the scale's end on the flow's side, Hz

    double speed(double fromBaseline) const { return fromBaseline * hzPerRow * metresPerHz; }
};

std::string pulsedReading(const DopplerEnvelope& read, const SpectralScale& scale, const PhantomVessel& vessel,
                          double fastest, bool& passed)
{
    // Columns a second: the strip draws a column every whole number of
    // pulse periods its line period holds.
    const int prp = lumboGetParam("PW PRP"), lrp = lumboGetParam("PW LRP");
    const double columnSeconds = prp > 0 && lrp >= prp ? (lrp / prp) * prp * 1e-6 : 0;
    std::vector<double> speeds;
    for (const double rows : read.envelope)
        speeds.push_back(scale.speed(rows));
    const SineFit fit = columnSeconds > 0 ? fitAbout(speeds, vessel.periodSeconds / columnSeconds) : SineFit{};
    if (!fit.valid) {
        passed = false;
        return "no cycle found in the envelope";
    }
    const double systole = fit.mean + std::abs(fit.amplitude), diastole = fit.mean - std::abs(fit.amplitude);
    const double boardDiastole = fastest * (1 - vessel.pulsatility);
    const double period = fit.period * columnSeconds;
    const double systoleError = std::abs(systole - fastest) / fastest;
    const double diastoleError = std::abs(diastole - boardDiastole) / fastest;
    const double periodError = std::abs(period - vessel.periodSeconds) / vessel.periodSeconds;
    passed = systoleError <= kPulseShare && diastoleError <= kPulseShare && periodError <= kPulseShare;
    return format("peak systolic %.3f m/s (board's %.3f, %.0f %% off), end-diastolic %.3f (board's %.3f, %.0f %% of "
                  "the peak off), period %.3f s (board's %.3f, %.0f %% off)",
                  systole, fastest, systoleError * 100, diastole, boardDiastole, diastoleError * 100, period,
                  vessel.periodSeconds, periodError * 100);
}

// The band's outer edge, column by column, with the spread the pulse and
// the beam give blood of one speed taken off at the level the edge lies
// under the column's brightest: the medians (m/s along the vessel, the
// share and its level).
struct EdgeReading {
    double edge = 0, speed = 0, spread = 0, dB = 0;
};

EdgeReading outerEdge(const DopplerEnvelope& read, const SpectralScale& scale, const DopplerSpread& spread)
{
    std::vector<double> edges, speeds, shares, levels;
    for (std::size_t k = 0; k < read.outer.size() && k < read.top.size(); ++k) {
        if (std::isnan(read.outer[k]) || std::isnan(read.envelope[k]))
            continue;
        const double dB = (read.top[k] - read.noise - kEdgeMargin) / kGreyPerDb;
        const double share = spread.beyond(dB);
        edges.push_back(scale.speed(read.outer[k]));
        speeds.push_back(edges.back() / (1 + share));
        shares.push_back(share);
        levels.push_back(dB);
    }
    const auto middle = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {middle(edges), middle(speeds), middle(shares), middle(levels)};
}

} // namespace

Check checkSpectrum(int display, const simulators::PciSimulatedPhantom& phantom)
{
    constexpr int kBins = 128;
    const ImagedField field = ImagedField::current();
    const GatePlace gate = dopplerGate(field.probe);
    if (!field.holds(gate.x, gate.z))
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm lies outside the picture", gate.x / 1000,
                                             gate.z / 1000));
    // Where the gate lies in the board: the picture draws it at the
    // presets' speed of sound, the board's echoes come from as deep as
    // its own speed takes them in that time.
    const SoundScale sound = SoundScale::of(phantom);
    double gateX = 0, gateZ = 0;
    field.probe.position(gate.line, boardAlong(phantom, gate.start + gate.size / 2), gateX, gateZ);
    const std::string drawn =
        sound.differs() ? format(" (drawn at %.1f, %.1f)", gate.x / 1000, gate.z / 1000) : std::string();
    const simulators::PciSimulatedMotion::Vessel* found = nullptr;
    for (const auto& v : phantom.motion().vessels())
        if (!found && PhantomVessel(v).contains(gateX, gateZ))
            found = &v;
    if (!found) {
        // Why the gate was not put on a vessel, where none lies in the picture.
        const Aim<PhantomVessel> shown = vesselInPicture(phantom, field, VesselChoice::PulsingToo);
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm%s lies in no vessel of the board%s%s",
                                             gateX / 1000, gateZ / 1000, drawn.c_str(), shown.target ? "" : ": ",
                                             shown.target ? "" : shown.missing.c_str()));
    }
    const PhantomVessel vessel(*found);
    // Blood takes its scatterers from the speckle's density and amplitude.
    if (phantom.speckleDensity() <= 0 || phantom.motion().bloodCount() == 0)
        return notChecked("spectrum", "the board's phantom has no speckle: its vessel holds no blood to show");
    const double cosine = vessel.cosineTowardsArray(gate.beam.dirX, gate.beam.dirZ);
    const double angle = degreesOf(cosine);
    // A still vessel shows no flow whichever way the line meets it.
    if (vessel.peak > 0 && std::abs(cosine) < kLeastCosine)
        return notChecked("spectrum", format("the gate's line meets the vessel at %.0f°", angle));
    // The fastest blood within the gate (at a pulsing vessel's systole).
    double fastest = 0;
    for (int step = 0; step <= 20; ++step) {
        double x = 0, z = 0;
        field.probe.position(gate.line, boardAlong(phantom, gate.start + gate.size * step / 20), x, z);
        if (vessel.contains(x, z))
            fastest = std::max(fastest, vessel.peak * (1 - std::pow(vessel.offAxis(x, z) / vessel.radius, 2)));
    }
    const Strip strip = grabStrip(display);
    const RgbImage& image = strip.image;
    // The echoes shift as the board's medium carries them.
    const double c = sound.board * 1e6; // µm/s
    const double frequency = lumboGetParam("PW Tx Freq");
    const double prp = lumboGetParam("PW PRP") * 1e-6; // s
    if (image.empty() || frequency <= 0 || prp <= 0)
        return {false, "spectrum: no spectrum"};
    int baseline = 0;
    if (!lumboGetParamI("PW Baseline", &baseline))
        baseline = 0;
    SpectralScale scale;
    scale.rows = {image.height / 2.0 + static_cast<double>(baseline) * image.height / kBins, kBins,
                  cosine >= 0 ? 1 : -1};
    scale.hzPerRow = 1 / (prp * image.height);
    scale.metresPerHz = c / (2 * frequency * std::max(std::abs(cosine), kLeastCosine)) / 1e6;
    const double rowsToEnd = scale.rows.side > 0 ? scale.rows.baselineRow : image.height - scale.rows.baselineRow;
    scale.end = rowsToEnd * scale.hzPerRow;
    const std::string scaleText = format("the scale's %.3f m/s (%.0f Hz) %s the array", scale.end * scale.metresPerHz,
                                         scale.end, scale.rows.side > 0 ? "towards" : "away from");
    const double expectedShift = fastest / 1e6 / scale.metresPerHz;
    if (vessel.peak > 0 && expectedShift >= scale.end)
        return notChecked("spectrum", format("the board's %.3f m/s shifts by %.0f Hz, beyond %s", fastest / 1e6,
                                             expectedShift, scaleText.c_str()));
    const DopplerEnvelope read = readEnvelope(image, scale.rows, strip.newest);
    if (vessel.peak <= 0)
        return {read.black, read.black ? std::string("spectrum: the board's vessel is still, black, as it should be")
                                       : format("spectrum: the board's vessel is still, yet the strip is lit off the "
                                                "rows about no shift (%.0f grey, the noise across the baseline %.0f)",
                                                read.band, read.noise)};
    if (read.black)
        return {false, "spectrum: black"};
    const std::string board = format("board's fastest in the gate at %.1f, %.1f mm%s %.3f", gateX / 1000, gateZ / 1000,
                                     drawn.c_str(), fastest / 1e6);
    if (!read.clear()) {
        StripScale across = scale.rows;
        across.side = -across.side;
        if (readEnvelope(image, across, strip.newest).clear())
            return {false, format("spectrum: the band shows %s the array, the board's flow the other way (%s)",
                                  across.side > 0 ? "towards" : "away from", board.c_str())};
        return {false,
                format("spectrum: too faint to read, no band stands %.0f grey over the strip's noise (%s)",
                       kBandMargin, board.c_str()),
                true,
                format("the flow's side at %.0f grey, the noise across the baseline at %.0f", read.band, read.noise)};
    }
    if (read.wraps) {
        // Flow that the pulse rate the gate's depth allows shows only near
        // the scale's end wraps as on any scanner; well inside it, a wrapped
        // band is a fault.
        const std::string aliased = format("aliased, the band runs past %s and wraps round", scaleText.c_str());
        if (expectedShift >= kNearTheEnd * scale.end)
            return notChecked("spectrum", format("%s: the board's %.3f m/s shifts by %.0f Hz, near the scale's end",
                                                 aliased.c_str(), fastest / 1e6, expectedShift));
        return {false, format("spectrum: %s (%s)", aliased.c_str(), board.c_str())};
    }
    std::string workings = format("the band %.0f grey over the noise's %.0f (at least %.0f), its envelope at %.1f %% "
                                  "of its height; %s",
                                  read.band - read.noise, read.noise, kBandMargin, kEnvelopeShare * 100,
                                  scaleText.c_str());
    // The band's broadened top on the scale's last rows: the reading holds,
    // the strip has no room above it.
    const std::string atEnd = read.reachesEnd ? ", its top at the scale's end" : "";
    if (vessel.pulses) {
        bool passed = false;
        const std::string pulsed = pulsedReading(read, scale, vessel, fastest / 1e6, passed);
        workings += format("; each at most %.0f %% off", kPulseShare * 100);
        return {passed,
                format("spectrum: %s along the vessel at %.0f° (gate at %.1f, %.1f mm%s)%s", pulsed.c_str(), angle,
                       gateX / 1000, gateZ / 1000, drawn.c_str(), atEnd.c_str()),
                true, workings};
    }
    // A steady flow reads at the band's outer edge, as a trace follows it,
    // less the spread its own fastest blood shows there.
    const DopplerSpread spread = DopplerSpread::current(gate.beam.along, cosine);
    if (!spread.valid())
        return notChecked("spectrum", "no pulse, gate or aperture of the SDK's to tell the band's spread by");
    const EdgeReading edge = outerEdge(read, scale, spread);
    const double speed = edge.speed * 1e6;
    const double error = std::abs(speed - fastest) / fastest;
    workings = format("the band's outer edge %.0f grey over the noise's %.0f at %.3f m/s (%.0f Hz %s the array), "
                      "%.1f dB under its brightest, where the pulse's band and the beam spread one speed %.1f %% past "
                      "its shift; at most %.0f %% off; the band %.0f grey over the noise (at least %.0f); %s",
                      kEdgeMargin, read.noise, edge.edge, edge.edge / scale.metresPerHz,
                      scale.rows.side > 0 ? "towards" : "away from", edge.dB, edge.spread * 100, kSpeedShare * 100,
                      read.band - read.noise, kBandMargin, scaleText.c_str());
    return {error <= kSpeedShare,
            format("spectrum: %.3f m/s along the vessel at %.0f° (%s, %.0f %% off)%s", speed / 1e6, angle,
                   board.c_str(), error * 100, atEnd.c_str()),
            true, workings};
}

} // namespace lumbo_image
