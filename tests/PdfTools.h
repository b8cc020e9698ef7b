#pragma once

#include "platform/ChildOutput.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// What poppler's tools read from a PDF file that a print test wrote: the
// text of a page laid out as printed, the document's facts and its images.
namespace kvztest {

inline std::string runPdfTool(const std::string& tool, std::vector<std::string> arguments)
{
    const platform::ChildOutput result =
        platform::runForOutput("/usr/bin/" + tool, arguments, 16u << 20, std::chrono::seconds(60));
    return result.outcome == platform::ChildOutput::Outcome::Exited && result.exitCode == 0 ? result.output
                                                                                           : std::string();
}

// Page 0: every page, separated by form feeds.
inline std::string pdfText(const std::filesystem::path& file, int page = 0)
{
    std::vector<std::string> arguments{"-layout"};
    if (page > 0)
        arguments.insert(arguments.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    arguments.insert(arguments.end(), {file.string(), "-"});
    return runPdfTool("pdftotext", arguments);
}

inline std::string pdfInfo(const std::filesystem::path& file)
{
    return runPdfTool("pdfinfo", {file.string()});
}

// The number after a field's name in pdfinfo's report; -1 without it.
inline int pdfInfoNumber(const std::filesystem::path& file, const std::string& field)
{
    const std::string info = pdfInfo(file);
    const std::size_t at = info.find(field + ":");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + field.size() + 1);
}

inline std::string pdfImages(const std::filesystem::path& file)
{
    return runPdfTool("pdfimages", {"-list", file.string()});
}

} // namespace kvztest
