// What a right spectral strip shows at the Doppler gate, worked out from the
// board's phantom and the run's settings alone, before the strip is looked
// at: the vessel the gate lies in and its fastest blood there, the shift
// that blood gives the echoes as the board's medium carries them, the speed
// the strip draws that shift at on its own scale (the presets' speed of
// sound), the band's shape about it (the speeds the gate and its beam take
// in, each spread by the pulse's band and the apertures) and whether the
// band runs past the scale's end and wraps. The pulsed-wave check holds the
// strip to it.
#pragma once

#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/predictions/EnvelopeForecast.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "simulators/PciSimulatedPhantom.h"

#include <cmath>
#include <optional>
#include <string>

namespace lumbo_image {

// Where the Doppler gate lies: its line, its middle along it, and there the
// drawn position and the line's direction.
struct GatePlace {
    double line = 0, start = 0, size = 0;
    double x = 0, z = 0;
    BeamPlace beam;
};

GatePlace dopplerGate(const ProbeGeometry& probe);

// The element (fractional) the SDK fires the Doppler line at for "M
// Horizontal Line Pos" `position` (in elements): the line of B's `density`
// nearest below it, at that line's own place, the lines running from the
// first element's centre to the last one's. Off the position by up to a
// line where B has more lines than the array elements.
double firedElement(int position, int density, int elements);

// The line the PW shoot's echoes come back along: from the middle of the
// elements it fires (h past the gate line's element, that one and h − 1
// before it, within the array) towards the focus its delays set on the
// gate's line. It leaves half a pitch aside of the line's element, more where the
// array's end cuts the aperture, and so near the face meets the flow at an
// angle of its own.
struct FiredLine {
    double x = 0, z = 0;       // the fired elements' middle, µm
    double dirX = 0, dirZ = 1; // towards the focus, a unit vector

    // The point `along` µm down it.
    void position(double along, double& px, double& pz) const
    {
        px = x + dirX * along;
        pz = z + dirZ * along;
    }
};

// For the line `line` (in elements), its shoot firing `halfAperture`
// elements either side and focused `focus` µm down it.
FiredLine firedLine(const ProbeGeometry& probe, double line, int halfAperture, double focus);

// The band's top, which the aim keeps inside the scale: this many dB under
// its peak.
constexpr double kBandTopDb = 20;
// A bright band shows over a right strip's noise down to this many dB under
// its peak: past the scale's end there, a right strip may wrap.
constexpr double kBandReachDb = 30;

// The strip's scale is true to the board's speeds within this share.
constexpr double kScaleTrue = 0.01;

// A band whose mean stands at least this far over a right strip's black
// shows to anyone (its brightest pixels some 5 dB over that).
constexpr double kReadableBandDb = 6;
// How far under its usual level a right strip's band may lie: the speckle
// of the blood, the gate's place on it, and what the model of the band
// leaves out (measured: slow flows near the wall filter on a short spectral
// window 0.4 to 3 dB under what it gives with a 6 dB margin).
constexpr double kBandLevelMargin = 9;

struct PulsedWavePrediction {
    GatePlace gate;
    FiredLine fired;
    double gateX = 0, gateZ = 0; // the gate's middle in the board, µm
    SoundScale sound;
    std::optional<PhantomVessel> vessel; // the vessel the gate's middle lies in
    double cosine = 0;                   // of the gate's line against its flow, positive towards the array
    double fastest = 0;                  // the fastest blood in the gate, µm/s (a pulsing vessel's at systole)
    double frequency = 0;                // PW transmit, Hz
    double prp = 0;                      // s
    int baseline = 0;                    // "PW Baseline", bins below the strip's middle
    double shift = 0;                    // the fastest blood's Doppler shift, Hz
    double drawnPerHz = 0;               // m/s along the vessel a Hz of shift, on the strip's scale
    double scaleEnd = 0;                 // Hz to the scale's end on the flow's side
    double wallFilter = 0;               // the strip's wall filter's cut-off, Hz
    // The high-pass the SDK designs for the strip: its cut-off (Hz) and
    // order, which the forecast's strip is filtered by.
    double stripFilter = 0;
    int stripFilterOrder = 1;
    // The band's power over shares of the fastest blood's shift.
    DopplerSpread band;
    // The gate's blood and how the strip draws it, for the forecast of
    // where a right strip's envelope lies (the display's grey map its
    // reader's own).
    GateBlood blood;
    StripDrawing drawing;
    // How far the band's mean over a sweep stands over the strip's black at
    // its peak, dB, at the least, at the shipped display gain: a right strip
    // shows it at least so bright.
    double leastBandDb = -99;
    // The spectrum display's "Doppler Gain", and how much brighter it draws
    // the strip than the shipped one, dB.
    int displayGain = 0;
    double gainDb = 0;
    double top = 1;   // the share of the shift the band reaches kBandTopDb under its peak
    double reach = 1; // and kBandReachDb under it

    // The speed (m/s) a shift (Hz) draws at along the vessel.
    double drawn(double hz) const { return hz * drawnPerHz; }
    // The speed a right strip draws the fastest blood at, m/s.
    double drawnFastest() const { return drawn(shift); }
    // A right strip's band may run past the scale's end and wrap round.
    bool wraps() const { return shift * reach > scaleEnd; }
    // A right strip surely shows a band to read, at the shipped display gain.
    bool readable() const { return leastBandDb >= kReadableBandDb; }
    // The band's usual mean over a right strip's black at the shipped
    // display gain, dB.
    double usualBandDb() const { return leastBandDb + kBandLevelMargin; }
    // A right strip at the shipped display gain lights the band at its
    // usual level, and as far under it as the margin goes some pixels of
    // it still: a strip black throughout has lost the flow.
    bool shown() const { return usualBandDb() >= kReadableBandDb; }
    // Shown, yet the run's display gain draws even its usual level under
    // black: a strip drawn black is the gain's doing, not a faint echo's.
    bool hiddenByGain() const { return shown() && usualBandDb() + gainDb < 0; }
    // The share by which the strip's scale draws the board's speeds fast
    // (negative: slow): its speed of sound against the board's.
    double scaleError() const { return (sound.presets - sound.board) / sound.board; }
    // The strip's scale draws the board's speeds true, within a percent: a
    // strip drawn on another one misreads every flow by that share however
    // well it shows the band, as B draws every depth off.
    bool scaleTrue() const { return std::abs(scaleError()) <= kScaleTrue; }
    // The strip's scale draws speeds other than the board's: its speed of
    // sound differs. "" where it does not; else, e.g., "the board's sound
    // 1540 m/s, the presets' 2000: speeds drawn 29.9 % fast".
    std::string mismatch() const;
    // "the scale's 0.671 m/s (3521 Hz) towards the array".
    std::string scaleText() const;
};

// The prediction for the current probe, settings and gate on the board's
// phantom.
PulsedWavePrediction predictPulsedWave(const ImagedField& field, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
