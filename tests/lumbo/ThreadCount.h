#pragma once

#include <cstddef>
#include <filesystem>

namespace lumbo_test {

// The threads this process runs now.
inline std::size_t threadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace lumbo_test
