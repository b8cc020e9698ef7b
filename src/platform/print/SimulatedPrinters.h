#pragma once

#include "platform/Printers.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

// Printers that write each job to a PDF file, with states, capabilities
// and a refusal to store options set by the caller (the tests).
class SimulatedPrinters : public IPrinters {
public:
    void addPrinter(const std::wstring& name, const std::wstring& pdfFile);
    void setDefault(const std::wstring& name);
    void setStatus(const std::wstring& name, const PrinterStatus& status);
    void setCapabilities(const std::wstring& name, int rasterCaps, int textCaps);
    void refuseOptionWrites(bool refuse);

    std::optional<std::wstring> defaultPrinter() override;
    std::optional<PrinterStatus> status(const std::wstring& name) override;
    std::optional<PrinterUserOptions> userOptions(const std::wstring& name) override;
    bool setUserOptions(const std::wstring& name, const PrinterUserOptions& options) override;
    std::optional<PrinterTarget> target(const std::wstring& name) override;
    std::vector<std::wstring> names() override;

private:
    struct Printer {
        PrinterTarget target;
        PrinterStatus status;
    };
    Printer* find(const std::wstring& name);

    std::mutex m_mutex;
    std::map<std::wstring, Printer> m_printers;
    std::wstring m_default;
    bool m_refuseWrites = false;
};

} // namespace platform
