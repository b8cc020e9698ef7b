// How far a spectral strip spreads blood of one speed past its shift: the
// board's echo is a two-cycle pulse, whose band of frequencies each shifts
// in its own proportion, as much of it as the SDK's demodulation passes (a
// Hann-windowed low-pass over the gate's samples, its cut-off the spectrum
// display's "LPFCutoff" hundredths of their rate; none, a plain average); and blood crossing the
// beam sweeps through the transmit and receive apertures' pattern, which
// adds shifts of up to tan θ × (transmit + receive aperture) / 4 × depth of
// its own. The amplitude spectrum of one speed is the convolution of the
// two; its power, taken a number of dB under its peak, gives how far past
// the blood's own shift the band's outer edge lies there.
#pragma once

#include <vector>

namespace lumbo_image {

class DopplerSpread {
public:
    // From the SDK's current PW settings and probe and the run's spectrum
    // display, for a gate `depth` µm down its line, whose line meets the
    // flow at `cosine`; not valid without them.
    static DopplerSpread current(double depth, double cosine);
    // Where the PW shoot for a gate `depth` µm down its line focuses (µm
    // down it): on the gate's middle, or the preset's focus gate depth, and
    // no nearer than its least focus without an F-number.
    static double transmitFocus(double depth);
    // The half aperture (elements) it fires there: the "PW Apt Cutoff", cut
    // to what the B transmit aperture curve opens at the focus, as the
    // sequencer takes it; a set F-number fires the cut-off whole.
    static int transmitHalfAperture(double depth);
    // The half aperture a Doppler shoot asking for `requested` elements
    // (none: as many as it may) fires when focused `focus` µm down its
    // line without an F-number: as many as the B transmit aperture curve
    // opens at the focus, where that is fewer; `requested` where the
    // settings give no curve.
    static int curveAperture(int requested, double focus);

    bool valid() const { return !m_power.empty(); }
    // The share of the blood's own shift by which the spectrum reaches past
    // it `dB` under the spectrum's peak (0 at the peak itself).
    double beyond(double dB) const;

    // From a pulse at `frequency` Hz, a gate of `samples` samples at
    // `sampleRate` Hz demodulated by a low-pass of cut-off `lowPass` (a
    // share of that rate), and the apertures' elements (µm across the
    // line, and their weights), at `depth` µm, the flow at `cosine` to the
    // line.
    DopplerSpread(double frequency, int samples, double sampleRate, double lowPass, const std::vector<double>& transmit,
                  const std::vector<double>& receive, const std::vector<double>& receiveWeights, double depth,
                  double cosine);

    // The band of blood of many speeds, each a share `shares[i]` of the
    // fastest's shift with the power `weights[i]`, each spread as one speed
    // is about its own shift, as shares of the fastest's shift; nothing of
    // it under the share `from`. The fastest blood's share where it falls
    // some dB under its peak then reads as beyond() gives.
    DopplerSpread band(const std::vector<double>& shares, const std::vector<double>& weights, double from) const;

    // The same through the strip's wall filter, taken as one of the first
    // order whose cut-off lies at the share `cutOff` of the fastest's shift.
    DopplerSpread filtered(double cutOff) const;

    // The same taken through the strip's spectral window: a Hann window of
    // `taps` pulses, each a share of the fastest's shift `cyclesPerShare`
    // cycles a pulse, spreads every shift by its own main lobe.
    DopplerSpread windowed(int taps, double cyclesPerShare) const;

    // The spectrum's power at its peak.
    double peak() const;
    // The share of the blood's own shift where its power peaks.
    double peakShare() const;
    // The spectrum's σ about its mean, weighted by its power, as a share of
    // the blood's own shift.
    double width() const;

    // The low-pass's cut-off it was made with, a share of the gate's sample rate.
    double lowPass() const { return m_lowPass; }
    // The length (µm) of the transmit aperture it was made with.
    double transmitAperture() const { return m_transmitAperture; }
    // The gate's samples and their rate it was made with.
    int samples() const { return m_samples; }
    double sampleRate() const { return m_sampleRate; }
    // The demodulation's taps, as the SDK lays them over the gate's
    // `samples`: a Hann-windowed low-pass of cut-off `lowPass` (a share of
    // their rate); without one, the gate's plain average.
    static std::vector<double> demodulation(int samples, double lowPass);
    DopplerSpread() = default;

private:
    // The spectrum's power, over shares of the blood's shift from 0 in
    // steps of kStep.
    static constexpr double kStep = 0.002;
    std::vector<double> m_power;
    double m_lowPass = 0;
    int m_samples = 0;
    double m_sampleRate = 0;
    double m_transmitAperture = 0;
};

} // namespace lumbo_image
