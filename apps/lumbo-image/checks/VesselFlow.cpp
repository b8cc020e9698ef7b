#include "lumbo-image/checks/VesselFlow.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/ColourPlacement.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/checks/WallFilterLift.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/predictions/ColourBlood.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumbo_image {

namespace {

// Where another vessel's blood flows through the vessel, the colour there
// is of both: the core is read this far (µm) clear of the other's wall, as
// far as the colour's gate and the lines' interpolation spread it.
constexpr double kOtherClear = 1000;
// The flow is measured over the vessel's core, within this share of its
// radius from its axis, all along the stretch of it that lies clear of its
// ends and edges: a colour pixel holds one noisy estimate of the flow, and
// the pixels about one point hold few of them, too few to read oblique flow
// by; nearer the wall the flow is slower than the wall filter passes.
constexpr double kCoreShare = 0.5;
// How much of a still vessel may show colour, as noise colours the tissue.
constexpr double kStillShare = 0.10;
// A flowing vessel shows flow where more of it is coloured than a still one
// may be and than this many times the share of the tissue about it that
// the noise colours at that depth.
constexpr double kOverNoise = 2.0;
// The tissue about the vessel whose colour tells the noise at its depth:
// this far (µm) along the lines either side of where its flow is read.
constexpr double kNoiseBand = 5000;
// How far (µm) past a vessel's wall, besides its beam's width, its colour
// may spread in a right picture: the colour lines' spacing, their
// interpolation and the colour's gate.
constexpr double kNoiseClear = 2000;
// Where the noise colours this share of the tissue over kOverNoise times,
// no colour of a vessel's tells flow from it.
constexpr double kNoiseFloods = 0.5;
// The noise's pixels show no flow of their own: where they may make more
// than this share of the vessel's colour, its mean tells no speed.
constexpr double kMostNoisePull = 1.0 / 3;
// Where the wall filter leaves under half a flow's power, a vessel less
// than this share coloured shows the blood whose echo it leaves over the
// colour's threshold, its faster blood alone.
constexpr double kFaintShare = 0.5;
// A vessel narrower than this share of its beam shows no speed of its own.
constexpr double kThinShare = 0.5;
// A pulsing flow is held to a speed where it changes by no more than this
// share of its peak over the picture's pass.
constexpr double kMostPulseSpan = 0.1;
// How surely the blood's echo over the noise is known, a power ratio (3 dB
// either way): the noise the wall filter leaves turns the colour's mean of
// flow it leaves faint, and a reading is allowed the turn of an echo that
// much fainter (read fast; no fainter than a coloured pixel holds) or
// stronger (read slow).
constexpr double kNoiseUnsure = 2;
// Blood this many dB under the noise at its depth: its colour is lost in
// the noise's.
constexpr double kNoiseOwnsDb = -8;
// A right picture of a thin vessel lies off the forecast of its own pass's
// blood by this share (σ) of how far its speed moves from pass to pass
// (measured over two dozen vessels of 0.6-1.0 mm across on the linear
// probe: 0.42 rms, its largest 1.3 where the speed moved by a fifth), and
// is held so to this many σ.
constexpr double kForecastShare = 0.45;
constexpr double kForecastSigmas = 2;
constexpr std::array kOtherFlows{1 + kTellShare, 1 - kTellShare};
// The board's other passes meet other blood in a vessel: the speed a right
// picture shows is worked out for this many more, as the blood lies a
// whole second (a pulsing flow: whole periods) and more apart, so that how
// far it moves from pass to pass tells how few scatterers set it.
constexpr int kOtherPasses = 12;
constexpr std::size_t kForecasts = kOtherFlows.size() + kOtherPasses;

// How far off the board's the speed the colour reads may lie, besides
// what the picture's levels and noise leave unsure: what the flow's
// sampling and the wall filter's lift leave out (right pictures of slow
// flow about the first-order filter's cut-off on the linear and convex
// probes, lifted 7-13 %, read within 5 % of the lift worked out).
constexpr double kMostSpeedError = 0.10;

// A pixel beside one of the vessel the colour leaves out (where its few
// scatterers leave a sample's echo under the colour's threshold) is drawn
// with that sample's velocity, the noise's, mixed into its own: faster or
// slower by as much as the noise turns it, up to the scale's end. The
// speed is read over the pixels whose level lies within this many levels
// (a quarter of the scale) of the vessel's median, where at least half of
// them do.
constexpr double kOwnLevels = 32;

VesselFlowReading skipped(const std::string& why, const std::string& workings = {})
{
    return {{true, "not checked: " + why, false, workings}, "not checked", 0, 0, false};
}

// Whether (x, z) lies in another vessel than the one checked, or within
// `margin` of it.
bool inOther(const std::vector<PhantomVessel>& others, double x, double z, double margin = 0)
{
    return std::any_of(others.begin(), others.end(), [&](const PhantomVessel& other) {
        if (margin <= 0)
            return other.contains(x, z);
        const double length = other.length();
        const double t = ((x - other.x1) * (other.x2 - other.x1) + (z - other.z1) * (other.z2 - other.z1)) / length;
        return t >= -margin && t <= length + margin && other.offAxis(x, z) < other.radius + margin;
    });
}

// The stretch of the vessel's axis where its flow is measured: the points
// kFlowClear clear of its ends and of the picture's and the box's edges,
// and whose core lies kOtherClear clear of other vessels' blood (where
// any is: a vessel that runs wholly within another is read with it), that
// run on unbroken from the one nearest its middle, named by that one;
// `along` from (x1, z1), `from` to `to` the stretch.
struct FlowPoint {
    double x = 0, z = 0, along = 0;
    double from = 0, to = 0;
    bool found = false;
    bool clearOfOthers = true;

    // Whether (x, z) of the vessel lies in its core along the stretch.
    bool inCore(const PhantomVessel& vessel, const std::vector<PhantomVessel>& others, double x, double z) const
    {
        const double length = vessel.length();
        const double t = ((x - vessel.x1) * (vessel.x2 - vessel.x1) + (z - vessel.z1) * (vessel.z2 - vessel.z1)) / length;
        return t >= from && t <= to && vessel.offAxis(x, z) <= kCoreShare * vessel.radius &&
               !(clearOfOthers && inOther(others, x, z));
    }
};

// The picture draws the board's (x, z) where the presets' speed of sound
// puts its echo: held clear of the picture's and the box's edges as drawn.
FlowPoint flowPoint(const PhantomVessel& vessel, const std::vector<PhantomVessel>& others,
                    const ColourPicture& picture, bool clearOfOthers = true)
{
    const ProbeGeometry& probe = picture.field.probe;
    constexpr double kStep = 250;
    FlowPoint best;
    const double length = vessel.length();
    if (!(length > 0))
        return best;
    const double dx = (vessel.x2 - vessel.x1) / length, dz = (vessel.z2 - vessel.z1) / length;
    const auto clear = [&](double t) {
        const double x = vessel.x1 + t * dx, z = vessel.z1 + t * dz;
        double shownX = x, shownZ = z;
        picture.drawn(x, z, shownX, shownZ);
        return t >= kFlowClear && t <= length - kFlowClear && picture.field.holds(shownX, shownZ, kFlowClear) &&
               picture.box.holds(picture.drawnPlace(x, z), kFlowClear, probe) &&
               !(clearOfOthers && inOther(others, x, z, kCoreShare * vessel.radius + kOtherClear));
    };
    for (double t = kFlowClear; t <= length - kFlowClear; t += kStep) {
        if (!clear(t))
            continue;
        if (!best.found || std::abs(t - length / 2) < std::abs(best.along - length / 2))
            best = {vessel.x1 + t * dx, vessel.z1 + t * dz, t, t, t, true};
    }
    if (!best.found)
        return clearOfOthers && !others.empty() ? flowPoint(vessel, others, picture, false) : best;
    best.clearOfOthers = clearOfOthers;
    while (clear(best.from - kStep))
        best.from -= kStep;
    while (clear(best.to + kStep))
        best.to += kStep;
    return best;
}

// The turn of a lag-one correlation, whose angle the picture draws as its
// level: as the beam's and the pulse's spread of shifts leaves it, and as
// the blood's own speeds alone turn it, for how surely the spread is known.
struct Turn {
    std::complex<double> spread, bare;

    Turn& operator+=(const Turn& other)
    {
        spread += other.spread;
        bare += other.bare;
        return *this;
    }
    Turn operator*(double weight) const { return {weight * spread, weight * bare}; }
    bool none() const { return std::abs(spread) == 0 || std::abs(bare) == 0; }
};

// What a pixel shows of the vessel's flow as the colour lines sample it:
// the board's speed along the lines, and the turn of its correlation.
struct LineSample {
    double speed = 0;
    Turn turn;
};

// Such samples over the pixels coloured: their speeds summed, and their
// turns, each of one pixel's weight, as the picture's mean of levels takes
// them.
struct SampledSum {
    double speed = 0;
    Turn turn;

    void add(const LineSample& sample)
    {
        speed += sample.speed;
        if (!sample.turn.none())
            turn += {sample.turn.spread / std::abs(sample.turn.spread), sample.turn.bare / std::abs(sample.turn.bare)};
    }
    // Their mean turn as a speed along the lines, `wrapAt` at half a turn,
    // taken at the turn nearest `near`: where the blood outruns the scale,
    // the speed a right picture's mean of levels draws; `bare`, as the
    // blood's own speeds alone turn it.
    double wrappedNear(double near, double wrapAt, bool bare = false) const
    {
        if (!(wrapAt > 0) || turn.none())
            return near;
        const double angle = std::arg(bare ? turn.bare : turn.spread);
        return near + std::remainder(angle / std::numbers::pi * wrapAt - near, 2 * wrapAt);
    }
};

// How far the board's flow where a picture colours it moves over the
// board's passes: the deviation of the sums over their mean's size; none
// without others.
double passSpread(const SampledSum& here, const SampledSum* others, std::size_t count)
{
    if (count == 0)
        return 0;
    double sum = here.speed, squares = here.speed * here.speed;
    for (std::size_t k = 0; k < count; ++k) {
        sum += others[k].speed;
        squares += others[k].speed * others[k].speed;
    }
    const double n = static_cast<double>(count + 1);
    const double mean = sum / n;
    const double variance = std::max(0.0, (squares - n * mean * mean) / (n - 1));
    return mean != 0 ? std::sqrt(variance) / std::abs(mean) : 0.0;
}

// The board's flow where the pixels' colour lines fired, summed, and half
// its change over their ensembles; the slowest and fastest shares of its
// peak there.
struct Fired {
    double now = 0, swing = 0;
    FlowShares shares{1, 0};

    void add(double sampled, const FlowShares& during)
    {
        now += sampled * (during.slowest + during.fastest) / 2;
        swing += std::abs(sampled) * (during.fastest - during.slowest) / 2;
        shares.slowest = std::min(shares.slowest, during.slowest);
        shares.fastest = std::max(shares.fastest, during.fastest);
    }
};

// What the pixels of the colour box show of the vessel.
struct FlowTally {
    int inside = 0, coloured = 0;       // the vessel's pixels, and those coloured
    int passed = 0, colouredPassed = 0; // those whose flow the wall filter passes
    int otherWay = 0;                   // and of those coloured, drawn flowing the other way
    int core = 0, colouredCore = 0;     // the vessel's core along the stretch
    double truth = 0;                   // the board's speed along the lines there, summed
    double fastest = 0;                 // and the fastest, unsigned
    ColourMean levels;                  // the velocity levels of the coloured ones
    ColourMean passedLevels;            // and of the coloured ones the wall filter passes
    // The core where its flow shifts the echoes far enough past the wall
    // filter's cut-off for the colour's speed to be held to the board's.
    int held = 0, colouredHeld = 0;
    // Of the coloured ones, those whose flow as the lines sample it lies
    // past the scale's end.
    int heldPast = 0;
    // The board's flow where the picture colours it, summed.
    SampledSum heldSampled;
    ColourMean heldLevels;
    // Behind a filter of the first order, the core whose shift lies under
    // the cut-off where the filter still leaves a good part of its power:
    // held so where none of it lies past the cut-off.
    int colouredUnder = 0;
    SampledSum underSampled;
    ColourMean underLevels;
    // A pulsing flow's, as its share of its peak when the pixels' colour
    // lines fired their ensembles weights each: the board's flow there,
    // summed, and half its change over those ensembles; held and under the
    // cut-off alike. Not known (`firedKnown` false) where when the lines
    // fired is not, and the share over the whole pass is taken instead.
    Fired firedHeld{}, firedUnder{};
    bool firedKnown = true;
    // The board's flow where the picture colours it, summed, held and
    // under the cut-off alike: first as a board whose vessel flows
    // kTellShare faster, and one kTellShare slower, meets its blood in the
    // same pass, then as the board's other passes meet it.
    std::array<SampledSum, kForecasts> heldOther{}, underOther{};
};

// A coloured pixel of the core where the speed is read: whether its flow
// shifts under the wall filter's cut-off, its level, the board's flow
// there as the colour lines sample it and as they sample the other
// boards' and passes', and, of a pulsing flow, when its lines fired
// (none where not known).
struct SpeedPixel {
    bool under;
    int level;
    LineSample sampled;
    std::array<LineSample, kForecasts> other;
    std::optional<FlowShares> fired;
};

// A pixel of the vessel: the Doppler shift (Hz) of the board's flow there
// at its peak, whether it is coloured, its level, and whether it is drawn
// flowing the other way.
struct VesselPixel {
    double shift;
    bool shown;
    int level;
    bool otherWay;
};

// The board's flow as the colour lines sample it: a pixel between two
// acquired colour lines shows their lag-one correlations interpolated, each
// line's of the flow on it at that depth (blood alone: the still tissue
// beside a line is filtered away), so that the line taking in more blood
// weighs the more. Where the lines lie further apart than the vessel's
// core is wide, as deep on a convex array, the pixels about the axis show
// the slower flow on the lines either side of it. Each line's estimate is
// of the blood its beam and gate take in about the sample: the flow
// weighted by the echo's power across the beam (Gaussian, of the B beam's
// −6 dB width) and along the line (the pulse through the range gate) and
// by the share of it the wall filter passes, each speed taken along the
// line the colour line's shoot fires. Where when each line fired is
// known, that is the board's own blood there at each pulse of the line's
// ensemble, each scatterer at its own distance off the axis: a vessel
// narrower than the beam holds so few across it that their speeds, not the
// profile's mean, set its colour. Elsewhere it is the profile's, the vessel
// filled evenly. Each correlation turns by the blood's shift from pulse to
// pulse, half a turn at `wrapAt` µm/s along the line (the board's speed at
// the scale's end over the flow's share of its peak when the lines fire):
// blood past it turns the other way, and where a beam holds blood either
// side of it, the turns of both sum.
class ColourLines {
public:
    ColourLines(const ColourPrediction& predicted, const ProbeGeometry& probe, const BeamWidth& beam,
                const WallFilterLift& filter, double hzPerSpeed, double gateDepth, const ColourBlood& blood,
                double wrapAt, double spread)
        : m_predicted(predicted), m_probe(probe), m_spacing(predicted.lineSpacing), m_beam(beam), m_filter(filter),
          m_hzPerSpeed(hzPerSpeed), m_gateDepth(gateDepth), m_blood(blood), m_wrapAt(wrapAt), m_spread(spread)
    {
    }

    // The colour lines' spacing, in lines of the array's elements.
    double spacing() const { return m_spacing; }

    // The speed along the lines the pixel at `at` shows of the vessel; its
    // own where no line beside it takes in its blood.
    LineSample speed(const PhantomVessel& vessel, const BeamPlace& at, double pixelX, double pixelZ) const
    {
        const auto own = [&] {
            const Sampled sampled = acrossBeam(vessel, pixelX, pixelZ, m_predicted.firedPlace(at), at.line);
            return LineSample{sampled.speed, sampled.turn.none() ? turnOf(sampled.speed) : sampled.turn};
        };
        if (!(m_spacing > 0))
            return own();
        const double u = at.line / m_spacing;
        const double first = std::floor(u);
        const double share = u - first;
        double sum = 0, weights = 0;
        Turn turn;
        for (const auto& [index, weight] : {std::pair{first, 1 - share}, std::pair{first + 1, share}}) {
            double x = 0, z = 0;
            m_probe.position(index * m_spacing, at.along, x, z);
            if (weight <= 0)
                continue;
            const Sampled sampled =
                acrossBeam(vessel, x, z, m_predicted.firedPlace(m_probe.place(x, z)), index * m_spacing);
            sum += weight * sampled.power * sampled.speed;
            weights += weight * sampled.power;
            turn += sampled.turn * weight;
        }
        return weights > 0 ? LineSample{sum / weights, turn} : own();
    }

private:
    // A line's estimate, the blood's power it comes from and the turn of
    // its correlation, of that power.
    struct Sampled {
        double speed = 0, power = 0;
        Turn turn;
    };

    // Blood's turn from pulse to pulse, its shifts spread by the beam and
    // the pulse: the further it turns, the more widely, and the less its
    // correlation holds together.
    Turn turnOf(double speed) const
    {
        if (!(m_wrapAt > 0))
            return {1.0, 1.0};
        const double angle = std::numbers::pi * speed / m_wrapAt, spread = m_spread * angle;
        return {std::polar(std::exp(-0.5 * spread * spread), angle), std::polar(1.0, angle)};
    }

    double passed(double speed) const { return m_filter.passed(speed * m_hzPerSpeed); }

    // The beam's σ across the line at `along` µm down it, taken a quarter
    // millimetre at a time: it changes slowly with depth, and working it
    // out is slow.
    double acrossSigma(double along) const
    {
        const long step = std::lround(along / 250);
        auto found = m_sigmas.find(step);
        if (found == m_sigmas.end())
            found = m_sigmas.emplace(step, ColourBlood::acrossSigma(m_beam, 250.0 * step)).first;
        return found->second;
    }

    // The flow along the colour line `line` (at `on`) that its beam and
    // gate take in about (x, z).
    Sampled acrossBeam(const PhantomVessel& vessel, double x, double z, const BeamPlace& on, double line) const
    {
        const double sigma = acrossSigma(on.along);
        if (!(sigma > 0)) {
            const double speed = vessel.speedTowardsArray(x, z, on.dirX, on.dirZ);
            const double power = vessel.contains(x, z) ? 1.0 : 0.0;
            return {speed, power, turnOf(speed) * power};
        }
        if (m_blood.known()) {
            const double along = std::max(m_gateDepth, 1.0);
            const std::vector<ColourBlood::Echo>& echoes = m_blood.at(line);
            auto echo = std::lower_bound(echoes.begin(), echoes.end(), on.along - 3 * along,
                                         [](const ColourBlood::Echo& e, double at) { return e.along < at; });
            double sum = 0, weights = 0;
            Turn turn;
            for (; echo != echoes.end() && echo->along <= on.along + 3 * along; ++echo) {
                const double across = echo->across / sigma, axial = (echo->along - on.along) / along;
                const double weight = echo->power * std::exp(-0.5 * (across * across + axial * axial));
                sum += weight * echo->speed;
                weights += weight;
                turn += turnOf(echo->speed) * weight;
            }
            return {weights > 0 ? sum / weights : 0.0, weights, turn};
        }
        constexpr int kSteps = 12;
        double sum = 0, weights = 0;
        Turn turn;
        for (int k = -kSteps; k <= kSteps; ++k) {
            const double u = 2.5 * k / kSteps;
            const double across = u * sigma;
            const double px = x + across * on.dirZ, pz = z - across * on.dirX;
            if (!vessel.contains(px, pz))
                continue;
            const double speed = vessel.speedTowardsArray(px, pz, on.dirX, on.dirZ);
            const double weight = std::exp(-0.5 * u * u) * passed(speed);
            sum += weight * speed;
            weights += weight;
            turn += turnOf(speed) * weight;
        }
        if (weights > 0)
            return {sum / weights, weights, turn};
        const double speed = vessel.speedTowardsArray(x, z, on.dirX, on.dirZ);
        return {speed, 0.0, turnOf(speed)};
    }

    const ColourPrediction& m_predicted;
    const ProbeGeometry& m_probe;
    double m_spacing; // in lines of the array's elements
    const BeamWidth& m_beam;
    const WallFilterLift& m_filter;
    double m_hzPerSpeed;
    double m_gateDepth; // µm, σ of the power along the line
    const ColourBlood& m_blood;
    double m_wrapAt; // µm/s along the line, none: no turn
    double m_spread; // σ of the shifts about each blood's own, a share of it
    mutable std::map<long, double> m_sigmas;
};

} // namespace

VesselFlowReading checkVesselFlow(const ColourPrediction& predicted, const ColourPicture& picture,
                                  const simulators::PciSimulatedMotion::Vessel& board,
                                  const simulators::PciSimulatedPhantom& phantom, const BoardTime& shown,
                                  const std::string& around)
{
    const std::string tissue = around.empty() ? around : ", " + around;
    const PhantomVessel vessel(board);
    const ProbeGeometry& probe = picture.field.probe;
    // Blood takes its scatterers from the speckle's density and amplitude.
    if (phantom.speckleDensity() <= 0 || phantom.motion().bloodCount() == 0)
        return skipped("the board's phantom has no speckle: its vessel holds no blood to colour");
    std::vector<PhantomVessel> others;
    for (const auto& other : phantom.motion().vessels())
        if (&other != &board)
            others.emplace_back(other);
    const FlowPoint point = flowPoint(vessel, others, picture);
    // Where a right picture's box would hold a stretch of a lone vessel,
    // a picture whose box holds none is drawn wrong.
    double drawnX = 0, drawnZ = 0;
    if (!point.found && others.empty() && predicted.drawsInBox(vessel, kFlowClear, drawnX, drawnZ))
        return {{false,
                 format("the picture's colour box (%s) holds no stretch of it %.0f mm clear of its ends and edges, "
                        "though the box as set holds it, drawn at %.1f, %.1f mm",
                        picture.boxSize().c_str(), kFlowClear / 1000, drawnX / 1000, drawnZ / 1000),
                 true, predicted.boxSaid()},
                "not drawn in the box", 0, 0, false};
    if (std::string said; !point.found && others.empty() && predicted.misdrawn(vessel, kFlowClear, said))
        return {{false,
                 format("the picture's colour box (%s) holds no stretch of it %.0f mm clear of its ends and edges: %s",
                        picture.boxSize().c_str(), kFlowClear / 1000, said.c_str()),
                 true, predicted.boxSaid()},
                "misdrawn", 0, 0, false};
    if (!point.found)
        return skipped(format("no stretch of it in the colour box lies %.0f mm clear of its ends%s and of the "
                              "picture's and the box's edges",
                              kFlowClear / 1000, others.empty() ? "" : ", of other vessels"));
    const auto reading = [&](bool passed, const std::string& text, const std::string& brief,
                             const std::string& workings) {
        return VesselFlowReading{{passed, text, true, workings}, brief, point.x, point.z, point.clearOfOthers};
    };
    const auto skip = [&](const std::string& why, const std::string& workings) {
        VesselFlowReading skipping = skipped(why, workings);
        skipping.x = point.x;
        skipping.z = point.z;
        skipping.placed = point.clearOfOthers;
        return skipping;
    };
    const std::string where =
        format("read at %.1f, %.1f mm, over its core (within %.1f mm of its axis) along %.1f mm of it clear of its "
               "ends%s and of the picture's and the box's edges",
               point.x / 1000, point.z / 1000, kCoreShare * vessel.radius / 1000, (point.to - point.from) / 1000,
               others.empty() ? "" : point.clearOfOthers ? ", of other vessels" : " (no stretch clear of other vessels)");
    // The lines meet the flow as their shoots fire them.
    const BeamPlace line = predicted.firedPlace(probe.place(point.x, point.z));
    const double cosine = vessel.cosineTowardsArray(line.dirX, line.dirZ);
    // A still vessel shows no flow whichever way the lines meet it.
    if (vessel.peak > 0 && std::abs(cosine) < kLeastCosine)
        return skip(format("the colour lines meet the vessel at %.0f°", degreesOf(cosine)), where);
    const ColourWallFilter& filter = predicted.filter;
    const double cutoff = filter.cutoff;
    const double hzPerSpeed = predicted.hzPerSpeed;
    // The colour lines' own beam, at their frequency and focused where the
    // box is: narrower than B's where the colour transmits higher or
    // focuses deeper, and so nearer the axis's flow in a thin vessel.
    const BeamWidth beam = BeamWidth::colour(predicted.transmitFocus, predicted.transmitHalf);
    const WallFilterLift& response = predicted.response;
    const ColourBlood blood(predicted, vessel, shown, beam);
    // The shifts spread by the blood's crossing of the colour beam and the
    // pulse's band (the profile across the beam is in the flow as the lines
    // sample it, each place as the filter passes it).
    const double acrossBeam = ColourBlood::acrossSigma(beam, line.along);
    const double wavelength = hzPerSpeed > 0 ? 2 / hzPerSpeed : 0.0;
    const double spread = std::hypot(WallFilterLift::spread(cosine, wavelength, acrossBeam), predicted.pulseSpread);
    // The colour's correlations turn half round at the scale's end: a
    // pulsing flow's at its share of its peak in the pass shown.
    const FlowShares passShares = vessel.sharesDuring(shown);
    const double pulseShare = vessel.pulses ? (passShares.slowest + passShares.fastest) / 2 : 1.0;
    const double wrapAt = pulseShare > 0 ? predicted.boardNyquist / pulseShare : 0.0;
    const ColourLines lines(predicted, probe, beam, response, hzPerSpeed, predicted.gateDepth, blood, wrapAt,
                            spread);
    // A board whose vessel flows faster or slower meets other blood in the
    // same pass, of which the wall filter passes another share: the speed a
    // right picture of each shows is worked out too, so that whether this
    // picture tells them from this board's is known. Near the filter's
    // cut-off it passes more of a faster flow's slow blood by the wall, and
    // the speeds the lines sample lie closer than the flows. A vessel
    // under four times as wide as its beam holds few enough scatterers
    // across it that its speed moves from pass to pass (by 8 % (σ) in one
    // 2.2 times as wide), and its other passes are worked out too, to tell
    // how far; a wider one holds so many that its speed keeps to the
    // flow's.
    std::vector<ColourBlood> otherBlood;
    std::vector<ColourLines> otherLines;
    const bool fewScatterers = vessel.radius < 2 * beam.at(line.along);
    if (blood.known()) {
        const double apart = vessel.pulses ? vessel.periodSeconds * std::ceil(1 / vessel.periodSeconds) : 1.0;
        const std::size_t forecasts = fewScatterers ? kForecasts : kOtherFlows.size();
        otherBlood.reserve(forecasts);
        otherLines.reserve(forecasts);
        for (std::size_t k = 0; k < forecasts; ++k) {
            if (k < kOtherFlows.size())
                otherBlood.emplace_back(predicted, vessel, shown, beam, 0.0, kOtherFlows[k]);
            else
                otherBlood.emplace_back(predicted, vessel, shown, beam,
                                        static_cast<double>(k + 1 - kOtherFlows.size()) * apart);
            otherLines.emplace_back(predicted, probe, beam, response, hzPerSpeed, predicted.gateDepth,
                                    otherBlood.back(), wrapAt, spread);
        }
    }
    FlowTally tally;
    std::vector<VesselPixel> pixels;
    std::vector<SpeedPixel> speedPixels;
    // The tissue about the vessel at the depth its flow is read at, and how
    // much of it the noise colours: clear of where the vessel is drawn by
    // as much as its colour may spread past its wall in a right picture, so
    // that a vessel drawn wider or aside counts as no noise.
    const double readAlong = line.along;
    const double noiseClear = vessel.radius + kNoiseClear + (beam.valid() ? beam.at(readAlong) : 0.0);
    int near = 0, nearColoured = 0;
    picture.eachInBox([&](int x, int y, double lateral, double depth, const BeamPlace& drawnOn) {
        const BeamPlace at = predicted.firedPlace(drawnOn);
        if (!vessel.contains(lateral, depth)) {
            if (std::abs(at.along - readAlong) <= kNoiseBand && vessel.offAxis(lateral, depth) > noiseClear &&
                !inOther(others, lateral, depth, kNoiseClear)) {
                ++near;
                nearColoured += picture.coloured(x, y);
            }
            return;
        }
        const bool coloured = picture.coloured(x, y);
        const int level = picture.level(x, y);
        ++tally.inside;
        tally.coloured += coloured;
        const double speed = vessel.speedTowardsArray(lateral, depth, at.dirX, at.dirZ);
        pixels.push_back({std::abs(speed) * hzPerSpeed, coloured, level, coloured && (level > 127) != (speed > 0)});
        if (!point.inCore(vessel, others, lateral, depth))
            return;
        ++tally.core;
        tally.truth += speed;
        tally.fastest = std::max(tally.fastest, std::abs(speed));
        if (coloured) {
            ++tally.colouredCore;
            tally.levels.add(level);
        }
        const double speedShift = std::abs(speed) * hzPerSpeed;
        const bool under = speedShift < filter.reach() * cutoff;
        tally.held += !under;
        if (!coloured || (under && !(filter.order == 1 && response.passed(speedShift) >= kReadPassed)))
            return;
        SpeedPixel pixel{under, level, lines.speed(vessel, at, lateral, depth), {}, std::nullopt};
        for (std::size_t k = 0; k < otherLines.size(); ++k)
            pixel.other[k] = otherLines[k].speed(vessel, at, lateral, depth);
        // When this pixel's colour lines fired, a pulsing flow's share of
        // its peak.
        if (vessel.pulses) {
            const BoardTime when = predicted.firing.ensemblesAbout(shown, at.line);
            tally.firedKnown = tally.firedKnown && when.known();
            if (when.known())
                pixel.fired = vessel.sharesDuring(when);
        }
        speedPixels.push_back(pixel);
    });
    // The speed is read over the pixels whose level lies near the vessel's
    // median, of those held and those under the cut-off each.
    std::array<int, 2> leftOut{};
    for (const bool under : {false, true}) {
        std::vector<int> levels;
        for (const SpeedPixel& pixel : speedPixels)
            if (pixel.under == under)
                levels.push_back(pixel.level);
        const double median = medianLevel(levels);
        const auto own = [&](int level) { return std::abs(levelsApart(level, median)) <= kOwnLevels; };
        const bool trimmed = 2 * std::count_if(levels.begin(), levels.end(), own) >= std::ssize(levels);
        for (const SpeedPixel& pixel : speedPixels) {
            if (pixel.under != under)
                continue;
            if (trimmed && !own(pixel.level)) {
                ++leftOut[under];
                continue;
            }
            int& count = under ? tally.colouredUnder : tally.colouredHeld;
            SampledSum& sampled = under ? tally.underSampled : tally.heldSampled;
            ++count;
            sampled.add(pixel.sampled);
            for (std::size_t k = 0; k < otherLines.size(); ++k)
                (under ? tally.underOther : tally.heldOther)[k].add(pixel.other[k]);
            (under ? tally.underLevels : tally.heldLevels).add(pixel.level);
            if (!under)
                tally.heldPast += std::abs(pixel.sampled.speed) * pulseShare > predicted.boardNyquist;
            if (pixel.fired)
                (under ? tally.firedUnder : tally.firedHeld).add(pixel.sampled.speed, *pixel.fired);
        }
    }
    const double share = tally.inside ? static_cast<double>(tally.coloured) / tally.inside : 0.0;
    if (vessel.peak <= 0) {
        const bool still = share <= kStillShare;
        return reading(still,
                       format("the board's vessel is still, %.0f %% of it coloured, at most %.0f %%%s", share * 100,
                              kStillShare * 100, tissue.c_str()),
                       format("still, %.0f %% coloured", share * 100), where);
    }
    const double truth = tally.core ? tally.truth / tally.core : 0.0;
    if (!tally.core || truth == 0)
        return skip("too little of the vessel lies in the colour box", where);
    // The board's speed along the lines whose shift the pulse rate shows
    // at the scale's end.
    const double nyquist = predicted.boardNyquist;
    if (nyquist <= 0 || picture.scale <= 0)
        return reading(false, "no colour pulse rate", "no colour pulse rate", where);
    // Past the Nyquist speed the level wraps round once to the other way;
    // past twice it no one wrap tells how often it went round.
    if (tally.fastest >= 2 * nyquist)
        return skip(format("the board's %.3f m/s along the colour lines lies beyond twice the %.3f m/s the "
                              "pulse rate shows",
                              tally.fastest / 1e6, nyquist / 1e6),
                       where);
    // Flow whose shift the wall filter passes too little of may show or
    // not; a little faster, it shows with its slower part taken away, too
    // fast.
    const double shift = std::abs(truth) * hzPerSpeed;
    const double passedShare = response.passed(shift);
    if (passedShare < kReadPassed)
        return skip(format("the board's %.3f m/s along the colour lines shifts the echoes by %.0f Hz, of which the "
                           "wall filter's %.0f Hz passes %.0f %% of the power",
                           std::abs(truth) / 1e6, shift, cutoff, passedShare * 100),
                    where);
    // A pulsing vessel is held where the wall filter passes its flow all
    // through the pass the picture shows: at the slowest of that pass.
    const FlowShares during = vessel.sharesDuring(shown);
    const std::string moment =
        !vessel.pulses ? std::string()
        : shown.known()
            ? std::lround(during.slowest * 100) == std::lround(during.fastest * 100)
                  ? format("at %.0f %% of its peak in this picture's pass", during.slowest * 100)
                  : format("at %.0f-%.0f %% of its peak in this picture's pass", during.slowest * 100,
                           during.fastest * 100)
            : format("at %.0f %% of its peak at its slowest", during.slowest * 100);
    const auto tallyPassed = [&](auto passes) {
        for (const VesselPixel& pixel : pixels)
            if (passes(pixel)) {
                ++tally.passed;
                tally.colouredPassed += pixel.shown;
                tally.otherWay += pixel.otherWay;
                if (pixel.shown)
                    tally.passedLevels.add(pixel.level);
            }
    };
    tallyPassed([&](const VesselPixel& pixel) { return pixel.shift * during.slowest >= cutoff; });
    // Where no pixel's flow outruns the filter all through the pass, the
    // filter still leaves part of it, and of a pulsing flow more at the
    // pass's fastest: the colour may show it, and then tells its
    // direction, at a mean the filter's response leaves; too little of it
    // is no fault.
    const bool mayShow = tally.passed == 0;
    if (mayShow)
        tallyPassed([&](const VesselPixel& pixel) {
            return response.passed(pixel.shift * during.fastest) >= kReadPassed;
        });
    const std::string passing =
        mayShow ? format("where the wall filter's %.0f Hz (order %d) passes %.0f %% or more of its flow's power",
                         cutoff, filter.order, kReadPassed * 100)
                : format("where its flow outruns the wall filter's %.0f Hz (order %d)", cutoff, filter.order);
    const double flowing = tally.passed ? static_cast<double>(tally.colouredPassed) / tally.passed : 0.0;
    // What the noise colours of the tissue at that depth: a flowing vessel
    // shows more colour than it and than a still vessel may show; of the
    // vessel's colour, as much may be the noise's, of no flow of its own.
    const double noise = near ? static_cast<double>(nearColoured) / near : 0.0;
    const double least = std::max(kStillShare, kOverNoise * noise);
    const double pull = flowing > 0 ? std::min(noise / flowing, 1.0) : 1.0;
    std::string workings =
        where + format("\n%.0f %% of the vessel coloured; %.0f %% of the %d pixels %s%s%s", share * 100,
                       flowing * 100, tally.passed, passing.c_str(), moment.empty() ? "" : " ", moment.c_str());
    workings += format("\nthe noise colours %.0f %% of the %d pixels of tissue within %.0f mm of its depth: flow "
                       "shows where more than %.0f %% is coloured (a still vessel may show %.0f %%, the noise "
                       "%.0f times its share counts as none), and up to %.0f %% of the colour may be the noise's",
                       noise * 100, near, kNoiseBand / 1000, least * 100, kStillShare * 100, kOverNoise,
                       pull * 100);
    // Flow past the top of the scale wraps to the other way's colours.
    if (tally.otherWay)
        workings += format("\n%d of the %d pixels coloured there drawn flowing the other way", tally.otherWay,
                           tally.colouredPassed);
    if (tally.passed == 0)
        return skip(format("the flow%s, %s, where the wall filter passes under %.0f %% of its power",
                           vessel.pulses ? " pulses" : "", vessel.pulses ? moment.c_str() : "at its fastest",
                           kReadPassed * 100),
                    workings);
    // The beam's width at its depth against the vessel's: the share of the
    // beam blood fills.
    const double beamWidth = beam.valid() ? beam.at(readAlong) : 0.0;
    const bool narrow = 2 * vessel.radius < beamWidth;
    const std::string across = format("the vessel %.1f mm across a %.1f mm beam at %.0f mm",
                                      2 * vessel.radius / 1000, beamWidth / 1000, readAlong / 1000);
    workings += "\n" + across;
    // Blood whose echo is forecast far under the noise at its depth shows
    // no colour of its own: what a right picture colours there is the
    // noise's, of no place, share or speed of the flow.
    const std::optional<double> echoDb = predicted.bloodOverNoiseDb(readAlong);
    if (echoDb && *echoDb < kNoiseOwnsDb)
        return skip(format("its blood's echo forecast %.1f dB under the noise at %.0f mm: a right picture's colour "
                           "there is the noise's",
                           -*echoDb, readAlong / 1000),
                    workings);
    // The beam and the lines spread the blood across the lines, the
    // colour's gate along them: across the vessel's axis each by the share
    // the flow's angle to the lines turns onto it.
    const double lineGap = lines.spacing() * probe.lineSpacing(std::max(readAlong, 0.0));
    const double gateWidth = 2 * std::sqrt(2 * std::log(4.0)) * predicted.gateDepth;
    const double spreadAcross = std::abs(cosine) * (beamWidth + lineGap) +
                                std::sqrt(std::max(0.0, 1 - cosine * cosine)) * gateWidth;
    const ColourPlacement placement =
        placeColour(picture, vessel, others, point.from, point.to, beamWidth, lineGap, noise, spreadAcross, echoDb);
    workings += "\nas a right picture places it, " + placement.said() +
                (placement.measured() ? "" : ": too little colour, or too much of it the noise's, to place it by");
    if (placement.measured() && placement.widest > 0)
        workings += "\n" + placement.widthSaid();
    // Colour drawn aside of where a right picture draws the vessel, as
    // another speed of sound, pitch or board draws it, is no picture of
    // this board, whatever its speeds.
    const std::string misdrawnSound = predicted.sound.differs() ? "; " + predicted.mismatchSaid() : std::string();
    if (!placement.held())
        return reading(false,
                       format("drawn off where the board puts it: %s%s", placement.said().c_str(),
                              misdrawnSound.c_str()),
                       format("drawn %.1f mm off", std::abs(placement.centre) / 1000), workings);
    // Colour drawn wider than the beam spreads the vessel's blood, as an
    // array beamformed through the wrong geometry draws it, is no picture
    // of this board either.
    if (!placement.narrowEnough())
        return reading(false,
                       format("drawn wider than the board's vessel: %s%s", placement.widthSaid().c_str(),
                              misdrawnSound.c_str()),
                       format("drawn %.1f mm wide", placement.width / 1000), workings);
    // No more colour than a still vessel or the noise shows: no flow, in a
    // picture that would show it. Where the noise at its depth colours as
    // much as a still vessel may show, or the vessel fills only part of its
    // beam, so faint an echo is lost under the colour's threshold or the
    // noise: the picture cannot tell.
    const bool lost = narrow || kOverNoise * noise >= kStillShare;
    // A pulsing vessel's colour comes and goes with its flow: held where
    // the noise leaves room for it.
    if (flowing <= least && lost && (!vessel.pulses || kOverNoise * noise >= kNoiseFloods))
        return skip(format("%.0f %% coloured, as little as the noise (%.0f %% of the tissue) or a still vessel "
                           "shows: %s",
                           flowing * 100, noise * 100,
                           narrow ? (across + ", too faint an echo").c_str() : "the noise as strong as its echo"),
                    workings);
    if (flowing <= least && mayShow)
        return skip(format("%.0f %% coloured %s%s%s, which may show or not", flowing * 100, passing.c_str(),
                           moment.empty() ? "" : " ", moment.c_str()),
                    workings);
    if (flowing <= least)
        return reading(false,
                       format("too little coloured for flow: %.0f %% of where its flow outruns the wall filter%s%s, "
                              "at most the %.0f %% a still vessel or the noise at its depth shows%s",
                              flowing * 100, moment.empty() ? "" : " ", moment.c_str(), least * 100,
                              tissue.c_str()),
                       format("%.0f %% coloured", flowing * 100), workings);
    // Colour enough to show flow, yet so much of it the noise's that its
    // mean tells no speed.
    if (!vessel.pulses && pull > kMostNoisePull)
        return skip(format("the noise at its depth colours %.0f %% of the tissue, up to %.0f %% of the %.0f %% of "
                           "the vessel coloured: too much to read a speed by",
                           noise * 100, pull * 100, flowing * 100),
                    workings);
    // Where the filter leaves under half the flow's power, the colour
    // shows the blood whose echo it leaves over the threshold: a vessel so
    // coloured under half shows its faster blood alone.
    if (!vessel.pulses && passedShare < 0.5 && flowing < kFaintShare)
        return skip(format("%.0f %% coloured where the wall filter's %.0f Hz passes %.0f %% of the power of its "
                           "%.0f Hz: its faster blood alone, no speed",
                           flowing * 100, cutoff, passedShare * 100, shift),
                    workings);
    // On a curved array the lines meet the vessel at angles that change
    // along it: the speed is held where the flow along them is fast enough,
    // the rest of the core only to its colour and direction.
    const bool heldUnder = tally.colouredHeld == 0 && tally.colouredUnder > 0;
    const Fired& fired = heldUnder ? tally.firedUnder : tally.firedHeld;
    const double firedTruth = heldUnder ? tally.underSampled.speed : tally.heldSampled.speed;
    // A pulsing flow is held where each colour line fired its ensemble in
    // the picture's pass: to the speed where its flow changes little over
    // an ensemble and the wall filter leaves a steady flow's, half its
    // change over the ensembles allowed. Where when the lines fired is not
    // known, to the speed of the pass where it changes little over it
    // (about its peak or its trough), half its change over the pass
    // allowed. Elsewhere it is held to its direction.
    const bool timed = vessel.pulses && shown.known() && tally.firedKnown && firedTruth != 0 && fired.now != 0;
    const double span = timed ? 2 * fired.swing / std::abs(firedTruth) : during.fastest - during.slowest;
    const double middle = timed ? fired.now / firedTruth : (during.fastest + during.slowest) / 2;
    // Behind a filter of the first order the flow of the moment is read as
    // a steady one is, wherever the filter leaves enough of its power: it
    // keeps the speed of what it passes, lifted as its response says.
    const double passedNow = response.passed(middle * shift);
    const bool passesNow = filter.order == 1
                               ? passedNow >= kReadPassed && (passedNow >= 0.5 || flowing >= kFaintShare)
                               : !mayShow && middle * shift >= filter.reach() * cutoff;
    const bool pulseHeld = vessel.pulses && shown.known() && span <= kMostPulseSpan && passesNow;
    if (timed)
        workings += format("\nits colour lines fired their ensembles over the stretch at %.0f-%.0f %% of its peak, "
                           "%.1f %% at their mean",
                           fired.shares.slowest * 100, fired.shares.fastest * 100, middle * 100);
    if (vessel.pulses && !pulseHeld) {
        const bool towards = picture.speedOf(tally.passedLevels.level()) > 0;
        const bool right = towards == (truth > 0);
        return reading(right,
                       format("%s the array, %s; %.0f %% coloured %s %s%s", towards ? "towards" : "away from",
                              right ? "as the board's flows" : "the board's flows the other way", flowing * 100,
                              mayShow ? "where the wall filter passes part of it" : "where it outruns the wall filter",
                              moment.c_str(), tissue.c_str()),
                       format("%s the array%s, %.0f %% coloured", towards ? "towards" : "away from",
                              right ? "" : " (the board's the other way)", flowing * 100),
                       workings + "\nthe flow pulses: its speed is not held to one of the board's");
    }
    // The picture's levels wrap at its own scale's ends.
    const bool aliased = tally.fastest > nyquist;
    // An aliased reading is taken at the turn of the scale nearest the
    // speed a right picture draws.
    const auto unwrap = [&](double estimated, double against) {
        return aliased ? against + predicted.wrapped(estimated - against) : estimated;
    };
    if (heldUnder) {
        tally.colouredHeld = tally.colouredUnder;
        tally.heldSampled = tally.underSampled;
        tally.heldLevels = tally.underLevels;
        tally.heldOther = tally.underOther;
    }
    const bool speedHeld = tally.colouredHeld > 0;
    // The board's flow when the lines fired: a pulsing one at its share.
    const double now = vessel.pulses ? middle : 1.0;
    const double sampledTruth = speedHeld ? (timed ? fired.now : tally.heldSampled.speed * now) / tally.colouredHeld
                                          : truth * now;
    // Where the blood outruns the scale, a right picture's mean of levels
    // is that of each pixel's correlation wrapped as the scale wraps it,
    // blood either side of the wrap in one pixel and pixels either side of
    // it alike: taken at the turn nearest the board's own speed.
    const bool wraps = aliased && speedHeld && now != 0;
    const double heldTruth = wraps ? tally.heldSampled.wrappedNear(sampledTruth / now, wrapAt) * now : sampledTruth;
    // The spread of shifts loosens the correlation of the blood that turns
    // furthest, which the forecast takes in only roughly: a reading may lie
    // off it by as much as it moves the forecast.
    const double bareTruth =
        wraps ? tally.heldSampled.wrappedNear(sampledTruth / now, wrapAt, true) * now : heldTruth;
    const double loosened = heldTruth != 0 ? std::abs(bareTruth - heldTruth) / std::abs(heldTruth) : 0.0;
    const double estimated = speedHeld ? unwrap(picture.speedOf(tally.heldLevels.level()), predicted.drawn(heldTruth))
                                       : unwrap(picture.speedOf(tally.levels.level()), predicted.drawn(truth * now));
    const bool towards = estimated > 0;
    const bool right = towards == (truth > 0);
    if (const int unread = leftOut[heldUnder ? 1 : 0]; speedHeld && unread > 0)
        workings += format("\n%d of the %d coloured pixels where its speed is read lie more than %.0f levels (a "
                           "quarter of the scale) off the vessel's median level, as the display draws a pixel "
                           "beside one of the vessel its colour leaves out: the speed is read over the other %d",
                           unread, unread + tally.colouredHeld, kOwnLevels, tally.colouredHeld);
    workings += format("\nthe board's speed as the colour lines sample it: each line's flow along it at the pixel's "
                       "depth across its beam (%.1f mm wide there), weighted by the echo's power and the share the "
                       "wall filter passes, a pixel between two lines their estimates interpolated, over the pixels "
                       "coloured; the vessel "
                       "%.3f m/s on its axis, meeting the lines at %.0f°; scale %.3f m/s along the lines",
                       beam.valid() ? beam.at(readAlong) / 1000 : 0.0, vessel.peak / 1e6, degreesOf(cosine),
                       picture.scale / 1e6);
    if (aliased)
        workings += ", the flow past it unwrapped";
    // Where the presets' speed of sound is not the board's, the scale
    // draws every speed too fast or too slow by their ratio: a user reads
    // the picture's scale against the board's flow.
    const std::string sound = predicted.soundSaid();
    if (!sound.empty())
        workings += "\n" + sound;
    const std::string coverage = format("%.0f %% coloured%s", flowing * 100, tissue.c_str());
    if (!speedHeld) {
        workings += format("\nits %.0f Hz within %.0f times the wall filter's %.0f Hz, which takes its slower part "
                           "away: the speed is not held",
                           shift, filter.reach(), cutoff);
        return reading(right,
                       format("%s the array, %s, %s; %.0f Hz, too near the wall filter's %.0f Hz for a speed",
                              towards ? "towards" : "away from",
                              right ? "as the board's flows" : "the board's flows the other way", coverage.c_str(),
                              shift, cutoff),
                       format("%s the array, %.0f %% coloured", towards ? "towards" : "away from", flowing * 100),
                       workings);
    }
    // A vessel under half as wide as its beam fills so little of it that
    // the speckle of its few scatterers sets its colour's mean: held to its
    // colour and direction.
    if (kThinShare * beamWidth > 2 * vessel.radius)
        return reading(right,
                       format("%s the array, %s, %s; %s: too thin for a speed", towards ? "towards" : "away from",
                              right ? "as the board's flows" : "the board's flows the other way", coverage.c_str(),
                              across.c_str()),
                       format("%s the array, %.0f %% coloured", towards ? "towards" : "away from", flowing * 100),
                       workings + "\nthe vessel under half as wide as its beam: the speed is not held");
    // The wall filter passes the faster of the shifts a pixel holds more
    // than the slower, and over the ensemble's few pulses turns the phase
    // of those near its cut-off faster still: the mean it leaves lies above
    // the flow's own.
    const double heldShift = std::abs(heldTruth) * hzPerSpeed;
    const double overNoise = predicted.bloodOverNoise(readAlong);
    const double lift = response.lift(heldShift, spread, overNoise);
    const double expected = heldTruth * (1 + lift);
    // How surely the picture tells the speed: a share of it, the levels'
    // steps and the noise's pull towards none. A level is read at its
    // step's middle: where every pixel shows one, it lies up to half a
    // step off, and the picture's interpolation, which writes each pixel's
    // level down to the whole one below it, only lowers it. A reading
    // faster than forecast is allowed half a step, a slower one a step.
    const double step = picture.scale / 127;
    const double pulse = vessel.pulses ? span / (2 * middle) : 0.0;
    const bool fast = std::abs(estimated) > std::abs(expected);
    const double levels = (fast ? 0.5 : 1.0) * step;
    // How far the noise turns the mean of an echo 3 dB fainter (no fainter
    // than a coloured pixel holds) or stronger than forecast.
    const auto noiseTurn = [&](bool fainter) {
        const double echo = fainter ? std::max(overNoise / kNoiseUnsure, ColourPrediction::leastOverNoise())
                                    : overNoise * kNoiseUnsure;
        return overNoise > 0 ? std::abs(response.lift(heldShift, spread, echo) - lift) / (1 + lift) : 0.0;
    };
    const double noisy = noiseTurn(fast);
    const double allowed = kMostSpeedError + levels / std::abs(expected) + pull + pulse + noisy + loosened;
    const double error = std::abs(estimated - expected) / std::abs(expected);
    workings += format("\nthe shifts spread by %.0f %% about the flow's (σ; tan θ times the wavelength %.0f µm over "
                       "8π × the beam's %.2f mm σ of power across the line, and %.0f %% the pulse's band the range "
                       "filter passes): the wall filter's %.0f Hz (order %d) leaves their mean %.1f %% above the "
                       "flow's %.0f Hz over its ensemble of %d pulses (the blood's echo %.0f dB over the noise), "
                       "%.3f m/s held to",
                       spread * 100, wavelength, acrossBeam / 1000, predicted.pulseSpread * 100, cutoff,
                       filter.order, lift * 100, heldShift, lumboGetParam("Color Ensemble"),
                       overNoise > 0 ? ColourPrediction::decibels(overNoise) : -99.0, expected / 1e6);
    workings += format("\nat most %.0f %% off: %.0f %%, %s level's step of %.4f m/s (%.0f %%, read %s than "
                       "forecast) and the noise's pull (%.0f %%)",
                       allowed * 100, kMostSpeedError * 100, fast ? "half a" : "a", step / 1e6,
                       levels / std::abs(expected) * 100, fast ? "faster" : "slower", pull * 100);
    if (noisy >= 0.005)
        workings += format(", and %.0f %% for the noise's turn of an echo up to 3 dB %s", noisy * 100,
                           fast ? "fainter" : "stronger");
    if (loosened >= 0.005)
        workings += format(", and %.0f %% for how far the spread of shifts loosens the wrapped blood's correlation",
                           loosened * 100);
    if (vessel.pulses)
        workings += format(", and %.0f %% for the flow's change over %s (the flow %s)", pulse * 100,
                           timed ? "the lines' ensembles" : "the pass", moment.c_str());
    if (aliased)
        workings += format("\n%d of the %d pixels held flow past the scale's end as the lines sample it, each "
                           "pixel's correlation wrapped as the scale wraps it: %.3f m/s as a right picture's levels "
                           "draw it, unwrapped",
                           tally.heldPast, tally.colouredHeld, heldTruth / 1e6);
    // What a reading may lie off as the board and settings alone say it,
    // whichever way it lies: the noise's pull and the lift of a fast
    // reading come from the picture.
    const double told = kMostSpeedError + step / std::abs(expected) + pulse + loosened;
    // The few scatterers a thin vessel's beam meets set its colour: how
    // far the speed moves from pass to pass tells how few, and a right
    // picture lies off the forecast of its own pass's blood by a share of
    // that (σ), as their echoes' interference weights them. The speed is
    // held where the forecast holds a right picture within what a reading
    // may lie off, and where a right picture of a board whose vessel flows
    // kTellShare faster or slower would show, in this pass, a speed further
    // off this board's than that and the forecast's error.
    const bool passesKnown = otherLines.size() == kForecasts;
    const double moves = passesKnown ? passSpread(tally.heldSampled, tally.heldOther.data() + kOtherFlows.size(),
                                                  kOtherPasses)
                                     : 0.0;
    const double unsure = kForecastSigmas * kForecastShare * moves;
    double nearest = 1e9;
    // The alternative the reading lies nearest, where nearer than to this
    // board's forecast: what it shows, and how much faster or slower.
    double likeShows = 0, likeShare = 0;
    std::string alternatives;
    for (std::size_t k = 0; k < kOtherFlows.size() && k < otherLines.size() && speedHeld && tally.heldSampled.speed != 0;
         ++k) {
        const double linear = sampledTruth * tally.heldOther[k].speed / tally.heldSampled.speed;
        const double sampled =
            aliased && now != 0 ? tally.heldOther[k].wrappedNear(linear / now, wrapAt) * now : linear;
        const double shows = sampled * (1 + response.lift(std::abs(sampled) * hzPerSpeed, spread, overNoise));
        const double apart = std::abs(shows - expected) / std::abs(expected);
        nearest = std::min(nearest, apart);
        if (std::abs(estimated - shows) < std::abs(estimated - (likeShare != 0 ? likeShows : expected))) {
            likeShows = shows;
            likeShare = kOtherFlows[k];
        }
        alternatives += format(", %s %.3f m/s (%.0f %% off)", kOtherFlows[k] > 1 ? "faster" : "slower", shows / 1e6,
                               apart * 100);
    }
    const std::string otherFlows =
        format("a right picture of the vessel flowing %.0f %% ", kTellShare * 100) +
        (alternatives.empty() ? std::string("faster or slower not worked out")
                              : "faster or slower shows in this pass" + alternatives.substr(1));
    if (passesKnown)
        workings += format("\nover %d more of the board's passes the blood its colour lines meet there moves the "
                           "speed a right picture shows by %.1f %% (σ), and the forecast of this pass's own may err "
                           "by %.0f %% (%.0f σ); ",
                           kOtherPasses, moves * 100, unsure * 100, kForecastSigmas) +
                    otherFlows;
    else if (!otherLines.empty())
        workings += "\n" + otherFlows;
    // Near the wall filter's cut-off the filter lifts a slower flow's mean
    // the more: a flow 30 % faster or slower is forecast to read less than
    // 30 % off this one's. A vessel narrower than its beam whose echo is
    // forecast within 3 dB of the least a coloured pixel holds stands at the
    // colour's threshold, where the noise may turn its mean by as much as an
    // echo that much fainter or stronger: its speed is read where the
    // forecast still tells such a flow from it by more than a reading may
    // then lie off.
    // Where the lift brings a flow kTellShare faster or slower within
    // `offBy` of this one's forecast, what the forecast says of both; none
    // where it tells them apart.
    const auto flattened = [&](double offBy) {
        const auto readsAt = [&](double share) {
            return share * (1 + response.lift(heldShift * share, spread, overNoise)) / (1 + lift);
        };
        const double faster = readsAt(1 + kTellShare), slower = readsAt(1 / (1 + kTellShare));
        const double within = std::log(1 + offBy);
        if (std::log(faster) > within && -std::log(slower) > within)
            return std::string();
        return format("a flow %.0f %% faster forecast to read %.0f %% faster and one %.0f %% slower %.0f %% slower, "
                      "within the %.0f %% a reading may lie off",
                      kTellShare * 100, (faster - 1) * 100, kTellShare * 100, (1 - slower) * 100, offBy * 100);
    };
    if (!vessel.pulses && narrow && overNoise < kNoiseUnsure * ColourPrediction::leastOverNoise()) {
        const std::string flat = flattened(told + std::max(noiseTurn(true), noiseTurn(false)));
        if (!flat.empty())
            return skip(format("its echo forecast %.1f dB over the noise, within 3 dB of the least a coloured pixel "
                               "holds (%s): too faint an echo for a speed, %s",
                               ColourPrediction::decibels(overNoise), across.c_str(), flat.c_str()),
                        workings);
    }
    // A pulsing flow is read at the moment its lines fired, which may lie
    // near the wall filter's cut-off: there the filter's lift flattens the
    // speed, and where it brings a flow 30 % faster or slower within what a
    // reading may lie off, that moment tells no speed.
    if (vessel.pulses) {
        const std::string flat = flattened(told);
        if (!flat.empty())
            return skip(format("the flow %s near the wall filter's %.0f Hz, whose lift flattens its speed: %s",
                               moment.c_str(), cutoff, flat.c_str()),
                        workings);
    }
    // Past what a right picture of this pass may lie off, the reading fails
    // whether or not a flow 30 % off would read within it: the rules below
    // leave unchecked only a speed a right picture could show.
    // Where the pass tells the flows apart, a reading past what the board
    // and settings alone let it lie off that lies nearer what a right
    // picture of a flow 30 % faster or slower shows in this pass than
    // this board's forecast reads that flow, and fails.
    const bool passCannotTell = unsure > told || nearest <= told + unsure;
    const bool readsOther = likeShare != 0 && error > told && !passCannotTell;
    const bool rightReach = right && error <= allowed + unsure && !readsOther;
    const std::string readsAs =
        readsOther ? format("as a flow %.0f %% %s reads in this pass (%.3f m/s)", kTellShare * 100,
                            likeShare > 1 ? "faster" : "slower", likeShows / 1e6)
                   : std::string();
    if (readsOther)
        workings += format("\nthe picture reads nearer the %.3f m/s a right picture of the vessel flowing %.0f %% %s "
                           "shows in this pass than this board's forecast, %.0f %% off it, past the %.0f %% the "
                           "board and settings alone let a reading lie off: it reads that flow",
                           likeShows / 1e6, kTellShare * 100, likeShare > 1 ? "faster" : "slower", error * 100,
                           told * 100);
    if (!otherLines.empty())
        workings += format("\nthe picture reads %.3f m/s, %.0f %% off the %.3f forecast: %s what a right picture of "
                           "this pass may lie off (the %.0f %% allowed and the %.0f %% the forecast of its blood may "
                           "err)",
                           estimated / 1e6, error * 100, expected / 1e6, rightReach ? "within" : "past",
                           allowed * 100, unsure * 100);
    // Not read for what the few scatterers of this pass show: another pass
    // of the cine may tell.
    const auto skipForPass = [&](const std::string& why) {
        VesselFlowReading unread = skip(why, workings);
        unread.check.passBound = true;
        return unread;
    };
    // A vessel wide enough that every pass shows the same speed: where the
    // lines and the wall filter bring a flow 30 % faster or slower within
    // what a reading may lie off, no picture of it tells them apart.
    if (rightReach && !passesKnown && nearest <= told)
        return skip(format("a flow %.0f %% faster or slower, as the colour lines sample it and the wall filter "
                           "passes it, is forecast to read %.0f %% off this board's: within the %.0f %% a reading "
                           "may lie off, one picture cannot tell them apart",
                           kTellShare * 100, nearest * 100, told * 100),
                    workings);
    if (rightReach && unsure > told)
        return skipForPass(format("the few blood scatterers its beam meets (%s) move the speed a right picture "
                                  "shows by %.0f %% from pass to pass (σ): the forecast of this pass's own may err "
                                  "by %.0f %%, more than the %.0f %% a reading may lie off",
                                  across.c_str(), moves * 100, unsure * 100, told * 100));
    if (rightReach && nearest <= told + unsure)
        return skipForPass(format("the few blood scatterers its beam meets in this pass (%s) show a flow %.0f %% "
                                  "faster or slower %.0f %% off this board's: with the %.0f %% a reading may lie "
                                  "off and the %.0f %% the forecast of this pass's blood may err, one picture "
                                  "cannot tell them apart",
                                  across.c_str(), kTellShare * 100, nearest * 100, told * 100, unsure * 100));
    // The few scatterers of a thin vessel move both forecasts from pass to
    // pass: a reading nearer what a right picture of a flow 30 % faster or
    // slower shows in this pass than this board's forecast, and within what
    // a right picture of either may lie off, tells neither.
    if (rightReach && passesKnown && likeShare != 0 &&
        std::abs(estimated - likeShows) <= (allowed + unsure) * std::abs(likeShows))
        return skipForPass(format("the few blood scatterers its beam meets in this pass (%s): it reads %.3f m/s, "
                                  "nearer the %.3f m/s a right picture of the vessel flowing %.0f %% %s shows than "
                                  "this board's %.3f forecast, and within what a right picture of either may lie "
                                  "off: this pass cannot tell them apart",
                                  across.c_str(), estimated / 1e6, likeShows / 1e6, kTellShare * 100,
                                  likeShare > 1 ? "faster" : "slower", expected / 1e6));
    // A reading within what a right picture of this pass may lie off is
    // one: where the pass tells, a flow 30 % faster or slower lies past it.
    const bool passed = rightReach;
    // Said where it lifts the figure shown.
    const std::string filtered = format("%.3f", expected / 1e6) != format("%.3f", heldTruth / 1e6)
                                     ? format(" and %.3f past the wall filter", expected / 1e6)
                                     : std::string();
    VesselFlowReading read = reading(
        passed,
        format("%.3f m/s %s the array (board %.3f as the lines sample it%s, %.0f %% off; vessel %.3f "
               "at %.0f°%s%s), %s%s%s%s%s",
               estimated / 1e6, towards ? "towards" : "away from", heldTruth / 1e6, filtered.c_str(), error * 100,
               vessel.peak / 1e6, degreesOf(cosine), vessel.pulses ? ", " : "", vessel.pulses ? moment.c_str() : "",
               coverage.c_str(), readsAs.empty() ? "" : ", ", readsAs.c_str(), sound.empty() || passed ? "" : "; ",
               passed ? "" : sound.c_str()),
        format("%.3f m/s (board %.3f, %.0f %% off)", estimated / 1e6, expected / 1e6, error * 100), workings);
    // Failed only as past what any right picture of a pass that cannot tell
    // shows: a verdict the pass drawn stands by, but not one to look for in
    // another pass.
    read.check.passBound = right && !rightReach && passCannotTell;
    return read;
}

} // namespace lumbo_image
