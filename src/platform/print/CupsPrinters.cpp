#include "platform/print/CupsPrinters.h"

#include "platform/DriveTable.h"
#include "platform/Utf8.h"

#include <cups/cups.h>

#include <strings.h>

#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// One connection and one copy of the destination list for one question.
class CupsDestinations {
public:
    CupsDestinations(const std::string& host, int port)
    {
        if (!host.empty()) {
            m_http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000,
                                  nullptr);
            if (!m_http)
                return;
        }
        m_count = cupsGetDests2(m_http ? m_http : CUPS_HTTP_DEFAULT, &m_dests);
    }
    ~CupsDestinations()
    {
        cupsFreeDests(m_count, m_dests);
        if (m_http)
            httpClose(m_http);
    }
    CupsDestinations(const CupsDestinations&) = delete;
    CupsDestinations& operator=(const CupsDestinations&) = delete;

    // Null for an unknown name; an empty name is the default printer.
    cups_dest_t* find(const std::wstring& name) const
    {
        if (name.empty())
            return cupsGetDest(nullptr, nullptr, m_count, m_dests);
        return cupsGetDest(toUtf8(name).c_str(), nullptr, m_count, m_dests);
    }
    std::vector<std::wstring> names() const
    {
        std::vector<std::wstring> found;
        for (int i = 0; i < m_count; ++i)
            if (!m_dests[i].instance)
                found.push_back(fromUtf8(m_dests[i].name));
        return found;
    }
    bool write()
    {
        return cupsSetDests2(m_http ? m_http : CUPS_HTTP_DEFAULT, m_count, m_dests) == 0;
    }

private:
    http_t* m_http = nullptr;
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

const char* option(const cups_dest_t& dest, const char* name)
{
    return cupsGetOption(name, dest.num_options, dest.options);
}

struct CupsPaperName {
    short paper;
    const char* media;
};

constexpr CupsPaperName kCupsPaperNames[] = {
    {DMPAPER_LETTER, "Letter"}, {DMPAPER_LEGAL, "Legal"}, {DMPAPER_A3, "A3"},
    {DMPAPER_A4, "A4"},         {DMPAPER_A5, "A5"},
};

short paperFromMedia(const char* media)
{
    if (!media)
        return 0;
    for (const CupsPaperName& entry : kCupsPaperNames)
        if (strcasecmp(entry.media, media) == 0)
            return entry.paper;
    return 0;
}

const char* mediaFromPaper(short paper)
{
    for (const CupsPaperName& entry : kCupsPaperNames)
        if (entry.paper == paper)
            return entry.media;
    return nullptr;
}

PrinterUserOptions optionsOf(const cups_dest_t& dest)
{
    PrinterUserOptions options;
    if (const char* orientation = option(dest, "orientation-requested")) {
        // IPP: 3 portrait, 4 landscape, 5 reverse landscape, 6 reverse portrait.
        const int value = std::atoi(orientation);
        if (value == 3 || value == 6)
            options.orientation = DMORIENT_PORTRAIT;
        else if (value == 4 || value == 5)
            options.orientation = DMORIENT_LANDSCAPE;
    }
    options.paperSize = paperFromMedia(option(dest, "media"));
    return options;
}

} // namespace

CupsPrinters::CupsPrinters(std::string host, int port) : m_host(std::move(host)), m_port(port) {}

std::optional<std::wstring> CupsPrinters::defaultPrinter()
{
    CupsDestinations destinations(m_host, m_port);
    const cups_dest_t* dest = destinations.find({});
    if (!dest || !dest->name)
        return std::nullopt;
    return fromUtf8(dest->name);
}

std::optional<PrinterStatus> CupsPrinters::status(const std::wstring& name)
{
    CupsDestinations destinations(m_host, m_port);
    const cups_dest_t* dest = name.empty() ? nullptr : destinations.find(name);
    if (!dest)
        return std::nullopt;
    PrinterStatus status;
    const char* state = option(*dest, "printer-state");
    status.stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    const char* accepting = option(*dest, "printer-is-accepting-jobs");
    status.acceptingJobs = !accepting || strcasecmp(accepting, "false") != 0;
    return status;
}

std::optional<PrinterUserOptions> CupsPrinters::userOptions(const std::wstring& name)
{
    CupsDestinations destinations(m_host, m_port);
    const cups_dest_t* dest = name.empty() ? nullptr : destinations.find(name);
    if (!dest)
        return std::nullopt;
    return optionsOf(*dest);
}

bool CupsPrinters::setUserOptions(const std::wstring& name, const PrinterUserOptions& options)
{
    CupsDestinations destinations(m_host, m_port);
    cups_dest_t* dest = name.empty() ? nullptr : destinations.find(name);
    if (!dest)
        return false;
    if (options.orientation == DMORIENT_PORTRAIT || options.orientation == DMORIENT_LANDSCAPE)
        dest->num_options = cupsAddOption("orientation-requested",
                                          options.orientation == DMORIENT_PORTRAIT ? "3" : "4", dest->num_options,
                                          &dest->options);
    if (const char* media = mediaFromPaper(options.paperSize))
        dest->num_options = cupsAddOption("media", media, dest->num_options, &dest->options);
    return destinations.write();
}

std::optional<PrinterTarget> CupsPrinters::target(const std::wstring& name)
{
    CupsDestinations destinations(m_host, m_port);
    const cups_dest_t* dest = name.empty() ? nullptr : destinations.find(name);
    if (!dest)
        return std::nullopt;
    PrinterTarget target;
    target.name = name;
    target.queue = name;
    target.options = optionsOf(*dest);
    // The PDF printer writes report.pdf at the root of the data volume,
    // where the reports' PDF output is taken from.
    Drive data;
    if (name == L"PDF995" && DriveTable::find(L'D', data))
        target.pdfFile = data.root + L"report.pdf";
    return target;
}

std::vector<std::wstring> CupsPrinters::names()
{
    return CupsDestinations(m_host, m_port).names();
}

} // namespace platform
