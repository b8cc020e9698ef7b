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
    std::vector<double> power(static_cast<std::size_t>(image.height), 0.0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            power[static_cast<std::size_t>(y)] += image.level(x, y);
    // The rows right at no shift hold what the wall filter leaves of still tissue.
    const int middle = image.height / 2;
    int peak = -1;
    for (int y = 0; y < image.height; ++y)
        if (std::abs(y - middle) > image.height / 32 &&
            (peak < 0 || power[static_cast<std::size_t>(y)] > power[static_cast<std::size_t>(peak)]))
            peak = y;
    const bool black = peak < 0 || power[static_cast<std::size_t>(peak)] <= 0;
    if (vessel.peak <= 0)
        return {black, black ? std::string("spectrum: the board's vessel is still, black, as it should be")
                             : format("spectrum: the board's vessel is still, yet the spectrum shows flow at %.0f Hz",
                                      std::abs(middle - peak) / static_cast<double>(image.height) / prp)};
    if (black)
        return {false, "spectrum: black"};
    // The spectral peak: the centre of the rows about the strongest that
    // hold at least half its power, steadier than the strongest row alone.
    const double half = power[static_cast<std::size_t>(peak)] / 2;
    double weight = 0, centre = 0;
    for (const int step : {-1, 1})
        for (int y = step < 0 ? peak : peak + 1;
             y >= 0 && y < image.height && power[static_cast<std::size_t>(y)] >= half; y += step) {
            weight += power[static_cast<std::size_t>(y)];
            centre += power[static_cast<std::size_t>(y)] * y;
        }
    const double row = centre / weight;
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
