#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace daq {

// An in-memory channel file: a fixed-capacity buffer with a write position.
class virtualFILE {
public:
    void open() { position_ = 0; }
    // Writes at the position; what would pass the capacity is cut off and the
    // write answers false.
    bool write(const void* bytes, size_t n);
    void seek(size_t offset) { position_ = offset; }
    void close() { position_ = 0; }
    unsigned char* buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }
    // A new capacity discards the content; the same capacity keeps it.
    void resize(size_t capacity);
    size_t capacity() const { return buffer_.size(); }
    size_t position() const { return position_; }

private:
    std::vector<unsigned char> buffer_;
    size_t position_ = 0;
};

} // namespace daq
