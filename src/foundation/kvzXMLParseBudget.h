#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace kvzxml {

// The most memory the parse proper of a document may take: kParseMemoryFloor
// and kParseMemoryFactor times the document's bytes. The check before a parse
// counts what the shapes it knows make the parser build; this bounds the
// parse whatever the shape. A plain file of the smallest elements ("<a/>",
// four bytes, each a node of some two hundred bytes in xerces' document)
// takes about 55 times its size, the most a file's bytes make without a
// document type; the factor leaves room above that.
inline constexpr std::size_t kParseMemoryFloor = std::size_t{8} << 20;
inline constexpr std::size_t kParseMemoryFactor = 96;
std::size_t parseMemoryBudget(std::size_t fileBytes);

// Why a document whose parse went past its budget is refused.
std::wstring parseMemoryRefusal(std::size_t budget);

// The bytes a parse has taken, as the allocator counts them; armed, it
// refuses what would take it past its budget, and remembers that it did.
class ParseMemoryTally {
public:
    void arm(std::size_t budget);
    void disarm();
    // False (and exceeded from then on) when bytes would go past the budget.
    bool take(std::size_t bytes);
    void give(std::size_t bytes);
    bool exceeded() const { return m_exceeded.load(std::memory_order_relaxed); }
    std::size_t budget() const { return m_budget; }

private:
    std::atomic<std::size_t> m_used{0};
    std::atomic<std::size_t> m_limit{SIZE_MAX};
    std::atomic<bool> m_exceeded{false};
    std::size_t m_budget = 0;
};

} // namespace kvzxml
