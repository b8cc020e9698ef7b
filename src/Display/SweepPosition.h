#pragma once

#include "utility/uData.h"

#include <utility>
#include <vector>

class CineBlock;
class KvzProbe;

// Where a frame of a motorised sweep lies: the motor runs forward through
// the frames of a volume, then back, so frame id i of F frames per volume
// lies at i mod 2F on the way out and mirrored on the way back.
struct SweepPosition {
    int current3DFrame = -1;
    int volumeIndex = 0;
    int frameCounter = 0;
    bool sweepForward = false;

    // framesPerVolume above 0 and id 0 or more.
    void Place(int id, int framesPerVolume);

    // Degrees the motor turns per step: its field of view over twice its
    // steps; 0 without a probe or a motor.
    static double DegreesPerMotorStep(const KvzProbe* probe);

    // Moves each block past the frame just processed. With more than one
    // volume pending and the current frame at a volume's start a whole
    // volume is skipped to catch up; otherwise one frame, and the processing
    // thread is woken again when more frames wait.
    static void Advance(const std::vector<std::pair<uData, CineBlock*>>& blocks, int framesPerVolume, int currentId);
};
