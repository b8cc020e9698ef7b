#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CCalculation;

// The calculations of calculations.xml by id; owns them.
class CCalculationCollection {
public:
    using CalculationMap = std::map<std::wstring, CCalculation*>;

    CCalculationCollection();
    CCalculationCollection(const CCalculationCollection&) = delete;
    CCalculationCollection& operator=(const CCalculationCollection&) = delete;
    virtual ~CCalculationCollection();

    // Reads calculations.xml of the Settings folder; a repeated id keeps the
    // first. A missing or unreadable file leaves the collection empty.
    void Load();
    // The calculations whose formulas read the text, and, over and over, the
    // calculations reading those; the count found.
    int Find(const std::wstring& text, std::vector<CCalculation*>& found) const;
    // Add to the map, keeping entries already there.
    void GetEFWCalculations(CalculationMap& out) const;
    void GetRatioCalculations(CalculationMap& out) const;
    const CalculationMap& GetCalulations() const { return m_calculations; }
    // Differs after every load and between any two collections of the
    // process, so that what was solved from other calculations is known to be
    // out of date.
    std::uint64_t generation() const { return m_generation; }

private:
    void clear();

    CalculationMap m_calculations;
    std::uint64_t m_generation;
};
