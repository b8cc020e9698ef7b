#include "seqbuild/RaylineParameterSet.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "seqbuild/DumpFile.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// rpLineDuration is stored less the hardware's own 4 ticks.
constexpr int kLineDurationOffset = 4;
constexpr int kGrowLines = 256;
constexpr int kSpareLines = 10;

} // namespace

RaylineParameterSet::RaylineParameterSet()
{
    int pciVersion = 0;
    int moduleVersion = 0;
    if (KvzDriverBase* driver = KvzDriverFactory::getInstance()) {
        pciVersion = driver->getPciVersion();
        moduleVersion = driver->getModuleVersion();
    }
    const bool layoutB = pciVersion >= 3;
    const int group0 = moduleVersion >= 4 ? 64 : 24;
    m_map = &RaylineParameterMap::layout(layoutB);
    m_groupBase[1] = group0;
    m_groupBase[2] = group0 + (layoutB ? 648 : 520);
    m_entryBits = group0 + (layoutB ? 688 : 552);
}

void RaylineParameterSet::resetTable()
{
    m_bytesPerLine = m_entryBits / 8;
    m_lineCount = 0;
    try {
        m_buffer.assign(static_cast<size_t>(m_bytesPerLine) * kResetLines, 0);
    } catch (const std::bad_alloc&) {
        m_buffer.clear();
    }
    m_capacity = static_cast<int32_t>(m_buffer.size());
}

void RaylineParameterSet::clearTable()
{
    std::fill(m_buffer.begin(), m_buffer.end(), 0u);
}

bool RaylineParameterSet::ensureCapacity(int line)
{
    const int64_t needed = int64_t{m_bytesPerLine} * (int64_t{line} + kSpareLines);
    if (needed < m_capacity)
        return true;
    const int64_t grown = int64_t{m_bytesPerLine} * (int64_t{line} + kGrowLines);
    try {
        if (grown > INT32_MAX)
            throw std::bad_alloc();
        m_buffer.resize(static_cast<size_t>(grown), 0u);
    } catch (const std::bad_alloc&) {
        std::vector<uint32_t>().swap(m_buffer);
        m_capacity = 0;
        return false;
    }
    m_capacity = static_cast<int32_t>(m_buffer.size());
    return true;
}

bool RaylineParameterSet::storeField(int line, int firstBit, int bits, bool isSigned, int64_t value)
{
    // Without a reset there is no entry size to place the line by.
    if (m_bytesPerLine <= 0 || line < 0)
        return false;
    if (!ensureCapacity(line))
        return false;
    m_lineCount = std::max(m_lineCount, line + 1);
    if (bits < 32) {
        // Both ends are limited: a negative value of an unsigned field would
        // otherwise become a huge one.
        const int64_t top = isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
        const int64_t bottom = isSigned ? -(int64_t{1} << (bits - 1)) : 0;
        value = std::clamp(value, bottom, top);
    }
    if (m_buffer.empty())
        return false;
    uint32_t* entry = m_buffer.data() + static_cast<size_t>(line) * static_cast<size_t>(m_bytesPerLine);
    uint64_t rest = static_cast<uint64_t>(value);
    int bit = firstBit;
    int left = bits;
    while (left > 0) {
        const int offset = bit % 8;
        const int piece = std::min(left, 8 - offset);
        const uint32_t mask = ((1u << piece) - 1u) << offset;
        uint32_t& word = entry[m_bytesPerLine - 1 - bit / 8];
        word = (word & ~mask) | ((static_cast<uint32_t>(rest) << offset) & mask);
        rest >>= piece;
        bit += piece;
        left -= piece;
    }
    return true;
}

bool RaylineParameterSet::setParameter(int line, int, int parameter, int value)
{
    if (parameter < 0 || parameter >= RaylineParameterMap::kCount)
        return false;
    const RaylineParameter& row = (*m_map)[parameter];
    int64_t stored = value;
    if (parameter == rpLineDuration)
        stored -= kLineDurationOffset;
    return storeField(line, m_groupBase[row.group] + row.firstBit, row.bits, row.isSigned, stored);
}

int RaylineParameterSet::getParameter(int line, int parameter) const
{
    if (parameter < 0 || parameter >= RaylineParameterMap::kCount || line < 0 || m_buffer.empty())
        return 0;
    if (int64_t{m_capacity} < (int64_t{line} + kSpareLines) * m_bytesPerLine)
        return 0;
    const RaylineParameter& row = (*m_map)[parameter];
    const uint32_t* entry = m_buffer.data() + static_cast<size_t>(line) * static_cast<size_t>(m_bytesPerLine);
    uint64_t value = 0;
    int bit = m_groupBase[row.group] + row.firstBit;
    int got = 0;
    while (got < row.bits) {
        const int offset = bit % 8;
        const int piece = std::min(row.bits - got, 8 - offset);
        const uint32_t bitsOfByte = (entry[m_bytesPerLine - 1 - bit / 8] >> offset) & ((1u << piece) - 1u);
        value |= uint64_t{bitsOfByte} << got;
        bit += piece;
        got += piece;
    }
    int64_t result = static_cast<int64_t>(value);
    if (row.isSigned && row.bits > 0 && row.bits < 64 && (value >> (row.bits - 1)) & 1)
        result -= int64_t{1} << row.bits;
    if (parameter == rpLineDuration)
        result += kLineDurationOffset;
    return static_cast<int>(result);
}

std::vector<int> RaylineParameterSet::selectionsByChannel(const int* channelIds, const int* selections,
                                                          int count) const
{
    std::vector<int> byChannel(static_cast<size_t>(std::max(count, 0)), 0);
    for (int k = 0; k < count; ++k) {
        // A channel id outside the written channels has no field to go to.
        if (channelIds[k] >= 0 && channelIds[k] < count)
            byChannel[static_cast<size_t>(channelIds[k])] = selections[k];
    }
    return byChannel;
}

void RaylineParameterSet::writeMuxCW(int line, const int* channelIds, const int* selections, int firstBit,
                                     int count)
{
    const std::vector<int> byChannel = selectionsByChannel(channelIds, selections, count);
    const int base = m_groupBase[1] + firstBit;
    for (int k = 0; k < count; ++k) {
        storeField(line, base + 4 * k, 2, false, byChannel[k]);
        storeField(line, base + 4 * k + 2, 2, false, byChannel[k]);
    }
}

void RaylineParameterSet::writeMux(int line, const int* channelIds, const int* selections, uint32_t mask0,
                                   uint32_t mask1, int firstBit, int maskBit, int count)
{
    const std::vector<int> byChannel = selectionsByChannel(channelIds, selections, count);
    const int base = m_groupBase[1] + firstBit;
    for (int k = 0; k < count; ++k) {
        const int at = k < 32 ? base + 4 * k : base + 4 * (k - 32) + 2;
        storeField(line, at, 2, false, byChannel[k]);
    }
    storeField(line, m_groupBase[1] + maskBit, 32, false, mask0);
    storeField(line, m_groupBase[1] + maskBit + 32, 32, false, mask1);
}

void RaylineParameterSet::dump(const std::wstring& folder) const
{
    const DumpFile::Ptr file =
        DumpFile::open(DumpFile::path(folder, DumpFile::timeStamp() + L"_raylineparameters.csv"), "w");
    if (!file)
        return;
    std::FILE* out = file.get();
    std::fputs("US Register,", out);
    for (const RaylineParameter& row : *m_map)
        std::fprintf(out, "%s,", row.name);
    std::fputs("\r\nRegister Size (bits),", out);
    for (const RaylineParameter& row : *m_map)
        std::fprintf(out, "%d,", row.bits);
    for (int line = 0; line < m_lineCount; ++line) {
        std::fprintf(out, "\r\nLine %d,", line);
        for (const RaylineParameter& row : *m_map)
            std::fprintf(out, "0x%x,", static_cast<unsigned>(getParameter(line, row.index)));
    }
}
