#pragma once

#include "volumeslicer/CVolumeProcessor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The swept volume and its processor. One lock serialises every use of the
// volume, so that no frame copy meets a reallocation or a reslice. The
// render loop reslices again as soon as it has resliced: every other use
// goes before its next reslice, which would otherwise take the lock back
// first, again and again, while frames wait.
class VolumeStore {
public:
    VolumeStore();
    ~VolumeStore();

    // Clears the volume, sized from params, and hands the settings on.
    void Reset(const _resliceParams& params, const prmsMapB& map, const prmsFilterB& filter);
    // Hands the settings on and keeps the volume.
    void SetParams(const _resliceParams& params, const prmsMapB& map, const prmsFilterB& filter);
    // Copies one frame of lines x samples bytes to its place in the sweep.
    // True also when the settings give no volume yet (nothing to store);
    // false for an index outside the volume or a frame of another size.
    bool AddFrame(const std::uint8_t* data, int lines, int samples, int index);
    // One reslice of the volume, when there is one.
    void Render();

    // A copy of one stored frame; empty outside the volume.
    std::vector<std::uint8_t> CopyFrame(int index);
    // The needle projection and pixel size of the current settings.
    void Geometry(double needle[4], float& pixelSize);
    CVolumeProcessor& Processor() { return m_processor; }

private:
    // The lock for any use but a reslice, counted while it is waited for.
    std::unique_lock<std::mutex> Take();

    CVolumeProcessor m_processor;
    _resliceParams m_params;
    std::unique_ptr<std::uint8_t[]> m_volume;
    // The dimensions the volume was allocated with; the settings may change
    // without a reset.
    int m_frames = 0;
    int m_lines = 0;
    int m_samples = 0;
    std::mutex m_lock;
    std::atomic<int> m_waiting{0};
};
