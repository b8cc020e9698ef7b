// The results a tool publishes and the text shown beside the image.
#include "Measurements/CMeasurement.h"

#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/CPackage.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CCalculation.h"
#include "Measurements/MeasurementSettings.h"
#include "platform/DateTime.h"
#include "Presets/CModeVariableCollection.h"
#include "foundation/HiResTimer.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// Shared by every tool: a costly text update of one tool delays the next
// non-forced update of all of them.
struct UpdateThrottle {
    // Empty until an unforced or forced update has run; UpdateDisplay treats the empty state as
    // "start the clock now".
    std::optional<std::chrono::steady_clock::time_point> lastUpdate;
    // Compared with elapsed milliseconds. Each rebuild replaces it with its own cost plus 10.
    double minimumInterval = 50;
};

UpdateThrottle& throttle()
{
    // A function-local static gives all tools one state, created on first use.
    static UpdateThrottle state;
    return state;
}

// The value is taken by copy, so the conversion to the item's unit leaves the caller's value as it
// was.
std::wstring formatted(CValue value, const CToolItem& item)
{
    value.convert(item.getUnit());
    return value.format(static_cast<unsigned int>(item.getPrecision()), true);
}

// The application whose packages number and indent their lines.
int packageApplication(const CMeasurementDescriptor& descriptor)
{
    // A tool without a parent package yields -1, so it never takes the branch for application 2 in
    // indentFor.
    const CPackage* package = descriptor.getParentPkg();
    return package ? package->GetApp() : -1;
}

// The expected date of delivery of a pregnancy of the given age today, in
// the short date form of the user's locale.
std::wstring deliveryDate(int ageInDays)
{
    // The duration is in days and can be overridden in the user's settings. With the default of
    // 280, an age of 70 days puts the delivery 210 days from today.
    const int duration = CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"GestationalDuration", 280);
    const COleDateTime delivery = COleDateTime::GetCurrentTime() + static_cast<double>(duration - ageInDays);
    // Rebuilding the date from year, month and day drops the current time of day, which the sum
    // above carries along.
    return COleDateTime(delivery.GetYear(), delivery.GetMonth(), delivery.GetDay(), 0, 0, 0).FormatDate();
}

} // namespace

// Puts back the 50 ms interval and the empty start time. The next unforced update then only starts
// the clock and signals, while a forced one rebuilds at once.
void CMeasurement::ResetUpdateThrottle()
{
    throttle() = UpdateThrottle();
}

// Values are stored under the item's name, while callers pass the item's id. An id that matches no
// item comes back unchanged, so a caller may also pass the name itself.
std::wstring CMeasurement::itemName(const std::wstring& name) const
{
    for (const CToolItem& item : m_descriptor.getItems()) {
        if (item.getId() == name)
            return item.getName();
    }
    return name;
}

// Returns the first value of that name, or null. The pointer is the same object the value stack
// holds, so it must not be kept across a DeleteMeasurement of that name.
const CMeasurementValue* CMeasurement::GetMeasurement(const std::wstring& name) const
{
    const std::wstring wanted = itemName(name);
    for (const CMeasurementValue* value : m_values) {
        if (value && value->getName() == wanted)
            return value;
    }
    return nullptr;
}

// Returns a copy of the first item with this id. A null or unknown id gives a default item, so the
// caller can't tell a miss by a null result.
CToolItem CMeasurement::GetToolItem(const wchar_t* id) const
{
    // Comparing a std::wstring with a null pointer is undefined, so null has to be caught before
    // the loop.
    if (!id)
        return CToolItem();
    for (const CToolItem& item : m_descriptor.getItems()) {
        if (item.getId() == id)
            return item;
    }
    return CToolItem();
}

// Wraps one value as a one-element list, so single and multiple results go through the same
// matching and publishing.
void CMeasurement::SetMeasurement(const std::wstring& itemId, const CValue& value)
{
    Results results{{itemId, CValueVariant(value)}};
    SetMeasurement(results);
}

// Matches the results to the descriptor's items, overwrites values already published, publishes
// the rest and refreshes the text. The list is changed in place when signs are dropped, so the
// caller sees the absolute values afterwards.
void CMeasurement::SetMeasurement(Results& results)
{
    const CModeVariableCollection* mode = CMeasurementsApp::instance().m_activeModeVariables;
    // Vector angles keep their sign: it is the direction of the flow.
    if (mode && mode->GetAppID() == 4 && GetType() != 45) {
        for (auto& result : results)
            result.second.abs();
    }

    // Each item takes the first value of its name not taken yet, so several
    // values of one name fill the items of that name in order.
    std::vector<CMeasurementValue> fresh;
    // For items A, A, B and results A=1, A=2, B=3, the first A takes 1 and marks it, the second A
    // skips it and takes 2. Results whose name matches no item are never taken and are dropped.
    std::vector<bool> taken(results.size(), false);
    for (const CToolItem& item : m_descriptor.getItems()) {
        for (std::size_t n = 0; n < results.size(); ++n) {
            if (taken[n] || results[n].first != item.getId())
                continue;
            // The column is still -1 here. It is set only when a value is published, and assigning
            // over an existing value doesn't copy it.
            fresh.emplace_back(m_descriptor.getId(), results[n].second, item, m_descriptor, -1,
                               static_cast<unsigned int>(m_fetus));
            taken[n] = true;
            break;
        }
    }

    // Values published earlier are overwritten in place, so pointers in the stack stay valid and
    // their columns are kept. A published value without a new result keeps its old content.
    for (CMeasurementValue* existing : m_values) {
        const auto same = std::find_if(fresh.begin(), fresh.end(), [&](const CMeasurementValue& value) {
            return value.getName() == existing->getName();
        });
        if (same == fresh.end())
            continue;
        *existing = *same;
        // Removing the used entry lets the next published value of the same name pair with the
        // next result. What remains in the list afterwards has not been published yet.
        fresh.erase(same);
    }

    if (!fresh.empty()) {
        // The column is chosen once, before this tool's values enter the stack. Counting after
        // they were added would include them and move the column by one. Later results of the same
        // tool reuse the column.
        if (m_columnId == -1)
            assignColumn();
        auto& stack = CMeasurementsApp::instance().m_valueStack;
        for (const CMeasurementValue& value : fresh) {
            // One object is listed in both the value stack and m_values. DeleteMeasurement frees
            // it through the stack entry, so m_values must not delete it as well.
            auto* published = new CMeasurementValue(value);
            published->setColumnId(m_columnId);
            // Connected only on the published object, because copying a value does not carry its
            // signal connections along.
            published->m_userModifiedSignal.connect(&m_userModifiedSlot);
            stack.emplace_back(m_uniqueId, published);
            m_values.push_back(published);
        }
    }
    // Unforced, so a rapid series of results may only raise the refresh signal instead of
    // rebuilding the text.
    UpdateDisplay(false);
}

// Picks the column after the values already stacked for the same fetus. If one item has 2 earlier
// values and another has 1, the column is 2 and the second item gets one placeholder.
void CMeasurement::assignColumn()
{
    // The descriptor may list items this tool does not report itself, such as references or
    // calculations. Only those also returned by GetItems take part in the count.
    std::vector<CToolItem> ownItems;
    GetItems(ownItems);
    auto& stack = CMeasurementsApp::instance().m_valueStack;
    const auto fetus = static_cast<unsigned int>(m_fetus);
    // Null entries and values of other fetuses are left out, so each fetus has its own column
    // numbering.
    auto countWhere = [&](auto&& matches) {
        return static_cast<int>(std::count_if(stack.begin(), stack.end(), [&](const auto& entry) {
            return entry.second && entry.second->getFetus() == fetus && matches(*entry.second);
        }));
    };

    std::vector<std::pair<const CToolItem*, int>> counts;
    for (const CToolItem& item : m_descriptor.getItems()) {
        const bool own = std::any_of(ownItems.begin(), ownItems.end(),
                                     [&](const CToolItem& o) { return o.getId() == item.getId(); });
        if (!own)
            continue;
        // Earlier results of the same tool and item are counted first, placeholders included,
        // since they occupy cells too.
        int count = countWhere([&](const CMeasurementValue& v) {
            return v.getId() == m_descriptor.getId() && v.getName() == item.getName();
        });
        // With no result of its own kind, the item is counted by map id, which can match values of
        // other tools. An empty map id is excluded because it would match every value that has
        // none.
        if (count == 0 && !item.getMapId().empty())
            count = countWhere([&](const CMeasurementValue& v) { return v.getMapId() == item.getMapId(); });
        counts.emplace_back(&item, count);
    }

    // Columns start at 0, so the highest count is also the index of the next free column. Without
    // counted items the column stays 0.
    m_columnId = 0;
    for (const auto& [item, count] : counts)
        m_columnId = std::max(m_columnId, count);
    // Placeholders fill the worksheet cells of items measured less often, so
    // this tool's results all land in one column.
    for (const auto& [item, count] : counts) {
        for (int i = count; i < m_columnId; ++i) {
            // Placeholders go on the stack under this tool's unique id but not into m_values, so
            // addOwnLines does not show them. The null mark tells them from real results.
            auto* placeholder = new CMeasurementValue(m_descriptor.getId(), CValueVariant(CValue()), *item,
                                                      m_descriptor, m_columnId, fetus);
            placeholder->setNull(true);
            stack.emplace_back(m_uniqueId, placeholder);
        }
    }
}

// Accepts an item id or name and removes at most one entry from each list. A name found in neither
// changes nothing.
void CMeasurement::DeleteMeasurement(const std::wstring& name)
{
    const std::wstring wanted = itemName(name);
    const auto listed = std::find_if(m_values.begin(), m_values.end(),
                                     [&](const CMeasurementValue* value) { return value->getName() == wanted; });
    if (listed != m_values.end())
        m_values.erase(listed);
    auto& stack = CMeasurementsApp::instance().m_valueStack;
    const auto stacked = std::find_if(stack.begin(), stack.end(), [&](const auto& entry) {
        return entry.first == m_uniqueId && entry.second && entry.second->getName() == wanted;
    });
    // The stack holds plain pointers, so erasing the entry alone would not release the value.
    if (stacked != stack.end()) {
        delete stacked->second;
        stack.erase(stacked);
    }
}

// Fetus 0 gives "A " and fetus 1 gives "B ". With fewer than two fetuses the letter would tell
// nothing apart, so the prefix stays empty.
std::wstring CMeasurement::fetusPrefix() const
{
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    if (!collection || !m_descriptor.supportsFetus() || collection->GetFetusCount() < 2)
        return {};
    return std::wstring(1, static_cast<wchar_t>(L'A' + m_fetus)) + L" ";
}

// Gives either the item's index text or four blanks, so that lines without an index align under
// the one that has it.
std::wstring CMeasurement::indentFor(const CToolItem& item, bool first) const
{
    static const std::wstring kIndent = L"    ";
    const int application = packageApplication(m_descriptor);
    // In application 2 the index depends on the item id and not on its position, so the first flag
    // is ignored here.
    if (application == 2)
        return item.getId() == L"DST" || item.getId() == L"LA" ? item.getIndex() : kIndent;
    if (application == CPackage::kGeneralApplication || GetShortName() == L"D" || m_descriptor.getNumberItems())
        return first ? item.getIndex() : kIndent;
    return {};
}

// Returns whether a value exists, not whether a line was added. A hidden item with a value still
// reports true, which keeps UpdateDisplay from trying the other sources for it.
bool CMeasurement::addOwnLines(const CToolItem& item, const std::wstring& indent, const std::wstring& prefix)
{
    bool found = false;
    for (const CMeasurementValue* value : m_values) {
        if (!value || value->getName() != item.getName())
            continue;
        found = true;
        if (!item.isVisible())
            continue;
        const CValueVariant& variant = value->getValueVariant();
        const CValue solved = variant;
        // A value in error shows its error text, without unit conversion or number formatting.
        const std::wstring text = variant.hasError() ? variant.getError() : formatted(solved, item);
        m_displayLines.push_back({GetID(), {indent + prefix + item.getName() + L": " + text, false}});
    }
    return found;
}

// Shows values of another tool, named by an item id of the form "tool.name". Like addOwnLines it
// returns true for a hidden item that has values.
bool CMeasurement::addReferencedLines(const CToolItem& item, const std::wstring& indent,
                                      const std::wstring& prefix)
{
    const std::wstring& id = item.getId();
    const auto dot = id.find(L'.');
    if (dot == std::wstring::npos)
        return false;
    // The first dot splits the id: "T.a.b" refers to tool "T" and value name "a.b".
    const std::wstring tool = id.substr(0, dot);
    const std::wstring name = id.substr(dot + 1);
    const auto& stack = CMeasurementsApp::instance().m_valueStack;
    bool found = false;
    // Walks from the back, so values stacked last are listed first. Every match gets lines,
    // whichever fetus or column it belongs to.
    for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
        const CMeasurementValue* value = entry->second;
        if (!value || value->getId() != tool || value->getName() != name)
            continue;
        found = true;
        if (!item.isVisible())
            continue;
        // The indent is a line entry of its own here, unlike in addOwnLines, where it is part of
        // the text.
        m_displayLines.push_back({tool, {indent, false}});
        m_displayLines.push_back(
            {tool, {prefix + item.getName() + L": " + formatted(value->getValue(), item), false}});
    }
    return found;
}

// The last source for an item: a calculation whose key is the item's id, solved for this tool's
// fetus and column.
void CMeasurement::addCalculationLine(const CToolItem& item, const std::wstring& prefix)
{
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    // Without a column there is no set of values to solve for, so nothing shows until the tool has
    // published a result.
    if (m_columnId < 0 || !collection)
        return;
    const auto& calculations = collection->m_calculations.GetCalulations();
    const auto found = calculations.find(item.getId());
    if (found == calculations.end() || !found->second)
        return;
    const CCalculation& calculation = *found->second;
    // The item's own name takes precedence over the calculation's name as the label.
    const std::wstring label = item.getName().empty() ? calculation.getName() : item.getName();
    CValue value;
    std::wstring error;
    const bool solved = calculation.solve(value, error, m_fetus, m_columnId);
    if (solved)
        value.convert(item.getUnit());
    // A solved value equal to the default CValue adds no line. An unsolved one does only if
    // isError accepts its text, or if solve left a non-default value behind.
    if (!item.isVisible() || !(value != CValue() || (!solved && CCalculation::isError(error))))
        return;

    std::wstring text = prefix + label + L": " + (solved ? formatted(value, item) : error);
    // With label "GA(X)", mode 1 replaces the line by "EDD(X): date", since substr(3) keeps "X)".
    // Mode 2 keeps the age and appends " EDD: date".
    if (solved && label.rfind(L"GA(", 0) == 0 && (m_gaOrEdd == 1 || m_gaOrEdd == 2)) {
        // The age is converted on a copy, because the value is already in the item's display unit
        // and deliveryDate expects whole days.
        CValue age = value;
        age.convert(CValue::UNIT_DAYS);
        const std::wstring date = deliveryDate(age.round());
        if (m_gaOrEdd == 1)
            text = prefix + L"EDD(" + label.substr(3) + L": " + date;
        else
            text += L" EDD: " + date;
    }
    // The true flag sets calculation lines apart from own, referenced and property lines, which
    // carry false.
    m_displayLines.push_back({calculation.getId(), {text, true}});
}

// Rebuilds all display lines, unless an unforced call comes too soon after the last rebuild of any
// tool. Each rebuild starts from an empty list, so no line survives from an earlier state.
void CMeasurement::UpdateDisplay(bool force)
{
    UpdateThrottle& state = throttle();
    const auto now = std::chrono::steady_clock::now();
    // On the very first call the elapsed time becomes 0, so an unforced call only signals and a
    // forced one goes on.
    if (!state.lastUpdate)
        state.lastUpdate = now;
    const double elapsed = std::chrono::duration<double, std::milli>(now - *state.lastUpdate).count();
    // The old lines stay in place and listeners are told through the signal that this tool has
    // newer content to show.
    if (!force && elapsed < state.minimumInterval) {
        m_refreshSignal(this);
        return;
    }

    HiResTimer timer;
    timer.start();
    m_displayLines.clear();
    // Fetus letters and calculation lines need the measurement collection,
    // which holds the fetus count and the calculations; a tool outside one
    // shows its own and referenced values only.
    const std::wstring prefix = fetusPrefix();
    const auto& items = m_descriptor.getItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::wstring indent = indentFor(items[i], i == 0);
        // The order sets precedence: own values first, then referenced ones, and a calculation
        // only if neither exists. Short-circuiting keeps an item from being shown from two
        // sources.
        if (!addOwnLines(items[i], indent, prefix) && !addReferencedLines(items[i], indent, prefix))
            addCalculationLine(items[i], prefix);
    }
    if (hasProperty()) {
        for (const mmtproperty::MmtProperty& property : getProperties())
            m_displayLines.push_back({property.name.str(), {property.name.str() + L": " + property.value.str(), false}});
    }
    // A rebuild measured at 30 makes the next unforced one wait 40, so slow text leaves time for
    // other work.
    state.minimumInterval = timer.end() + 10;
    // Taken anew instead of reusing the earlier time, so the wait counts from the end of the
    // rebuild and not from its start.
    state.lastUpdate = std::chrono::steady_clock::now();
}
