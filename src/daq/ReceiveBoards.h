#pragma once

#include "daq/DaqDevice.h"

#include <array>
#include <cstdint>

namespace daq {

class DaqLibrary;

// The four receive boards behind the main FPGA: their clock synthesizers
// (CDCE62005), their AD9272 front ends and their memories.
class ReceiveBoards {
public:
    // Which boards an operation handles.
    using BoardMask = std::array<bool, 4>;
    static constexpr BoardMask kAllBoards{true, true, true, true};
    // Board or chip number that addresses all of them at once.
    static constexpr int kAll = 4;
    static constexpr uint8_t kFrontEndId = 0x2E;

    ReceiveBoards(DaqDevice& device, const DaqLibrary& library);

    // Register 17 pulse of all boards, then the receive FPGAs' reset lines.
    bool resetClockManagers();
    // Leaves a synthesizer alone when it is locked and reads back its program.
    bool programClocks(const BoardMask& boards, bool use80);
    bool initFrontEnds(const BoardMask& boards, bool use80);
    bool memoryTest(int mode);

    bool serialWrite(int board, int chip, uint16_t reg, uint8_t data);
    bool serialRead(int board, int chip, uint16_t reg, uint8_t& data);

    static uint8_t target(int board);
    static const std::array<uint32_t, 10>& clockProgram(bool use80);

private:
    bool serialSend(int board, int chip, uint32_t word);
    bool clockReadsBack(int board, const std::array<uint32_t, 10>& program, bool& same);
    bool clockWord(int board, uint32_t word);
    bool programClock(int board, bool use80);
    bool initBoardFrontEnds(int board, bool use80);
    bool byteWrites(int board, std::initializer_list<std::pair<uint32_t, uint8_t>> writes);

    DaqDevice& device_;
    const DaqLibrary& library_;
};

} // namespace daq
