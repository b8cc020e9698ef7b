#include "widgets/print/PrintAvailability.h"

#include "platform/print/SystemPrinters.h"

namespace kvz::print {

bool isDefaultPrinterOffline()
{
    const std::shared_ptr<platform::IPrinters> printers = platform::GetPrinters();
    const auto name = printers->defaultPrinter();
    if (!name)
        return true;
    const auto status = printers->status(*name);
    return !status || status->offline();
}

} // namespace kvz::print
