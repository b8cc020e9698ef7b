/*
 * Keeps one swept volume of 8-bit samples and feeds it to the processor that reslices it. Reset
 * allocates the volume, AddFrame fills it frame by frame, and Render reslices whatever has arrived
 * so far. They all hold the same lock, and Take counts the callers waiting for it so that Render
 * can let them go first.
 */
#include "volumeslicer/VolumeStore.h"

#include "volumeslicer/SweepSize.h"

#include <algorithm>
#include <cstring>
#include <thread>

VolumeStore::VolumeStore() = default;
VolumeStore::~VolumeStore() = default;

// The count rises before the lock is asked for, so that a caller blocked behind a reslice is
// already visible to Render's next check.
std::unique_lock<std::mutex> VolumeStore::Take()
{
    ++m_waiting;
    std::unique_lock<std::mutex> hold(m_lock);
    --m_waiting;
    return hold;
}

void VolumeStore::Reset(const _resliceParams& params, const prmsMapB& map, const prmsFilterB& filter)
{
    const std::unique_lock<std::mutex> hold = Take();
    m_params = params;
    m_volume.reset();
    m_frames = m_lines = m_samples = 0;
    // Twice the sweep, as the volume has always been allocated; sizes whose
    // product does not fit leave no volume, so no frame is taken.
    if (const std::optional<std::size_t> bytes =
            sweepBytes(params.framesPerVolume, params.lines, params.samples, 2)) {
        m_frames = params.framesPerVolume;
        m_lines = params.lines;
        m_samples = params.samples;
        // The parentheses zero the buffer, so frames not yet received read as 0. A sweep of 100
        // frames of 128 x 512 takes 13,107,200 bytes here.
        m_volume.reset(new std::uint8_t[*bytes]());
    }
    m_processor.SetParams(params, map, filter);
}

void VolumeStore::SetParams(const _resliceParams& params, const prmsMapB& map, const prmsFilterB& filter)
{
    const std::unique_lock<std::mutex> hold = Take();
    m_params = params;
    m_processor.SetParams(params, map, filter);
}

bool VolumeStore::AddFrame(const std::uint8_t* data, int lines, int samples, int index)
{
    const std::unique_lock<std::mutex> hold = Take();
    if (m_params.framesPerVolume <= 0 || m_params.lines <= 0 || m_params.samples <= 0)
        return true;
    if (!m_volume || data == nullptr || index < 0 || index >= m_frames || lines != m_lines || samples != m_samples)
        return false;
    // With 128 x 512 samples a frame is 65,536 bytes, so frame 2 starts at byte 131,072.
    const std::size_t frameBytes = static_cast<std::size_t>(lines) * samples;
    std::memcpy(m_volume.get() + static_cast<std::size_t>(index) * frameBytes, data, frameBytes);
    return true;
}

void VolumeStore::Render()
{
    while (m_waiting.load() > 0)
        std::this_thread::yield();
    // Locks directly, since Take would count the reslice itself as a waiter.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_volume)
        m_processor.Reslice(m_volume.get());
}

void VolumeStore::Geometry(double needle[4], float& pixelSize)
{
    // One lock covers both reads, so needle and pixel size belong to the same settings.
    const std::unique_lock<std::mutex> hold = Take();
    std::copy_n(m_processor.NeedleProjection(), 4, needle);
    pixelSize = m_processor.PixelSize();
}

std::vector<std::uint8_t> VolumeStore::CopyFrame(int index)
{
    const std::unique_lock<std::mutex> hold = Take();
    if (!m_volume || index < 0 || index >= m_frames)
        return {};
    const std::size_t frameBytes = static_cast<std::size_t>(m_lines) * m_samples;
    const std::uint8_t* first = m_volume.get() + static_cast<std::size_t>(index) * frameBytes;
    return std::vector<std::uint8_t>(first, first + frameBytes);
}
