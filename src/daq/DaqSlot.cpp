#include "daq/DaqSlot.h"

namespace daq {

void DaqSlot::prepareChannelBuffers(size_t capacity)
{
    if (!channelBuffers)
        channelBuffers = std::make_unique<ChannelBuffers>();
    for (virtualFILE& file : *channelBuffers)
        file.resize(capacity);
}

} // namespace daq
