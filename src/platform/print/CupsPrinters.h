#pragma once

#include "platform/Printers.h"

#include <string>

namespace platform {

// The printers of the CUPS server: its destinations with the user's
// lpoptions merged in. A printer is offline while its queue is stopped or
// refuses jobs. Orientation and paper are the user's "orientation-requested"
// and "media" options, written back with cupsSetDests.
class CupsPrinters : public IPrinters {
public:
    // The server of the CUPS configuration.
    CupsPrinters() = default;
    // Another server (a test points it at a port where none listens).
    CupsPrinters(std::string host, int port);

    std::optional<std::wstring> defaultPrinter() override;
    std::optional<PrinterStatus> status(const std::wstring& name) override;
    std::optional<PrinterUserOptions> userOptions(const std::wstring& name) override;
    bool setUserOptions(const std::wstring& name, const PrinterUserOptions& options) override;
    std::optional<PrinterTarget> target(const std::wstring& name) override;
    std::vector<std::wstring> names() override;

private:
    std::string m_host;
    int m_port = 0;
};

} // namespace platform
