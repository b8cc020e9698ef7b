#include "imgchain/OptimizedFilters.h"

namespace
{
// Four independent look-ups per round keep the loads in flight; the
// compiler cannot unroll a gather loop this way on its own.
template <typename Out>
void lookUp(const std::uint8_t* in, Out* out, int count, const Out* table)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const Out a = table[in[i]];
        const Out b = table[in[i + 1]];
        const Out c = table[in[i + 2]];
        const Out d = table[in[i + 3]];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < count; ++i)
        out[i] = table[in[i]];
}
} // namespace

bool OptimizedFilters::ApplyChroma(const std::uint8_t* image, std::uint32_t* destination,
                                   const std::uint32_t* table, int count, const std::uint8_t* mask, int fill)
{
    if (!mask || fill == 0) {
        lookUp(image, destination, count, table);
        return true;
    }
    const auto fillPixel = static_cast<std::uint32_t>(fill);
    for (int i = 0; i < count; ++i)
        destination[i] = mask[i] ? table[image[i]] : fillPixel;
    return true;
}

void OptimizedFilters::ApplyByteTable(std::uint8_t* data, int count, const std::uint8_t* table)
{
    lookUp(data, data, count, table);
}
