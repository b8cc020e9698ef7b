#pragma once

#include "seqbuild/RaylineParameterMap.h"
#include "sysutil/KvzStateDumper.h"

#include <cstdint>
#include <string>
#include <vector>

// The rayline table in the form the driver loads: one fixed-width register
// per rayline, stored as one byte per 32-bit word, most significant byte
// first. The register layout follows the driver present at construction.
class RaylineParameterSet : public KvzStateDumper {
public:
    static constexpr int kResetLines = 8192;

    RaylineParameterSet();
    ~RaylineParameterSet() override = default;
    RaylineParameterSet(const RaylineParameterSet&) = delete;
    RaylineParameterSet& operator=(const RaylineParameterSet&) = delete;

    // Zeroed storage for 8192 entries and no entry in use.
    void resetTable();
    // Zeroes the storage; the entry count stays.
    void clearTable();
    // Writes one parameter, clamped to its field; the group argument is
    // taken from the map instead.
    bool setParameter(int line, int group, int parameter, int value);
    int getParameter(int line, int parameter) const;
    // Continuous wave: channel k's selection goes into both 2-bit fields of
    // the 4-bit group at firstBit + 4k.
    void writeMuxCW(int line, const int* channelIds, const int* selections, int firstBit, int count);
    // Pulsed: each 4-bit group at firstBit + 4k carries channels k and
    // k + 32; the two mask words follow at maskBit and maskBit + 32.
    void writeMux(int line, const int* channelIds, const int* selections, uint32_t mask0, uint32_t mask1,
                  int firstBit, int maskBit, int count);

    // "<seconds>_raylineparameters.csv" in folder: the parameter names, their
    // widths and one row of values per entry in use, lines ended by CR LF.
    void dump(const std::wstring& folder) const override;

    const RaylineParameterMap::Layout& parameterMap() const { return *m_map; }
    int entryBits() const { return m_entryBits; }
    int groupBase(int group) const { return m_groupBase[group]; }

    int32_t m_entryBits = 0;
    int32_t m_groupBase[3] = {0, 0, 0};
    int32_t m_lineCount = 0;
    int32_t m_capacity = 0;
    std::vector<uint32_t> m_buffer;
    int32_t m_bytesPerLine = 0;

private:
    // Writes the bits of value from register bit firstBit of the entry,
    // limited to the field's range.
    bool storeField(int line, int firstBit, int bits, bool isSigned, int64_t value);
    bool ensureCapacity(int line);
    std::vector<int> selectionsByChannel(const int* channelIds, const int* selections, int count) const;

    const RaylineParameterMap::Layout* m_map;
};
