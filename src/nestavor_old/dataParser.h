#pragma once

// Cuts the byte stream of the data connection into messages and hands each
// frame to the data callback: a DataHeader, then `size` bytes of frame, or,
// while frames travel through the host's shared memory, the header alone and
// the frame at the start of the mapping. A header that cannot be framed stops
// the parser for good.

#include "nestavor_old/DataHeader.h"
#include "nestavor_old/nestavorTypes.h"

#include "platform/SharedMemoryView.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class dataParser
{
public:
    // Room the buffer starts with and returns to after a larger message; it
    // grows with the bytes that arrive, never ahead of them on a header's word.
    static constexpr std::size_t kInitialBuffer = 5033164;
    // The largest frame the host sends (a screen of 8192 x 8192 in 32 bits);
    // a header announcing more stops the parser like a bad one.
    static constexpr std::size_t kMaxFrameSize = std::size_t{1} << 28;
    // One receive asks for at most this much.
    static constexpr std::size_t kReceiveSize = 4194304;
    // The host's mapping, by its Windows name.
    static constexpr const char* kSharedMemoryName = "NESTAVORSHMEM";

    // Errors that do not stop the parser go to `reportError`.
    explicit dataParser(std::function<void(const std::string&)> reportError = {});
    dataParser(const dataParser&) = delete;
    dataParser& operator=(const dataParser&) = delete;

    // The bytes of one receive; false once the parser has stopped.
    bool parse(const std::uint8_t* bytes, std::size_t count);
    // Where the next receive may write straight into the buffer, and how
    // much; `received` then takes what it wrote, as `parse` would.
    std::uint8_t* receiveArea(std::size_t& room);
    bool received(std::size_t count);

    // Opens or closes the shared memory; false, with nothing changed, when
    // it cannot be opened.
    bool setShared(bool on);
    bool shared() const;
    void setCallback(DataCallback callback) { m_callback = callback; }
    bool stopped() const { return m_stopped; }
    // The bytes the buffer holds room for now.
    std::size_t capacity() const { return m_capacity; }
    // Whole messages taken off the stream so far, handed on or dropped.
    std::uint64_t messages() const { return m_messages; }
    // A new data connection starts with no bytes of the last one; a stopped
    // parser stays stopped.
    void clearBuffer();
    // Tests, and hosts that share a machine, use a name of their own.
    void setSharedMemoryName(const std::string& name);

private:
    bool consume();
    // Room for `wanted` bytes: twice the room so far, so a long frame is
    // copied a few times only, but never more than the message being read needs.
    bool grow(std::size_t wanted);
    bool resize(std::size_t capacity);
    // Back to the first buffer once a larger message is through.
    void shrink();
    void stop();
    // False while frames come over the connection.
    bool deliverShared(const DataHeader& header);
    void deliver(const std::uint8_t* frame, const DataHeader& header) const;

    std::function<void(const std::string&)> m_reportError;
    std::atomic<DataCallback> m_callback{nullptr};
    std::atomic<bool> m_stopped{false};
    std::atomic<std::uint64_t> m_messages{0};

    // Owned by the data connection's monitor.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_filled = 0;
    std::size_t m_needed = DataHeader::kSize;
    bool m_expectingHeader = true;
    DataHeader m_header;

    mutable std::mutex m_mutex;  // the shared memory and the copy out of it
    bool m_shared = false;
    std::string m_sharedName = kSharedMemoryName;
    platform::SharedMemoryView m_view;
    std::vector<std::uint8_t> m_copy;
};
