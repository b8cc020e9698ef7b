#include "lumbo-image/checks/PulsedWaveCheck.h"

#include "lumbo-image/checks/BandEdge.h"
#include "lumbo-image/checks/DisplaySetting.h"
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
// A steady flow shifted by less than this share of the scale is too slow
// to read (measured: 0.06 m/s at 45°, 18 % of the convex probe's scale,
// read 33 % fast; 0.1 m/s, 29 %, 15 %).
constexpr double kSlowestShare = 0.25;
// Or by less than this many times the wall filter's cut-off (measured: on
// the lowest scale, 1.3 to 1.8 times it read 10 to 21 % fast, 2.4 times
// it 3 to 6 %).
constexpr double kSlowestOverWallFilter = 2;
// What the strip's wall filter adds to its cut-off while B images beside it, Hz.
constexpr double kDuplexWallFilter = 100;
// Said of a band lit on the scale's last rows: the reading holds, the strip
// has no room above it.
constexpr const char* kAtTheEnd = ", its top at the scale's end";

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

// The spectrum display's grey map: grey levels a dB over its dynamic range
// ("Spectrum Dynamic Range", tenths of a dB: 255 over the shipped 50 dB).
StripPower stripMap()
{
    const int range = displaySetting(L"Spectrum", L"Spectrum Dynamic Range", 400);
    return StripPower(255.0 / (std::max(range, 1) / 10.0));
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
    // A flow whose shift takes little of the lowest scale the aim sets, or
    // lies near the strip's wall filter (the display's "Wall Filter"
    // thousandths of the pulse rate, 100 Hz more while B images beside the
    // strip), shows as the spectral window's spread about a narrow band, its
    // slower part filtered away: no one reads its speed there.
    const double wallFilter = displaySetting(L"Spectrum", L"Wall Filter", 0) / 1000.0 / prp + kDuplexWallFilter;
    if (vessel.peak > 0 && !vessel.pulses &&
        (expectedShift < kSlowestShare * scale.end || expectedShift < kSlowestOverWallFilter * wallFilter))
        return {true,
                format("spectrum: not checked: too slow to read, the board's %.3f m/s shifts by %.0f Hz on a %.0f Hz "
                       "scale, the wall filter at %.0f Hz",
                       fastest / 1e6, expectedShift, scale.end, wallFilter),
                false,
                format("a steady flow is read where it shifts by %.0f %% of the scale or more and %.0f times the wall "
                       "filter's cut-off; %s",
                       kSlowestShare * 100, kSlowestOverWallFilter, scaleText.c_str())};
    const DopplerEnvelope read = readEnvelope(image, scale.rows, strip.newest);
    if (vessel.peak <= 0)
        return {read.black, read.black ? std::string("spectrum: the board's vessel is still, black, as it should be")
                                       : format("spectrum: the board's vessel is still, yet the strip is lit off the "
                                                "rows about no shift (%.0f grey, the noise across the baseline %.0f)",
                                                read.band, read.noise)};
    const std::string board = format("board's fastest in the gate at %.1f, %.1f mm%s %.3f", gateX / 1000, gateZ / 1000,
                                     drawn.c_str(), fastest / 1e6);
    // A strip that shows no band clear of its noise, or nothing but black,
    // holds no trace of the flow to read, nor to hold against the board: a
    // flow's echo lies under the noise far from the array or in a vessel
    // narrower than the gate's beam, and under black at a low gain, as on
    // any scanner.
    if (read.black)
        return {true, format("spectrum: not checked: too faint to read, the strip black (%s)", board.c_str()), false,
                format("every pixel black off the rows about no shift; the board's %.3f m/s shifts by %.0f Hz, %s",
                       fastest / 1e6, expectedShift, scaleText.c_str())};
    if (!read.clear()) {
        StripScale across = scale.rows;
        across.side = -across.side;
        if (const DopplerEnvelope other = readEnvelope(image, across, strip.newest); other.clear())
            return {false,
                    format("spectrum: the band shows %s the array, the board's flow the other way (%s)",
                           across.side > 0 ? "towards" : "away from", board.c_str()),
                    true,
                    format("the flow's side at %.0f grey over its noise's %.0f, the other side's band at %.0f over "
                           "%.0f (at least %.0f over it); %s",
                           read.band - read.noise, read.noise, other.band - other.noise, other.noise, kBandMargin,
                           scaleText.c_str())};
        return {true,
                format("spectrum: not checked: too faint to read, no band stands %.0f grey over the strip's noise (%s)",
                       kBandMargin, board.c_str()),
                false,
                format("the flow's side at %.0f grey, the noise across the baseline at %.0f; the board's %.3f m/s "
                       "shifts by %.0f Hz, %s",
                       read.band, read.noise, fastest / 1e6, expectedShift, scaleText.c_str())};
    }
    const std::string noiseText = format("the band %.0f grey over the noise's %.0f (at least %.0f)",
                                         read.band - read.noise, read.noise, kBandMargin);
    if (read.wraps) {
        // Flow that the pulse rate the gate's depth allows shows only near
        // the scale's end wraps as on any scanner; well inside it, a wrapped
        // band is a fault.
        const std::string aliased = format("aliased, the band runs past %s and wraps round", scaleText.c_str());
        const std::string workings =
            format("%s; the envelope on the scale's last bin in %.0f %% of the columns, the band lit %.0f grey over "
                   "the noise on the scale's last %.0f bins and again on the far end's across the baseline in %.0f "
                   "%% (a wrap: over %.0f %% either); the board's %.3f m/s shifts by %.0f Hz",
                   noiseText.c_str(), read.envelopeAtEnd * 100, kBandMargin, kEndBins, read.cameBack * 100,
                   kWrapShare * 100, fastest / 1e6, expectedShift);
        if (expectedShift >= kNearTheEnd * scale.end)
            return {true,
                    format("spectrum: not checked: %s: the board's %.3f m/s shifts by %.0f Hz, near the scale's end",
                           aliased.c_str(), fastest / 1e6, expectedShift),
                    false, workings};
        return {false, format("spectrum: %s (%s)", aliased.c_str(), board.c_str()), true, workings};
    }
    if (vessel.pulses) {
        bool passed = false;
        const std::string pulsed = pulsedReading(read, scale, vessel, fastest / 1e6, passed);
        const std::string workings = format("%s, its envelope at %.1f %% of its height; each at most %.0f %% off; %s",
                                            noiseText.c_str(), kEnvelopeShare * 100, kPulseShare * 100,
                                            scaleText.c_str());
        return {passed,
                format("spectrum: %s along the vessel at %.0f° (gate at %.1f, %.1f mm%s)%s", pulsed.c_str(), angle,
                       gateX / 1000, gateZ / 1000, drawn.c_str(), read.reachesEnd ? kAtTheEnd : ""),
                true, workings};
    }
    // A steady flow reads at the band's outer edge, as a trace follows it,
    // less the spread its own fastest blood shows there.
    const DopplerSpread spread = DopplerSpread::current(gate.beam.along, cosine);
    if (!spread.valid())
        return notChecked("spectrum", "no pulse, gate or aperture of the SDK's to tell the band's spread by");
    const StripPower map = stripMap();
    const BandEdge edge = readBandEdge(read, image.height / static_cast<double>(kBins), map, spread);
    const bool atEnd = edge.atEnd || read.reachesEnd;
    const std::string noiseDb =
        edge.noiseDb > -99 ? format("the noise %.1f dB over black", edge.noiseDb) : std::string("the noise black");
    const std::string levels =
        format("the band's mean over the sweep peaks %.1f dB over the strip's black (%.2f grey a dB, %s) at %.3f "
               "m/s, %.1f dB over what the strip shows reliably (%.0f dB under black, and the noise)",
               edge.peakDb, map.greyPerDb(), noiseDb.c_str(), scale.speed(edge.peakRow), edge.reachDb, kUnderBlackDb);
    if (!edge.found) {
        const std::string why =
            edge.cutByEnd ? std::string("the band stands over its edge's level up to the scale's end")
                          : format("too faint to read, the band's mean %.1f dB over what the strip shows reliably",
                                   edge.reachDb);
        return {true, format("spectrum: not checked: %s (board's %.3f m/s)", why.c_str(), fastest / 1e6), false,
                format("%s; an edge read at least %.0f dB under the peak; %s; %s; %s", levels.c_str(), kLeastEdgeDb,
                       board.c_str(), noiseText.c_str(), scaleText.c_str())};
    }
    const double speed = scale.speed(edge.shiftRows()) * 1e6;
    const double error = std::abs(speed - fastest) / fastest;
    const std::string workings =
        format("%s; its outer edge %.1f dB under that peak%s at %.3f m/s (%.0f Hz %s the array), where the pulse's "
               "band and the beam (demodulated with a low-pass of %.2f of the gate's sample rate) spread one speed "
               "%.1f %% past its shift; at most %.0f %% off; %s; %s",
               levels.c_str(), edge.levelDb, edge.cutByEnd ? " (nearer it than the scale's end)" : "",
               scale.speed(edge.edgeRow), edge.edgeRow * scale.hzPerRow, scale.rows.side > 0 ? "towards" : "away from",
               spread.lowPass(), edge.spread * 100, kSpeedShare * 100, noiseText.c_str(), scaleText.c_str());
    return {error <= kSpeedShare,
            format("spectrum: %.3f m/s along the vessel at %.0f° (%s, %.0f %% off)%s", speed / 1e6, angle,
                   board.c_str(), error * 100, atEnd ? kAtTheEnd : ""),
            true, workings};
}

} // namespace lumbo_image
