#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A read-only view of a named shared memory mapping that another process
// created. A name without a leading "/" gets one, as POSIX names need it.
// Only a mapping owned by the calling user is taken: another user could have
// created the name first and would then decide what this process reads.
class SharedMemoryView {
public:
    SharedMemoryView() = default;
    ~SharedMemoryView();
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;
    SharedMemoryView(SharedMemoryView&& other) noexcept;
    SharedMemoryView& operator=(SharedMemoryView&& other) noexcept;

    // Maps the whole mapping; false, and nothing held, when it does not
    // exist, is empty, belongs to another user or cannot be mapped.
    bool open(const std::string& name);
    void close();

    bool isOpen() const { return m_data != nullptr; }
    const std::uint8_t* data() const { return m_data; }
    // The mapping's size when it was opened.
    std::size_t size() const { return m_size; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace platform
