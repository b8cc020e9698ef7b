#pragma once

#include "platform/DiscKit.h"

#include <memory>

namespace platform {

// The disc kit of this machine: its optical drives through libburn when
// libburn finds any, else a simulated kit without drives, so that no
// writer is listed.
std::unique_ptr<DiscKit> makeSystemDiscKit();

} // namespace platform
