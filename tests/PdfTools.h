#pragma once

#include "platform/ChildOutput.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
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

// A page rendered at the given resolution into a PNG file beside the PDF;
// the PNG's path (empty when rendering failed).
inline std::filesystem::path pdfPagePng(const std::filesystem::path& file, int page, int dpi)
{
    const std::filesystem::path root = file.parent_path() / ("page-" + std::to_string(page));
    runPdfTool("pdftoppm", {"-png", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page),
                            "-singlefile", file.string(), root.string()});
    std::filesystem::path png = root;
    png += ".png";
    return std::filesystem::exists(png) ? png : std::filesystem::path();
}

// One word of a page as pdftotext's bounding boxes give it, in points from
// the page's top left.
struct PdfWord {
    int page = 0;
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::vector<PdfWord> pdfWords(const std::filesystem::path& file)
{
    const std::string html = runPdfTool("pdftotext", {"-bbox", file.string(), "-"});
    std::vector<PdfWord> words;
    int page = 0;
    const auto number = [&](std::size_t from, const char* name) {
        const std::size_t at = html.find(std::string(name) + "=\"", from);
        return at == std::string::npos ? 0.0 : std::atof(html.c_str() + at + std::strlen(name) + 2);
    };
    for (std::size_t at = 0; at < html.size();) {
        const std::size_t pageAt = html.find("<page ", at);
        const std::size_t wordAt = html.find("<word ", at);
        if (wordAt == std::string::npos)
            break;
        if (pageAt < wordAt) {
            ++page;
            at = pageAt + 1;
            continue;
        }
        const std::size_t open = html.find('>', wordAt);
        const std::size_t close = html.find("</word>", open);
        if (open == std::string::npos || close == std::string::npos)
            break;
        PdfWord word;
        word.page = page;
        word.text = html.substr(open + 1, close - open - 1);
        word.xMin = number(wordAt, "xMin");
        word.yMin = number(wordAt, "yMin");
        word.xMax = number(wordAt, "xMax");
        word.yMax = number(wordAt, "yMax");
        words.push_back(word);
        at = close;
    }
    return words;
}

} // namespace kvztest
