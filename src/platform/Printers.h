#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The printers of the system as printing needs them: which one is the
// default, whether a queue takes jobs, the user's own orientation and paper
// for it, and where a job to it goes. The system's own printers, over CUPS,
// are reached through platform/print/SystemPrinters.h.
namespace platform {

// Device-mode orientations and paper sizes.
inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A3 = 8;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMPAPER_A5 = 11;

// Raster and text capabilities a device may lack (GetDeviceCaps).
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;
inline constexpr int TC_CR_ANY = 0x0010;
inline constexpr int kAllRasterCaps = RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB;

struct PrinterStatus {
    bool stopped = false;
    bool acceptingJobs = true;
    bool offline() const { return stopped || !acceptingJobs; }
};

// What the user chose for a printer; 0 leaves the printer's own default.
struct PrinterUserOptions {
    int orientation = 0;
    short paperSize = 0;
};

// How a job reaches a printer: its queue, or a PDF file that a printer
// writing files makes; and what the device can draw.
struct PrinterTarget {
    std::wstring name;
    std::wstring queue;
    std::wstring pdfFile;
    int rasterCaps = kAllRasterCaps;
    int textCaps = TC_CR_ANY;
    PrinterUserOptions options;
};

class IPrinters {
public:
    virtual ~IPrinters() = default;
    // Empty when the system has no default printer.
    virtual std::optional<std::wstring> defaultPrinter() = 0;
    // Empty when the printer is unknown or its state cannot be read.
    virtual std::optional<PrinterStatus> status(const std::wstring& name) = 0;
    // Empty for an unknown printer.
    virtual std::optional<PrinterUserOptions> userOptions(const std::wstring& name) = 0;
    // Stores the user's options for the printer; false when they could not
    // be written (nothing is changed then).
    virtual bool setUserOptions(const std::wstring& name, const PrinterUserOptions& options) = 0;
    // Empty for an unknown printer.
    virtual std::optional<PrinterTarget> target(const std::wstring& name) = 0;
    // The names of every printer, local and connected, in the system's order.
    virtual std::vector<std::wstring> names() = 0;
};

} // namespace platform
