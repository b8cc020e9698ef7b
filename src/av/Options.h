#pragma once

#include <QString>

#include <utility>
#include <vector>

struct AVDictionary;

namespace kvz::av {

// Key and value pairs handed to FFmpeg: codec options or container metadata.
using Options = std::vector<std::pair<QString, QString>>;

// Sets the pairs in order into the dictionary. With emptyRemoves an empty
// value removes its key instead of storing an empty text.
void setEntries(AVDictionary** dictionary, const Options& options, bool emptyRemoves);

} // namespace kvz::av
