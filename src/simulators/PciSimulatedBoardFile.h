#pragma once

#include "simulators/PciSimulatedBoard.h"
#include "simulators/PciSimulatedPhantom.h"

#include <filesystem>
#include <string>

namespace simulators {

// A simulated board described in text of the phantom file's form: one
// statement a line, `#` starts a comment, lengths in micrometres, speeds in
// micrometres a second, periods in milliseconds; origin at the centre of
// the array face, x along it, z down. The board's statements:
//   generation <1 to 4>
//   pci <rayline layout version>
//   module <version>
//   firmware <receive firmware id> <configuration byte>
//   connector <0 to 2> <probe code> [<elements> <pitch> <radius>]
//   autorun <0 or 1>
// Numbers are finite; a line with control bytes is not text and is refused,
// shown with those bytes escaped.
// A connector given a code of the fixture probes (1 to 3) and no element row
// gets that probe's row. What the text leaves out keeps the starting
// board's value; with no phantom statement, the phantom stays the built-in one.
//
// The phantom's statements (a phantom file holds only these):
//   sound <m/s, 1000 to 2500>
//   speckle <seed> <per mm², 0 to 100> <amplitude>
//   point <x> <z> <amplitude>
//       in the medium below the face of one of the connectors' element
//       rows: below a flat face (z of 0 or more), outside a convex one's
//       arc, whose ends lie above its centre
//   cyst <x> <z> <radius>
//       a disc without speckle
//   vessel <x1> <z1> <x2> <z2> <radius> <peak velocity> [<period> <pulsatility>]
//       blood flowing from (x1, z1) towards (x2, z2), the peak velocity (0
//       or more) on the axis falling parabolically to 0 at the radius; with a period the
//       flow pulses, at a pulsatility of 1 (of 0 to 1) from the peak at
//       times 0, period, ... down to standstill between. Blood replaces the
//       speckle inside, twice as dense at 1/√32 of its amplitude (12 dB
//       below the tissue); blood leaving the far end comes back in at the
//       near one.
//   wall <x1> <x2> <z> <amplitude> <displacement> <period>
//       a reflecting layer from x1 to x2 at depth z + displacement ×
//       sin(2π t / period), t from the start of the run; period 0 holds it
//       still
//   inclusion <x> <z> <radius> <stiffness ratio>
//       a disc that takes the compression divided by its ratio
//   compress <strain per frame, 0 to 0.05>
//       the medium pressed from the face, the face staying: the strain
//       grows by this each frame (each pass of the sequence) for ten frames,
//       then falls back over ten, again and again
// Every shot has a time, that of its line in the sequence (the durations of
// the lines before it) plus the passes since the run started times the
// sequence's period; moving scatterers are where that time puts them.
// Without vessel, moving wall or compression nothing moves, and a file of
// the statements before these reads as it always did.
class PciSimulatedBoardFile {
public:
    explicit PciSimulatedBoardFile(PciSimulatedBoardConfig start);

    // On a malformed line returns false, leave the description as it was and
    // put a message naming the file (or `source`) and the line in `error`.
    bool parse(const std::string& text, std::string& error, const std::string& source = "Board");
    bool load(const std::filesystem::path& file, std::string& error);

    const PciSimulatedBoardConfig& config() const { return config_; }
    const PciSimulatedPhantom& phantom() const { return phantom_; }

private:
    PciSimulatedBoardConfig config_;
    PciSimulatedPhantom phantom_;
};

} // namespace simulators
