#pragma once

#include "foundation/CValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class CMeasurementValue;

// What the calculations named by formulas gave, so that a calculation is
// solved once however many formulas and columns name it. The parser pool
// holds one; what it keeps is only ever read while a formula is evaluated.
class KeptCalculations {
public:
    // A calculation's values over the worksheet's columns, and the
    // statistics taken of them, by statistic and count of latest values.
    struct Series {
        std::vector<double> values;
        std::map<std::pair<std::wstring, int>, double> statistics;
    };

    KeptCalculations();
    KeptCalculations(const KeptCalculations&) = delete;
    KeptCalculations& operator=(const KeptCalculations&) = delete;
    virtual ~KeptCalculations();

    Series* series(const std::wstring& calculation, int fetus);
    Series& keepSeries(const std::wstring& calculation, int fetus, std::vector<double> values);

    struct Current {
        double value;
        // Whether solving it read the column: then it holds for its own
        // column alone, and whatever reads it depends on the column too.
        bool readsColumn;
    };
    // A calculation's value in one fetus and column. One that read no
    // column holds in every column from 0 on: a calculation without a
    // column (-1) may still differ from it, as its current value has none.
    std::optional<Current> current(const std::wstring& calculation, int fetus, int column) const;
    void keepCurrent(const std::wstring& calculation, int fetus, int column, Current current);

    void clear();
    // Drops everything unless the measured values, the study's inputs and
    // the calculations are those that were there when it was kept.
    void clearIfChanged();

private:
    // What the formulas read of one result on the value stack.
    struct Measured {
        explicit Measured(const std::wstring& key, const CMeasurementValue* value);
        bool operator==(const Measured& other) const = default;

        std::wstring key;
        const CMeasurementValue* value;
        std::wstring id, itemId, name, mapId, formula;
        unsigned int fetus;
        bool null;
        int type, ownFetus, ownColumn;
        double number;
        CValue::UnitType unit;
    };
    bool inputsUnchanged() const;
    void takeInputs();

    std::map<std::pair<std::wstring, int>, Series> m_series;
    std::map<std::tuple<std::wstring, int, int>, Current> m_current;
    std::map<std::pair<std::wstring, int>, double> m_inEveryColumn;
    bool m_inputsTaken = false;
    const void* m_collection = nullptr;
    std::uint64_t m_calculations = 0;
    std::vector<Measured> m_measured;
    std::vector<std::tuple<std::wstring, double, CValue::UnitType>> m_studyInputs;
};
