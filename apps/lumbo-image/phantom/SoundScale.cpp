#include "lumbo-image/phantom/SoundScale.h"

#include "lumbo-image/checks/Check.h"
#include "lumbo/lumbo.h"

#include <cmath>

namespace lumbo_image {

SoundScale SoundScale::of(const simulators::PciSimulatedPhantom& phantom)
{
    const int presets = lumboGetParam("soundvelocity");
    return {phantom.sound(), presets > 0 ? presets : 1540.0};
}

bool SoundScale::differs() const
{
    return std::lround(board) != std::lround(presets);
}

std::string SoundScale::said() const
{
    return format("the board's sound %.0f m/s, the presets' %.0f: depths ", board, presets) + drawn();
}

std::string SoundScale::drawn() const
{
    // How much shallower (or deeper) an echo is drawn than it lies: one
    // less the drawn depth over the depth, in per cent (1540 against 1600
    // is 3.75 % exactly so, and rounds as such).
    const double share = 100 * (board - presets) / board;
    return format("drawn %.1f %% %s", std::abs(share), share > 0 ? "shallow" : "deep");
}

} // namespace lumbo_image
