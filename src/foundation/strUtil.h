#pragma once

#include <string>

namespace strUtil {

// The path with '/' as its only separator, runs of separators collapsed (the
// two leading ones of a network path kept) and, when it is absolute, "." and
// ".." segments resolved. A path of fewer than two characters gives "".
std::wstring cleanFilePath(const std::wstring& path);

// Replaces every occurrence of find in text. The search resumes behind each
// inserted replacement, so text the replacement creates is not searched
// again. An empty find leaves the text unchanged.
void findandreplace(std::wstring& text, const std::wstring& find, const std::wstring& replacement);

} // namespace strUtil
