#pragma once

#include "simulators/PciSimulatedPhantom.h"

#include <cstddef>
#include <vector>

namespace simulators {

// The phantom's cysts filed by the cells of a grid over the speckle field,
// so that a scatterer is tested only against the cysts near it: building a
// dense speckle with many cysts stays linear in the speckle. Each cyst is
// filed in every cell its bounding square meets, and one cell more on each
// side, so a point it holds is always among the cysts of the point's cell.
class PciSimulatedCystGrid {
public:
    explicit PciSimulatedCystGrid(const std::vector<PciSimulatedPhantom::Cyst>& cysts);

    // The same test, with the same arithmetic, as against every cyst.
    bool inside(double x, double z) const;

private:
    std::size_t column(double x) const;
    std::size_t row(double z) const;

    const std::vector<PciSimulatedPhantom::Cyst>& m_cysts;
    std::size_t m_side = 1;
    double m_cellWidth = 1;
    double m_cellDepth = 1;
    std::vector<std::vector<std::size_t>> m_cells;
};

} // namespace simulators
