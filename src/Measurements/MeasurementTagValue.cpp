/*
 * Turns bracketed tags inside formulas into numbers. recognize cuts out a tag and evaluate chooses
 * the source: a tag with an item reads the value stack through collectMeasured, one without an
 * item solves a calculation of the registered collection. A statistic then reduces the values to
 * one number. Calculations may name other calculations, so their results are kept in the parser
 * pool's KeptCalculations, and a column-read flag in the same pool decides whether a result may be
 * shared between columns. That flag has to stay correct through nested solves and raised errors.
 */
#include "Measurements/MeasurementTagValue.h"

#include "Measurements/CCalculationCollection.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/FormulaText.h"
#include "commonui/LocalizedText.h"
#include "platform/Utf8.h"

#include <muParser.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <numeric>
#include <span>
#include <vector>

namespace {

using FormulaText::equalNoCase;
using MeasurementTagValue::Collected;
using MeasurementTagValue::matchesFetus;

[[noreturn]] void raiseTagKey(const char* key)
{
    FormulaText::raise(GetStr(key).str());
}

// The statistic names are compared with upper-case literals, so this makes them independent of
// case in a tag.
std::wstring upperCased(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

// Notes whether what is solved in its time reads the current column. The
// note of the solve around it is given back at the end, with this one's
// added when that solve's value depends on this one's.
class ColumnProbe {
public:
    ColumnProbe(CParserMgr& manager, bool passedOut)
        : m_manager(manager), m_outer(manager.columnRead()), m_passedOut(passedOut)
    {
        // Cleared so that columnRead reports only what happens during this probe's life; the outer
        // state waits in m_outer.
        manager.setColumnRead(false);
    }
    ColumnProbe(const ColumnProbe&) = delete;
    ColumnProbe& operator=(const ColumnProbe&) = delete;
    // Runs on a raised error as well, so the outer note is not lost. If the outer solve had read
    // no column but this one did, the flag ends up true with passedOut and false without it.
    ~ColumnProbe() { m_manager.setColumnRead(m_outer || (m_passedOut && m_manager.columnRead())); }

    bool columnRead() const { return m_manager.columnRead(); }

private:
    CParserMgr& m_manager;
    bool m_outer;
    bool m_passedOut;
};

CParserMgr& parserPool()
{
    return CMeasurementsApp::instance().m_parserMgr;
}

// The calculation's value in the current fetus and column, solved once
// however often it is named.
double currentOf(const std::wstring& id, const CCalculation& calculation)
{
    CParserMgr& manager = parserPool();
    const int fetus = manager.getFetus(), column = manager.getColumn();
    if (const auto kept = manager.kept().current(id, fetus, column)) {
        // A kept result skips the solve that would have noted the column. Without this call the
        // enclosing calculation would look independent of the column and be shared between
        // columns.
        if (kept->readsColumn)
            manager.useColumn();
        return kept->value;
    }
    // The probe has to exist before the solve starts. If the solve raises, nothing is kept.
    const ColumnProbe probe(manager, true);
    const double value = MeasurementTagValue::solveOrRaise(calculation);
    manager.kept().keepCurrent(id, fetus, column, {value, probe.columnRead()});
    return value;
}

// The calculation's values: one per worksheet column until seven columns in
// a row have no value. A calculation whose solve in the first column reads
// no column has the same outcome in all of them, so it is solved once.
KeptCalculations::Series& seriesOf(const std::wstring& id, const CCalculation& calculation, int fetus)
{
    CParserMgr& manager = parserPool();
    if (KeptCalculations::Series* kept = manager.kept().series(id, fetus))
        return *kept;
    constexpr int kMaxColumns = 1000;
    constexpr int kMaxMisses = 7;
    std::vector<double> values;
    int misses = 0;
    // With values in columns 0, 1 and 5 the gap of three is bridged, and the loop ends after
    // column 12, the seventh miss in a row. The series then holds three values, without places for
    // the gaps.
    for (int column = 0; column < kMaxColumns && misses < kMaxMisses; ++column) {
        CValue value;
        std::wstring error;
        bool solved = false, readsColumn = true;
        {
            // A series covers all columns, so its reads are not passed out to the enclosing solve.
            // The flag is read inside this block because the probe's end puts the outer note back.
            const ColumnProbe probe(manager, false);
            solved = calculation.solve(value, error, fetus, column);
            // Only column 0 is asked; once it has read the column, the later ones count as reading
            // it too.
            readsColumn = column > 0 || probe.columnRead();
        }
        // A real error ends the whole series, while a solve that merely gives no value counts as a
        // miss below.
        if (!solved && CCalculation::isError(error))
            FormulaText::raise(error);
        if (!readsColumn) {
            if (solved) {
                // Fills the series as the loop would have done by solving the same value in each
                // column, so counts and statistics come out alike.
                values.assign(kMaxColumns, value.getValue());
                manager.kept().keepCurrent(id, fetus, column, {value.getValue(), false});
            }
            break;
        }
        if (solved) {
            values.push_back(value.getValue());
            manager.kept().keepCurrent(id, fetus, column, {value.getValue(), true});
            misses = 0;
        } else {
            ++misses;
        }
    }
    // An empty series is kept too, which spares up to seven fruitless solves at the next tag.
    return manager.kept().keepSeries(id, fetus, std::move(values));
}

std::span<const double> latestOf(std::span<const double> values, int latest)
{
    // A latest of 3 out of five values gives the last three; 0, or a number not below the size,
    // gives them all. The result is a view into the caller's values.
    if (latest > 0 && latest < static_cast<int>(values.size()))
        return values.last(static_cast<std::size_t>(latest));
    return values;
}

// An unknown statistic gives 0, as does an empty list. CUR outside the values raises only when the
// tag needs a value, and otherwise gives 0 too.
double applyStatistic(const std::wstring& statistic, std::span<const double> values, int currentIndex, int need)
{
    if (values.empty())
        return 0.0;
    if (statistic == L"AVG")
        return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    if (statistic == L"MIN")
        return *std::min_element(values.begin(), values.end());
    if (statistic == L"MAX")
        return *std::max_element(values.begin(), values.end());
    if (statistic == L"FIRST")
        return values.front();
    if (statistic == L"LAST")
        return values.back();
    if (statistic == L"CUR") {
        if (currentIndex >= 0 && currentIndex < static_cast<int>(values.size()))
            return values[static_cast<std::size_t>(currentIndex)];
        if (need != 0)
            raiseTagKey("mmt.warn.badcount");
    }
    return 0.0;
}

void requireValues(std::size_t count, int need)
{
    if (static_cast<int>(count) < need)
        raiseTagKey("mmt.warn.missingvalues");
}

// A tag without an item names a calculation; the calculations belong to the
// registered collection, so without one it has no values.
double calculationTag(const MeasurementTag& tag, const std::wstring& statistic, int need)
{
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    if (!collection) {
        requireValues(0, need);
        return 0.0;
    }
    const CCalculation& calculation = MeasurementTagValue::findCalculation(*collection, tag.first, "mmt.warn.nocalc");
    CParserMgr& manager = parserPool();
    // CUR solves just the present column and so builds no series.
    if (statistic == L"CUR") {
        const double value = currentOf(tag.first, calculation);
        requireValues(1, need);
        // Whether there is a column at all is the same in every column.
        return applyStatistic(statistic, std::span(&value, 1), manager.getColumn() >= 0 ? 0 : -1, need);
    }
    KeptCalculations::Series& series = seriesOf(tag.first, calculation, manager.getFetus());
    // Checked before the kept statistic is used, because tags with different needs share the same
    // entry.
    requireValues(series.values.size(), need);
    const std::pair<std::wstring, int> taken{statistic, tag.latest};
    if (const auto found = series.statistics.find(taken); found != series.statistics.end())
        return found->second;
    // The index 0 has no effect here, as CUR has already returned above.
    const double value = applyStatistic(statistic, latestOf(series.values, tag.latest), 0, need);
    series.statistics.emplace(taken, value);
    return value;
}

} // namespace

namespace MeasurementTagValue {

// Follows muParser's convention for value recognizers: 0 means the text is not a tag, 1 that value
// is set and position moved past it. For "[A.B]+1" the position moves by 5. An opening bracket
// without a closing one raises an error.
int recognize(const char* expression, int* position, double* value)
{
    if (!expression || *expression != '[')
        return 0;
    const char* end = std::strchr(expression, ']');
    if (!end)
        raiseTagKey("mmt.warn.badtag");
    const std::wstring tag = platform::fromUtf8(std::string(expression, end + 1));
    *value = evaluate(CCalculation::splitMeasurementTag(tag));
    *position += static_cast<int>(end + 1 - expression);
    return 1;
}

double evaluate(const MeasurementTag& tag)
{
    const std::wstring statistic = upperCased(tag.statistic);
    // CUR yields a single value, so a required count of 5 is lowered to 1 for it.
    const int need = statistic == L"CUR" ? std::min(tag.count, 1) : tag.count;
    if (tag.second.empty())
        return calculationTag(tag, statistic, need);

    CParserMgr& manager = parserPool();
    const Collected collected = collectMeasured(tag, manager.getFetus(), true);
    requireValues(collected.values.size(), need);
    // Only the current value is the column's own.
    const int column = statistic == L"CUR" ? manager.useColumn() : manager.getColumn();
    // Nulls are missing from the list, so the column moves down by their count but not below 0:
    // with two nulls column 3 reads index 1 and column 1 reads index 0. Column -1 also becomes 0.
    const int currentIndex = column - std::min(column, collected.nullCount);
    return applyStatistic(statistic, latestOf(collected.values, tag.latest), currentIndex, need);
}

} // namespace MeasurementTagValue

const CCalculation& MeasurementTagValue::findCalculation(const CMeasurementCollection& collection,
                                                        const std::wstring& id, const char* missingKey)
{
    const auto& calculations = collection.m_calculations.GetCalulations();
    const auto found = calculations.find(id);
    // An entry with a null pointer counts as missing. The returned reference belongs to the
    // collection and must not outlive the entry.
    if (found == calculations.end() || !found->second)
        FormulaText::raise(GetStr(missingKey, id).str());
    return *found->second;
}

double MeasurementTagValue::solveOrRaise(const CCalculation& calculation)
{
    CValue value;
    std::wstring error;
    // Here a solve that gives no value raises as well, whereas seriesOf treats it as a gap.
    if (!calculation.solve(value, error))
        FormulaText::raise(error);
    return value.getValue();
}

bool MeasurementTagValue::namesItem(const CMeasurementValue& value, const MeasurementTag& tag)
{
    return equalNoCase(value.getId(), tag.first) &&
           (equalNoCase(value.getToolItem().getId(), tag.second) || equalNoCase(value.getName(), tag.second));
}

Collected MeasurementTagValue::collectMeasured(const MeasurementTag& tag, int fetus, bool joinMapIds)
{
    const auto& stack = CMeasurementsApp::instance().m_valueStack;
    // A value without a map id joins no other tool's values.
    std::wstring key = L"_empty";
    // The first value that fits the tag and the fetus decides the map id, even if it has none.
    // Values of other tools with that map id are then collected along with the named ones.
    for (const auto& entry : stack) {
        const CMeasurementValue& value = *entry.second;
        if (joinMapIds && namesItem(value, tag) && matchesFetus(value, fetus)) {
            if (!value.getMapId().empty())
                key = value.getMapId();
            break;
        }
    }
    Collected collected;
    for (const auto& entry : stack) {
        const CMeasurementValue& value = *entry.second;
        const bool joins = joinMapIds && value.getMapId() == key;
        // A shared map id does not override the fetus; joined values have to match it as well.
        if (!(namesItem(value, tag) || joins) || !matchesFetus(value, fetus))
            continue;
        // Nulls are counted, joined ones included, because evaluate needs the number to shift the
        // column.
        if (value.isNull()) {
            ++collected.nullCount;
            continue;
        }
        // The conversion works on a local value, so what later tags read from the stack keeps its
        // unit.
        CValue number = value.getValue();
        if (tag.unit != CValue::UNIT_UNKNOWN)
            number.convert(tag.unit);
        collected.values.push_back(number.getValue());
    }
    return collected;
}

bool MeasurementTagValue::matchesFetus(const CMeasurementValue& value, int fetus)
{
    // The cast turns the largest unsigned number into -1, which matches every fetus, just as a
    // requested -1 accepts every value.
    const int own = static_cast<int>(value.getFetus());
    return fetus == -1 || own == -1 || own == fetus;
}
