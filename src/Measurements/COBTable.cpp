/*
 * Loads reference tables from XML, keeps one document for each author, and converts between age
 * and measurement with them. Load has to run first: it fills m_authors and sets m_age, which
 * decides whether age or growth tables are searched. A lookup finds its table through GetTable,
 * then GetMean hands it to LookUpTable, which interpolates between points, or to LookUpEquation,
 * which solves a formula. Both also fill the optional sd, low and high. A mean of 0 stands for no
 * result, and GetPercentile relies on that before it turns a deviation into a ratio with Phi.
 */
#include "Measurements/COBTable.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CCalculationCollection.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/FormulaText.h"
#include "foundation/CEntity.h"
#include "foundation/HiResTimer.h"
#include "platform/FileName.h"
#include "sysutil/kvzPath.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <iostream>

namespace {

// Stands in for an upper limit when the XML gives none, so that range checks need no separate
// case.
constexpr double kNoLimit = 999999999.0;

// Load stores authors under names without spaces and Root strips them again, so "A B" and "AB"
// reach the same document.
std::wstring withoutSpaces(std::wstring text)
{
    text.erase(std::remove(text.begin(), text.end(), L' '), text.end());
    return text;
}

std::wstring upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

std::wstring format(const wchar_t* pattern, double value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, pattern, value);
    return buffer;
}

// A point's column: the child element's number, 0 when missing.
double column(const CEntity& point, const wchar_t* name)
{
    return point.GetValueDouble(name, 0.0);
}

CValue::UnitType unitOf(const CEntity& element, const wchar_t* attribute)
{
    return CValue::UnitFromString(element.GetAttribute(attribute, L"").c_str());
}

double inUnit(CValue value, CValue::UnitType unit)
{
    return value.convert(unit).getValue();
}

// Whether the comma-separated names hold the measurement, case ignored. A
// name merely containing it ("HC/AC" for "AC") is another table's.
bool namesMeasurement(const std::wstring& names, const std::wstring& measurement)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = names.find(L',', start);
        std::wstring name = names.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        // Blanks around a name are dropped, so "BPD, HC" matches both BPD and HC. For a piece of
        // blanks alone, find_last_not_of returns npos, and npos + 1 wraps to 0, which keeps the
        // second erase valid on the emptied string.
        name.erase(0, name.find_first_not_of(L' '));
        name.erase(name.find_last_not_of(L' ') + 1);
        if (FormulaText::equalNoCase(name, measurement))
            return true;
        if (comma == std::wstring::npos)
            return false;
        start = comma + 1;
    }
}

std::vector<CEntity> children(const CEntity& element)
{
    std::vector<CEntity> out;
    element.GetChildElements(out);
    return out;
}

// The sibling call moves the entity it is called on, so the point is taken by value and the
// caller's stays where it is. Without a sibling the result is an invalid entity, which callers
// test with IsValid.
CEntity previousOf(CEntity point)
{
    return point.GetPreviousSiblingEntity() ? point : CEntity();
}

CEntity nextOf(CEntity point)
{
    return point.GetNextSiblingEntity() ? point : CEntity();
}

} // namespace

COBTable::COBTable() = default;

COBTable::~COBTable()
{
    Clear();
}

void COBTable::Clear()
{
    m_authors.clear();
}

void COBTable::Load(bool age)
{
    m_age = age;
    // The user's folder is read second, so a user file replaces the supplied document of the same
    // author as a whole; the tables of the two are not merged.
    Load(kvzPath::getPath(kvzPath::ObTables, L""));
    Load(kvzPath::getPath(kvzPath::UserObTables, L""));
}

void COBTable::Load(const std::wstring& folder)
{
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, so a missing user folder is no failure.
    std::error_code failure;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(platform::toPath(folder), failure))
        if (entry.path().extension() == ".xml" && platform::listedName(entry.path().filename()))
            files.push_back(entry.path());
    // Later files override earlier ones of the same author; read in name
    // order so that which one wins does not depend on the file system.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto root = std::make_unique<CEntity>(platform::fromPath(file).c_str(), 0);
        if (!root->IsValid())
            continue;
        const auto tables = children(*root);
        // A file without a table of the wanted kind is passed over before it is stored. Otherwise
        // it could push out a usable document of the same author that was read earlier.
        const bool holdsKind = std::any_of(tables.begin(), tables.end(), [this](const CEntity& table) {
            return table.GetAttribute(L"type", L"") == Kind();
        });
        const std::wstring author = withoutSpaces(root->GetAttribute(L"author", L""));
        if (!holdsKind || author.empty())
            continue;
        m_authors[author] = std::move(root);
    }
}

// The pointer belongs to m_authors. It must not be kept across Clear, or across a Load that
// replaces this author.
const CEntity* COBTable::Root(const std::wstring& author) const
{
    const auto found = m_authors.find(withoutSpaces(author));
    return found == m_authors.end() ? nullptr : found->second.get();
}

CEntity COBTable::GetTable(const wchar_t* measurement, const wchar_t* author, const CValue& input) const
{
    const std::wstring wanted = measurement ? measurement : L"";
    const CEntity* root = author ? Root(author) : nullptr;
    if (wanted.empty() || !root)
        return CEntity();
    // For growth tables the first match wins and the input plays no part. Age tables may exist
    // several times for one measurement, each for its own input range, so they are collected first
    // and narrowed down afterwards.
    if (!m_age) {
        for (const CEntity& table : children(*root))
            if (table.GetAttribute(L"type", L"") == L"growth" &&
                namesMeasurement(table.GetAttribute(L"name", L""), wanted))
                return table;
        return CEntity();
    }
    std::vector<CEntity> candidates;
    for (const CEntity& table : children(*root))
        if (table.GetAttribute(L"type", L"") == L"age" && namesMeasurement(table.GetAttribute(L"name", L""), wanted))
            candidates.push_back(table);
    if (candidates.size() <= 1)
        return candidates.empty() ? CEntity() : candidates.front();
    return MatchAgeTable(candidates, wanted, input);
}

// Drops tables whose input range does not hold the value, then settles ties by priority. A table
// without an input element has no range to fail and stays in.
CEntity COBTable::MatchAgeTable(const std::vector<CEntity>& candidates, const std::wstring& measurement,
                                const CValue& input) const
{
    std::vector<CEntity> left;
    for (const CEntity& table : candidates) {
        const CEntity range = table.Query(L"input");
        if (!range.IsValid()) {
            left.push_back(table);
            continue;
        }
        const std::wstring name = range.GetAttribute(L"name", measurement.c_str());
        const CValue::UnitType unit = unitOf(range, L"unit");
        double value = inUnit(input, unit);
        // The range may be given on another measurement than the one looked up, and some callers
        // pass 0 because they have no input at all. In both cases the value comes from the
        // collection, so the table chosen can depend on what has been measured so far.
        if (!FormulaText::equalNoCase(name, measurement) || input.getValue() == 0.0) {
            const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
            value = collection ? inUnit(collection->CalculateMethodValue(CString(name), 1), unit) : 0.0;
        }
        // Zero means that there is nothing to compare, so a table with a range is dropped even
        // when its low limit is 0.
        if (value == 0.0 || value < range.GetAttributeDouble(L"low", 0.0) ||
            value > range.GetAttributeDouble(L"high", kNoLimit))
            continue;
        left.push_back(table);
    }
    if (left.size() <= 1)
        return left.empty() ? CEntity() : left.front();
    const CEntity* chosen = nullptr;
    int best = 99;
    // The lowest priority from 0 to 98 wins, and the strict comparison keeps the earlier table on
    // a tie: with 3, 1, 1 the second table is chosen. If no table has such a priority, the first
    // one left is used.
    for (const CEntity& table : left) {
        const int priority = table.GetAttributeInt(L"priority", -1);
        if (priority >= 0 && priority < best) {
            best = priority;
            chosen = &table;
        }
    }
    return chosen ? *chosen : left.front();
}

CValue COBTable::GetValue(const wchar_t* measurement, const CValue& input, const wchar_t* author, CValue* low,
                          CValue* high, bool reverse) const
{
    Outputs outputs;
    outputs.low = low;
    outputs.high = high;
    return GetMean(measurement, input, author, outputs, reverse);
}

CValue COBTable::GetMean(const wchar_t* measurement, const CValue& input, const wchar_t* author,
                         const Outputs& outputs, bool reverse) const
{
    const CValue nothing(0, CValue::UNIT_NONE);
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // input.
    if (!(input.getValue() > 0.0))
        return nothing;
    const CEntity table = GetTable(measurement, author, input);
    if (!table.IsValid())
        return nothing;
    // Formulas come from the XML files, so a parser error can occur at lookup time. It is printed
    // and the caller gets the same zero as for a missing table.
    try {
        if (table.GetNodeName() == L"table")
            return LookUpTable(table, input, outputs, reverse);
        if (table.GetNodeName() == L"equation")
            return LookUpEquation(table, measurement, input, outputs);
    } catch (const mu::ParserError& failure) {
        std::cout << failure.GetMsg() << std::endl;
    }
    return nothing;
}

CValue COBTable::LookUpTable(const CEntity& table, const CValue& input, const Outputs& outputs, bool reverse) const
{
    const std::wstring range = table.GetAttribute(L"range", L"");
    const double stddevRange = table.GetAttributeDouble(L"stddevrange", 0.0);
    const double lowPercent = table.GetAttributeDouble(L"lowpercent", 0.0);
    const double highPercent = table.GetAttributeDouble(L"highpercent", 0.0);
    // A range whose scale is missing makes the whole table unusable, even for a caller that wants
    // the mean alone.
    if ((range == L"stddev" && stddevRange == 0.0) || (range == L"percent" && (lowPercent == 0.0 || highPercent == 0.0)))
        return CValue(0, CValue::UNIT_NONE);

    // A growth table normally takes age and gives a measurement, an age table the opposite, and
    // reverse swaps either. With m_age false and reverse false this is true, so "ga" is the input;
    // with m_age true and reverse false it is false, so "mmt" is the input.
    const bool ageToMeasurement = m_age == reverse;
    const wchar_t* inColumn = ageToMeasurement ? L"ga" : L"mmt";
    const wchar_t* outColumn = ageToMeasurement ? L"mmt" : L"ga";
    const CValue::UnitType inUnitType = unitOf(table, ageToMeasurement ? L"ageunit" : L"unit");
    const CValue::UnitType outUnit = unitOf(table, ageToMeasurement ? L"unit" : L"ageunit");

    const double x = inUnit(input, inUnitType);
    const CEntity data = table.Query(L"data");
    // The matched point is the upper neighbour and the sibling before it the lower one, which
    // brackets x when the points ascend in the input column. An x beyond the last point or before
    // the first has no pair and yields 0 instead of an extrapolated value.
    const CEntity upper = data.Query(L"point[%s >= %s]", inColumn, format(L"%f", x).c_str());
    if (!upper.IsValid())
        return CValue(0.0, outUnit);
    const CEntity lower = column(upper, inColumn) > x ? previousOf(upper) : upper;
    if (!lower.IsValid())
        return CValue(0.0, outUnit);

    const double lowerIn = column(lower, inColumn);
    const double upperIn = column(upper, inColumn);
    // For x = 21 between inputs 20 and 22 the fraction is 0.5, so outputs 150 and 160 give 155. On
    // an exact hit lower and upper are the same point; the fraction is then 1, which avoids
    // dividing by zero. A lower input of 0 also selects the upper point's values.
    const double fraction = lowerIn != 0.0 && lowerIn != upperIn ? (x - lowerIn) / (upperIn - lowerIn) : 1.0;
    const auto interpolate = [&](const wchar_t* name) {
        return column(lower, name) + fraction * (column(upper, name) - column(lower, name));
    };
    const double value = interpolate(outColumn);
    if (!outputs.wanted())
        return CValue(value, outUnit);

    double sd = 0.0;
    double lowValue = 0.0;
    double highValue = 0.0;
    if (range == L"stddev") {
        // The column holds the width of stddevRange deviations, so 8 with a range of 2 is an sd of
        // 4 and the bounds lie 8 either side of the value. In a reverse lookup the column is in
        // the unit of x, so GetReverseSD has to carry it over to the output unit before the
        // division.
        sd = interpolate(L"sd");
        if (reverse)
            sd = GetReverseSD(data, x - sd, x + sd);
        sd /= stddevRange > 0.0 ? stddevRange : 1.0;
        lowValue = value - 2.0 * sd;
        highValue = value + 2.0 * sd;
    } else if (range == L"percent") {
        lowValue = interpolate(L"low");
        highValue = interpolate(L"high");
        if (reverse) {
            lowValue = GetReverseSD(data, x - lowValue, x + lowValue);
            highValue = GetReverseSD(data, x - highValue, x + highValue);
        }
        // A percent table has no sd of its own, so one is derived from the bound nearer to the
        // measured value; a tie takes the high one. With a mean of 100, a high bound of 116.45 and
        // highpercent 95, Quantile gives about 1.645 and the sd is about 10. outputs.measured must
        // therefore be set before the call.
        if (outputs.sd) {
            const bool lowNearer = std::abs(outputs.measured - lowValue) < std::abs(outputs.measured - highValue);
            const double bound = lowNearer ? lowValue : highValue;
            const double percentile = lowNearer ? lowPercent : highPercent;
            sd = std::abs(bound - value) / std::abs(Quantile(percentile / 100.0));
        }
    }
    if (outputs.sd)
        *outputs.sd = CValue(sd, outUnit);
    if (outputs.low)
        *outputs.low = CValue(lowValue, outUnit);
    if (outputs.high)
        *outputs.high = CValue(highValue, outUnit);
    return CValue(value, outUnit);
}

CValue COBTable::LookUpEquation(const CEntity& equation, const std::wstring& measurement, const CValue& input,
                                const Outputs& outputs) const
{
    const CEntity in = equation.Query(L"input");
    const CEntity out = equation.Query(L"output");
    const double x = inUnit(input, unitOf(in, L"unit"));
    // The limits apply when the input element names this measurement or carries no name, since x
    // is a value of this measurement. Limits stated for another input are not tested against it.
    if (in.GetAttribute(L"name", measurement.c_str()) == measurement &&
        (x < in.GetAttributeDouble(L"low", 0.0) || x > in.GetAttributeDouble(L"high", kNoLimit)))
        return CValue(0, CValue::UNIT_NONE);

    const CValue::UnitType outUnit = unitOf(out, L"unit");
    const double value = SolveFormulaWithMultiVars(equation, measurement, x);
    // A result of 0 is treated like one outside the output limits, which is how a failure in
    // SolveFormulaWithMultiVars is recognised. Low and high are zeroed, but outputs.sd is not
    // written on this path, so callers check the mean first.
    if (value == 0.0 || value > out.GetAttributeDouble(L"high", kNoLimit) ||
        value < out.GetAttributeDouble(L"low", 0.0)) {
        if (outputs.low)
            outputs.low->setValue(0.0);
        if (outputs.high)
            outputs.high->setValue(0.0);
        return CValue(0.0, outUnit);
    }
    if (!outputs.wanted())
        return CValue(value, outUnit);

    const CEntity range = equation.Query(L"range");
    double sd = 0.0;
    const std::wstring sdFormula = range.GetAttribute(L"formula", L"");
    // A formula gives the sd from the input x, whereas the bands are chosen by the computed output
    // value.
    if (!sdFormula.empty()) {
        sd = SolveFormula(sdFormula, x);
    } else {
        CEntity band = range.Query(L"sd[%s >= @low and %s <= @high]", format(L"%f", value).c_str(),
                                   format(L"%f", value).c_str());
        // Bands with whole-number limits leave gaps. With bands 10 to 14 and 15 to 20, a value of
        // 14.6 fits neither, so it is rounded to 15 and finds the second. After that a band
        // without limits serves as the default, and with none the sd is 0.
        if (!band.IsValid()) {
            const std::wstring whole = format(L"%.0f", std::floor(value + 0.5));
            band = range.Query(L"sd[%s >= @low and %s <= @high]", whole.c_str(), whole.c_str());
        }
        if (!band.IsValid())
            band = range.Query(L"sd[not(@low or @high)]");
        sd = band.GetAttributeDouble(L"val", 0.0);
    }
    const double stddevRange = range.GetAttributeDouble(L"stddevrange", 0.0);
    // As in a point table, the stated sd may cover several deviations: 6 with a stddevrange of 2
    // becomes 3. Without a positive range it is taken as one deviation.
    if (stddevRange > 0.0)
        sd /= stddevRange;
    if (outputs.sd)
        *outputs.sd = CValue(sd, outUnit);
    if (outputs.low)
        *outputs.low = CValue(value - 2.0 * sd, outUnit);
    if (outputs.high)
        *outputs.high = CValue(value + 2.0 * sd, outUnit);
    return CValue(value, outUnit);
}

// Carries a spread from the searched column over to the other one: it reads the output at both
// ends, a and b, and returns half the distance. If a maps to 40 and b to 48, the result is 4.
double COBTable::GetReverseSD(const CEntity& data, double a, double b) const
{
    const wchar_t* search = m_age ? L"ga" : L"mmt";
    const wchar_t* read = m_age ? L"mmt" : L"ga";
    // Draws a line through the point and the one before it, or the one after it for the first
    // point. The position is not confined to that segment, so values beyond the data are
    // extrapolated. Two points with the same input give no slope, and the neighbour's output is
    // returned instead.
    const auto outputAt = [&](double at, CEntity point) {
        CEntity other = previousOf(point);
        if (!other.IsValid())
            other = nextOf(point);
        const double in0 = column(other, search);
        const double out0 = column(other, read);
        const double in1 = column(point, search);
        const double out1 = column(point, read);
        if (in1 == in0)
            return out0;
        return std::abs((out1 - out0) * (at - in0) / (in1 - in0) + out0);
    };
    const CEntity pointA = data.Query(L"point[%s >= %s]", search, format(L"%f", a).c_str());
    const double atA = pointA.IsValid() ? outputAt(a, pointA) : 0.0;
    CEntity pointB = data.Query(L"point[%s >= %s]", search, format(L"%f", b).c_str());
    // No point reaches b, so the end with the largest input is used and outputAt extrapolates from
    // it. That is the last child, or the first when the data runs downwards, which the last two
    // points reveal.
    if (!pointB.IsValid()) {
        pointB = data.GetLastChildEntity();
        const CEntity before = previousOf(pointB);
        if (before.IsValid() && column(pointB, search) < column(before, search))
            pointB = data.GetFirstChildEntity();
    }
    const double atB = pointB.IsValid() ? outputAt(b, pointB) : 0.0;
    return (atB - atA) * 0.5;
}

CString COBTable::GetRangeText(const wchar_t* measurement, const wchar_t* author, CValue* low, CValue* high) const
{
    // No input is at hand, so among several age tables the choice rests on the collection's
    // current values and the priority.
    const CEntity table = GetTable(measurement, author, CValue(0, CValue::UNIT_NONE));
    const std::wstring range = table.GetAttribute(L"range", L"");
    const auto setRatios = [&](double lowRatio, double highRatio) {
        if (low)
            *low = CValue(lowRatio, CValue::UNIT_RATIO);
        if (high)
            *high = CValue(highRatio, CValue::UNIT_RATIO);
    };
    if (range == L"percent") {
        const double lowPercent = table.GetAttributeDouble(L"lowpercent", 0.0);
        const double highPercent = table.GetAttributeDouble(L"highpercent", 0.0);
        // Limits of 10 and 90 give the text "10%/90%" and the ratios 0.1 and 0.9. If either is
        // missing, a placeholder text is returned and low and high are left untouched.
        if (lowPercent > 0.0 && highPercent > 0.0) {
            setRatios(lowPercent / 100.0, highPercent / 100.0);
            wchar_t buffer[64];
            std::swprintf(buffer, 64, L"%.0f%%/%.0f%%", lowPercent, highPercent);
            return CString(buffer);
        }
        return CString(L"?%/?%");
    }
    if (range == L"stddev") {
        // The lookups put their bounds at two deviations whatever the table's stddevrange is, so
        // the text and ratios are fixed as well: about 0.023 and 0.977.
        setRatios(Phi(-2.0), Phi(2.0));
        return CString(format(L"\u00b1%.0fSD", 2.0));
    }
    return CString();
}

// Takes the author before the measurement, the other way round from GetMean. Both are plain wide
// strings, so the compiler does not notice a swap.
CValue COBTable::GetPercentile(const wchar_t* author, const wchar_t* measurement, const CValue& age,
                               const CValue& measured) const
{
    CValue result(0, CValue::UNIT_NONE);
    if (!(age.getValue() > 0.0 && measured.getValue() > 0.0))
        return result;
    CValue sd;
    CValue low;
    CValue high;
    Outputs outputs;
    outputs.sd = &sd;
    outputs.low = &low;
    outputs.high = &high;
    const CValue mean = GetMean(measurement, age, author, outputs, false);
    // The first pass is needed for the unit of the mean: only then can the measured value be
    // converted and stored in outputs for the second pass.
    outputs.measured = inUnit(measured, mean.getUnit());
    if (!(mean.getValue() > 0.0))
        return result;
    // The sd of a percent table depends on which bound the value is nearer.
    const CValue meanAgain = GetMean(measurement, age, author, outputs, false);
    const double deviation = sd.getValue();
    if (deviation == 0.0)
        return result;
    // A measured value of 110 against a mean of 100 and an sd of 10 is one deviation up, which
    // gives a ratio of about 0.84.
    return CValue(Phi((outputs.measured - meanAgain.getValue()) / deviation), CValue::UNIT_RATIO);
}

// Reads the limit from the first or last point, which is the smallest or largest input when the
// points ascend. An equation answers just when its input is this measurement, and a limit it does
// not state reads as 0. Otherwise the result is -1 without a unit, so callers can tell "unknown"
// from a limit of 0.
CValue COBTable::InputLimit(const wchar_t* measurement, const wchar_t* author, bool last) const
{
    const CEntity table = GetTable(measurement, author, CValue(0, CValue::UNIT_NONE));
    if (table.GetNodeName() == L"table") {
        const CEntity data = table.Query(L"data");
        const CEntity point = last ? data.GetLastChildEntity() : data.GetFirstChildEntity();
        const bool growth = table.GetAttribute(L"type", L"") == L"growth";
        return CValue(column(point, growth ? L"ga" : L"mmt"), unitOf(table, growth ? L"ageunit" : L"unit"));
    }
    if (table.GetNodeName() == L"equation") {
        const CEntity in = table.Query(L"input");
        if (in.GetAttribute(L"name", measurement) == measurement)
            return CValue(in.GetAttributeDouble(last ? L"high" : L"low", 0.0), unitOf(in, L"unit"));
    }
    return CValue(-1, CValue::UNIT_NONE);
}

CValue COBTable::GetMinInput(const wchar_t* measurement, const wchar_t* author) const
{
    return InputLimit(measurement, author, false);
}

CValue COBTable::GetMaxInput(const wchar_t* measurement, const wchar_t* author) const
{
    return InputLimit(measurement, author, true);
}

CValue COBTable::GetEFWRange(const CString& name, CValue mean)
{
    CValue result(-1, CValue::UNIT_NONE);
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    if (!collection)
        return result;
    for (const auto& [id, calculation] : collection->m_calculations.GetCalulations()) {
        if (!calculation || calculation->getName() != name.str())
            continue;
        CValue range;
        std::wstring error;
        // The first calculation with this name decides. If its sd cannot be solved, the result is
        // -1 and no later one is tried.
        return calculation->solveSd(range, mean, error) ? range : result;
    }
    return result;
}

CEntity COBTable::GetTable(const wchar_t* author, int index) const
{
    const CEntity* root = author ? Root(author) : nullptr;
    if (!root)
        return CEntity();
    // The type test stands before the index, so the index counts tables of this kind and not all
    // children of the document.
    return root->Query(L"*[@type = \"%s\"][%d]", Kind(), index);
}

CString COBTable::GetAuthor(const CEntity& table)
{
    // The author is an attribute of the document element above the table. It is returned as
    // written, while GetAuthors lists the keys without spaces.
    return CString(table.GetParent().GetAttribute(L"author", L""));
}

void COBTable::GetAuthors(CStringArray& out) const
{
    for (const auto& entry : m_authors)
        out.push_back(CString(entry.first));
}

void COBTable::GetAuthorsByMmt(const CString& measurement, CStringArray& out) const
{
    const std::wstring wanted = upper(measurement.str());
    for (const auto& [author, root] : m_authors)
        for (const CEntity& table : children(*root)) {
            const bool age = table.GetAttribute(L"type", L"") == L"age";
            // This is a substring match, wider than the one in GetTable: "AC" also finds "HC/AC".
            // An author is added once for each matching table and can appear repeatedly.
            if (age == m_age && upper(table.GetAttribute(L"name", L"")).find(wanted) != std::wstring::npos)
                out.push_back(CString(author));
        }
}

void COBTable::GetMeasurements(const CString& author, CStringArray& out) const
{
    const CEntity* root = Root(author.str());
    if (!root)
        return;
    for (const CEntity& table : children(*root)) {
        const bool age = table.GetAttribute(L"type", L"") == L"age";
        if (age != m_age)
            continue;
        const std::wstring names = table.GetAttribute(L"name", L"");
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = names.find(L',', start);
            // A table named "BPD,HC" adds two entries. The pieces are not trimmed, so a blank
            // after a comma stays in the entry.
            out.push_back(CString(names.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)));
            if (comma == std::wstring::npos)
                break;
            start = comma + 1;
        }
    }
}

CString COBTable::GetReference(const CString& author, const CString& measurement) const
{
    return GetReference(GetTable(measurement.str().c_str(), author.str().c_str(), CValue(0, CValue::UNIT_NONE)));
}

CString COBTable::GetReference(const CEntity& table)
{
    // "N/A" marks a missing table; a table that has no source text gives an empty string instead.
    if (!table.IsValid())
        return CString(L"N/A");
    return CString(table.Query(L"source").GetText(L""));
}

int COBTable::IsTableHidden(const wchar_t* author, const wchar_t* measurement) const
{
    const CEntity table = GetTable(measurement, author, CValue(0, CValue::UNIT_NONE));
    // A table that does not exist counts as hidden, so callers need no separate check for it.
    return !table.IsValid() || table.GetAttribute(L"hide", L"false") == L"true";
}

double COBTable::SolveFormula(const std::wstring& formula, double x)
{
    std::wstring text = formula;
    // Every bracketed tag becomes x, whatever name it holds: "2*[GA]+1" with x = 20 turns into
    // "2*20.000000+1", which is 41. The inserted number has no bracket, so each pass removes one
    // tag and the loop ends.
    for (;;) {
        const std::size_t open = text.find(L'[');
        const std::size_t close = open == std::wstring::npos ? open : text.find(L']', open);
        if (close == std::wstring::npos)
            break;
        text.replace(open, close - open + 1, format(L"%f", x));
    }
    CValue value;
    std::wstring error;
    if (!CCalculation(L"", L"", text, CValue::UNIT_NONE).solve(value, error))
        FormulaText::raise(error);
    return value.getValue();
}

double COBTable::SolveFormulaWithMultiVars(const CEntity& equation, const std::wstring& measurement, double x) const
{
    const std::wstring formula = equation.GetAttribute(L"formula", L"");
    // A single name means a single variable, which SolveFormula handles. Formulas over several
    // measurements are solved for age tables alone; for growth tables the 0 tells LookUpEquation
    // that there is no result.
    if (equation.GetAttribute(L"name", L"").find(L',') == std::wstring::npos)
        return SolveFormula(formula, x);
    if (!m_age)
        return 0.0;
    // The other variables are converted to the unit of the input element, the same one x is
    // already in.
    const CValue::UnitType unit = unitOf(equation.Query(L"input"), L"unit");
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    std::wstring text;
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = formula.find(L'[', position);
        const std::size_t close = open == std::wstring::npos ? open : formula.find(L']', open);
        if (close == std::wstring::npos)
            break;
        text += formula.substr(position, open - position);
        const std::wstring tag = formula.substr(open, close - open + 1);
        // The variable is the part after the last dot, or the whole tag without its brackets:
        // "[X.HC]" and "[HC]" both give "HC".
        const std::size_t dot = tag.rfind(L'.');
        const std::size_t start = dot == std::wstring::npos ? 1 : dot + 1;
        const std::wstring variable = tag.substr(start, tag.size() - start - 1);
        double value = x;
        if (variable != measurement)
            value = collection ? inUnit(collection->CalculateMethodValue(CString(variable), 1), unit) : 0.0;
        // An input not measured yet stays a tag and is read from the stack.
        text += value == 0.0 && variable != measurement ? tag : format(L"%f", value);
        position = close + 1;
    }
    text += formula.substr(position);
    CValue value;
    std::wstring error;
    // A failure is returned as 0 and not raised, unlike in SolveFormula; LookUpEquation reads it
    // as no result.
    return CCalculation(L"", L"", text, CValue::UNIT_NONE).solve(value, error) ? value.getValue() : 0.0;
}

// Writes the table as an XML file of the opposite type, with the spread moved from the output
// column to the input column. Returns 1 once the file is saved, and 0 when the entry is not a
// point table or saving fails.
int COBTable::GenerateReverseLookupTable(const CString& author, const CString& measurement) const
{
    HiResTimer timer;
    timer.start();
    const CEntity table = GetTable(measurement.str().c_str(), author.str().c_str(), CValue(0, CValue::UNIT_NONE));
    if (table.GetNodeName() != L"table" || table.GetAttribute(L"type", L"") == L"none")
        return 0;
    const bool growth = table.GetAttribute(L"type", L"") == L"growth";
    const bool stddev = table.GetAttribute(L"range", L"") == L"stddev";
    CEntity document(L"table");
    for (const wchar_t* name : {L"name", L"unit", L"ageunit", L"range"})
        if (table.HasAttribute(name))
            document.SetAttribute(name, table.GetAttribute(name, L""));
    document.SetAttribute(L"type", growth ? L"age" : L"growth");
    // The scale has to go along with the range, because LookUpTable rejects a table that names a
    // range without it.
    for (const wchar_t* name : stddev ? std::vector<const wchar_t*>{L"stddevrange"}
                                      : std::vector<const wchar_t*>{L"lowpercent", L"highpercent"})
        if (table.HasAttribute(name))
            document.SetAttribute(name, table.GetAttribute(name, L""));
    const CEntity data = table.Query(L"data");
    CEntity reversed = document.CreateChild(L"data", nullptr, CEntityValue());
    const wchar_t* inColumn = growth ? L"ga" : L"mmt";
    const wchar_t* outColumn = growth ? L"mmt" : L"ga";
    for (const CEntity& point : children(data)) {
        const double x = column(point, inColumn);
        const double y = column(point, outColumn);
        const double sd = column(point, L"sd");
        // Both ends of the spread are in the unit of y. For y = 50 and sd = 5 they are 45 and 55;
        // if these correspond to 19 and 21 in the other column, s is 1. A point with no resulting
        // spread is left out.
        const double lowEnd = stddev ? y - sd : column(point, L"low");
        const double highEnd = stddev ? y + sd : column(point, L"high");
        const double s = GetReverseSD(data, lowEnd, highEnd);
        if (s == 0.0)
            continue;
        CEntity added = reversed.CreateChild(L"point", nullptr, CEntityValue());
        added.SetValue(inColumn, CEntityValue(x));
        added.SetValue(outColumn, CEntityValue(y));
        if (stddev) {
            added.SetValue(L"sd", CEntityValue(format(L"%.3f", s)));
        } else {
            added.SetValue(L"low", CEntityValue(format(L"%.3f", x - s)));
            added.SetValue(L"high", CEntityValue(format(L"%.3f", x + s)));
        }
    }
    const std::wstring file =
        kvzPath::getPath(kvzPath::Dump, withoutSpaces(author.str()) + L"_" + measurement.str() + L".xml");
    // A directory that cannot be made is not reported here, because Save then fails and the method
    // returns 0.
    std::error_code ignored;
    std::filesystem::create_directories(platform::toPath(file).parent_path(), ignored);
    if (!document.Save(file.c_str()))
        return 0;
    std::printf("GenerateReverseLookupTable %ls elapsed %dmsec.\n", file.c_str(),
                static_cast<int>(timer.end()));
    return 1;
}

double COBTable::Phi(double x)
{
    // Abramowitz and Stegun 26.2.17.
    constexpr double p = 0.2316419;
    constexpr double b[] = {0.319381530, -0.356563782, 1.781477937, -1.821255978, 1.330274429};
    const double a = std::abs(x);
    const double t = 1.0 / (1.0 + p * a);
    const double density = std::exp(-a * a / 2.0) / std::sqrt(2.0 * M_PI);
    const double tail = density * t * (b[0] + t * (b[1] + t * (b[2] + t * (b[3] + t * b[4]))));
    // The polynomial gives the upper tail for a non-negative argument, hence the absolute value
    // above. Symmetry supplies the other side: the tail at 2 is about 0.023, so Phi(2) is about
    // 0.977 and Phi(-2) about 0.023.
    return x > 0.0 ? 1.0 - tail : tail;
}

double COBTable::Quantile(double p)
{
    // Acklam's rational approximation.
    constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                            1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                            6.680131188771972e+01,  -1.328068155288572e+01};
    constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                            -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                            3.754408661907416e+00};
    constexpr double low = 0.02425;
    constexpr double high = 1.0 - low;
    // The inverse of Phi has no finite value at 0 or 1, so these, anything outside and NaN return
    // 0.
    if (!(p > 0.0 && p < 1.0))
        return 0.0;
    // The outer 2.425 percent on each side need their own formula. The upper side is computed from
    // 1 - p and negated, so the two mirror each other. Probabilities such as 0.05 or 0.95 fall in
    // the central part below and give about -1.645 and 1.645.
    if (p < low || p > high) {
        const double q = std::sqrt(-2.0 * std::log(p < low ? p : 1.0 - p));
        const double z = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
                         ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
        return p < low ? z : -z;
    }
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
}
