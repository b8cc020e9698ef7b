#pragma once

#include "simulators/PtyPeer.h"

#include <cstdint>
#include <vector>

// The Tellun console's board behind its USB serial adapter: it only sends,
// one byte per key, encoder step or gain slider value.
class SimulatedTellunBoard : public PtyPeer {
public:
    SimulatedTellunBoard() { start(); }
    ~SimulatedTellunBoard() override { stop(); }

    void send(const std::vector<uint8_t>& bytes) { write(bytes); }
};
