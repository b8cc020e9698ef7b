#include "platform/print/SystemPrinters.h"

#include "platform/print/CupsPrinters.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex& printersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<IPrinters>& installedPrinters()
{
    static std::shared_ptr<IPrinters> printers;
    return printers;
}

} // namespace

std::shared_ptr<IPrinters> GetPrinters()
{
    std::lock_guard lock(printersMutex());
    std::shared_ptr<IPrinters>& printers = installedPrinters();
    if (!printers)
        printers = std::make_shared<CupsPrinters>();
    return printers;
}

void SetPrinters(std::shared_ptr<IPrinters> printers)
{
    std::lock_guard lock(printersMutex());
    installedPrinters() = std::move(printers);
}

} // namespace platform
