/*
 * Owns an AVPacket together with the time base its time stamps count in. Copying duplicates the
 * data, moving hands over the block. A moved-from packet has a null native handle, and timeBase
 * must not be called on it.
 */
#include "av/Packet.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <new>

namespace kvz::av {

struct Packet::Block
{
    AVPacket* packet = av_packet_alloc();
    int timeBaseNum = 0;
    // Starts as 0/1 because boost::rational throws on a zero denominator.
    int timeBaseDen = 1;

    Block()
    {
        if (!packet)
            throw std::bad_alloc();
    }
    ~Block() { av_packet_free(&packet); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
};

Packet::Packet() : m_block(std::make_unique<Block>()) {}

Packet::Packet(const Packet& other) : m_block(std::make_unique<Block>())
{
    const AVPacket* source = other.nativeHandle();
    // A reference alone would share a counted buffer with the source; making
    // it writable gives the copy its own data.
    if (source && source->data) {
        // The reference brings along time stamps and stream index too; a source without data
        // leaves the copy's AVPacket blank.
        if (av_packet_ref(m_block->packet, source) < 0 || av_packet_make_writable(m_block->packet) < 0)
            throw std::bad_alloc();
    }
    if (other.m_block) {
        // The time base lives outside the AVPacket, so it is copied separately, even for an empty
        // packet.
        m_block->timeBaseNum = other.m_block->timeBaseNum;
        m_block->timeBaseDen = other.m_block->timeBaseDen;
    }
}

// The source is left owning nothing.
Packet::Packet(Packet&& other) noexcept = default;

Packet& Packet::operator=(Packet other) noexcept
{
    return swap(other);
}

Packet::~Packet() = default;

Packet& Packet::swap(Packet& other) noexcept
{
    m_block.swap(other.m_block);
    return *this;
}

AVPacket* Packet::nativeHandle() const
{
    return m_block ? m_block->packet : nullptr;
}

boost::rational<int> Packet::timeBase() const
{
    return boost::rational<int>(m_block->timeBaseNum, m_block->timeBaseDen);
}

Packet& Packet::timeBase(const boost::rational<int>& timeBase)
{
    m_block->timeBaseNum = timeBase.numerator();
    m_block->timeBaseDen = timeBase.denominator();
    return *this;
}

void swap(Packet& a, Packet& b) noexcept
{
    a.swap(b);
}

} // namespace kvz::av
