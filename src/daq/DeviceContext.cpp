#include "daq/DeviceContext.h"

namespace daq {

DEVICE_CONTEXT::DEVICE_CONTEXT(const platform::UsbDeviceInfo& info)
    : handle(info.handle), vendorId(info.vendorId), productId(info.productId),
      interfaceNumber(info.interfaceNumber), alternateSetting(info.alternateSetting),
      event(std::make_shared<OSEvent>())
{
}

DEVICE_CONTEXT::~DEVICE_CONTEXT()
{
    event->signal();
}

} // namespace daq
