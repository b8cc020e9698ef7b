/*
 * Registers five text-argument functions with a muParser parser and evaluates them against the
 * application's shared state. CGA, SimpBiPlane and FollicleVol split their argument at the first
 * comma; Count takes it whole as a tag, and EFW ignores it. Measured numbers come from the value
 * stack through MeasurementTagValue, while EFW and the default form of CGA solve a calculation
 * whose id is read from the author table. Failures leave as parser errors, so a caller outside a
 * parser evaluation has to catch them too.
 */
#include "Measurements/FormulaFunctions.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/COBTable.h"
#include "Measurements/FormulaText.h"
#include "Measurements/MeasurementTagValue.h"
#include "Presets/CXMLSettings.h"
#include "commonui/LocalizedText.h"
#include "platform/Utf8.h"

#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <numeric>

namespace {

[[noreturn]] void raiseKey(const char* key)
{
    FormulaText::raise(GetStr(key).str());
}

int currentFetus()
{
    return CMeasurementsApp::instance().m_parserMgr.getFetus();
}

// The calculation that an author-table setting names, solved; the collection
// holds the calculations, so without one the setting names nothing.
double solveChosen(const std::wstring& setting, const char* unsetKey, const char* missingKey)
{
    const std::wstring id = CXMLSettings::GetAuthorTableValue(CString(setting), CString()).str();
    if (id.empty())
        raiseKey(unsetKey);
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    // Both a missing collection and an unknown id end in the same text, with the id filled in.
    if (!collection)
        FormulaText::raise(GetStr(missingKey, id).str());
    return MeasurementTagValue::solveOrRaise(MeasurementTagValue::findCalculation(*collection, id, missingKey));
}

// A tool's current value of one item, in centimetres.
double currentInCm(const std::wstring& tool, const std::wstring& item)
{
    // The item in second makes evaluate read the value stack; with an empty one it would look for
    // a calculation called tool.
    MeasurementTag tag;
    tag.first = tool;
    tag.second = item;
    tag.unit = CValue::UNIT_CM;
    return MeasurementTagValue::evaluate(tag);
}

} // namespace

namespace FormulaFunctions {

// muParser matches these names exactly, case included, so a formula has to write Count and not
// count.
void define(mu::Parser& parser)
{
    // The results depend on the value stack, so no call may be folded into a
    // constant when the expression is compiled.
    parser.DefineFun("CGA", &CGA, false);
    parser.DefineFun("EFW", &EFW, false);
    parser.DefineFun("Count", &Count, false);
    parser.DefineFun("SimpBiPlane", &SimpBiPlane, false);
    parser.DefineFun("FollicleVol", &FollicleVol, false);
}

double Count(const char* text)
{
    const MeasurementTag tag = CCalculation::splitMeasurementTag(platform::fromUtf8(text));
    const int fetus = currentFetus();
    int count = 0;
    for (const auto& entry : CMeasurementsApp::instance().m_valueStack) {
        const CMeasurementValue& value = *entry.second;
        // Only the result's name is compared with the tag's second part, not the tool item's id as
        // namesItem also does. Null results are counted as well.
        if (FormulaText::equalNoCase(value.getId(), tag.first) && FormulaText::equalNoCase(value.getName(), tag.second) &&
            MeasurementTagValue::matchesFetus(value, fetus))
            ++count;
    }
    return count;
}

// Gives factor * mean³ over the measured values. With the factor 0.5 and the values 10, 12 and 14
// the mean is 12 and the result 0.5 * 1728 = 864.
double FollicleVol(const char* text)
{
    const std::wstring argument = platform::fromUtf8(text);
    const std::size_t comma = argument.find(L',');
    const std::wstring factorText = argument.substr(0, comma);
    const std::wstring tagText = comma == std::wstring::npos ? argument : argument.substr(comma + 1);
    const double factor = std::wcstod(factorText.c_str(), nullptr);
    const MeasurementTag tag = CCalculation::splitMeasurementTag(tagText);

    std::vector<double> values;
    // collectMeasured leaves out null results that Count includes, so values can still be empty
    // after a nonzero count.
    if (Count(platform::toUtf8(tagText).c_str()) != 0)
        values = MeasurementTagValue::collectMeasured(tag, currentFetus(), false).values;
    // Calling useColumn instead of getColumn notes the column as read, which keeps a calculation
    // built on this result from being reused for other columns.
    const int column = CMeasurementsApp::instance().m_parserMgr.useColumn();
    // Column 2 needs at least three values, although the mean is then taken over all of them.
    // Without a column (-1) one value is enough, and the test for empty also guards the division
    // below.
    if (values.empty() || static_cast<int>(values.size()) < column + 1)
        raiseKey("mmt.warn.badcount");
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    return factor * mean * mean * mean;
}

double EFW(const char*)
{
    return solveChosen(L"OB_EFW_ID", "mmt.warn.nodefaultefw", "mmt.warn.noefwtag");
}

// Takes "table.parameter,formula" and looks the formula's value up in that table, giving days. The
// table name Default stands for a setting: "Default.BPD" alone solves the calculation named by
// OB_CALC_BPD, whereas with a formula the same setting supplies the table's name.
double CGA(const char* text)
{
    const std::wstring argument = platform::fromUtf8(text);
    const std::size_t comma = argument.find(L',');
    const std::wstring reference = argument.substr(0, comma);
    const std::wstring formula = comma == std::wstring::npos ? L"" : argument.substr(comma + 1);
    const std::size_t dot = reference.find(L'.');
    if (dot == std::wstring::npos)
        FormulaText::raise(GetStr("mmt.warn.invalidtable").str() + reference + L".");
    std::wstring table = reference.substr(0, dot);
    const std::wstring parameter = reference.substr(dot + 1);
    const bool byDefault = FormulaText::equalNoCase(table, L"Default");

    // This has to come before the check for a missing formula, because Default is the one table
    // name that may stand without one.
    if (byDefault && comma == std::wstring::npos)
        return solveChosen(L"OB_CALC_" + parameter, "mmt.warn.nodefaulttag", "mmt.warn.nocgatag");
    if (comma == std::wstring::npos)
        raiseKey("mmt.warn.missingparam");
    if (byDefault) {
        table = CXMLSettings::GetAuthorTableValue(CString(L"OB_CALC_" + parameter), CString()).str();
        if (table.empty())
            raiseKey("mmt.warn.emptyfilename");
    }

    const double measured = MeasurementTagValue::solveOrRaise(CCalculation(L"", L"", formula, CValue::UNIT_NONE));
    // The solve returns a bare number, so the unit is taken from the formula's text, read as a
    // tag.
    const CValue input(measured, CCalculation::splitMeasurementTag(formula).unit);
    const COBTable* tables = CMeasurementsApp::instance().m_obTable.get();
    if (!tables || tables->GetNumAuthors() == 0)
        raiseKey("mmt.warn.noobtables");
    CValue age = tables->GetValue(parameter.c_str(), input, table.c_str(), nullptr, nullptr, false);
    // An age of 0 counts as no result and is raised with asterisks as its text.
    if (age.getValue() == 0.0)
        FormulaText::raise(L"***");
    return age.convert(CValue::UNIT_DAYS).getValue();
}

// Sums twenty disks whose two diameters come from two tools. With lengths of 8 and 7 cm a disk is
// 8 / 20 = 0.4 cm high; if the diameters are 4 and 5 cm throughout, the sum is 400 and the volume
// π/4 * 0.4 * 400, about 125.7 ml.
double SimpBiPlane(const char* text)
{
    const std::wstring argument = platform::fromUtf8(text);
    const std::size_t comma = argument.find(L',');
    if (comma == std::wstring::npos)
        raiseKey("mmt.warn.missingsimpsonparam");
    // Only the tool part of each tag is kept; the items read are fixed below as LEN and S1 to S20.
    const std::wstring toolA = CCalculation::splitMeasurementTag(argument.substr(0, comma)).first;
    const std::wstring toolB = CCalculation::splitMeasurementTag(argument.substr(comma + 1)).first;

    constexpr int kDisks = 20;
    double lengthA = 0.0;
    double lengthB = 0.0;
    double sum = 0.0;
    // Replaces whatever parser error a read raises with the one text about missing biplane
    // measurements.
    const auto readOrRaise = [](auto read) {
        try {
            read();
        } catch (const mu::ParserError&) {
            raiseKey("mmt.warn.biplanemissingmmt");
        }
    };
    readOrRaise([&] {
        // The lengths are rounded to float before they are compared, while the diameters keep
        // double precision.
        lengthA = static_cast<float>(currentInCm(toolA, L"LEN"));
        lengthB = static_cast<float>(currentInCm(toolB, L"LEN"));
    });
    const double length = std::max(lengthA, lengthB);
    // The difference is relative to the longer length: 8 and 7 give 0.125 and pass, 8 and 6 give
    // 0.25 and raise.
    if (std::abs(lengthA - lengthB) / length > 0.2)
        raiseKey("mmt.warn.biplaneover20");
    readOrRaise([&] {
        for (int disk = 1; disk <= kDisks; ++disk) {
            const std::wstring item = L"S" + std::to_wstring(disk);
            sum += currentInCm(toolA, item) * currentInCm(toolB, item);
        }
    });
    // Centimetres cubed are millilitres.
    return M_PI / 4.0 * (length / kDisks) * sum;
}

} // namespace FormulaFunctions
