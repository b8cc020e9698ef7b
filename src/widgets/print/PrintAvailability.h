#pragma once

namespace kvz::print {

// True when the system has no default printer, or it is stopped or refuses
// jobs (or its state cannot be read): printing is not possible now.
bool isDefaultPrinterOffline();

} // namespace kvz::print
