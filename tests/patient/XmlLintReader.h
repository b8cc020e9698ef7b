#pragma once

#include "platform/ChildOutput.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

// What xmllint reads of a stored file at an XPath, line breaks dropped.
inline std::string xmllintAt(const std::filesystem::path& file, const std::string& xpath)
{
    const auto child = platform::runForOutput("/usr/bin/xmllint", {"--xpath", xpath, file.string()}, 1 << 16,
                                              std::chrono::seconds(20));
    std::string text = child.output;
    std::erase(text, '\n');
    return text;
}
