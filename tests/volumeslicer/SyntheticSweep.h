/*
 * Supplies reslice tests and tools with a fixed probe geometry, reproducible random volumes and a
 * short way to obtain one slice. SliceOf sets up a processor, attaches a SliceCatcher to its image
 * signal, runs the reslice and returns the last image caught. The volume must match the parameters
 * in size, because only its address reaches the processor.
 */
#pragma once

#include "volumeslicer/CVolumeProcessor.h"

#include <cstdint>
#include <random>
#include <vector>

// A small motorised convex probe and its sweep: 16 frames of 64 lines of
// 256 samples, 77 um apart, resliced into 640 x 480.
inline _resliceParams SyntheticParams()
{
    // The 77 um spacing is that of echoes at 1540 m/s sampled at 10 MHz: 1540 / (2 x 10,000,000)
    // m.
    _resliceParams p;
    p.elementCount = 128;
    p.pitch = 300;
    p.radius = 10000;
    p.motorRadius = 5000;
    p.lines = 64;
    p.samples = 256;
    p.outputHeight = 480;
    p.outputWidth = 640;
    p.samplingFrequency = 10000000;
    p.thickness = 1;
    p.thicknessStep = 1;
    p.frameAngle = 1.0f;
    p.framesPerVolume = 16;
    p.rRange = 1;
    p.thetaRange = 1;
    p.psiRange = 1;
    return p;
}

inline std::vector<std::uint8_t> RandomVolume(const _resliceParams& p, unsigned seed)
{
    // The standard fixes the output of mt19937, and the plain modulo avoids library-dependent
    // distributions, so a seed gives the same bytes everywhere.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> v(static_cast<std::size_t>(p.framesPerVolume) * p.lines * p.samples);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(random() % 256);
    return v;
}

// Catches the processor's images and frees each once.
class SliceCatcher {
public:
    explicit SliceCatcher(CVolumeProcessor& processor)
    {
        // Without a receiver object the lambda runs directly in the emitting thread and stays
        // connected as long as the processor lives. The catcher must therefore stay in place while
        // images can still arrive, and no other slot may free them.
        QObject::connect(&processor, &CVolumeProcessor::setNotifyProcessedImage,
                         [this](unsigned char* image, int w, int h) {
                             slices.emplace_back(image, image + static_cast<std::size_t>(w) * h);
                             width = w;
                             height = h;
                             delete[] image;
                         });
    }
    // Reads the newest slice and needs at least one; at width 640, column 3 of row 2 is byte 1283.
    int At(int column, int row) const { return slices.back()[static_cast<std::size_t>(row) * width + column]; }

    std::vector<std::vector<std::uint8_t>> slices;
    int width = 0;
    int height = 0;
};

// One slice of volume with the given settings, speckle filter off.
inline std::vector<std::uint8_t> SliceOf(const _resliceParams& p, const std::vector<std::uint8_t>& volume,
                                         const prmsMapB& map = prmsMapB())
{
    CVolumeProcessor processor;
    // A static switch, not a setting of this processor; nothing here turns it on again.
    ASRFilter::setEnabled(false);
    SliceCatcher catcher(processor);
    // An empty result means that the settings were refused or that no image had arrived when
    // Reslice returned.
    if (!processor.SetParams(p, map, prmsFilterB()))
        return {};
    processor.Reslice(volume.data());
    return catcher.slices.empty() ? std::vector<std::uint8_t>() : catcher.slices.back();
}
