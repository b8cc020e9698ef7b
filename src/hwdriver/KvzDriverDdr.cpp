/*
 * Finds a clock phase at which test patterns read back correctly and parks the clock in the middle
 * of the widest working range. ddrPhaseAlign first waits for the clock lock, then steps the phase
 * upwards, testing two pattern modes at each position and noting where passing starts and stops.
 * It then steps back to the chosen centre and verifies there with two further counting modes. The
 * phase is known only by counting steps, so a failed move ends the alignment.
 */
#include "hwdriver/KvzDriver.h"

#include <vector>

namespace {
// The first index is the alignment mode; the four values repeat eight times over the 32 reads.
constexpr int kPatterns[2][4] = {{85, 240, 170, 15}, {170, 496, 85, 31}};
constexpr int kReadsPerMode = 32;
constexpr int kMinimumWindow = 10;
// Window edges the sweep can hold: 32 windows.
constexpr size_t kMaxEdges = 64;
constexpr int kThreshold = 8;
constexpr int kRegDdr = 2;
constexpr int kRegDcm = 13;
constexpr int kLocked = 0x10;
const wchar_t kFailed[] = L"Failed in DDR Clock Phase Align";
} // namespace

bool KvzDriver::ddrPatternBlock(int dcmMode, int alignmentMode, bool counting)
{
    ddrDcmMode(dcmMode, kThreshold, 0, alignmentMode);
    // A counting block expects the read index itself, 0 to 31, in place of the fixed patterns.
    for (int k = 0; k < kReadsPerMode; ++k)
        if (!ddrPatternMatches(alignmentMode, counting ? k : kPatterns[alignmentMode][k % 4]))
            return false;
    return true;
}

bool KvzDriver::ddrPhaseAlign(int mode)
{
    if (mode != 0 && mode != 1) {
        error(ErrAlignment, L"Failed in PCI DDR Clock Phase Align: it's not in 80MHz or 20MHz mode");
        return false;
    }
    if (!ddrClockLocked(mode))
        return false;

    const int limit = m_pciVersion == 4 ? 500 : 100;
    std::vector<int> edges;
    bool open = false;
    int position = 0;
    for (;; ++position) {
        const bool passed = ddrPatternBlock(4, mode, false) && ddrPatternBlock(5, mode, false);
        if (passed != open) {
            // More edges than the sweep holds: the phase is too noisy to trust.
            if (edges.size() == kMaxEdges) {
                error(ErrAlignment, L"%s: too many windows.", kFailed);
                return false;
            }
            // Even entries hold the first passing position of a window and odd entries the last
            // one, which is the position before the failure.
            edges.push_back(passed ? position : position - 1);
            open = passed;
        }
        // The test comes before this check, so a limit of 100 covers positions 0 to 101 and leaves
        // the phase 101 steps up.
        if (position > limit)
            break;
        if (!ddrMovePhase(true, 1, mode)) {
            error(ErrAlignment, L"%s: failed to move phase by 1", kFailed);
            return false;
        }
    }
    if (edges.empty()) {
        error(ErrAlignment, L"%s", kFailed);
        return false;
    }
    // Closing a window that is still open keeps the edges in pairs, which the search below depends
    // on.
    if (open)
        edges.push_back(position);

    size_t widest = 0;
    for (size_t i = 2; i + 1 < edges.size(); i += 2)
        if (edges[i + 1] - edges[i] > edges[widest + 1] - edges[widest])
            widest = i;
    const int start = edges[widest];
    const int width = edges[widest + 1] - start;
    if (width < kMinimumWindow) {
        error(ErrAlignment, L"%s: found range does not meet the minimum requirement.", kFailed);
        return false;
    }
    // The phase now stands at position, so the way back is counted from there. With a window from
    // 30 to 60 and position 101, moving down 101 - 30 - 15 = 56 steps lands on 45.
    if (!ddrMovePhase(false, position - start - width / 2, mode)) {
        error(ErrAlignment, L"%s: failed to move phase to the best position.", kFailed);
        return false;
    }
    const bool verified = ddrPatternBlock(4, mode, false) && ddrPatternBlock(5, mode, false)
                          && ddrPatternBlock(6, mode, true) && ddrPatternBlock(7, mode, true);
    if (!verified) {
        error(ErrAlignment, L"%s: failed in test pattern.", kFailed);
        return false;
    }
    return true;
}

// ---- Second generation: the DDR registers without a bus select ----

bool KvzDriver::ddrClockLocked(int)
{
    writeRegister(kRegDdr, 0);
    beginAccess();
    writeRegister(kRegDcm, 0);
    endAccess();
    writeRegister(kRegDdr, 1);
    writeRegister(kRegDdr, 0);
    pause(std::chrono::milliseconds(1));
    if (readRegister(kRegDdr) & kLocked)
        return true;
    error(ErrAlignment, L"%s: 80MHz DCM is not locked", kFailed);
    return false;
}

bool KvzDriver::ddrPatternMatches(int, int expected)
{
    for (int v : {8, 40, 8})
        writeRegister(kRegDdr, v);
    return readRegister(kRegDdr) == expected;
}

bool KvzDriver::ddrMovePhase(bool up, int count, int)
{
    // Bit 1 gives the direction and bit 2 pulses the step: 2, 6, 2 for up and 0, 4, 0 for down.
    // Bit 0 must read as set after each step; otherwise the move stops and the steps already made
    // remain.
    const int c = up ? 2 : 0;
    for (int i = 0; i < count; ++i) {
        for (int v : {c, c + 4, c})
            writeRegister(kRegDdr, v);
        pause(std::chrono::milliseconds(1));
        if (!(readRegister(kRegDdr) & 1))
            return false;
    }
    return true;
}

bool KvzDriver::ddrDcmMode(int number, int threshold, int, int alignmentMode)
{
    if (alignmentMode == 1)
        return false;
    int b = 0;
    switch (number) {
    case 4: b = 16; break;
    case 5: b = 144; break;
    case 7: b = 128; break;
    default: break;
    }
    const auto dcm = [this](std::initializer_list<int> values) {
        beginAccess();
        for (int v : values)
            writeRegister(kRegDcm, v);
        endAccess();
    };
    dcm({b | 0x20});
    for (int v : {0, 64, 0})
        writeRegister(kRegDdr, v);
    // Bit 6 is raised for at least 1 ms while the mode bits stay put: number 5 sends 176, 240 and
    // then 176. Each group has its own access bracket, so the pause falls outside them.
    dcm({b | 0x20, b | 0x60});
    pause(std::chrono::milliseconds(1));
    dcm({b | 0x20});
    writeRegister(kRegDdr, 16);
    return (readRegister(kRegDdr) & 0xF) >= threshold;
}
