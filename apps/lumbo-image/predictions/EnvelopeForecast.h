// Where a right strip's envelope lies on the band the gate's blood gives.
// The envelope is read near each column's brightest bins: the blood that
// echoes most there. A thin vessel wholly inside the gate and beam holds
// only a few of the board's blood scatterers at a time, each at its own
// speed, and the brightest of them is seldom the fastest: its envelope runs
// well under the fastest blood's shift, the more so the fewer there are. A
// broad vessel fills the gate with many, their speckle brightest about the
// band's peak near the fastest's shift. The forecast makes a right strip of
// the board's own blood as it passes the gate: each scatterer's echo pulse
// by pulse, as the gate's demodulation and the pulse take it in along the
// line and the beam across it, in the phase its path gives it; each
// column's spectrum through the strip's spectral window and wall filter,
// drawn on the strip's grey map at the band's usual level; and reads it as
// the check reads a picture.
#pragma once

#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// The gate the blood passes, in the board's micrometres, and its blood.
struct GateBlood {
    const simulators::PciSimulatedPhantom* phantom = nullptr;
    PhantomVessel vessel{simulators::PciSimulatedMotion::Vessel{}};
    double x = 0, z = 0;       // the gate's middle
    double dirX = 0, dirZ = 1; // its line, away from the face
    // The echo's amplitude a scatterer gives along the line, from `from` µm
    // off the gate's middle in steps of `step`: the demodulation's taps
    // over the gate's samples, each taking in the pulse's envelope.
    std::vector<double> along;
    double from = 0, step = 1;
    double width = 0;          // the beam's two-way −6 dB width there
    double fastest = 0;        // the fastest blood on the gate's line at the flow's peak, µm/s
    double wavelength = 0;     // the pulse's in the board's medium
    int towards = 1;           // +1 where the flow comes towards the array, -1 away
};

// How the strip takes its spectra and draws them.
struct StripDrawing {
    double from = 0;         // nothing shown under this share of the fastest's shift (what the wall filter leaves)
    double wallFilter = 0;   // the wall filter's cut-off, a share of the fastest's shift
    int wallOrder = 1;       // and its order: a Butterworth high-pass
    double shift = 0;        // the fastest's shift, Hz
    double prp = 0;          // s
    int taps = 0;            // pulses the spectral window spans
    int perColumn = 1;       // pulses a column
    double greyPerDb = 5.1;  // the display's grey map
    double bandDb = 0;       // the band's mean at its peak over black
};

class EnvelopeForecast {
public:
    // The sweeps one after another from the board's start whose envelopes
    // the forecast reads.
    static constexpr int kSweeps = 5;
    EnvelopeForecast(const GateBlood& gate, const StripDrawing& drawing);

    bool valid() const;
    // The share of the fastest's shift at which a right strip's envelope
    // lies at the flow's peak (a pulsing flow's read off the cycle fitted
    // to it, a steady one's its mean) on the scale `scale`, over a strip of
    // `width` columns, `height` rows for its bins (1 where nothing is
    // forecast). A thin vessel's few scatterers give each sweep its own:
    // the median of a few sweeps' one after another from the board's start,
    // as a right strip may be any of them.
    double share(const StripScale& scale, int width, int height) const;
    // The same, false where no sweep's envelope is read (its band too faint
    // at the level drawn to follow, or no cycle in it).
    bool follow(const StripScale& scale, int width, int height, double& share) const;
    // What the sweeps read, as shares of the fastest's shift: the median
    // of their peaks (`share` above) and the lowest and highest of them,
    // and for a pulsing flow the median share at which its envelope lies at
    // the cycle's trough (the fitted cycle's bottom; 0 for a steady flow):
    // at the slow end the spectral window and the wall filter widen the
    // band by as many Hz as at its peak, a larger share of its shift.
    struct Sweeps {
        double peak = 1, lowest = 1, highest = 1;
        double trough = 0;
    };
    bool follow(const StripScale& scale, int width, int height, Sweeps& read) const;
    // Lays the gate's `along`: its samples at `sampleRate` Hz summed
    // through the demodulation's `taps`, a pulse of `wavelength` µm in a
    // medium of `sound` m/s.
    static void lay(GateBlood& gate, const std::vector<double>& taps, double sampleRate, double sound,
                    double wavelength);

    // The strip the forecast reads: `width` columns of `height` rows,
    // oldest first, the first `start` seconds after the board's start.
    RgbImage strip(const StripScale& scale, int width, int height, double start = 0) const;

private:
    // Column by column, each bin's power.
    std::vector<std::vector<double>> spectra(int width, int bins, double start) const;

    GateBlood m_gate;
    StripDrawing m_drawing;
};

} // namespace lumbo_image
