#pragma once

#include <string_view>

namespace platform {

// Linux keeps no "temporary" mark on a file. Here it marks the system's own
// half-written files: a file that is still being written carries a name
// that its writer renames over the target once the data is complete. Those
// names are, for a target <name>:
//   <name>.tmpXXXXXX       the XML entity saver (six letters or digits)
//   <name>.tmp<pid>-<n>    the XML file saver (process id and a counter)
//   <name>.partial         the frame file writer
// The name is the last component alone, without its folder.
bool isTemporaryFileName(std::wstring_view name);

} // namespace platform
