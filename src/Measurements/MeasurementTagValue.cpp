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
#include <vector>

namespace {

using FormulaText::equalNoCase;
using MeasurementTagValue::Collected;
using MeasurementTagValue::matchesFetus;

[[noreturn]] void raiseTagKey(const char* key)
{
    FormulaText::raise(GetStr(key).str());
}

std::wstring upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

// The calculation's values: one solve in the current fetus and column for
// "CUR", otherwise one per worksheet column until seven columns in a row have
// no value.
Collected collectCalculated(const MeasurementTag& tag, const std::wstring& statistic, int fetus)
{
    Collected collected;
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    if (!collection)
        return collected;
    const CCalculation& calculation = MeasurementTagValue::findCalculation(*collection, tag.first, "mmt.warn.nocalc");
    CParserMgr& manager = CMeasurementsApp::instance().m_parserMgr;
    if (statistic == L"CUR") {
        const int inFetus = manager.getFetus(), inColumn = manager.getColumn();
        const double* kept = manager.keptValue(tag.first, inFetus, inColumn);
        collected.values.push_back(kept ? *kept : MeasurementTagValue::solveOrRaise(calculation));
        if (!kept)
            manager.keepValue(tag.first, inFetus, inColumn, collected.values.back());
        return collected;
    }
    if (const std::vector<double>* kept = manager.keptValues(tag.first, fetus)) {
        collected.values = *kept;
        return collected;
    }
    constexpr int kMaxColumns = 1000;
    constexpr int kMaxMisses = 7;
    int misses = 0;
    for (int column = 0; column < kMaxColumns && misses < kMaxMisses; ++column) {
        CValue value;
        std::wstring error;
        if (calculation.solve(value, error, fetus, column)) {
            collected.values.push_back(value.getValue());
            manager.keepValue(tag.first, fetus, column, value.getValue());
            misses = 0;
        } else if (CCalculation::isError(error)) {
            FormulaText::raise(error);
        } else {
            ++misses;
        }
    }
    manager.keepValues(tag.first, fetus, collected.values);
    return collected;
}

double applyStatistic(const std::wstring& statistic, const std::vector<double>& values, int currentIndex, int need)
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

} // namespace

namespace MeasurementTagValue {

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
    const CParserMgr& manager = CMeasurementsApp::instance().m_parserMgr;
    const std::wstring statistic = upper(tag.statistic);
    const int need = statistic == L"CUR" ? std::min(tag.count, 1) : tag.count;
    const int column = manager.getColumn();

    // A tag without an item names a calculation; the calculations belong to
    // the registered collection, so without one it has no values.
    Collected collected = tag.second.empty() ? collectCalculated(tag, statistic, manager.getFetus())
                                             : collectMeasured(tag, manager.getFetus(), true);
    std::vector<double>& values = collected.values;
    if (static_cast<int>(values.size()) < need)
        raiseTagKey("mmt.warn.missingvalues");
    if (tag.latest != 0 && tag.latest < static_cast<int>(values.size()))
        values.erase(values.begin(), values.end() - tag.latest);

    int currentIndex = column - std::min(column, collected.nullCount);
    if (tag.second.empty())
        currentIndex = column >= 0 ? 0 : -1;
    return applyStatistic(statistic, values, currentIndex, need);
}

} // namespace MeasurementTagValue

const CCalculation& MeasurementTagValue::findCalculation(const CMeasurementCollection& collection,
                                                        const std::wstring& id, const char* missingKey)
{
    const auto& calculations = collection.m_calculations.GetCalulations();
    const auto found = calculations.find(id);
    if (found == calculations.end() || !found->second)
        FormulaText::raise(GetStr(missingKey, id).str());
    return *found->second;
}

double MeasurementTagValue::solveOrRaise(const CCalculation& calculation)
{
    CValue value;
    std::wstring error;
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
        if (!(namesItem(value, tag) || joins) || !matchesFetus(value, fetus))
            continue;
        if (value.isNull()) {
            ++collected.nullCount;
            continue;
        }
        CValue number = value.getValue();
        if (tag.unit != CValue::UNIT_UNKNOWN)
            number.convert(tag.unit);
        collected.values.push_back(number.getValue());
    }
    return collected;
}

bool MeasurementTagValue::matchesFetus(const CMeasurementValue& value, int fetus)
{
    const int own = static_cast<int>(value.getFetus());
    return fetus == -1 || own == -1 || own == fetus;
}
