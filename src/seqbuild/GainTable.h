#pragma once

#include "seqbuild/DynamicReceptionFunction.h"
#include "sysutil/KvzStateDumper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UCurve;

// The time-gain compensation of a sequence: per entry an analog and a
// digital gain curve sampled along the receive line, and the packed table
// the hardware loads (one word per point: analog code in bits 0-11, digital
// code from bit 16). Raylines name an entry by its base address.
class GainTable : public KvzStateDumper {
public:
    // Ceilings chosen from the current driver's generation.
    GainTable();
    ~GainTable() override;
    GainTable(const GainTable&) = delete;
    GainTable& operator=(const GainTable&) = delete;

    void addAnalogAndDigitalTGCsForB(const UCurve& curve, int curvePoints, int count, int minPoints, bool holdTail,
                                     int holdPoints);
    void addCurve(const UCurve& curve, int count, int points, int delay);
    void addLinear(int analogStart, int analogEnd, int digitalStart, int digitalEnd, int count);
    void addCopy(int entry);
    // Ends the entry's curves on the first point of the other entry's, so
    // that the gain at the end of one line meets the start of the next.
    bool tieLastPoint(int entry, int other);

    void buildDataTableToLoad();
    void deleteAll();
    void dump(const std::wstring& folder) const override;

    const DynamicReceptionFunction* getAnalogTGC(int index) const;
    const DynamicReceptionFunction* getDigitalTGC(int index) const;
    int getTGCBaseAddr(int index) const;
    int getTGCSize(int index) const;
    int getNumCurves() const { return static_cast<int>(m_baseAddresses.size()); }
    const uint32_t* getTGCData() const { return m_data.empty() ? nullptr : m_data.data(); }
    // Four words per point of every analog curve: the word count the driver
    // is handed with the data table.
    int getSize() const;
    void setPWGainOffset(int offset) { m_pwGainOffset = offset; }

    int getAnalogCeiling() const { return m_analogCeiling; }
    int getDigitalCeiling() const { return m_digitalCeiling; }

private:
    static void CalcAnalogAndDigitalTGCValues(int percent, int analogCeiling, int digitalCeiling, int& analog,
                                              int& digital);
    void append(std::vector<int32_t> analog, std::vector<int32_t> digital);

    std::vector<std::unique_ptr<DynamicReceptionFunction>> m_analog;
    std::vector<std::unique_ptr<DynamicReceptionFunction>> m_digital;
    std::unique_ptr<DynamicReceptionFunction> m_working;
    std::vector<int32_t> m_baseAddresses;
    std::vector<int32_t> m_sizes;
    std::vector<uint32_t> m_data;
    int32_t m_analogCeiling;
    int32_t m_digitalCeiling;
    int32_t m_pwGainOffset = 0;
};
