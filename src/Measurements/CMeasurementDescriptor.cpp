/*
 * Fills a tool's description from an XML node or a stored record and works out which displays and
 * types that tool can use. Both Load overloads go through one read, which differs only in the
 * defaults for absent attributes. The type text becomes a list of methods whose first entry is the
 * current type, and cycleTypes rotates that list until a type fits the given displays. Choices are
 * kept by tool id in a static map shared by all instances, from which setToUserSelectedType
 * restores them.
 */
#include "Measurements/CMeasurementDescriptor.h"

#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/XmlAttributes.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <cwctype>

std::map<std::wstring, int> CMeasurementDescriptor::m_methodMap;

namespace {

// Package files leave the layout flags off unless they ask; stored study
// records kept them on.
constexpr int kFileFlagsDefault = 0;
constexpr int kRecordFlagsDefault = 1;

// Plain ASCII digits only, because readMethods turns a character into a value by subtracting L'0'.
bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The leading decimal number of the text; 0 when it starts with none.
int leadingNumber(const std::wstring& text)
{
    // wcstol skips leading blanks and takes a sign, so " 12ab" gives 12 and "-3" gives -3.
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

} // namespace

CMeasurementDescriptor::CMeasurementDescriptor(const std::wstring& id, const std::wstring& name, eMmtType type,
                                               bool fetus)
    : m_id(id), m_name(name), m_type(type), m_fetus(fetus)
{
}

CMeasurementDescriptor::CMeasurementDescriptor(const kvzXMLNode& node) : CMeasurementDescriptor()
{
    // A file's tool without a type of its own must not pass as valid.
    m_type = MMT_NONE;
    Load(node);
}

CMeasurementDescriptor::CMeasurementDescriptor(const CEntity& entity) : CMeasurementDescriptor()
{
    // read changes the type only when the type text holds a number, so this value stays for a
    // record without one.
    m_type = MMT_NONE;
    Load(entity);
}

CMeasurementDescriptor::CMeasurementDescriptor(const CMeasurementDescriptor& other)
{
    copyFrom(other);
}

CMeasurementDescriptor& CMeasurementDescriptor::operator=(const CMeasurementDescriptor& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

// Leaves out m_index: a copy-constructed descriptor starts with an empty index and an assigned one
// keeps its own. A new field must be added here by hand, or copies will lack it.
void CMeasurementDescriptor::copyFrom(const CMeasurementDescriptor& other)
{
    m_id = other.m_id;
    m_name = other.m_name;
    m_description = other.m_description;
    m_commonTitle = other.m_commonTitle;
    m_type = other.m_type;
    m_fetus = other.m_fetus;
    m_obTable = other.m_obTable;
    m_autoSelect = other.m_autoSelect;
    m_autoNum = other.m_autoNum;
    m_showHeading = other.m_showHeading;
    m_visible = other.m_visible;
    m_visibleInReport = other.m_visibleInReport;
    m_newRow = other.m_newRow;
    m_numberItems = other.m_numberItems;
    m_separationChar = other.m_separationChar;
    m_autoNumName = other.m_autoNumName;
    m_parentPkg = other.m_parentPkg;
    m_items = other.m_items;
    m_modeMask = other.m_modeMask;
    m_param = other.m_param;
    m_methods = other.m_methods;
    m_autoFollicleTrace = other.m_autoFollicleTrace;
}

void CMeasurementDescriptor::Load(const kvzXMLNode& node)
{
    read(node, {false, kFileFlagsDefault});
}

void CMeasurementDescriptor::Load(const CEntity& entity)
{
    read(entity, {true, kRecordFlagsDefault});
}

template <typename Element>
void CMeasurementDescriptor::read(const Element& element, const ReadDefaults& defaults)
{
    using namespace MeasurementXml;
    m_id = text(element, L"id", L"");
    // A tool without a name takes its id instead, so the id must be read first.
    m_name = text(element, L"name", m_id);
    m_modeMask = text(element, L"modemask", L"-1");
    m_description = text(element, L"description", L"");
    // A record without a common title keeps the one already set; a file without one clears it.
    m_commonTitle = text(element, L"commonTitle", defaults.keepCommonTitle ? m_commonTitle : std::wstring());
    m_fetus = flag(element, L"fetus", 0);
    m_obTable = flag(element, L"obtable", 0);
    m_autoSelect = static_cast<tAutoSelectMethod>(integer(element, L"auto", 0));
    m_autoFollicleTrace = flag(element, L"autoFollicleTrace", 0);
    readAutoNum(text(element, L"autoNum", L""));
    m_param = text(element, L"param", L"");
    m_visible = exactlyOne(element, L"visible", 1);
    m_visibleInReport = exactlyOne(element, L"visibleInReport", 1);
    m_showHeading = flag(element, L"showHeading", defaults.flagsDefault);
    m_newRow = flag(element, L"newRow", defaults.flagsDefault);
    m_numberItems = flag(element, L"numberItems", defaults.flagsDefault);
    m_separationChar = text(element, L"separationChar", L"");
    // Items are rebuilt from scratch, so references into getItems do not survive a reload.
    m_items.clear();
    forEachChild(element, [this](const auto& child) { m_items.emplace_back(child); });
    readMethods(text(element, L"type", L""));
    // Loading drops the package link; it has to be set again through setParentPkg.
    m_parentPkg = nullptr;
}

// Sets either a fixed number or the name of a setting. "3" gives number 3, "($Start)" gives the
// name Start with number -1, empty text gives -1 and no name, and other text without a leading
// number gives 0.
void CMeasurementDescriptor::readAutoNum(const std::wstring& text)
{
    m_autoNum = -1;
    m_autoNumName = CString();
    if (text.empty())
        return;
    if (text.rfind(L"($", 0) == 0) {
        std::wstring name = text;
        std::erase_if(name, [](wchar_t c) { return c == L'(' || c == L')' || c == L'$'; });
        m_autoNumName = CString(name);
        return;
    }
    m_autoNum = leadingNumber(text);
}

// Takes each run of digits as one method and skips whatever lies between: "18,17" gives {18, 17}
// and type 18. Without digits the list is empty and m_type keeps its value.
void CMeasurementDescriptor::readMethods(const std::wstring& text)
{
    m_methods.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        unsigned int number = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            number = number * 10 + static_cast<unsigned int>(text[i] - L'0');
        m_methods.push_back(number);
    }
    if (!m_methods.empty())
        m_type = static_cast<eMmtType>(m_methods.front());
}

bool CMeasurementDescriptor::isValid(bool skipNames) const
{
    if (m_type < MMT_FIRST_TOOL || m_type > MMT_LAST_TOOL)
        return false;
    return skipNames || (!m_name.empty() && !m_id.empty());
}

bool CMeasurementDescriptor::isVisible() const
{
    // A tool with no items counts as hidden too, since any_of is false for an empty range.
    return m_visible && std::any_of(m_items.begin(), m_items.end(), [](const CToolItem& item) { return item.isVisible(); });
}

void CMeasurementDescriptor::getDisplays(std::set<EDisplayType>& displays, bool currentTypeOnly) const
{
    std::set<EDisplayType> supported;
    // Unless only the current type is asked for, a tool with several methods offers the union of
    // their displays.
    if (m_methods.size() > 1 && !currentTypeOnly)
        CMeasurementFactory::GetDisplays(m_methods, supported);
    else
        CMeasurementFactory::GetDisplays(m_type, supported);
    if (m_modeMask == L"-1") {
        displays = supported;
        return;
    }
    // The mask lists display numbers, each closed by a comma; text after the
    // last comma is no entry.
    displays.clear();
    // With mask "2,5,7" the entries are 2 and 5, and each is kept only if it is also supported. A
    // mask without a comma leaves the set empty.
    std::wstring mask = m_modeMask;
    for (std::size_t comma = mask.find(L','); comma != std::wstring::npos; comma = mask.find(L',')) {
        const auto display = static_cast<EDisplayType>(leadingNumber(mask.substr(0, comma)));
        if (supported.count(display))
            displays.insert(display);
        mask.erase(0, comma + 1);
    }
}

bool CMeasurementDescriptor::supportsDisplay(const std::set<EDisplayType>& displays, bool currentTypeOnly) const
{
    std::set<EDisplayType> own;
    getDisplays(own, currentTypeOnly);
    return std::any_of(displays.begin(), displays.end(), [&own](EDisplayType d) { return own.count(d) != 0; });
}

bool CMeasurementDescriptor::supportsDisplay(EDisplayType display, bool currentTypeOnly) const
{
    return supportsDisplay(std::set<EDisplayType>{display}, currentTypeOnly);
}

int CMeasurementDescriptor::getAutoNum() const
{
    // A named setting wins over the stored number and is looked up at each call, with 2 as the
    // default.
    if (m_autoNumName.IsEmpty())
        return m_autoNum;
    return CMeasurementsApp::instance().GetProfileIntW(L"Settings\\Measurements", m_autoNumName, 2);
}

// Zero-based index from the first number in the name: "Follicle 3" gives 2. A name with no number,
// or with 0, gives 0, while -1 means that auto trace is off.
int CMeasurementDescriptor::getAutoTraceIndex() const
{
    if (!m_autoFollicleTrace)
        return -1;
    const auto digit = std::find_if(m_name.begin(), m_name.end(), isDigit);
    const int number = digit == m_name.end() ? 0 : leadingNumber(std::wstring(digit, m_name.end()));
    return number == 0 ? 0 : number - 1;
}

CString CMeasurementDescriptor::toString() const
{
    return CString(platform::wformat(L"MeasurementDescriptor: name[%s], id[%s], type[%d]", m_name.c_str(),
                                     m_id.c_str(), static_cast<int>(m_type)));
}

void CMeasurementDescriptor::remember() const
{
    m_methodMap[m_id] = m_type;
}

void CMeasurementDescriptor::setType(eMmtType type, bool rememberIt)
{
    m_type = type;
    if (rememberIt)
        remember();
}

void CMeasurementDescriptor::setToUserSelectedType()
{
    const auto chosen = m_methodMap.find(m_id);
    if (chosen != m_methodMap.end())
        setType(static_cast<eMmtType>(chosen->second), true);
}

// Each turn puts the next candidate at the front. With {18, 17, 19} a forward turn gives {17, 19,
// 18} and a backward turn {19, 18, 17}. The loop makes at most one full round, so the last
// candidate is the method that was in front at the start.
bool CMeasurementDescriptor::cycleTypes(const std::set<EDisplayType>& displays, bool backwards)
{
    if (m_methods.empty())
        return false;
    const eMmtType before = m_type;
    for (std::size_t turn = 0; turn < m_methods.size(); ++turn) {
        if (backwards)
            std::rotate(m_methods.rbegin(), m_methods.rbegin() + 1, m_methods.rend());
        else
            std::rotate(m_methods.begin(), m_methods.begin() + 1, m_methods.end());
        m_type = static_cast<eMmtType>(m_methods.front());
        // Asks for the current type alone; with the union of all methods each candidate would pass
        // as soon as one fits.
        if (supportsDisplay(displays, true)) {
            if (m_type != before)
                remember();
            return true;
        }
    }
    // After a full round the list is back in its starting order.
    return false;
}

void CMeasurementDescriptor::setIndex(const std::wstring& index)
{
    m_index = index;
    // Only the items present now get the index; items loaded later need another call.
    for (CToolItem& item : m_items)
        item.setIndex(index);
}

bool CMeasurementDescriptor::merge(const CMeasurementDescriptor* other)
{
    return other && merge(*other);
}

// Takes over the items the user has set in the other descriptor. Items are paired by id and those
// with no partner here are skipped; the result is true once the names match, even if nothing was
// taken over.
bool CMeasurementDescriptor::merge(const CMeasurementDescriptor& other)
{
    if (other.m_name != m_name)
        return false;
    for (const CToolItem& theirs : other.m_items) {
        if (!theirs.isSetByUser())
            continue;
        const auto ours = std::find_if(m_items.begin(), m_items.end(),
                                       [&theirs](const CToolItem& item) { return item.getId() == theirs.getId(); });
        if (ours == m_items.end())
            continue;
        *ours = theirs;
        // Name "Length" and id "d1" give the report name "Length d1".
        ours->setReportName(ours->getName() + L" " + ours->getId());
    }
    return true;
}
