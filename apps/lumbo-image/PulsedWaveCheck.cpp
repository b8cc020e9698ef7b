#include "PulsedWaveCheck.h"

#include "DopplerLimits.h"
#include "EchoPlace.h"
#include "PhantomMotion.h"
#include "PhantomTargets.h"
#include "SoundScale.h"
#include "TimeStrip.h"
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

SpectrumRows readSpectrum(const RgbImage& image)
{
    SpectrumRows rows;
    if (image.empty())
        return rows;
    std::vector<double> power(static_cast<std::size_t>(image.height), 0.0);
    const int middle = image.height / 2;
    const auto offMiddle = [&](int y) { return std::abs(y - middle) > image.height / 32; };
    long lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int level = image.level(x, y);
            power[static_cast<std::size_t>(y)] += level;
            lit += level > 0 && offMiddle(y);
        }
    rows.lit = static_cast<double>(lit) / (static_cast<double>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        if (offMiddle(y) && power[static_cast<std::size_t>(y)] > 0 &&
            (rows.strongest < 0 ||
             power[static_cast<std::size_t>(y)] > power[static_cast<std::size_t>(rows.strongest)]))
            rows.strongest = y;
    if (rows.black())
        return rows;
    const double half = power[static_cast<std::size_t>(rows.strongest)] / 2;
    double weight = 0, centre = 0;
    for (const int step : {-1, 1})
        for (int y = step < 0 ? rows.strongest : rows.strongest + 1;
             y >= 0 && y < image.height && power[static_cast<std::size_t>(y)] >= half; y += step) {
            weight += power[static_cast<std::size_t>(y)];
            centre += power[static_cast<std::size_t>(y)] * y;
        }
    rows.peak = centre / weight;
    return rows;
}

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
        const Aim<PhantomVessel> shown = vesselInPicture(phantom, field);
        return notChecked("spectrum", format("the gate at %.1f, %.1f mm%s lies in no vessel of the board%s%s",
                                             gateX / 1000, gateZ / 1000, drawn.c_str(), shown.target ? "" : ": ",
                                             shown.target ? "" : shown.missing.c_str()));
    }
    const PhantomVessel vessel(*found);
    if (vessel.pulses)
        return notChecked("spectrum", "the vessel's flow pulses: no one speed to hold it to");
    // Blood takes its scatterers from the speckle's density and amplitude.
    if (phantom.speckleDensity() <= 0 || phantom.motion().bloodCount() == 0)
        return notChecked("spectrum", "the board's phantom has no speckle: its vessel holds no blood to show");
    const double cosine = vessel.cosineTowardsArray(gate.beam.dirX, gate.beam.dirZ);
    const double angle = degreesOf(cosine);
    // A still vessel shows no flow whichever way the line meets it.
    if (vessel.peak > 0 && std::abs(cosine) < kLeastCosine)
        return notChecked("spectrum", format("the gate's line meets the vessel at %.0f°", angle));
    // The fastest blood within the gate.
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
    const double expectedShift = 2 * frequency * fastest * std::abs(cosine) / c;
    if (expectedShift >= 0.5 / prp)
        return notChecked("spectrum", format("the board's %.3f m/s shifts by %.0f Hz, beyond the %.0f Hz the pulse "
                                             "rate shows",
                                             fastest / 1e6, expectedShift, 0.5 / prp));
    const SpectrumRows rows = readSpectrum(image);
    const int middle = image.height / 2;
    if (vessel.peak <= 0)
        return {rows.black(),
                rows.black() ? std::string("spectrum: the board's vessel is still, black, as it should be")
                             : format("spectrum: the board's vessel is still, yet the spectrum shows flow at %.0f Hz",
                                      std::abs(middle - rows.strongest) / static_cast<double>(image.height) / prp)};
    if (rows.black())
        return {false, "spectrum: black"};
    if (!rows.readable())
        return {false, format("spectrum: too faint to read, %.4f %% of the strip lit, under the %.1f %% a spectrum "
                              "to read a speed from lights (board's fastest in the gate at %.1f, %.1f mm%s %.3f)",
                              rows.lit * 100, kLeastLitShare * 100, gateX / 1000, gateZ / 1000, drawn.c_str(),
                              fastest / 1e6)};
    const double row = rows.peak;
    const double shift = (middle - row) * static_cast<double>(kBins) / image.height / kBins / prp; // Hz
    const double speed = std::abs(shift) * c / (2 * frequency * std::abs(cosine));
    const double error = std::abs(speed - fastest) / fastest;
    return {error <= 0.10 && (shift > 0) == (cosine > 0),
            format("spectrum: peak at %.0f Hz %s the array, %.3f m/s along the vessel at %.0f° (board's "
                   "fastest in the gate at %.1f, %.1f mm%s %.3f, %.0f %% off)",
                   std::abs(shift), shift > 0 ? "towards" : "away from", speed / 1e6, angle, gateX / 1000,
                   gateZ / 1000, drawn.c_str(), fastest / 1e6, error * 100)};
}

} // namespace lumbo_image
