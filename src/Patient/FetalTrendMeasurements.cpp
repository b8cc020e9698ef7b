/*
 * Builds the rows of the trend measurement list and reads and writes their values. The constructor
 * fills a map keyed by item name from the trendable items of the measurement collection; a row
 * index is a position in that map's order, which row() turns into an entry or null. Reading looks
 * the item up on the collection's shared value stack and lets a calculation average it for
 * m_fetus; writing replaces that fetus's entries on the same stack. SetFetus therefore has to come
 * before reads and writes meant for another fetus.
 */
#include "Patient/FetalTrendMeasurements.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"
#include "Patient/Patient.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr std::array<ListColumnSpec, 2> kTrendMeasurementColumns = {{
    {"patient.fetaltrenddlg.measurements", 100, 0, 0},
    {"patient.fetaltrenddlg.value", 75, 1, 1},
}};

// A new value key: the GUID without its braces, empty when none was had.
std::wstring newValueKey()
{
    const std::wstring guid = Patient::GenerateGuidID();
    // The size check covers both the start at 1 and the subtraction: "{12}" has size 4 and gives
    // substr(1, 2), which is "12", while two characters or fewer leave nothing between the braces.
    return guid.size() > 2 ? guid.substr(1, guid.size() - 2) : std::wstring();
}

} // namespace

// Walks packages, measurements and items and keeps copies, as a Row is a pair of values and the
// local package ends with each pass. emplace does not replace an entry, so of several trendable
// items with one name the first one met stays.
CFetalTrendDlg::CMeasurementsProvider::CMeasurementsProvider()
{
    CMeasurementCollection* collection = CMeasurementCollection::getCollection();
    if (!collection)
        return;
    for (int p = 0; p < collection->m_packages.GetPackageCount(); ++p) {
        const CPackage package = collection->m_packages.GetPackage(p);
        for (int m = 0; m < package.GetMmtCount(); ++m) {
            const CMeasurementDescriptor* descriptor = package.GetMeasurement(m);
            if (!descriptor)
                continue;
            for (const CToolItem& item : descriptor->getItems()) {
                if (item.isTrendable())
                    m_rows.emplace(item.getName(), Row(*descriptor, item));
            }
        }
    }
    // Added after the walk, these two rows take effect only where no trendable item of the
    // collection already has the name.
    addOwnRow(L"EFW", L"EARLYOB_FETAL_BIOMETRY_EFW", L"28", L"g", 2);
    addOwnRow(L"GA", L"OB_GA", L"1", L"d", 0);
}

// Makes a row that needs no package: a trendable item, plus a descriptor built from an in-memory
// record. The record's root and its single item child carry the same name and id, and both are
// filled before the descriptor is constructed from the root.
void CFetalTrendDlg::CMeasurementsProvider::addOwnRow(const wchar_t* name, const wchar_t* id, const wchar_t* appId,
                                                       const wchar_t* unit, unsigned precision)
{
    CToolItem item(name, name, CValue::UnitFromString(unit), true);
    item.setTrendable(true);
    item.setPrecision(precision);
    CEntity measurement(L"measurement");
    CEntity root = measurement.GetRoot();
    root.SetAttribute(L"name", name);
    root.SetAttribute(L"id", id);
    root.SetAttribute(L"type", L"21,20");
    const CEntity element(L"item", root);
    element.SetAttribute(L"name", name);
    element.SetAttribute(L"id", id);
    element.SetAttribute(L"appId", appId);
    element.SetAttribute(L"unit", unit);
    element.SetAttribute(L"visible", 1);
    m_rows.emplace(name, Row(CMeasurementDescriptor(root), item));
}

const CFetalTrendDlg::CMeasurementsProvider::Row* CFetalTrendDlg::CMeasurementsProvider::row(int index) const
{
    // The check comes first because std::next must not step past the end of the map. The step is
    // linear in the index, and the pointer stays good since map entries do not move when others
    // are added.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &std::next(m_rows.begin(), index)->second;
}

const CToolItem* CFetalTrendDlg::CMeasurementsProvider::GetItem(int index) const
{
    const Row* found = row(index);
    return found ? &found->second : nullptr;
}

IndexValue CFetalTrendDlg::CMeasurementsProvider::GetValue(int index, const IndexValue& column) const
{
    const Row* found = row(index);
    if (!found)
        return {};
    if (column.integer() == 0)
        return found->second.getName();
    if (column.integer() != 1)
        return {};
    std::wstring text;
    // The number is shown only when the calculation left no text: a text containing "INF:" gives
    // an empty cell, another text is shown as it stands, and an empty one lets the value be
    // formatted with the item's precision.
    const CValue value = GetMeasurementValue(index, text);
    if (text.find(L"INF:") != std::wstring::npos)
        return L"";
    if (!text.empty())
        return text;
    return value.format(static_cast<unsigned>(found->second.getPrecision()), true);
}

std::wstring CFetalTrendDlg::CMeasurementsProvider::GetFieldName(unsigned column) const
{
    if (column == 0)
        return L"Measurement";
    return column == 1 ? L"Value" : L"";
}

int CFetalTrendDlg::CMeasurementsProvider::GetFieldOrdinal(const std::wstring& name) const
{
    // The loop ends at the first empty column name, so GetFieldName must return an empty text past
    // the last column. "Value" is found at 1; an unknown name runs to column 2 and gives -1.
    for (unsigned column = 0;; ++column) {
        const std::wstring field = GetFieldName(column);
        if (field.empty())
            return -1;
        if (field == name)
            return static_cast<int>(column);
    }
}

CValue CFetalTrendDlg::CMeasurementsProvider::GetMeasurementValue(int index, std::wstring& text) const
{
    const Row* found = row(index);
    text.clear();
    if (!found)
        return CValue(0.0, CValue::UNIT_UNKNOWN);
    const CToolItem& item = found->second;
    // Stays the answer, zero in the item's unit with an empty text, when the stack holds nothing
    // under the item's name.
    CValue result(0.0, item.getUnit());
    if (!CMeasurementCollection::getCollection())
        return result;
    const auto& stack = CMeasurementCollection::GetStack();
    // Compares names alone, so the entry found may belong to another fetus. It only supplies the
    // measurement id for the tag; the fetus is chosen by m_fetus in solve.
    const auto value = std::find_if(stack.begin(), stack.end(), [&item](const auto& entry) {
        return entry.second && entry.second->getName() == item.getName();
    });
    if (value == stack.end())
        return result;
    const std::wstring tag =
        CCalculation::createMeasurementTag(value->second->getId(), item.getName(), L"AVG", item.getUnit(), -1, -1);
    const CCalculation average(L"custom_calc", L"custom_calc", tag, item.getUnit());
    average.solve(result, text, m_fetus, -1);
    return result;
}

void CFetalTrendDlg::CMeasurementsProvider::SetValue(int index, const CValue& value)
{
    const Row* found = row(index);
    if (!found || !CMeasurementCollection::getCollection())
        return;
    const auto& [descriptor, item] = *found;
    auto& stack = CMeasurementCollection::GetStack();
    const int fetus = m_fetus;
    // The stack holds raw pointers, so the predicate deletes each matching value itself before the
    // entry is dropped. Null entries, other items and other fetuses stay: with fetus 1 set and
    // entries of this item for fetuses 0, 1 and 1, two go and one remains.
    stack.erase(std::remove_if(stack.begin(), stack.end(),
                               [&item = item, fetus](const auto& entry) {
                                   if (!entry.second || entry.second->getName() != item.getName() ||
                                       static_cast<int>(entry.second->getFetus()) != fetus)
                                       return false;
                                   delete entry.second;
                                   return true;
                               }),
                stack.end());
    // Has to follow the removal, which would otherwise delete the new value too, as it has the
    // same item name and fetus.
    stack.emplace_back(newValueKey(), new CMeasurementValue(descriptor.getId(), CValueVariant(value), item, descriptor,
                                                            -1, static_cast<unsigned>(m_fetus)));
}

CFetalTrendDlg::CMeasurementsCustomizer::CMeasurementsCustomizer()
    : CQueueListCustomizer(kTrendMeasurementColumns.data(), kTrendMeasurementColumns.size(), L"TrendMmtColumns")
{
}

std::wstring CFetalTrendDlg::CMeasurementsCustomList::GetEmptyText() const
{
    return GetStr("patient.fetaltrenddlg.notrendablemmts").str();
}
