#pragma once

#include "platform/Printers.h"

#include <memory>

namespace platform {

// The printers the system uses: CUPS unless another set was installed
// (tests install simulated printers). Installing null goes back to CUPS.
std::shared_ptr<IPrinters> GetPrinters();
void SetPrinters(std::shared_ptr<IPrinters> printers);

} // namespace platform
