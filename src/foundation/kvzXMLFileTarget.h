#pragma once

#include <cstddef>
#include <string>

namespace kvzxml {

// Replaces the file at path (UTF-8) with data: the bytes go to a new file in
// the same folder, which is flushed to disk and then renamed over the old
// one, so a failure at any point leaves the earlier file as it was. A file
// that existed keeps its permission bits. False on any failure.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size);

} // namespace kvzxml
