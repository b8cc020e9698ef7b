#pragma once

#include "simulators/PciSimulatedBoard.h"
#include "simulators/PciSimulatedPhantom.h"

#include <filesystem>
#include <string>

namespace simulators {

// A simulated board described in text of the phantom file's form: one
// statement a line, `#` starts a comment, lengths in micrometres. Beside the
// phantom's own statements:
//   generation <1 to 4>
//   pci <rayline layout version>
//   module <version>
//   firmware <receive firmware id> <configuration byte>
//   connector <0 to 2> <probe code> [<elements> <pitch> <radius>]
//   autorun <0 or 1>
// A connector given a code of the fixture probes (1 to 3) and no element row
// gets that probe's row. What the text leaves out keeps the starting
// board's value; with no phantom statement, the phantom stays the built-in one.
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
