#pragma once

#include <climits>
#include <cstdlib>
#include <optional>

// Decodes into a malloc'd block of exactly n bytes and hands it to the
// caller (who frees it) only when decode filled all of it; otherwise frees
// it and leaves out null. decode(buffer, n) returns the bytes it produced.
template <typename Decode>
bool decodeIntoMalloc(unsigned n, unsigned char** out, int& outSize, Decode decode)
{
    if (n > INT_MAX)
        return false;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(n ? n : 1));
    if (!buffer)
        return false;
    const std::optional<unsigned> produced = decode(buffer, n);
    if (!produced || *produced != n) {
        std::free(buffer);
        return false;
    }
    *out = buffer;
    outSize = static_cast<int>(n);
    return true;
}
