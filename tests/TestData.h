#pragma once

#include <filesystem>

namespace kvztest {

// The folder of the checked-in test files (tests/data).
const std::filesystem::path& dataFolder();

}  // namespace kvztest
