/*
 * Caches the results of calculations in three maps: whole series, values tied to one column, and
 * values that hold in every column from 0 on. Beside them lies a snapshot of what the results were
 * computed from: the collection and its generation, the study inputs and the value stack.
 * clearIfChanged compares that snapshot with the application's present state and, on any
 * difference, empties the maps and takes a new one. It has to run before kept results are read,
 * since the lookups themselves check nothing.
 */
#include "Measurements/KeptCalculations.h"

#include "Measurements/CCalculationCollection.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/StudyInput.h"

#include <algorithm>

namespace {

// The study's inputs as the formulas read them.
std::vector<std::tuple<std::wstring, double, CValue::UnitType>> studyInputsOf(const CMeasurementCollection* collection)
{
    std::vector<std::tuple<std::wstring, double, CValue::UnitType>> inputs;
    if (collection)
        for (const auto& [name, value] : collection->GetStudyInput().values())
            inputs.emplace_back(name, value.getValue(), value.getUnit());
    return inputs;
}

bool sameStudyInputs(const CMeasurementCollection* collection,
                     const std::vector<std::tuple<std::wstring, double, CValue::UnitType>>& taken)
{
    // Without a collection there are no inputs, which matches only a snapshot that has none
    // either.
    if (!collection)
        return taken.empty();
    const auto& inputs = collection->GetStudyInput().values();
    // The sizes are compared first because std::equal is given no end for taken. Entries are
    // compared by position.
    return inputs.size() == taken.size() &&
           std::equal(inputs.begin(), inputs.end(), taken.begin(), [](const auto& input, const auto& kept) {
               return input.first == std::get<0>(kept) && input.second.getValue() == std::get<1>(kept) &&
                      input.second.getUnit() == std::get<2>(kept);
           });
}

} // namespace

KeptCalculations::KeptCalculations() = default;

KeptCalculations::~KeptCalculations() = default;

// Copies whatever describes compares later, so a field added here needs its comparison there. For
// a null pointer the defaults stay, and describes then looks at key and pointer alone.
KeptCalculations::Measured::Measured(const std::wstring& stackKey, const CMeasurementValue* stacked)
    : key(stackKey), value(stacked), fetus(0), null(false), calculated(false), ownFetus(-1), ownColumn(-1), number(0.0),
      unit(CValue::UNIT_UNKNOWN)
{
    if (!stacked)
        return;
    id = stacked->getId();
    itemId = stacked->getToolItem().getId();
    name = stacked->getName();
    mapId = stacked->getMapId();
    fetus = stacked->getFetus();
    null = stacked->isNull();
    // A result that is a calculation is solved when it is read, so it is
    // its formula that is compared, not its value.
    const CValueVariant& variant = stacked->getValueVariant();
    calculated = variant.isCalc();
    ownFetus = variant.getFetus();
    ownColumn = variant.getColumn();
    if (const CCalculation* calculation = variant.getCalculation()) {
        formula = calculation->getCalculation();
        unit = calculation->getUnit();
    } else {
        const CValue plain = stacked->getValue();
        number = plain.getValue();
        unit = plain.getUnit();
    }
}

// The kept pointer is only compared, never followed, so the value it pointed to may be gone by
// now. A new value at the same address is told apart by the copied fields.
bool KeptCalculations::Measured::describes(const std::wstring& stackKey, const CMeasurementValue* stacked) const
{
    if (stacked != value || stackKey != key)
        return false;
    if (!stacked)
        return true;
    const CValueVariant& variant = stacked->getValueVariant();
    const CCalculation* calculation = variant.getCalculation();
    if (stacked->getId() != id || stacked->getToolItem().getId() != itemId || stacked->getName() != name ||
        stacked->getMapId() != mapId || stacked->getFetus() != fetus || stacked->isNull() != null ||
        variant.isCalc() != calculated || variant.getFetus() != ownFetus || variant.getColumn() != ownColumn)
        return false;
    if (calculation)
        return calculation->getCalculation() == formula && calculation->getUnit() == unit;
    const CValue plain = stacked->getValue();
    // A NaN equals nothing, itself included, so a NaN on the stack makes each comparison report a
    // change.
    return plain.getValue() == number && plain.getUnit() == unit;
}

std::size_t KeptCalculations::KeyHash::operator()(const Key& key) const
{
    // The casts to 32 bits stop a negative number from spreading its sign bits into the other
    // half: fetus 1 and column -1 give 0x00000001FFFFFFFF.
    const std::uint64_t both = (std::uint64_t{static_cast<std::uint32_t>(key.fetus)} << 32) |
                               static_cast<std::uint32_t>(key.column);
    const std::size_t numbers = std::hash<std::uint64_t>{}(both);
    return std::hash<std::wstring>{}(key.calculation) ^ (numbers + 0x9e3779b97f4a7c15ULL + (numbers << 6));
}

// The pointer leads into the map. It survives later insertions, but not clear.
KeptCalculations::Series* KeptCalculations::series(const std::wstring& calculation, int fetus)
{
    const auto found = m_series.find({calculation, fetus, kAllColumns});
    return found == m_series.end() ? nullptr : &found->second;
}

KeptCalculations::Series& KeptCalculations::keepSeries(const std::wstring& calculation, int fetus,
                                                        std::vector<double> values)
{
    // An existing entry is overwritten, and its statistics go because they were taken from the old
    // values.
    Series& kept = m_series[{calculation, fetus, kAllColumns}];
    kept.values = std::move(values);
    kept.statistics.clear();
    return kept;
}

std::optional<KeptCalculations::Current> KeptCalculations::current(const std::wstring& calculation, int fetus,
                                                                  int column) const
{
    // Column -1 skips this map, since a value found without a column may differ from the one
    // shared by the real columns.
    if (column >= 0) {
        const auto found = m_inEveryColumn.find({calculation, fetus, kAllColumns});
        if (found != m_inEveryColumn.end())
            return Current{found->second, false};
    }
    const auto found = m_current.find({calculation, fetus, column});
    if (found == m_current.end())
        return std::nullopt;
    return found->second;
}

void KeptCalculations::keepCurrent(const std::wstring& calculation, int fetus, int column, Current current)
{
    // A value solved in column 3 without reading the column is stored once and then answers for
    // columns 0 or 7 as well. One that read it, or was solved without a column, answers only for
    // the column it was solved in.
    if (column >= 0 && !current.readsColumn)
        m_inEveryColumn.insert_or_assign({calculation, fetus, kAllColumns}, current.value);
    else
        m_current.insert_or_assign({calculation, fetus, column}, current);
}

void KeptCalculations::clear()
{
    m_series.clear();
    m_current.clear();
    m_inEveryColumn.clear();
    // Makes the next clearIfChanged take a fresh snapshot even if nothing has changed meanwhile.
    m_inputsTaken = false;
    m_measured.clear();
    m_studyInputs.clear();
}

void KeptCalculations::clearIfChanged()
{
    if (m_inputsTaken && inputsUnchanged())
        return;
    // clear comes first, as it would wipe the snapshot that takeInputs makes.
    clear();
    takeInputs();
}

bool KeptCalculations::inputsUnchanged() const
{
    const CMeasurementsApp& app = CMeasurementsApp::instance();
    // The generation catches changed calculations within the same collection, which the address
    // alone would not show.
    if (app.m_collection != m_collection ||
        (app.m_collection && app.m_collection->m_calculations.generation() != m_calculations))
        return false;
    if (!sameStudyInputs(app.m_collection, m_studyInputs))
        return false;
    const auto& stack = app.m_valueStack;
    // Equal sizes keep the index below within both lists. The order of the stack matters too, as
    // entries are compared pairwise.
    if (stack.size() != m_measured.size())
        return false;
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (!m_measured[i].describes(stack[i].first, stack[i].second))
            return false;
    return true;
}

void KeptCalculations::takeInputs()
{
    const CMeasurementsApp& app = CMeasurementsApp::instance();
    m_collection = app.m_collection;
    // Without a collection the generation is 0, but it is then not compared.
    m_calculations = app.m_collection ? app.m_collection->m_calculations.generation() : 0;
    m_studyInputs = studyInputsOf(app.m_collection);
    m_measured.clear();
    m_measured.reserve(app.m_valueStack.size());
    for (const auto& [key, value] : app.m_valueStack)
        m_measured.emplace_back(key, value);
    m_inputsTaken = true;
}
