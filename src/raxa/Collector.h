#pragma once

#include "raxa/raxa.h"
#include "seqbuild/FrameCollection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CineMemory;
class MemoryBlock;
class Sequencer;

namespace raxa {

// The SDK's acquisition: the DMA memory the hardware writes its frames
// into, the cine memory that holds the frame rings' copies, and the thread
// that moves every completed frame of the attached sequencer's data blocks
// into its ring and hands the copy to the program's callback. The thread
// runs on a standard thread, which the thread checker can follow.
class Collector {
public:
    Collector();
    // Joins the thread before the memories go.
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // DMA memory of dmaBytes locked for the device, when dmaBytes is not 0;
    // cine memory of cineBytes, zero-filled, when cineBytes is not 0. False
    // as soon as one cannot be had.
    bool initMemory(void* deviceHandle, std::uint32_t deviceNumber, unsigned dmaBytes, unsigned cineBytes);
    // Zeroes both memories and forgets where each data block was read.
    void reset();
    // Collects the sequencer's data blocks from now on; false when it has none.
    bool attach(Sequencer* sequencer);
    Sequencer* sequencer() const { return m_sequencer; }

    // Starts the collecting thread unless it runs.
    void start();
    // Ends the thread between two passes and joins it; from the thread
    // itself (a callback) it only asks it to end.
    void stop();
    bool running() const { return m_running; }
    // One pass over every data block, in the order of the data-block map.
    void collect();

    // The callback and its user pointer change together: the threads that
    // call it never see one without the other.
    void setCallback(raxaNewFrameCallback callback, void* user);
    // Calls the callback, when one is set.
    void notify(const char* data, int frameId);

    CineMemory& dmaMemory() { return *m_dmaMemory; }
    MemoryBlock& cineMemory() { return *m_cineMemory; }

private:
    void run();
    void forgetReadPositions();

    Sequencer* m_sequencer = nullptr;
    std::unique_ptr<CineMemory> m_dmaMemory;
    std::unique_ptr<MemoryBlock> m_cineMemory;
    std::mutex m_callbackMutex;
    raxaNewFrameCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    std::atomic<bool> m_running{false};
    // The collecting thread's own.
    FrameCollection::SlotCopy m_slot;
    std::thread m_thread;
};

} // namespace raxa
