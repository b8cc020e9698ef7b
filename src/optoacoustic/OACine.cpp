#include "optoacoustic/OACine.h"

#include "sysutil/CineBlock.h"

#include <chrono>
#include <cstdlib>
#include <limits>

namespace {

int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The position of the first entry later than t (the count when none is);
// on equal times the later of two neighbours is taken.
template <typename Queue>
size_t positionForTime(const Queue& queue, int64_t t)
{
    size_t position = 0;
    while (position < queue.size() && queue[position].time <= t)
        ++position;
    if (position == 0 || position + 1 >= queue.size())
        return position;
    const auto distance = [t](int64_t time) { return std::llabs(time - t); };
    return distance(queue[position + 1].time) <= distance(queue[position].time) ? position + 1 : position;
}

} // namespace

OACine::OACine() : OACine(&steadyNow)
{
}

OACine::OACine(Clock clock) : m_clock(std::move(clock))
{
}

OACine::~OACine()
{
    detach();
}

OACine& OACine::operator=(const OACine& other)
{
    if (this == &other)
        return *this;
    detach();
    std::scoped_lock guard(m_lock, other.m_lock);
    m_oaFrames = other.m_oaFrames;
    m_bFrames = other.m_bFrames;
    m_framePeriod = other.m_framePeriod;
    return *this;
}

void OACine::detach()
{
    if (m_block)
        m_block->SetNotifyCallback(nullptr, nullptr);
    m_block = nullptr;
}

void OACine::assignBlock(CineBlock* block)
{
    detach();
    m_block = block;
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_framePeriod = block->GetFramePeriod();
    }
    block->SetNotifyCallback(&OACine::notify, this);
}

void OACine::notify(void* self, short hwId, bool dropped)
{
    static_cast<OACine*>(self)->addBFrame(hwId, dropped);
}

int64_t OACine::now() const
{
    return m_clock() - m_origin;
}

void OACine::addBFrame(short hwId, bool ringFull)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_bFrames.empty() && m_bFrames.back().hwId == hwId)
        return;
    m_bFrames.push_back({hwId, now()});
    if (!ringFull)
        return;
    const size_t limit = m_block ? m_block->GetMaxFrames() : std::numeric_limits<size_t>::max();
    while (m_bFrames.size() > limit)
        m_bFrames.pop_front();
    if (m_bFrames.empty())
        return;
    const int64_t oldest = m_bFrames.front().time;
    while (!m_oaFrames.empty() && m_oaFrames.front().time < oldest)
        m_oaFrames.pop_front();
}

void OACine::addOAFrame(int64_t id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_oaFrames.empty() && m_oaFrames.back().id == id)
        return;
    m_oaFrames.push_back({id, now()});
}

int64_t OACine::timeFromIndex(int index) const
{
    if (m_bFrames.empty())
        return 0;
    return m_bFrames.front().time + static_cast<int64_t>(m_framePeriod) * index;
}

unsigned OACine::bFrameIndexForTime(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<unsigned>(positionForTime(m_bFrames, timeFromIndex(index)));
}

std::optional<int64_t> OACine::oaFrameIDForTime(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const size_t position = positionForTime(m_oaFrames, timeFromIndex(index));
    if (position >= m_oaFrames.size())
        return std::nullopt;
    return m_oaFrames[position].id;
}

int OACine::timerFrameCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_framePeriod == 0 || m_bFrames.empty())
        return 0;
    if (m_bFrames.size() == 1)
        return 1;
    const auto span = static_cast<uint64_t>(m_bFrames.back().time - m_bFrames.front().time);
    return static_cast<int>(span / m_framePeriod);
}

int OACine::getFrameCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_bFrames.size());
}

void OACine::reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_origin = m_clock();
    m_oaFrames.clear();
    m_bFrames.clear();
}
