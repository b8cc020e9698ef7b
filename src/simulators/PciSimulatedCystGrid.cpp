#include "simulators/PciSimulatedCystGrid.h"

#include <algorithm>
#include <cmath>

namespace simulators {

namespace {

constexpr std::size_t kMaxSide = 256;

std::size_t cellOf(double offset, double cell, std::size_t side)
{
    const double index = std::floor(offset / cell);
    if (!(index > 0)) // also NaN
        return 0;
    return std::min(side - 1, static_cast<std::size_t>(std::min(index, double(kMaxSide))));
}

} // namespace

PciSimulatedCystGrid::PciSimulatedCystGrid(const std::vector<PciSimulatedPhantom::Cyst>& cysts) : m_cysts(cysts)
{
    // About one cyst per cell.
    m_side = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(double(cysts.size())))), 1, kMaxSide);
    m_cellWidth = 2 * PciSimulatedPhantom::kFieldHalfWidth / double(m_side);
    m_cellDepth = PciSimulatedPhantom::kFieldDepth / double(m_side);
    m_cells.resize(m_side * m_side);
    for (std::size_t index = 0; index < cysts.size(); ++index) {
        const PciSimulatedPhantom::Cyst& cyst = cysts[index];
        const std::size_t firstColumn = column(cyst.x - cyst.radius), lastColumn = column(cyst.x + cyst.radius);
        const std::size_t firstRow = row(cyst.z - cyst.radius), lastRow = row(cyst.z + cyst.radius);
        for (std::size_t r = firstRow == 0 ? 0 : firstRow - 1; r <= std::min(lastRow + 1, m_side - 1); ++r)
            for (std::size_t c = firstColumn == 0 ? 0 : firstColumn - 1; c <= std::min(lastColumn + 1, m_side - 1); ++c)
                m_cells[r * m_side + c].push_back(index);
    }
}

std::size_t PciSimulatedCystGrid::column(double x) const
{
    return cellOf(x + PciSimulatedPhantom::kFieldHalfWidth, m_cellWidth, m_side);
}

std::size_t PciSimulatedCystGrid::row(double z) const
{
    return cellOf(z, m_cellDepth, m_side);
}

bool PciSimulatedCystGrid::inside(double x, double z) const
{
    for (const std::size_t index : m_cells[row(z) * m_side + column(x)]) {
        const PciSimulatedPhantom::Cyst& cyst = m_cysts[index];
        if ((x - cyst.x) * (x - cyst.x) + (z - cyst.z) * (z - cyst.z) < cyst.radius * cyst.radius)
            return true;
    }
    return false;
}

} // namespace simulators
