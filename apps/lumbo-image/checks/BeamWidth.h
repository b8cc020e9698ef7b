// How wide a point target may be drawn across the beam: the −6 dB width that
// the probe's array gives a point at a depth when opened at F/4, the shipped
// presets' receive F-number, as deep as it is and, on transmit, as deep as
// the focus. On receive no more of the array opens than the hardware's focus
// record holds (its 64 elements about the line), weighted by the record's
// window of the B weight type: far below the focus that record sets the
// width. Apertures cut below that (a preset of a few elements) draw points
// wider than it.
#pragma once

#include <vector>

namespace lumbo_image {

class BeamWidth {
public:
    static constexpr double kFNumber = 4.0;

    // From the SDK's current probe and B settings; not valid without them.
    static BeamWidth current();
    // The colour lines' beam: at the colour's transmit frequency, its
    // transmit focused `focus` µm down and `halfAperture` elements either
    // side of the line's, as the colour shoots fire (B's focus and
    // aperture where none is given). B's beam where the colour settings
    // give no frequency.
    static BeamWidth colour(double focus, int halfAperture);

    bool valid() const { return m_wavelength > 0 && m_array > 0 && m_pitch > 0 && m_fNumber > 0 && m_weighted; }
    // The two-way −6 dB width (µm) at `depth` µm down the line.
    double at(double depth) const;
    // Half the −6 dB length of a point's spot along the beam (µm): half the
    // transmit pulse, two cycles, there and back.
    double halfLength() const { return m_wavelength / 2; }
    // The σ of a point's echo along the beam (µm): the pulse's Gaussian
    // envelope, σ half a period, a quarter wavelength there and back.
    double echoSigma() const { return m_wavelength / 4; }
    // For a line whose element lies `fromEnd` µm from the array's nearer
    // end, the share (0 to 1/2) of its receive aperture at `depth`, or of
    // its transmit aperture, whichever is larger, that the end cuts off.
    double cutShare(double depth, double fromEnd) const;
    // The two-way amplitude (1 on the axis) of a scatterer `across` µm
    // beside the line at `depth` µm: the receive row's focal pattern, side
    // lobes and all, times the transmit row's, whose main lobe away from
    // its focus widens to the row's shadow there and leaves no side lobes.
    // Below a shallow focus the transmit beam lights a wide stretch evenly,
    // and the receive side lobes carry its echo in from millimetres aside.
    double twoWay(double depth, double across) const;

    // The receive elements open at `depth` (µm across the line) and their
    // weights, the focus record's window cut to the aperture.
    void receiveRow(double depth, std::vector<double>& positions, std::vector<double>& weights) const;
    double pitch() const { return m_pitch; }
    double arrayLength() const { return m_array; }
    // The one-way −6 dB width (µm) of the receive aperture at `depth`, at
    // B's wavelength.
    double receiveWidth(double depth) const;

private:
    // The length (µm) of the receive aperture open at `depth`.
    double receiveAperture(double depth) const;
    // The length (µm) of the transmit aperture, focused at `focus` µm.
    double transmitAperture(double focus) const;

    double m_wavelength = 0; // µm
    double m_array = 0;      // µm, the whole array's length
    double m_pitch = 0;      // µm
    double m_fNumber = 0;
    double m_focus = 0; // µm, the transmit focus
    // µm, the transmit aperture; none where the focus opens it at F.
    double m_transmit = 0;
    // The focus record's weights, element by element across it.
    std::vector<double> m_window;
    bool m_weighted = false; // some weight of the window above 0
    // The receive row's half-amplitude point (per µm of wavelength times
    // depth), by the count of its elements open; below 0 until worked out.
    mutable std::vector<double> m_halfAmplitude;
};

} // namespace lumbo_image
