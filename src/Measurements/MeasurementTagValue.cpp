#include "Measurements/MeasurementTagValue.h"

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
using MeasurementTagValue::matchesFetus;

[[noreturn]] void raiseKey(const char* key)
{
    FormulaText::raise(GetStr(key).str());
}

std::wstring upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

bool namesItem(const CMeasurementValue& value, const MeasurementTag& tag)
{
    return equalNoCase(value.getId(), tag.first) &&
           (equalNoCase(value.getToolItem().getId(), tag.second) || equalNoCase(value.getName(), tag.second));
}

struct Collected {
    std::vector<double> values;
    int nullCount = 0;
};

// The values of a tool's item, and of every value sharing the first match's
// map id, for the current fetus.
Collected collectMeasured(const MeasurementTag& tag, int fetus)
{
    const auto& stack = CMeasurementsApp::instance().m_valueStack;
    std::wstring key = L"_empty";
    for (const auto& entry : stack) {
        const CMeasurementValue& value = *entry.second;
        if (namesItem(value, tag) && matchesFetus(value, fetus)) {
            if (!value.getMapId().empty())
                key = value.getMapId();
            break;
        }
    }
    Collected collected;
    for (const auto& entry : stack) {
        const CMeasurementValue& value = *entry.second;
        if (!(namesItem(value, tag) || value.getMapId() == key) || !matchesFetus(value, fetus))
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
            raiseKey("mmt.warn.badcount");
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
        raiseKey("mmt.warn.badtag");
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

    Collected collected;
    // A tag without an item names a calculation; the calculations belong to
    // the registered collection, so without one it has no values.
    if (!tag.second.empty())
        collected = collectMeasured(tag, manager.getFetus());
    std::vector<double>& values = collected.values;
    if (static_cast<int>(values.size()) < need)
        raiseKey("mmt.warn.missingvalues");
    if (tag.latest != 0 && tag.latest < static_cast<int>(values.size()))
        values.erase(values.begin(), values.end() - tag.latest);

    int currentIndex = column - std::min(column, collected.nullCount);
    if (tag.second.empty())
        currentIndex = column >= 0 ? 0 : -1;
    return applyStatistic(statistic, values, currentIndex, need);
}

} // namespace MeasurementTagValue

bool MeasurementTagValue::matchesFetus(const CMeasurementValue& value, int fetus)
{
    const int own = static_cast<int>(value.getFetus());
    return fetus == -1 || own == -1 || own == fetus;
}
