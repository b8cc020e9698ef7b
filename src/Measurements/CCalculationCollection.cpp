/*
 * Loads the calculations from the settings XML into a map that owns them, and answers which of
 * them depend on a given text. Load replaces the whole content, so pointers lent earlier by Find
 * or the Get methods must not be used after it; a changed generation() tells a holder of such
 * pointers that this happened. Destruction and reloading both go through clear.
 */
#include "Measurements/CCalculationCollection.h"

#include "Measurements/CCalculation.h"
#include "foundation/CEntity.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// A follicle's tags name it as FOLLICLE_F1.<item>: the text must be followed
// by the dot, or follicle 1 would also find follicle 10.
bool readsText(const std::wstring& formula, const std::wstring& text)
{
    const bool follicle = text.find(L"FOLLICLE_F") != std::wstring::npos;
    for (std::size_t at = formula.find(text); at != std::wstring::npos; at = formula.find(text, at + 1)) {
        if (!follicle)
            return true;
        const std::size_t next = at + text.size();
        if (next < formula.size() && formula[next] == L'.')
            return true;
    }
    return false;
}

// The atomic increment gives concurrent callers different numbers. The first number handed out is
// 1.
std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> generations{0};
    return ++generations;
}

} // namespace

CCalculationCollection::CCalculationCollection() : m_generation(nextGeneration()) {}

CCalculationCollection::~CCalculationCollection()
{
    clear();
}

void CCalculationCollection::clear()
{
    for (auto& entry : m_calculations)
        delete entry.second;
    m_calculations.clear();
}

void CCalculationCollection::Load()
{
    clear();
    m_generation = nextGeneration();
    const std::wstring path = kvzPath::getPath(kvzPath::Settings, L"calculations.xml");
    const CEntity root(path.c_str(), L"calculations", 0);
    CEntity child = root.GetFirstChildEntity();
    // The loop relies on GetNextSiblingEntity moving child itself on to the next entry.
    for (bool more = child.IsValid() != 0; more; more = child.GetNextSiblingEntity() != 0) {
        auto calculation = std::make_unique<CCalculation>(child);
        const std::wstring id = calculation->getId();
        // For a repeated id emplace inserts nothing, so the unique_ptr keeps the duplicate and
        // deletes it at the end of the pass. Ownership goes to the map only after a successful
        // insertion.
        if (m_calculations.emplace(id, calculation.get()).second)
            calculation.release();
    }
    // Runs after the loop, so every validate call finds the map already complete.
    for (auto& entry : m_calculations)
        entry.second->validate();
}

int CCalculationCollection::Find(const std::wstring& text, std::vector<CCalculation*>& found) const
{
    found.clear();
    for (const auto& [id, calculation] : m_calculations) {
        if (readsText(calculation->getCalculation(), text))
            found.push_back(calculation);
    }
    // The list grows while it is walked, hence an index, which survives the reallocation of
    // push_back. If A reads the text, B reads A and C reads B, the result is A, B, C. The search
    // below admits each calculation once, so formulas that read each other still come to an end.
    for (std::size_t next = 0; next < found.size(); ++next) {
        const std::wstring& id = found[next]->getId();
        for (const auto& [otherId, calculation] : m_calculations) {
            if (calculation->getCalculation().find(id) != std::wstring::npos &&
                std::find(found.begin(), found.end(), calculation) == found.end())
                found.push_back(calculation);
        }
    }
    return static_cast<int>(found.size());
}

void CCalculationCollection::GetEFWCalculations(CalculationMap& out) const
{
    for (const auto& [id, calculation] : m_calculations) {
        if (calculation->isEFW())
            out.emplace(id, calculation);
    }
}

void CCalculationCollection::GetRatioCalculations(CalculationMap& out) const
{
    for (const auto& [id, calculation] : m_calculations) {
        if (calculation->isRatio())
            out.emplace(id, calculation);
    }
}
