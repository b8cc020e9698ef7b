#pragma once

#include <cstddef>
#include <optional>

// The bytes of a sweep of frames x lines x samples (times copies), or
// nothing when a size is not positive or the product does not fit.
inline std::optional<std::size_t> sweepBytes(int frames, int lines, int samples, int copies = 1)
{
    if (frames <= 0 || lines <= 0 || samples <= 0 || copies <= 0)
        return std::nullopt;
    std::size_t bytes = static_cast<std::size_t>(frames);
    for (const int factor : {lines, samples, copies})
        if (__builtin_mul_overflow(bytes, static_cast<std::size_t>(factor), &bytes))
            return std::nullopt;
    return bytes;
}
