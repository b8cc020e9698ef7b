// How much echo the board's own scatterers give a place, worked out from
// the board alone: its speckle is so sparse (a few scatterers a square
// millimetre) that a right picture draws dark spots of its own where the
// scatterers happen to leave a gap; a dark spot where the board lays them
// as densely as anywhere is a cyst the board lacks.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/predictions/BeamProfile.h"
#include "simulators/PciSimulatedPhantom.h"

namespace lumbo_image {

class ScattererForecast {
public:
    ScattererForecast(const simulators::PciSimulatedPhantom& phantom, const BeamWidth& beam, const ProbeGeometry& probe);

    // The echo's power the scatterers about (x, z) µm give the line through
    // it there, against what speckle of the board's density gives on the
    // average (1): each scatterer weighted by the beam's two-way power
    // across the line and the pulse's along it.
    double power(double x, double z) const;
    // The same of the speckle alone (the board's point targets left out),
    // in a beam `width` µm wide there: the width the picture draws, its
    // lines interpolated across.
    double specklePower(double x, double z, double width) const;
    // The same through the beam's whole pattern across the line as the
    // picture draws it there (`profile`), its skirt and all.
    double specklePower(double x, double z, const BeamProfile& profile) const;
    // What that average (1) is in a point target's echo power: the
    // amplitude² a point drawn at the beam's middle gives, against the
    // scatterers' mean square amplitude summed over the beam's `width` µm
    // and the pulse's length at the board's density.
    double meanPower(double width) const;

private:
    double gathered(double x, double z, double width, bool points) const;
    // The scatterers' power within `reach` µm across the line through
    // (x, z), each weighted by `across` (of µm beside the line) and the
    // pulse along it, against `mean`.
    template <typename Across>
    double weighed(double x, double z, double reach, const Across& across, bool points, double mean) const;

    const simulators::PciSimulatedPhantom* m_phantom;
    BeamWidth m_beam;
    ProbeGeometry m_probe;
    double m_meanSquare = 0; // of the scatterers' amplitudes
};

} // namespace lumbo_image
