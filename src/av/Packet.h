#pragma once

#include <boost/rational.hpp>

#include <memory>

struct AVPacket;

namespace kvz::av {

// An owned FFmpeg packet with the time base its time stamps and duration
// count in. Copies are deep; a moved-from packet owns nothing.
class Packet
{
public:
    Packet();
    Packet(const Packet& other);
    Packet(Packet&& other) noexcept;
    Packet& operator=(Packet other) noexcept;
    ~Packet();

    Packet& swap(Packet& other) noexcept;

    // Borrowed; null for a moved-from packet.
    AVPacket* nativeHandle() const;

    boost::rational<int> timeBase() const;
    Packet& timeBase(const boost::rational<int>& timeBase);

private:
    struct Block;
    std::unique_ptr<Block> m_block;
};

void swap(Packet& a, Packet& b) noexcept;

} // namespace kvz::av
