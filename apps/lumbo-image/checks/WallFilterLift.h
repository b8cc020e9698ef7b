// How far a colour wall filter lifts the mean Doppler shift it leaves of
// flow near its cut-off. A pixel's echoes do not shift by one frequency:
// blood crossing the beam rises and falls through its width as it passes,
// which spreads the shifts about the blood's own by tan θ × λ / 8π σ for a
// beam whose echoes' power falls off across the line with σ. The filter
// passes the faster of them more than the slower, and the colour's mean
// (the phase of the lag-one correlation over the pulses) comes out above
// the blood's own shift. Over an ensemble of a few pulses the filter turns
// the phase of a shift near its cut-off faster still, as its matrix over
// them gives it.
#pragma once

#include "lumbo-image/checks/WallFilterMatrix.h"

namespace lumbo_image {

class WallFilterLift {
public:
    // A filter of `order` with its cut-off at `cutoff` Hz, at a pulse rate
    // of `pulseRate` Hz: its power response x / (1 + x), x = (t / t_c)^2n
    // of t = tan(π f / PRF) (the digital filter's frequency axis), the
    // same again a pulse rate on (the colour's mean about 1.4 times the
    // cut-off measured within 2 % of what this gives). Its lift over an
    // `ensemble` of pulses as the colour processor filters them, where it
    // has more pulses than the order; else the steady filter's.
    WallFilterLift(double cutoff, int order, double pulseRate, int ensemble = 0);

    // The σ of the shifts about the blood's own, as a share of it, for a
    // line meeting the flow at `cosine` whose echoes' power falls off
    // across it with a σ of `across` µm, at a wavelength of `wavelength` µm.
    static double spread(double cosine, double wavelength, double across);

    // The share by which the mean shift left of blood shifting the echoes
    // by `shift` Hz, spread by `spread`, lies above `shift` (0 without a
    // filter). Worked out about the shift itself, so that a shift past half
    // the pulse rate, which the colour draws wrapped, is lifted as much as
    // its alias. Where the blood's echo stands `overNoise` (a power ratio)
    // over the noise the filter takes in with it, the noise's own
    // correlation over the ensemble, negative, turns the mean further.
    double lift(double shift, double spread, double overNoise = 0) const;
    // The share of the power of a shift of `shift` Hz it passes (all without
    // a filter): as of the shift the pulses sample, within half the pulse
    // rate.
    double passed(double shift) const;

private:
    double m_cutoff;
    int m_order;
    double m_pulseRate;
    WallFilterMatrix m_matrix;
};

} // namespace lumbo_image
