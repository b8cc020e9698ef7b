#include "daq/virtualFILE.h"

#include <algorithm>
#include <cstring>

namespace daq {

bool virtualFILE::write(const void* bytes, size_t n)
{
    const size_t room = position_ < buffer_.size() ? buffer_.size() - position_ : 0;
    const size_t taken = std::min(n, room);
    if (taken > 0)
        std::memcpy(buffer_.data() + position_, bytes, taken);
    position_ += taken;
    return taken == n;
}

void virtualFILE::resize(size_t capacity)
{
    if (capacity == buffer_.size())
        return;
    buffer_.assign(capacity, 0);
    position_ = 0;
}

} // namespace daq
