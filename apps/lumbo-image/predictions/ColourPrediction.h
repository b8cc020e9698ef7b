// What a right colour picture of the board shows, worked out from the board
// and the run's settings alone, never from the picture: the scale the
// picture draws speeds on (the Nyquist speed at the presets' speed of
// sound), the shift the board's medium gives a speed, what the wall filter
// leaves of a shift, and where the colour box as set lies along the lines.
// A board speed along the lines is drawn at the presets' speed over the
// board's times it, wrapped past the scale's ends: where the two speeds of
// sound differ, every speed is drawn that much too fast or too slow.
#pragma once

#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/checks/FlowCheck.h"
#include "lumbo-image/checks/WallFilterLift.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo-image/predictions/ColourFiring.h"
#include "lumbo-image/predictions/PulsedWavePrediction.h"
#include "simulators/PciSimulatedPhantom.h"

#include <cmath>
#include <optional>
#include <string>

namespace lumbo_image {

// The wall filter the colour velocity is estimated through, as the
// configuration sets it for the B display, which draws the colour: its
// cut-off (Hz; 0 where it gives none, no filter) and its order (2 where it
// gives none, as the display takes it).
struct ColourWallFilter {
    double cutoff = 0;
    int order = 2;

    // How many times its cut-off a flow's Doppler shift must lie for the
    // colour to show the flow's own speed.
    double reach() const { return order >= 2 ? kWallFilterReach : 1.0; }
};
ColourWallFilter colourWallFilter();

// A right picture colours the blood whose shift lies past the wall
// filter's cut-off (its echo over the noise), where the filter passes half
// its power or more. Where the filter passes at least this share of a
// shift's power, the colour may show it, at a mean the filter's response
// leaves; where it passes less, so faint a colour tells nothing.
constexpr double kReadPassed = 0.1;

// Where blood comes into the vessel or into the picture, or the box's edge
// cuts the vessel, the colour is not yet that of the flow along it: the
// flow is measured this far (µm) from the vessel's ends and from the
// picture's and the box's edges.
constexpr double kFlowClear = 3000;

struct ColourPrediction {
    SoundScale sound;
    double pulseRate = 0;    // Hz
    double scale = 0;        // µm/s, the speed along the lines the picture's top level draws
    double boardNyquist = 0; // µm/s, the board's speed along the lines shifting by half the pulse rate
    double hzPerSpeed = 0;   // the shift (Hz) of a µm/s of the board's flow along a line
    ColourWallFilter filter;
    // The filter's response over the colour's ensemble.
    WallFilterLift response{0, 1, 0};
    // How far (µm, σ of the echo's power) along a colour line a sample
    // takes in the blood: the pulse's envelope through the range gate.
    double gateDepth = 0;
    // The σ, a share of a pixel's shift, by which the echo's band spreads
    // the shifts it holds: each frequency of the two-cycle pulse shifts in
    // its own proportion, as much of the band as the colour's range filter
    // (a Hann-windowed low-pass over a sample's RF) passes; none where the
    // settings give no such filter.
    double pulseSpread = 0;
    double frequency = 0; // Hz, the colour's transmit
    // When each colour line fires its ensemble within a pass.
    ColourFiring firing;
    // How each colour line's shoot fires: the half aperture (elements) its
    // transmit opens about the line's element, and how far down the line
    // (µm) its delays turn it to in the board's medium; none: straight down
    // the line.
    int transmitHalf = 0;
    double transmitFocus = 0;
    // The colour lines' spacing, in lines of the array's elements; none
    // where the settings give no line density.
    double lineSpacing = 0;
    // The display's "Doppler Gain" and the dB its whole span gives: where
    // their product is none the processor multiplies every echo by none,
    // and the picture's colour is drawn black wherever a right one shows.
    int gain = 0;
    int gainRange = 0;
    // The colour box as set, in lines and along them as drawn; `boxSet`
    // false where the settings give none.
    BeamBox box;
    bool boxSet = false;
    // The field the picture draws, through the probe's geometry as
    // configured, and the board it draws.
    ImagedField field;
    const simulators::PciSimulatedPhantom* phantom = nullptr;

    // From the current settings, for a picture of `field`.
    static ColourPrediction of(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field);

    // Where a right picture draws the flowing vessel's axis inside the box
    // as set and the picture, `clear` µm inside their edges and from the
    // vessel's ends: the place nearest its middle; false where none.
    bool drawsInBox(const PhantomVessel& vessel, double clear, double& drawnX, double& drawnZ) const;
    // Where the presets' speed of sound is not the board's: whether a right
    // picture (drawn at the board's own speed) holds the flowing vessel's
    // axis `clear` µm inside the picture and from its ends, at (x, z) the
    // place nearest its middle, and "the presets' sound 2000 m/s, the
    // board's 1540: speeds drawn 29.9 % fast, depths drawn 29.9 % deep: a
    // right picture draws the vessel at 12.2, 100.4 mm, this one at 14.5,
    // 130.4 mm"; false where
    // the two speeds agree or a right picture holds none of it.
    bool misdrawn(const PhantomVessel& vessel, double clear, std::string& said) const;
    // The line the colour line nearest `line` (in elements) fires its
    // pulses along, which its echoes' shifts are taken along: from the
    // middle of the elements it fires towards its focus on the line. Where
    // the array's end cuts its aperture, the middle moves in and the shoot
    // turns onto the line steeply, and even within the array it leaves half
    // a pitch beside the line's element: a flow the lines meet nearly
    // across is shifted by the turned line's share of it, not the line's.
    FiredLine firedAt(double line) const;
    // `on` a line, turned as the colour line nearest it fires.
    BeamPlace firedPlace(BeamPlace on) const;
    // Whether the run's colour gain draws every echo black.
    bool gainHides() const { return gain <= 0 || gainRange <= 0; }
    // "the colour's "Doppler Gain" 0 over a span of 40 dB multiplies every
    // echo by none".
    std::string gainSaid() const;
    // The share by which the scale draws the board's speeds fast (negative:
    // slow), its speed of sound against the board's; whether it draws them
    // true, as the strip's is held.
    double scaleError() const { return (sound.presets - sound.board) / sound.board; }
    bool scaleTrue() const { return std::abs(scaleError()) <= kScaleTrue; }
    // "the colour box as set spans lines 10 to 60 and 20.0 to 40.0 mm
    // down them as drawn".
    std::string boxSaid() const;

    // The power of the blood's echo over the noise's in a colour pixel
    // `along` µm down its line: the board's speckle against the shipped
    // one's, less its loss both ways at the colour's frequency; never under
    // what the colour's threshold leaves a coloured pixel. 0 where the
    // board has no speckle.
    double bloodOverNoise(double along) const;
    // The same in dB, before the threshold: under 0 where the noise
    // outweighs the blood; none where the board has no speckle.
    std::optional<double> bloodOverNoiseDb(double along) const;
    // The least a coloured pixel holds, as a power ratio.
    static double leastOverNoise();
    // A power ratio in dB.
    static double decibels(double ratio) { return 10 * std::log10(ratio); }

    // The speed the picture's scale draws the board's at: unwrapped, and
    // wrapped into the scale as the levels wrap it.
    double drawn(double boardSpeed) const;
    double wrapped(double drawnSpeed) const;
    // "the presets' sound 2000 m/s, the board's 1540: speeds drawn 29.9 %
    // fast"; empty where the two agree.
    std::string soundSaid() const;
    // The same, and how deep it draws: "...: speeds drawn 29.9 % fast,
    // depths drawn 29.9 % deep"; empty where the two agree.
    std::string mismatchSaid() const;

private:
    // The colour shoots' aperture and focus, for the box as set.
    void transmitFocused(const LumboRect& rect);
};

} // namespace lumbo_image
