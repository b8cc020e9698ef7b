#pragma once

#include "lumbo/Processor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CineMemory;
class DataBlock;
class MemoryBlock;
class Sequencer;

namespace lumbo {

class Displays;

// Moves every frame the hardware writes from the DMA memory into the cine
// ring of its data block and tells the outside program through the raw-data
// callback; after each polling pass it wakes the processor unless that is
// still processing. Owns the DMA memory, the cine memory and the processor.
// Both run on standard threads rather than QThreads: the thread checker sees
// their start and join, where Qt's (not built for it) would read as races.
class Collector {
public:
    // User data, the frame's data after its tag, the block's index within
    // its data type, the frame's full tag.
    using RawDataCallback = void (*)(void* user, void* data, int index, unsigned int tag);

    Collector();
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Creates the DMA memory over the kernel buffer when dmaSize is not 0
    // and the cine memory when cineSize is not 0; false when either fails.
    bool Setup(Displays* displays, void* kernelHandle, std::uint32_t cardHandle, unsigned dmaSize,
               unsigned cineSize);
    void SetSequencer(Sequencer* sequencer) { m_sequencer = sequencer; }
    Sequencer* GetSequencer() const { return m_sequencer; }
    // Zeroes the DMA memory and forgets every block's read pointer.
    void ResetAcquisition();
    // Joins a run that is still leaving its loop before starting anew;
    // nothing while a run collects.
    void Start();
    // Asks the polling loop to end and returns at once.
    void Stop() { m_running = false; }
    // Joins a run that was asked to stop; returns at once when none runs
    // or when called from the collecting thread itself (a raw-data callback).
    void Wait();
    // For the exit's halt, beside a stop that may be joining the thread
    // (one the halt is let in beside, or one a signal's handler came
    // within, which never returns): returns once the run asked to stop has
    // left its work, and joins its thread unless another call is joining
    // it. Not from the collecting thread.
    void AwaitRest();
    // True on the collecting thread (in a raw-data callback).
    bool OnCollectingThread() const;
    // From a raw-data callback: runs `work` once the callback has returned
    // and the collector has let the cine rings go (the callback runs with
    // the ring of its frame locked, which a processing pass may wait for).
    void OnceRingsAreFree(std::function<void()> work) { m_onceRingsAreFree.push_back(std::move(work)); }
    void SetSleepDelay(int milliseconds) { m_sleepDelay = milliseconds; }
    void SetRawDataCallback(RawDataCallback callback, void* user);
    // From the moment a change that lays the acquisition out anew is
    // accepted, the frames still coming are of the layout before: none
    // reaches the raw-data callback once this has returned (a callback in
    // progress has returned), until imaging starts again (Start) or the
    // hold is released.
    void HoldRawFrames();
    void ReleaseRawFrames() { m_rawHeld = false; }

    // One polling pass over every valid data block.
    void Collect();

    CineMemory& GetDmaMemory() { return *m_dmaMemory; }
    MemoryBlock& GetCineMemory() { return *m_cineMemory; }
    Processor& GetProcessor() { return m_processor; }

private:
    void run();
    // A pass that, with `going`, ends before the next frame once a stop
    // cleared it: a slow raw-data callback must not hold a stop up for the
    // frames still waiting.
    void collect(const std::atomic<bool>* going);
    void CollectBlock(DataBlock& block, int index, int maxFrameIndex, const std::atomic<bool>* going);

    Processor m_processor;
    std::atomic<Displays*> m_displays{nullptr};
    std::atomic<Sequencer*> m_sequencer{nullptr};
    std::unique_ptr<CineMemory> m_dmaMemory;
    std::unique_ptr<MemoryBlock> m_cineMemory;
    std::atomic<int> m_sleepDelay{1};
    std::atomic<bool> m_running{false};
    // 0 from a run's start until its thread has left it (1 before any). A
    // stop waits for that before the join: a signal's handler that calls
    // exit() meanwhile leaves the thread for the exit's halt.
    std::atomic<int> m_ran{1};
    // Held by the call that joins the thread.
    std::mutex m_joining;
    // Set and read under no lock of their own: the caller sets them while
    // imaging is stopped, as the exports are serialised.
    std::atomic<RawDataCallback> m_rawDataCallback{nullptr};
    std::atomic<void*> m_rawDataUser{nullptr};
    // Held while the raw-data callback runs, so that a hold waits for the
    // call in progress.
    std::mutex m_rawDataTelling;
    std::atomic<bool> m_rawHeld{false};
    // The slot being copied, read out of the acquisition memory (collector thread only).
    std::vector<unsigned char> m_slot;
    // What raw-data callbacks left for after them (collector thread only).
    std::vector<std::function<void()>> m_onceRingsAreFree;
    std::thread m_thread;
};

} // namespace lumbo
