#include "seqbuild/DAQSequencer.h"

#include "daq/BoardStore.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/LittleEndian.h"

#include <algorithm>
#include <cstring>

void DAQSequencer::daqCallback(void* context, int32_t, ECallbackSources source)
{
    if (source != eCallbackMonitor || !context)
        return;
    const auto* record = static_cast<const CallbackContext*>(context);
    DAQSequencer* daq = record->daq;
    const Sequencer* sequencer = record->sequencer ? *record->sequencer : nullptr;
    if (!daq || daq->m_transferMode)
        return;
    // A failed download leaves the library's buffers as they were: nothing
    // new to copy or announce.
    if (daqDownload("", 0, 0) == 0 || !sequencer)
        return;
    if (daq->copyFrames(*sequencer))
        platform::postMessage(platform::mainWindow(), kFrameMessage, kFrameCode, 0);
}

bool DAQSequencer::copyFrames(const Sequencer& sequencer)
{
    const auto it = sequencer.GetDatablocks().find(udtDAQRF);
    if (it == sequencer.GetDatablocks().end() || it->second.empty() || !it->second.front())
        return false;
    const DataBlock& block = *it->second.front();
    const unsigned lineSize = block.GetLineSize();
    const unsigned frameSize = block.GetFrameSize();
    unsigned char* frame = block.GetBegin();
    // A frame too small for the tag and every channel would be overrun.
    if (!frame || frameSize < sizeof(uint32_t) + size_t{kChannels} * lineSize)
        return false;

    // Each channel file starts with its header (index, lines, samples); the
    // 16-bit samples follow. Every file has the room of the fullest one, so
    // no read may go past what the fullest channel recorded.
    const unsigned char* channels[kChannels];
    uint64_t recorded = 0;
    for (int i = 0; i < kChannels; ++i) {
        const unsigned char* file = daqGetDataPtr(i, 0);
        if (!file)
            return false;
        recorded = std::max(recorded, uint64_t{LittleEndian::read32(file + 4)} * LittleEndian::read32(file + 8) * 2);
        channels[i] = file + daq::BoardStore::kHeaderSize;
    }
    if (recorded < uint64_t{block.GetFramesPerSequence()} * lineSize)
        return false;

    block.Increment(&frame, m_frameCount, true);
    for (unsigned k = 0; k < block.GetFramesPerSequence(); ++k) {
        const uint32_t tag = (static_cast<uint32_t>(m_frameCount) & 0xFFFFu) | kTagType << 16;
        std::memcpy(frame, &tag, sizeof tag);
        for (int i = 0; i < kChannels; ++i) {
            const auto channel = static_cast<unsigned>(daqDataIndexToChannelIndex(i));
            std::memcpy(frame + sizeof tag + size_t{channel} * lineSize, channels[i] + size_t{k} * lineSize,
                        lineSize);
        }
        ++m_frameCount;
        block.Increment(&frame, 1, true);
    }
    return true;
}
