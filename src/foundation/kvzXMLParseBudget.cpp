/*
 * Turns a file's size into a ceiling on the memory its parse may take, and keeps the running count
 * against that ceiling in atomics. Arming sets the limit, take reserves bytes before checking them
 * against it, and give hands them back.
 */
#include "foundation/kvzXMLParseBudget.h"

#include "platform/WideFormat.h"

#include <algorithm>

namespace kvzxml {

std::size_t parseMemoryBudget(std::size_t fileBytes)
{
    // Tested by division, so that the product below cannot wrap.
    if (fileBytes > (SIZE_MAX / 4) / kParseMemoryFactor)
        return SIZE_MAX / 4;
    // A 1000-byte file gets 8388608 + 96000 = 8484608 bytes.
    return kParseMemoryFloor + kParseMemoryFactor * fileBytes;
}

std::wstring parseMemoryRefusal(std::size_t budget)
{
    return platform::wformat(L"reading it takes more than %zu bytes of memory", budget);
}

void ParseMemoryTally::arm(std::size_t budget)
{
    m_budget = budget;
    m_exceeded.store(false, std::memory_order_relaxed);
    const std::size_t used = m_used.load(std::memory_order_relaxed);
    // Bytes still held from earlier do not eat into the new budget: 100 held and a budget of 50
    // give a limit of 150.
    m_limit.store(used > SIZE_MAX - budget ? SIZE_MAX : used + budget, std::memory_order_relaxed);
}

void ParseMemoryTally::disarm()
{
    m_limit.store(SIZE_MAX, std::memory_order_relaxed);
}

bool ParseMemoryTally::take(std::size_t bytes)
{
    const std::size_t used = m_used.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (used <= m_limit.load(std::memory_order_relaxed))
        return true;
    // A refused request is uncounted again, so a smaller one can still succeed.
    m_used.fetch_sub(bytes, std::memory_order_relaxed);
    m_exceeded.store(true, std::memory_order_relaxed);
    return false;
}

void ParseMemoryTally::give(std::size_t bytes)
{
    std::size_t used = m_used.load(std::memory_order_relaxed);
    // A failed exchange reloads used; the min stops the count at zero instead of wrapping.
    while (!m_used.compare_exchange_weak(used, used - std::min(used, bytes), std::memory_order_relaxed)) {
    }
}

} // namespace kvzxml
