#include "lumbo-image/checks/PulsedWaveCheck.h"

#include "lumbo-image/checks/BandEdge.h"
#include "lumbo-image/checks/DisplaySetting.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/checks/MotionFit.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/predictions/EnvelopeForecast.h"
#include "lumbo-image/predictions/PulsedWavePrediction.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/session/ModeAim.h"
#include "lumbo-image/session/TimeStrip.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace lumbo_image {

namespace {

// A reading of the strip is held to the board's within this share.
constexpr double kSpeedShare = 0.10;
// A pulsing vessel's peak systolic and end-diastolic speeds, each within
// this share of its peak, and the cycle's period within this share.
constexpr double kPulseShare = 0.10;
// A flow shifted by less than this share of the scale is too slow to read:
// the band a few bins high (measured: 0.06 m/s at 45°, 18 % of the convex
// probe's scale, read 33 % fast).
constexpr double kSlowestShare = 0.25;
// Or by less than this many times the wall filter's cut-off, which dims its
// slower blood and its edge past what the predicted band gives (measured,
// the band read through the spectral window against the predicted band of
// the gate's speeds: 8 mm vessels at 45° read 2 to 7 % fast from the cut-off
// up, a 5 mm one at 38° 1 % off at 1.7 times it; the thin steep vessels
// near the face that read 11 to 15 % off at 1.2 to 1.6 times it were held
// to a band spread over the whole transmit cut-off where the shoot fires a
// few elements: spread as it fires, 1 to 5 mm ones at 63 to 75° 9 to 16 mm
// down read 1 to 6 % off at twice it and more).
constexpr double kSlowestOverWallFilter = 1.5;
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
                          double fastest, const EnvelopeForecast::Sweeps& sweeps, double lowestShown, bool& passed)
{
    const double envelopeShare = sweeps.peak;
    const double forecastTrough = fastest * sweeps.trough / envelopeShare;
    // Columns a second: the strip draws a column every whole number of
    // pulse periods its line period holds.
    const int prp = lumboGetParam("PW PRP"), lrp = lumboGetParam("PW LRP");
    const double columnSeconds = prp > 0 && lrp >= prp ? (lrp / prp) * prp * 1e-6 : 0;
    std::vector<double> speeds;
    for (const double rows : read.envelope)
        speeds.push_back(scale.speed(rows) / envelopeShare);
    const SineFit fit = columnSeconds > 0 ? fitAbout(speeds, vessel.periodSeconds / columnSeconds) : SineFit{};
    if (!fit.valid) {
        passed = false;
        return "no cycle found in the envelope";
    }
    const double systole = fit.mean + std::abs(fit.amplitude), diastole = fit.mean - std::abs(fit.amplitude);
    const double boardDiastole = fastest * (1 - vessel.pulsatility);
    const double period = fit.period * columnSeconds;
    // A thin vessel's few scatterers give each sweep its own peak: a right
    // strip's lies anywhere between the forecast's sweeps' lowest and
    // highest.
    const double systoleFrom = fastest * std::min(sweeps.lowest / envelopeShare, 1.0);
    const double systoleTo = fastest * std::max(sweeps.highest / envelopeShare, 1.0);
    const double systoleError = std::max({systoleFrom - systole, systole - systoleTo, 0.0}) / fastest;
    const std::string sweepsText =
        systoleTo - systoleFrom > 0.005 * fastest
            ? format(", %.3f to %.3f as right strips of its blood read it", systoleFrom, systoleTo)
            : std::string();
    // Under the wall filter's cut-off a right strip shows no slower blood:
    // its envelope bottoms out anywhere from the board's diastole up to the
    // cut-off's speed. A right strip of the board's blood, read as this one
    // is, may bottom out elsewhere (`forecastTrough`, 0 where none).
    const double floor = std::max(boardDiastole, lowestShown);
    const double diastoleFrom = forecastTrough > 0 ? std::min(boardDiastole, forecastTrough) : boardDiastole;
    const double diastoleTo = std::max(floor, forecastTrough);
    const double diastoleError =
        std::max({diastoleFrom - diastole, diastole - diastoleTo, 0.0}) / fastest;
    const std::string floorText =
        (floor > boardDiastole ? format(", up to %.3f under the wall filter", floor) : std::string()) +
        (forecastTrough > 0 ? format(", %.3f as a right strip of its blood reads it", forecastTrough)
                            : std::string());
    const double periodError = std::abs(period - vessel.periodSeconds) / vessel.periodSeconds;
    passed = systoleError <= kPulseShare && diastoleError <= kPulseShare && periodError <= kPulseShare;
    return format("peak systolic %.3f m/s (board's %.3f%s, %.0f %% off), end-diastolic %.3f (board's %.3f%s, %.0f "
                  "%% of the peak off), period %.3f s (board's %.3f, %.0f %% off)",
                  systole, fastest, sweepsText.c_str(), systoleError * 100, diastole, boardDiastole,
                  floorText.c_str(),
                  diastoleError * 100, period, vessel.periodSeconds, periodError * 100);
}

// The spectrum display's grey map: grey levels a dB over its dynamic range
// ("Spectrum Dynamic Range", tenths of a dB: 255 over the shipped 50 dB).
StripPower stripMap()
{
    const int range = displaySetting(L"Spectrum", L"Spectrum Dynamic Range", 400);
    return StripPower(255.0 / (std::max(range, 1) / 10.0));
}

// Where the aim set the strip's scale or baseline other than the presets
// had them, for the flow in the gate: said with every verdict.
std::string aimedText()
{
    const SpectralAim& aim = spectralAim();
    std::string said;
    if (aim.period != aim.presetsPeriod)
        said += format("the aim set the pulse period to %d µs for the flow (the presets' %d)", aim.period,
                       aim.presetsPeriod);
    if (aim.baseline != aim.presetsBaseline)
        said += format("%sthe aim moved \"PW Baseline\" to %d bins (the presets' %d)", said.empty() ? "" : "; ",
                       aim.baseline, aim.presetsBaseline);
    return said;
}

Check spectrumVerdict(int display, const simulators::PciSimulatedPhantom& phantom)
{
    constexpr int kBins = 128;
    const ImagedField field = ImagedField::current();
    const PulsedWavePrediction predicted = predictPulsedWave(field, phantom);
    const GatePlace& gate = predicted.gate;
    if (!field.holds(gate.x, gate.z))
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm lies outside the picture", gate.x / 1000,
                                             gate.z / 1000));
    const double gateX = predicted.gateX, gateZ = predicted.gateZ;
    const std::string drawn = predicted.sound.differs()
                                  ? format(" (drawn at %.1f, %.1f)", gate.x / 1000, gate.z / 1000)
                                  : std::string();
    if (!predicted.vessel) {
        // Why the gate was not put on a vessel, where none lies in the picture.
        const Aim<PhantomVessel> shown = vesselInPicture(phantom, field, VesselChoice::PulsingToo);
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm%s lies in no vessel of the board%s%s",
                                             gateX / 1000, gateZ / 1000, drawn.c_str(), shown.target ? "" : ": ",
                                             shown.target ? "" : shown.missing.c_str()));
    }
    const PhantomVessel& vessel = *predicted.vessel;
    // Blood takes its scatterers from the speckle's density and amplitude.
    if (phantom.speckleDensity() <= 0 || phantom.motion().bloodCount() == 0)
        return notChecked("spectrum", "the board's phantom has no speckle: its vessel holds no blood to show");
    const double cosine = predicted.cosine;
    const double angle = degreesOf(cosine);
    // A still vessel shows no flow whichever way the line meets it.
    if (vessel.peak > 0 && std::abs(cosine) < kLeastCosine)
        return notChecked("spectrum", format("the gate's line meets the vessel at %.0f°", angle));
    const double fastest = predicted.fastest;
    const Strip strip = grabStrip(display);
    const RgbImage& image = strip.image;
    if (image.empty() || predicted.frequency <= 0 || predicted.prp <= 0)
        return {false, "spectrum: no spectrum"};
    SpectralScale scale;
    scale.rows = {image.height / 2.0 + static_cast<double>(predicted.baseline) * image.height / kBins, kBins,
                  cosine >= 0 ? 1 : -1};
    scale.hzPerRow = 1 / (predicted.prp * image.height);
    // Read as the strip draws it: through the presets' speed of sound.
    scale.metresPerHz = predicted.drawnPerHz;
    scale.end = predicted.scaleEnd;
    const std::string scaleText = predicted.scaleText();
    const double expectedShift = predicted.shift;
    // Where the strip's scale draws speeds other than the board's, the line says so.
    const std::string mismatch = predicted.mismatch();
    const std::string mismatchText = mismatch.empty() ? std::string() : "; " + mismatch;
    const std::string scaleHeld =
        predicted.scaleTrue()
            ? std::string()
            : format("; a strip on this scale misreads every speed by that share: its scale held true within %.0f %%",
                     kScaleTrue * 100);
    const std::string predictedText =
        format("the board's %.3f m/s shifts by %.0f Hz, which a right strip draws at %.3f m/s, its band reaching "
               "%.2f times it %.0f dB under its peak and %.2f times %.0f dB under it%s, its mean at least %.1f dB "
               "over the strip's black at the shipped display gain; %s",
               fastest / 1e6, expectedShift, predicted.drawnFastest(), predicted.top, kBandTopDb, predicted.reach,
               kBandReachDb, predicted.wraps() ? ", past the scale's end: it may wrap round" : "",
               predicted.leastBandDb, scaleText.c_str()) +
        scaleHeld;
    if (vessel.peak > 0 && expectedShift >= scale.end)
        return notChecked("spectrum", format("the board's %.3f m/s shifts by %.0f Hz, beyond %s", fastest / 1e6,
                                             expectedShift, scaleText.c_str()));
    // A flow whose shift takes little of the lowest scale the aim sets, or
    // lies near the strip's wall filter (the display's "Wall Filter"
    // thousandths of the pulse rate, 100 Hz more while B images beside the
    // strip), shows as the spectral window's spread about a narrow band, its
    // slower part filtered away: no one reads its speed there.
    const double wallFilter = predicted.wallFilter;
    if (vessel.peak > 0 &&
        (expectedShift < kSlowestShare * scale.end || expectedShift < kSlowestOverWallFilter * wallFilter))
        return {true,
                format("spectrum: not checked: too slow to read, the board's %.3f m/s shifts by %.0f Hz on a %.0f Hz "
                       "scale, the wall filter at %.0f Hz",
                       fastest / 1e6, expectedShift, scale.end, wallFilter),
                false,
                format("a flow is read where its fastest shifts by %.0f %% of the scale or more and %.0f times the "
                       "wall filter's cut-off; %s",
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
    // A display gain under the shipped one is named where the band is lost.
    const std::string gain = predicted.gainDb < -1 ? format("; the spectrum display's \"Doppler Gain\" %d draws it "
                                                            "%.1f dB fainter than the shipped",
                                                            predicted.displayGain, -predicted.gainDb)
                                                     : std::string();
    const std::string faint = format("a right strip's band shows from %.0f dB over its black", kReadableBandDb);
    // Where a right strip surely shows the band, a strip black or without
    // it has lost the flow: a transmit that misses, a collapsed picture.
    // Black throughout, it has lost it wherever a right strip lights the
    // band at its usual level too: a display gain that draws even that
    // under black (named), a gate off the vessel. So has a strip whose
    // flow's side is black in most of its columns, a speck lit here and
    // there: a right strip's band, even at its least, lights some of the
    // pixels about each column's brightest bins.
    const bool dark = read.black || read.band <= 0;
    const std::string blackText = read.black ? "the strip black" : "the flow's side black";
    const std::string blackWorkings =
        read.black ? std::string("every pixel black off the rows about no shift")
                   : format("the flow's side black in most columns (its typical column's brightest %.0f grey, the "
                            "noise across the baseline %.0f)",
                            read.band, read.noise);
    if (dark && (predicted.readable() || predicted.shown())) {
        const bool byGain = !predicted.readable() && predicted.hiddenByGain();
        return {false,
                format("spectrum: %s, %s (%s)%s",
                       byGain ? "no band where the shipped gain shows one" : "no band where a right strip shows one",
                       blackText.c_str(), board.c_str(), gain.c_str()),
                true,
                format("%s; a right strip's band at the shipped display gain usually %.1f dB over its black, at "
                       "least %.1f; %s; %s",
                       blackWorkings.c_str(), predicted.usualBandDb(), predicted.leastBandDb, faint.c_str(),
                       predictedText.c_str())};
    }
    if (dark)
        return {true, format("spectrum: not checked: too faint to read, %s (%s)", blackText.c_str(), board.c_str()),
                false,
                format("%s; a right strip's band at the shipped display gain usually %.1f dB over its black; %s; %s",
                       blackWorkings.c_str(), predicted.usualBandDb(), faint.c_str(), predictedText.c_str())};
    // A band no column's brightest lifts clear of the noise.
    const bool faintBand = !read.clear();
    if (faintBand) {
        StripScale across = scale.rows;
        across.side = -across.side;
        const DopplerEnvelope other = readEnvelope(image, across, strip.newest);
        if (other.clear()) {
            const std::string workings =
                format("the flow's side at %.0f grey over its noise's %.0f, the other side's band at %.0f over "
                       "%.0f (at least %.0f over it); %s",
                       read.band - read.noise, read.noise, other.band - other.noise, other.noise, kBandMargin,
                       predictedText.c_str());
            // A band that runs past the scale's end shows its wrapped part
            // across the baseline, as the prediction says it does.
            if (predicted.wraps())
                return {true,
                        format("spectrum: not checked: aliased as the scale predicts, the band wrapped round %s the "
                               "array (%s)",
                               across.side > 0 ? "towards" : "away from", board.c_str()),
                        false, workings};
            return {false,
                    format("spectrum: the band shows %s the array, the board's flow the other way (%s)",
                           across.side > 0 ? "towards" : "away from", board.c_str()),
                    true, workings};
        }
        // A band that runs past the scale's end comes back in across the
        // baseline, on the rows the strip's noise is read on: lit alike on
        // both sides, it stands over no noise, nor holds an edge to read.
        if (predicted.wraps() && read.band >= kBandMargin && other.band >= kBandMargin)
            return {true,
                    format("spectrum: not checked: aliased as the scale predicts, the band runs past %s and wraps "
                           "round onto the rows across the baseline (%s)",
                           scaleText.c_str(), board.c_str()),
                    false,
                    format("the flow's side at %.0f grey, the noise across the baseline at %.0f, the other side's "
                           "brightest at %.0f; %s",
                           read.band, read.noise, other.band, predictedText.c_str())};
        // A steady band too faint for its columns still shows in each row's
        // mean over the sweep: its edge is read there. A pulsing one's cycle
        // is read column by column.
        if (vessel.pulses || !predicted.band.valid())
            return {!predicted.readable(),
                    format("spectrum: %s, no band stands %.0f grey over the strip's noise (%s)%s",
                           predicted.readable() ? "no band where a right strip shows one"
                                                : "not checked: too faint to read",
                           kBandMargin, board.c_str(), predicted.readable() ? gain.c_str() : ""),
                    predicted.readable(),
                    format("the flow's side at %.0f grey, the noise across the baseline at %.0f; %s; %s", read.band,
                           read.noise, faint.c_str(), predictedText.c_str())};
    }
    const std::string noiseText = format("the band %.0f grey over the noise's %.0f (at least %.0f)",
                                         read.band - read.noise, read.noise, kBandMargin);
    // Wrapped where a right strip wraps too: read as far as the band's edge
    // shows inside the scale.
    const bool aliased = read.wraps && predicted.wraps();
    const std::string wrapWorkings =
        format("the envelope on the scale's last bin in %.0f %% of the columns, the band lit %.0f grey over the noise "
               "on the scale's last %.0f bins and again on the far end's across the baseline in %.0f %% (a wrap: over "
               "%.0f %% either)",
               read.envelopeAtEnd * 100, kBandMargin, kEndBins, read.cameBack * 100, kWrapShare * 100);
    if (read.wraps && (!aliased || vessel.pulses)) {
        // Well inside the scale a wrapped band is a fault; a pulsing one's
        // cycle is not read through its wrap.
        const std::string workings = format("%s; %s; %s", noiseText.c_str(), wrapWorkings.c_str(), predictedText.c_str());
        if (aliased)
            return {true,
                    format("spectrum: not checked: aliased as the scale predicts, the band runs past %s and wraps "
                           "round (%s)",
                           scaleText.c_str(), board.c_str()),
                    false, workings};
        return {false,
                format("spectrum: aliased, the band runs past %s and wraps round, where a right strip's stays inside "
                       "it (%s)%s",
                       scaleText.c_str(), board.c_str(), mismatchText.c_str()),
                true, workings};
    }
    const std::string aliasedText = aliased ? ", aliased as the scale predicts" : "";
    if (vessel.pulses) {
        bool passed = false;
        // Each column's envelope lies about a dB under its brightest: on the
        // blood that echoes most in the gate then, which in a thin vessel is
        // seldom its fastest. Held to where it lies on a right strip of the
        // board's own blood passing the gate, drawn and read as this one at
        // the level the board and the gains give its band: a faint band
        // followed over several beats reads its cycle as a bright one does,
        // and where that strip shows no cycle to follow, neither does a
        // right one.
        const double heightDb = (read.band - read.noise) / stripMap().greyPerDb();
        const double envelopeDb = (1 - kEnvelopeShare) * heightDb;
        StripDrawing drawing = predicted.drawing;
        drawing.greyPerDb = stripMap().greyPerDb();
        const EnvelopeForecast forecast(predicted.blood, drawing);
        EnvelopeForecast::Sweeps sweeps;
        const bool followed = forecast.valid() && forecast.follow(scale.rows, image.width, image.height, sweeps);
        const double envelopeShare = followed ? sweeps.peak : 1.0;
        // Without a forecast, a band standing less than its edge's depth
        // over the noise shows only its brightest speckles, under its
        // fastest blood, unless a right strip is surely brighter.
        if (forecast.valid() ? !followed : heightDb < kEdgeDb && !predicted.readable())
            return {true,
                    format("spectrum: not checked: too faint to follow its cycle, the band %.1f dB over the strip's "
                           "noise (%s)",
                           heightDb, board.c_str()),
                    false,
                    forecast.valid()
                        ? format("%s; a right strip of the board's blood passing the gate, its band %.1f dB over "
                                 "black, shows no cycle its envelope follows; %s",
                                 noiseText.c_str(), drawing.bandDb, predictedText.c_str())
                        : format("%s; a pulsing band's envelope is read where it stands %.0f dB or more over the "
                                 "noise; %s",
                                 noiseText.c_str(), kEdgeDb, predictedText.c_str())};
        // Where right strips of its blood peak so far apart from sweep to
        // sweep that one of a flow 30 % faster or slower, at its sweeps'
        // median, reads within what a reading of this one may lie off, no
        // strip tells them.
        const double lowest = sweeps.lowest / sweeps.peak, highest = sweeps.highest / sweeps.peak;
        if (followed && (1 + kTellShare <= highest + kPulseShare || 1 - kTellShare >= lowest - kPulseShare))
            return {true,
                    format("spectrum: not checked: right strips of the blood passing the gate peak at %.2f to %.2f "
                           "of the fastest's shift from sweep to sweep: one strip cannot tell a flow %.0f %% faster "
                           "or slower (%s)",
                           sweeps.lowest, sweeps.highest, kTellShare * 100, board.c_str()),
                    false,
                    format("%s; a right strip of the board's blood passing the gate (%.0f µm across the beam), its "
                           "band %.1f dB over black, over %d sweeps; %s",
                           noiseText.c_str(), predicted.blood.width, drawing.bandDb, EnvelopeForecast::kSweeps,
                           predictedText.c_str())};
        const std::string pulsed =
            pulsedReading(read, scale, vessel, fastest / 1e6, followed ? sweeps : EnvelopeForecast::Sweeps{},
                          predicted.drawn(predicted.wallFilter) / envelopeShare, passed);
        const std::string workings =
            format("%s, its envelope at %.1f %% of its height, %.1f dB under its brightest, where a right strip of "
                   "the board's blood passing the gate (%.0f µm across the beam), its band %.1f dB over black, "
                   "shows the peak at %.2f of the fastest's shift; each at most %.0f %% off; %s",
                   noiseText.c_str(), kEnvelopeShare * 100, envelopeDb, predicted.blood.width, drawing.bandDb,
                   envelopeShare, kPulseShare * 100, predictedText.c_str());
        return {passed && predicted.scaleTrue(),
                format("spectrum: %s along the vessel at %.0f° (gate at %.1f, %.1f mm%s)%s%s", pulsed.c_str(), angle,
                       gateX / 1000, gateZ / 1000, drawn.c_str(), read.reachesEnd ? kAtTheEnd : "",
                       mismatchText.c_str()),
                true, workings};
    }
    // A steady flow reads at the band's outer edge, as a trace follows it,
    // less the share of the fastest blood's shift the predicted band
    // reaches past it there.
    if (!predicted.band.valid())
        return notChecked("spectrum", "no pulse, gate or aperture of the SDK's to tell the band's spread by");
    const StripPower map = stripMap();
    const BandEdge edge = readBandEdge(read, image.height / static_cast<double>(kBins), map, predicted.band);
    const bool atEnd = edge.atEnd || read.reachesEnd;
    const std::string noiseDb =
        edge.noiseDb > -99 ? format("the noise %.1f dB over black", edge.noiseDb) : std::string("the noise black");
    const std::string levels =
        format("the band's mean over the sweep peaks %.1f dB over the strip's black (%.2f grey a dB, %s) at %.3f "
               "m/s, %.1f dB over what the strip shows reliably (%.0f dB under black, and the noise)",
               edge.peakDb, map.greyPerDb(), noiseDb.c_str(), scale.speed(edge.peakRow), edge.reachDb, kUnderBlackDb);
    if (!edge.found && faintBand && predicted.readable())
        return {false,
                format("spectrum: no band where a right strip shows one, no band stands %.0f grey over the strip's "
                       "noise nor an edge in its mean (%s)%s",
                       kBandMargin, board.c_str(), gain.c_str()),
                true,
                format("%s; the flow's side at %.0f grey, the noise across the baseline at %.0f; %s; %s",
                       levels.c_str(), read.band, read.noise, faint.c_str(), predictedText.c_str())};
    if (!edge.found) {
        const std::string why =
            edge.cutByEnd ? std::string("the band stands over its edge's level up to the scale's end")
                          : format("too faint to read, the band's mean %.1f dB over what the strip shows reliably",
                                   edge.reachDb);
        return {true, format("spectrum: not checked: %s (board's %.3f m/s)", why.c_str(), fastest / 1e6), false,
                format("%s; an edge read at least %.0f dB under the peak; %s; %s; %s", levels.c_str(), kLeastEdgeDb,
                       board.c_str(), noiseText.c_str(), predictedText.c_str())};
    }
    const double speed = scale.speed(edge.shiftRows()) * 1e6;
    const double error = std::abs(speed - fastest) / fastest;
    const std::string workings =
        format("%s; its outer edge %.1f dB under that peak%s at %.3f m/s (%.0f Hz %s the array), where the band of "
               "the gate's speeds, each spread by the pulse's band and the beam (demodulated with a low-pass of %.2f "
               "of the gate's sample rate), reaches %.1f %% past the fastest's shift; at most %.0f %% off; %s; %s%s",
               levels.c_str(), edge.levelDb, edge.cutByEnd ? " (nearer it than the scale's end)" : "",
               scale.speed(edge.edgeRow), edge.edgeRow * scale.hzPerRow, scale.rows.side > 0 ? "towards" : "away from",
               predicted.band.lowPass(), edge.spread * 100, kSpeedShare * 100, noiseText.c_str(),
               predictedText.c_str(), aliased ? ("; " + wrapWorkings).c_str() : "");
    return {error <= kSpeedShare && predicted.scaleTrue(),
            format("spectrum: %.3f m/s along the vessel at %.0f° (%s, %.0f %% off)%s%s%s", speed / 1e6, angle,
                   board.c_str(), error * 100, atEnd ? kAtTheEnd : "", aliasedText.c_str(), mismatchText.c_str()),
            true, workings};
}

} // namespace

Check checkSpectrum(int display, const simulators::PciSimulatedPhantom& phantom)
{
    Check check = spectrumVerdict(display, phantom);
    // A strip drawn on a scale that misreads every speed of this board is
    // wrong whatever its gate shows: said even where nothing is read.
    if (!check.applied) {
        const PulsedWavePrediction predicted = predictPulsedWave(ImagedField::current(), phantom);
        if (!predicted.scaleTrue()) {
            const std::string why = check.text.rfind("spectrum: not checked: ", 0) == 0
                                        ? check.text.substr(std::string("spectrum: not checked: ").size())
                                        : check.text;
            check = {false,
                     format("spectrum: %s, every speed the strip draws off by that share (%s)",
                            predicted.mismatch().c_str(), why.c_str()),
                     true, check.workings};
        }
    }
    if (const std::string aimed = aimedText(); !aimed.empty())
        check.workings += (check.workings.empty() ? "" : "; ") + aimed;
    return check;
}

} // namespace lumbo_image
