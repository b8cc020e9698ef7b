/*
 * Stores the strip's blocks and scrolls them by moving an offset through a double-length buffer.
 * AddBlock and SetLineCount create blocks through makeBlock, GetBlock hands out the start of the
 * visible window, and ShiftData moves that window. Pointers obtained earlier therefore go stale
 * after a shift or a re-creation and must be fetched again. The line count and the current line
 * are common to the whole store.
 */
#include "imgchain/SpectrumHolder.h"

#include "imgchain/SpectralConventions.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

struct SpectrumHolder::SpectrumBlock
{
    int lineCount = 0;
    unsigned lineSize = 0;
    // First visible line, kept in 0 .. lineCount - 1, so the window of lineCount lines ends inside
    // the doubled buffer.
    int offset = 0;
    std::unique_ptr<unsigned char[]> buffer;

    std::size_t lineBytes() const { return lineSize; }
    std::size_t windowBytes() const { return static_cast<std::size_t>(lineCount) * lineSize; }
    unsigned char* line(int i) const { return buffer.get() + static_cast<std::size_t>(i) * lineSize; }
    unsigned char* data() const { return buffer ? line(offset) : nullptr; }

    void shift(int n)
    {
        if (!buffer || n == 0)
            return;
        const int L = lineCount;
        const long long moved = static_cast<long long>(n) + offset;
        // Keep the half that the window moves into equal to the half it leaves.
        if (moved < 0)
            std::memcpy(line(offset + L), line(offset), static_cast<std::size_t>(L - offset) * lineBytes());
        else if (moved >= L)
            std::memcpy(line(0), line(L), static_cast<std::size_t>(offset) * lineBytes());
        // The remainder of a negative number is negative in C++, hence the second addition and
        // modulo.
        offset = static_cast<int>(((moved + L) % L + L) % L);
    }
};

SpectrumHolder::SpectrumHolder() = default;
SpectrumHolder::~SpectrumHolder() = default;

std::unique_ptr<SpectrumHolder::SpectrumBlock> SpectrumHolder::makeBlock(int lineCount, unsigned lineSize)
{
    auto block = std::make_unique<SpectrumBlock>();
    block->lineCount = lineCount;
    block->lineSize = lineSize;
    // The division below undoes this product, so a size that overflowed gets no buffer rather than
    // one that is too small.
    const std::size_t bytes = 2 * block->windowBytes();
    // Not initialised: every owner writes or clears a block before it is shown.
    if (bytes > 0 && bytes / 2 / lineCount == lineSize)
        block->buffer.reset(new (std::nothrow) unsigned char[bytes]);
    return block;
}

unsigned char* SpectrumHolder::AddBlock(int id, unsigned lineSize)
{
    auto& slot = m_blocks[id];
    if (slot && slot->lineSize == lineSize && slot->lineCount == m_lineCount && slot->buffer)
        return slot->data();
    // Releasing the old buffer first avoids holding both at once.
    slot.reset();
    slot = makeBlock(m_lineCount, lineSize);
    // A block of no lines or of empty lines holds nothing and needs no memory.
    if (!slot->buffer && slot->windowBytes() > 0)
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"no memory for spectrum block %d (%u bytes a line)", id, lineSize);
    return slot->data();
}

unsigned char* SpectrumHolder::GetBlock(int id) const
{
    const auto it = m_blocks.find(id);
    return it == m_blocks.end() ? nullptr : it->second->data();
}

void SpectrumHolder::ResetBlock(int id, int value) const
{
    const auto it = m_blocks.find(id);
    if (it != m_blocks.end() && it->second->buffer)
        std::memset(it->second->data(), static_cast<unsigned char>(value & 0xFF), it->second->windowBytes());
}

void SpectrumHolder::CopyBlock(const SpectrumHolder& source, int id)
{
    if (&source == this) {
        m_currentLine = 0;
        return;
    }
    // A differing line count re-creates the other blocks here too, so their contents are lost even
    // though only one block is copied.
    SetLineCount(source.m_lineCount);
    const auto it = source.m_blocks.find(id);
    if (it == source.m_blocks.end())
        return;
    const SpectrumBlock& from = *it->second;
    unsigned char* to = AddBlock(id, from.lineSize);
    if (to && from.buffer)
        std::memcpy(to, from.data(), from.windowBytes());
}

void SpectrumHolder::Average(int sourceId, int targetId) const
{
    const unsigned char* s = GetBlock(sourceId);
    unsigned char* t = GetBlock(targetId);
    if (!s || !t)
        return;
    // Never past either window, however short the strip.
    const std::size_t window = std::min(m_blocks.at(sourceId)->windowBytes(), m_blocks.at(targetId)->windowBytes());
    kvz::spectral::TrailingAverage5(s, t, m_lineCount, m_currentLine, window);
}

void SpectrumHolder::SetLineCount(int n)
{
    if (n < 1) {
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"spectrum line count %d refused", n);
        return;
    }
    if (n != m_lineCount) {
        m_lineCount = n;
        // Line sizes survive, contents do not: the new buffers are uninitialised until their owner
        // writes them.
        for (auto& [id, block] : m_blocks) {
            const unsigned lineSize = block->lineSize;
            block.reset();
            block = makeBlock(n, lineSize);
        }
    }
    m_currentLine = 0;
}

void SpectrumHolder::IncCurrentLine()
{
    if (++m_currentLine >= m_lineCount)
        m_currentLine = 0;
}

void SpectrumHolder::ShiftData(int n) const
{
    for (const auto& [id, block] : m_blocks)
        block->shift(n);
}
