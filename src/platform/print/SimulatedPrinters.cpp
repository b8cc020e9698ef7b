#include "platform/print/SimulatedPrinters.h"

namespace platform {

SimulatedPrinters::Printer* SimulatedPrinters::find(const std::wstring& name)
{
    const auto it = m_printers.find(name);
    return it == m_printers.end() ? nullptr : &it->second;
}

void SimulatedPrinters::addPrinter(const std::wstring& name, const std::wstring& pdfFile)
{
    std::lock_guard lock(m_mutex);
    Printer printer;
    printer.target.name = name;
    printer.target.pdfFile = pdfFile;
    m_printers[name] = printer;
}

void SimulatedPrinters::setDefault(const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    m_default = name;
}

void SimulatedPrinters::setStatus(const std::wstring& name, const PrinterStatus& status)
{
    std::lock_guard lock(m_mutex);
    if (Printer* printer = find(name))
        printer->status = status;
}

void SimulatedPrinters::setCapabilities(const std::wstring& name, int rasterCaps, int textCaps)
{
    std::lock_guard lock(m_mutex);
    if (Printer* printer = find(name)) {
        printer->target.rasterCaps = rasterCaps;
        printer->target.textCaps = textCaps;
    }
}

void SimulatedPrinters::refuseOptionWrites(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseWrites = refuse;
}

std::optional<std::wstring> SimulatedPrinters::defaultPrinter()
{
    std::lock_guard lock(m_mutex);
    if (m_default.empty() || !find(m_default))
        return std::nullopt;
    return m_default;
}

std::optional<PrinterStatus> SimulatedPrinters::status(const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    const Printer* printer = find(name);
    if (!printer)
        return std::nullopt;
    return printer->status;
}

std::optional<PrinterUserOptions> SimulatedPrinters::userOptions(const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    const Printer* printer = find(name);
    if (!printer)
        return std::nullopt;
    return printer->target.options;
}

bool SimulatedPrinters::setUserOptions(const std::wstring& name, const PrinterUserOptions& options)
{
    std::lock_guard lock(m_mutex);
    Printer* printer = find(name);
    if (!printer || m_refuseWrites)
        return false;
    printer->target.options = options;
    return true;
}

std::optional<PrinterTarget> SimulatedPrinters::target(const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    const Printer* printer = find(name);
    if (!printer)
        return std::nullopt;
    return printer->target;
}

std::vector<std::wstring> SimulatedPrinters::names()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::wstring> found;
    for (const auto& entry : m_printers)
        found.push_back(entry.first);
    return found;
}

} // namespace platform
