#pragma once

#include <filesystem>

namespace kvztest {

// The folder of the checked-in test files (tests/data).
const std::filesystem::path& dataFolder();

// A file or folder of the checkout, by its path from the checkout's top.
const char* sourcePath(const char* path);

// A file the build made, by its path from the build folder's top ("bin/...",
// "lib/..."): found from the running test program, which lies in bin. The
// test programs name the checkout and the build folder only through these,
// so that they compile alike in every clone.
const char* builtPath(const char* path);

}  // namespace kvztest
