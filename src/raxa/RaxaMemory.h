#pragma once

#include <algorithm>
#include <cstdint>

namespace raxa {

inline constexpr std::uint64_t kMebibyte = 1u << 20;
inline constexpr int kSmallestDmaMebibytes = 16;
inline constexpr int kLargestDmaMebibytes = 512;

// The DMA memory raxaInit sets up: 16 to 512 MiB.
constexpr unsigned DmaBytes(int mebibytes)
{
    return static_cast<unsigned>(std::clamp(mebibytes, kSmallestDmaMebibytes, kLargestDmaMebibytes) * kMebibyte);
}

// The cine memory: none for 0 or less, and none for a size no 32-bit block
// can hold, rather than a smaller one than asked.
constexpr unsigned CineBytes(int mebibytes)
{
    const std::uint64_t bytes = mebibytes > 0 ? static_cast<std::uint64_t>(mebibytes) * kMebibyte : 0;
    return bytes <= UINT32_MAX ? static_cast<unsigned>(bytes) : 0;
}

} // namespace raxa
