#pragma once

#include "foundation/CValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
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
        // Compared where it stands, as every outermost evaluation compares
        // the whole stack.
        bool describes(const std::wstring& key, const CMeasurementValue* value) const;

        std::wstring key;
        const CMeasurementValue* value;
        std::wstring id, itemId, name, mapId, formula;
        unsigned int fetus;
        bool null, calculated;
        int ownFetus, ownColumn;
        double number;
        CValue::UnitType unit;
    };
    bool inputsUnchanged() const;
    void takeInputs();

    // A calculation in one fetus and column; the series and the values of
    // every column are kept under the column kAllColumns. Hashed: a file's
    // calculations are looked up at every tag of every evaluation.
    struct Key {
        std::wstring calculation;
        int fetus;
        int column;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    static constexpr int kAllColumns = -2;

    std::unordered_map<Key, Series, KeyHash> m_series;
    std::unordered_map<Key, Current, KeyHash> m_current;
    std::unordered_map<Key, double, KeyHash> m_inEveryColumn;
    bool m_inputsTaken = false;
    const void* m_collection = nullptr;
    std::uint64_t m_calculations = 0;
    std::vector<Measured> m_measured;
    std::vector<std::tuple<std::wstring, double, CValue::UnitType>> m_studyInputs;
};
