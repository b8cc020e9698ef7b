#pragma once

#include "hwdriver/KvzDriverBase.h"
#include "platform/PciKit.h"

#include <memory>

// What each build of the driver library exports; a program links one build.
namespace kvz::driver_32 {
// A new driver object for generation 2, 3 or 4, else null; freed by release.
KvzDriverBase* createDriver(int generation);
// The kit the build's drivers reach the card through, and the wait scale.
void configure(std::shared_ptr<platform::PciKit> kit, double waitScale);
} // namespace kvz::driver_32

namespace kvz::driver_64 {
KvzDriverBase* createDriver(int generation);
void configure(std::shared_ptr<platform::PciKit> kit, double waitScale);
} // namespace kvz::driver_64
