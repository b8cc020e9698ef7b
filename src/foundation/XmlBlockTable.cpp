#include "foundation/XmlBlockTable.h"

#include <new>

namespace {

// Blocks lie at least 16 bytes apart: the low bits tell nothing. Blocks
// allocated one after another mostly lie side by side, and so do their
// slots, which the table's memory then caches; the higher bits fold in, so
// that blocks far apart seldom meet.
std::size_t hashOf(std::uintptr_t block)
{
    return static_cast<std::size_t>((block >> 4) ^ (block >> 26));
}

} // namespace

// The slot holding block, or the first empty one where its probe ends.
std::size_t XmlBlockTable::slotOf(std::uintptr_t block) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hashOf(block) & mask;; at = (at + 1) & mask) {
        if (m_slots[at].block == block || m_slots[at].block == 0)
            return at;
    }
}

bool XmlBlockTable::grow()
{
    // At most half the slots are used, so every probe ends at an empty one;
    // erased slots are dropped, so a table that mostly frees keeps its size.
    std::size_t held = 0;
    for (const Slot& slot : m_slots)
        held += slot.block > kGone ? 1 : 0;
    const std::size_t size = m_slots.empty() ? 1024 : 4 * (held + 1) > m_slots.size() ? 2 * m_slots.size()
                                                                                       : m_slots.size();
    std::vector<Slot> old;
    try {
        std::vector<Slot> larger(size);
        old.swap(m_slots);
        m_slots.swap(larger);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_used = 0;
    for (const Slot& slot : old) {
        if (slot.block > kGone) {
            m_slots[slotOf(slot.block)] = slot;
            ++m_used;
        }
    }
    return true;
}

bool XmlBlockTable::insert(std::uintptr_t block, std::size_t bytes)
{
    if (2 * (m_used + 1) > m_slots.size() && !grow())
        return false;
    // An address freed and allocated again takes back the slot it left on
    // its own probe, so that its probe does not grow with every turn.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t gone = m_slots.size();
    std::size_t at = hashOf(block) & mask;
    for (; m_slots[at].block != block && m_slots[at].block != 0; at = (at + 1) & mask) {
        if (m_slots[at].block == kGone && gone == m_slots.size())
            gone = at;
    }
    if (m_slots[at].block == 0 && gone != m_slots.size())
        at = gone;
    else if (m_slots[at].block == 0)
        ++m_used;
    m_slots[at] = {block, bytes};
    return true;
}

std::size_t XmlBlockTable::erase(std::uintptr_t block)
{
    if (m_slots.empty() || block <= kGone)
        return 0;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = slotOf(block);
    if (m_slots[at].block != block)
        return 0;
    const std::size_t bytes = m_slots[at].bytes;
    // Marked gone, not emptied, so that probes past it go on; where no probe
    // goes on past it, it and the gone slots before it empty.
    m_slots[at] = {kGone, 0};
    if (m_slots[(at + 1) & mask].block == 0) {
        while (m_slots[at].block == kGone) {
            m_slots[at].block = 0;
            --m_used;
            at = (at - 1) & mask;
        }
    }
    return bytes;
}
