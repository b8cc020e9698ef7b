#pragma once

#include "platform/Variant.h"

namespace RaxaCOM {

// What a client connects to a server to hear: every frame the server passes
// on, as an array of 16-bit values, with the frame's id.
class _IServerEvents {
public:
    virtual ~_IServerEvents() = default;
    virtual HRESULT newFrameEvent(const Variant& i_data, int i_frameID) = 0;
};

} // namespace RaxaCOM
