#pragma once

#include "sysutil/DataBlock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// How the SDKs' collectors take the frames the hardware completes out of a
// data block's DMA area into its cine ring. The hardware heads every frame
// slot with a tag whose low half is its frame counter, 0 to the sequencer's
// largest frame index and then 0 again; a frame is complete once the
// hardware has begun the next, so the frame written is always the one
// before the slot whose counter was just seen.
namespace FrameCollection {

// Called for every frame written into the ring, with the ring's lock still
// held: the frame's copy (its tag not included) and its full tag.
using FrameSink = std::function<void(const unsigned char* copy, std::uint32_t tag)>;

// The slot being copied, read out of the acquisition memory; one per
// collecting thread.
using SlotCopy = std::vector<unsigned char>;

// Writes every frame of the block completed since the last call. Until
// slot 1 shows counter 1 nothing is written; then slot 0 goes first, into
// an emptied ring, and the block expects counter 2 at slot 2. A block the
// hardware has lapped goes on from the newer lap's counter. A block
// without cine ring is read all the same, without writing or telling.
// The frames a lap passed over are added to the block's m_collectorLost.
// With `going`, the collection ends before the next frame once it is false
// (a stop asked for while a slow sink holds the collector up).
void CollectBlock(DataBlock& block, int maxFrameIndex, SlotCopy& slot, const FrameSink& sink,
                  const std::atomic<bool>* going = nullptr);

// Forgets where every block was read, so that the next collection waits
// for a run's first frame again.
void ForgetReadPositions(const DataBlock::BlockMap& blocks);

} // namespace FrameCollection
