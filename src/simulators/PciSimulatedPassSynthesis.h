#pragma once

#include "simulators/PciSimulatedEchoes.h"
#include "simulators/PciSimulatedPhantom.h"
#include "simulators/PciSimulatedRaylineTable.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace simulators {

// What one pass reads of the board, copied from it: the loaded rayline
// table, the transmit, coefficient and delay memories, and the settings
// that place the echoes.
struct PciSimulatedTables {
    std::vector<uint32_t> rayline;
    std::vector<uint32_t> transmit;
    std::vector<uint32_t> coefficient;
    std::vector<uint32_t> delay;
    int32_t pciVersion = 3;
    int32_t moduleVersion = 5;
    int revision = 1; // of the receive firmware, which lays out the transmit blocks
    PciSimulatedProbeGeometry probe;
    bool testPattern = false;
    // The board's count of writes to every memory but the coefficient one
    // when it copied them (0: not counted). Tables of one board with the
    // same count and probe fire the same beams: a gain curve written while
    // imaging, read as each line is received, needs no new plan.
    uint64_t firingWrites = 0;
};

// One pass's FIFO bytes and what it leaves behind.
struct PciSimulatedPass {
    std::vector<unsigned char> bytes;
    std::array<uint32_t, 4> frameCounters{}; // by header id, after the pass
    uint64_t clipped = 0;
    std::vector<std::string> noiseLines; // lines that hear only noise, and why
};

// Computes the passes of a loaded sequence: per line that stores data its
// header tag and its samples. Each shot fires at its own time, the pass's
// start (passes × the sequence period) plus the durations of the lines
// before it, so moving scatterers are where the sequence finds them. The
// lines' beams are decoded once for a set of tables and phantom.
class PciSimulatedWorkers;
struct PassSynthesisLine;

class PciSimulatedPassSynthesis {
public:
    PciSimulatedPassSynthesis();
    ~PciSimulatedPassSynthesis();
    PciSimulatedPassSynthesis(const PciSimulatedPassSynthesis&) = delete;
    PciSimulatedPassSynthesis& operator=(const PciSimulatedPassSynthesis&) = delete;

    // Pass `pass` of a run (0 first) over the phantom, with the frame
    // counters as they stand before it. With `workers`, a pass of many lines
    // is shared among their threads; the bytes are those of one thread.
    // New tables are planned first (their beams decoded), most of a first
    // pass: once `stop` is requested the plan is given up and the pass
    // comes back empty, as a stopped run never delivers it.
    PciSimulatedPass run(const std::shared_ptr<const PciSimulatedTables>& tables,
                         const std::shared_ptr<const PciSimulatedPhantom>& phantom, uint64_t pass,
                         const std::array<uint32_t, 4>& frameCounters, PciSimulatedWorkers* workers = nullptr,
                         std::stop_token stop = {});

    // A delivered pass's bytes, whose memory the next pass reuses: a pass is
    // too large for the allocator to keep, and fresh pages from the system
    // for each one cost the checked builds their faults and the checker's
    // clearing of its record of them, pass after pass.
    void recycle(std::vector<unsigned char> bytes);

    // The sum of the lines' durations with the hardware's own 4 ticks each,
    // at 25 ns a tick.
    static std::chrono::nanoseconds period(const std::vector<PciSimulatedRayline>& lines);

private:
    // False when given up on `stop`: the next pass plans anew. With
    // `workers`, the beams of many lines are decoded on their threads.
    bool plan(const std::shared_ptr<const PciSimulatedTables>& tables,
              const std::shared_ptr<const PciSimulatedPhantom>& phantom, PciSimulatedWorkers* workers,
              const std::stop_token& stop);

    // The echo lines' words into their places in `bytes`, shared with the
    // workers when there are enough; the samples clipped.
    uint64_t synthesiseLines(const std::vector<PassSynthesisLine>& lines, std::vector<unsigned char>& bytes,
                             PciSimulatedWorkers* workers);
    PciSimulatedEchoes& echoesOf(int part);

    std::shared_ptr<const PciSimulatedTables> tables_;
    std::shared_ptr<const PciSimulatedPhantom> phantom_;
    std::optional<PciSimulatedEchoes> echoes_;
    // The workers' own echoes, beside echoes_ (part 0).
    std::vector<std::unique_ptr<PciSimulatedEchoes>> helperEchoes_;
    std::vector<unsigned char> spare_;

    std::vector<PciSimulatedRayline> lines_;
    std::vector<PciSimulatedBeam> beams_;
    std::vector<double> starts_; // s from the pass's start to each line's shot
    double period_ = 0;          // s
    std::vector<std::string> noiseLines_;
};

} // namespace simulators
