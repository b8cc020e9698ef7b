#include "Presets/Workbook.h"

#include "Presets/SheetCells.h"
#include "platform/ChildOutput.h"
#include "platform/Utf8.h"

#include <dlfcn.h>

#include <charconv>
#include <filesystem>
#include <string_view>

namespace {

// Excel 97-2003 workbooks are read by FreeXL, whose faults on damaged files
// must not reach this process: a program of ours runs it in a child process
// and writes the text cells as lines (see xlsreader/XlsReaderMain.cpp).
constexpr const char* kReaderProgram = "kvz-xls-reader";
// A workbook's text beyond this is not a translation exchange workbook.
constexpr std::size_t kMaxReaderOutput = std::size_t{64} << 20;
constexpr std::chrono::milliseconds kReaderTimeout{20000};
// What the reader may allocate: FreeXL holds the whole workbook, its text
// and every cell its sheets claim (each claim bounded by the cells the file
// holds), well within this for any translation exchange workbook.
constexpr std::size_t kReaderMegabytes = 512;
// The reader's exit status when it reached its memory limit.
constexpr int kReaderOutOfMemory = 3;

// An object of this library: dladdr names the file that holds it.
const char kPresetsAnchor = 0;

// The reader lies beside this library.
std::string readerPath()
{
    Dl_info info{};
    if (dladdr(&kPresetsAnchor, &info) == 0 || !info.dli_fname)
        return {};
    return (std::filesystem::path(info.dli_fname).parent_path() / kReaderProgram).string();
}

std::string unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char next = text[++i];
        out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next);
    }
    return out;
}

bool number(std::string_view text, std::size_t& value)
{
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The next tab-separated field of line, taken off its front.
std::string_view field(std::string_view& line)
{
    const std::size_t tab = line.find('\t');
    const std::string_view head = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    return head;
}

// The reader's lines as sheets; false, with the reason, when they do not
// form a whole workbook.
bool parseCells(std::string_view output, std::vector<Workbook::Sheet>& sheets, std::wstring& reason)
{
    SheetCells::Room room;
    std::optional<SheetCells> place;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        if (end == std::string_view::npos)
            break;
        std::string_view line = output.substr(0, end);
        output.remove_prefix(end + 1);
        const std::string_view kind = field(line);
        if (kind == "END")
            return output.empty();
        if (kind == "E") {
            reason = platform::fromUtf8(line);
            return false;
        }
        if (kind == "S") {
            sheets.push_back({platform::fromUtf8(unescaped(line)), {}});
            place.emplace(sheets.back(), room);
            continue;
        }
        std::size_t row = 0;
        std::size_t column = 0;
        if (kind != "C" || !place || !number(field(line), row) || !number(field(line), column))
            break;
        if (!place->put(row, column, platform::fromUtf8(unescaped(line)))) {
            reason = place->refusal();
            return false;
        }
    }
    if (reason.empty())
        reason = L"the reader's output is cut short";
    return false;
}

std::wstring failureOf(const platform::ChildOutput& run)
{
    switch (run.outcome) {
    case platform::ChildOutput::Outcome::NotStarted:
        return L"the workbook reader cannot be started";
    case platform::ChildOutput::Outcome::Crashed:
        return L"the workbook reader failed on the file (signal " + std::to_wstring(run.signal) + L")";
    case platform::ChildOutput::Outcome::TimedOut:
        return L"the workbook reader took too long";
    case platform::ChildOutput::Outcome::TooMuchOutput:
        return L"the workbook holds too much text";
    case platform::ChildOutput::Outcome::Exited:
        break;
    }
    return {};
}

} // namespace

// FreeXL lists the worksheets; the named ranges through which other readers
// see tables are not offered, and the workbooks exported here have one range
// per worksheet.
bool Workbook::readBinary(const std::string& path, std::vector<Sheet>& sheets, std::wstring& error)
{
    const platform::ChildOutput run = platform::runForOutput(readerPath(), {std::to_string(kReaderMegabytes), path},
                                                             kMaxReaderOutput, kReaderTimeout);
    std::wstring reason = failureOf(run);
    if (reason.empty() && run.exitCode == kReaderOutOfMemory)
        reason = L"the workbook reader reached its memory limit of " + std::to_wstring(kReaderMegabytes) + L" MB";
    if (reason.empty() && parseCells(run.output, sheets, reason) && run.exitCode == 0)
        return true;
    if (reason.empty())
        reason = L"the workbook reader failed (" + std::to_wstring(run.exitCode) + L")";
    sheets.clear();
    error = L"cannot read the workbook " + platform::fromUtf8(path) + L": " + reason;
    return false;
}
