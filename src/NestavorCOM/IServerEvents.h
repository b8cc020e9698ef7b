#pragma once

#include "platform/AutomationTypes.h"
#include "platform/Variant.h"

namespace NestavorCOM {

// What a client connects to a server to hear: the host's frames as arrays,
// and the host's parameter notices.
class _IServerEvents {
public:
    virtual ~_IServerEvents() = default;
    // isCine is 1 for a cine frame, 0 for a live one.
    virtual HRESULT newFrameEvent(const Variant& i_data, int i_type, VARIANT_BOOL isCine, int frameNum) = 0;
    virtual HRESULT paramEvent(const BSTR& i_paramID, int i_ptX, int i_ptY) = 0;
};

} // namespace NestavorCOM
