#include "Measurements/KeptCalculations.h"

#include "Measurements/CCalculationCollection.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/StudyInput.h"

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

} // namespace

KeptCalculations::KeptCalculations() = default;

KeptCalculations::~KeptCalculations() = default;

KeptCalculations::Measured::Measured(const std::wstring& stackKey, const CMeasurementValue* stacked)
    : key(stackKey), value(stacked), fetus(0), null(false), type(0), ownFetus(-1), ownColumn(-1), number(0.0),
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
    type = variant.getType();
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

KeptCalculations::Series* KeptCalculations::series(const std::wstring& calculation, int fetus)
{
    const auto found = m_series.find({calculation, fetus});
    return found == m_series.end() ? nullptr : &found->second;
}

KeptCalculations::Series& KeptCalculations::keepSeries(const std::wstring& calculation, int fetus,
                                                        std::vector<double> values)
{
    Series& kept = m_series[{calculation, fetus}];
    kept.values = std::move(values);
    kept.statistics.clear();
    return kept;
}

std::optional<KeptCalculations::Current> KeptCalculations::current(const std::wstring& calculation, int fetus,
                                                                  int column) const
{
    if (column >= 0) {
        const auto found = m_inEveryColumn.find({calculation, fetus});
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
    if (column >= 0 && !current.readsColumn)
        m_inEveryColumn.insert_or_assign({calculation, fetus}, current.value);
    else
        m_current.insert_or_assign({calculation, fetus, column}, current);
}

void KeptCalculations::clear()
{
    m_series.clear();
    m_current.clear();
    m_inEveryColumn.clear();
    m_inputsTaken = false;
    m_measured.clear();
    m_studyInputs.clear();
}

void KeptCalculations::clearIfChanged()
{
    if (m_inputsTaken && inputsUnchanged())
        return;
    clear();
    takeInputs();
}

bool KeptCalculations::inputsUnchanged() const
{
    const CMeasurementsApp& app = CMeasurementsApp::instance();
    if (app.m_collection != m_collection ||
        (app.m_collection && app.m_collection->m_calculations.generation() != m_calculations))
        return false;
    if (studyInputsOf(app.m_collection) != m_studyInputs)
        return false;
    const auto& stack = app.m_valueStack;
    if (stack.size() != m_measured.size())
        return false;
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (!(Measured(stack[i].first, stack[i].second) == m_measured[i]))
            return false;
    return true;
}

void KeptCalculations::takeInputs()
{
    const CMeasurementsApp& app = CMeasurementsApp::instance();
    m_collection = app.m_collection;
    m_calculations = app.m_collection ? app.m_collection->m_calculations.generation() : 0;
    m_studyInputs = studyInputsOf(app.m_collection);
    m_measured.clear();
    m_measured.reserve(app.m_valueStack.size());
    for (const auto& [key, value] : app.m_valueStack)
        m_measured.emplace_back(key, value);
    m_inputsTaken = true;
}
