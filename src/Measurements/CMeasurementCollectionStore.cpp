/*
 * Writes the value stack to XML, reads it back, and builds the study file and the report page from
 * it. Store writes one element per value with the calculations that depend on it, and gathers
 * values of "GA" calculations into groups. Each group is then reduced to one statistic, from which
 * the OB table gives an age. SaveMMTs puts that output into an existing study file and then
 * transforms the file from disk, so its steps must keep their order. Restore appends to the stack
 * without emptying it first.
 */
#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/COBTable.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/MeasurementSettings.h"
#include "Measurements/ReportOpener.h"
#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "sysutil/kvzPath.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// One gestational-age group: the fields of its values, named apart rather
// than joined, since a name may hold the separator ("S/D").
struct AgeGroup {
    // Store fills a group by position in braces, so the order of these fields must match the order
    // there.
    int application = 0;
    std::wstring package;
    unsigned int fetus = 0;
    std::wstring id;
    std::wstring name;
    std::wstring calculation;
    std::vector<CValue> values;
};

std::wstring decimal(double value)
{
    return platform::wformat(L"%f", value);
}

// The author between the first "(" and the first ")" of a calculation's
// name; empty when the name names none.
std::wstring authorOf(const std::wstring& calculation)
{
    // For "GA(ABC)" open is 2 and close is 6, so three characters from position 3 give "ABC". A
    // closing bracket before the opening one yields an empty name.
    const std::size_t open = calculation.find(L'(');
    const std::size_t close = calculation.find(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || close == 0 || close < open)
        return {};
    return calculation.substr(open + 1, close - open - 1);
}

} // namespace

void CMeasurementCollection::Store(const kvzXMLNode& node) const
{
    kvzXMLNode target = node;
    std::map<std::wstring, AgeGroup> groups;
    for (const auto& [key, value] : CMeasurementsApp::instance().m_valueStack) {
        kvzXMLNode mv = target.createElement(L"mv", nullptr);
        // The element is made before the value is tested, so a null value leaves an mv without
        // mmtid, which Restore passes over.
        if (!mv.isValid() || !value)
            continue;
        mv.setAttribute(L"mmtid", key);
        value->store(mv);

        std::vector<CCalculation*> dependent;
        if (m_calculations.Find(value->getId(), dependent) == 0 || dependent.empty())
            continue;
        kvzXMLNode calculations = mv.createElement(L"calculation", nullptr);
        if (!calculations.isValid())
            continue;
        // A value without a column has a negative id and is solved and stored as column 0.
        const int column = value->getColumnId() < 0 ? 0 : value->getColumnId();
        for (const CCalculation* calculation : dependent) {
            CValue result;
            std::wstring error;
            const bool solved = calculation->solve(result, error, static_cast<int>(value->getFetus()), column);
            // Two failures are still worth an entry: "***" and "OOB" are both written with the
            // value "OOB". A calculation failing with another error is left out, and adds nothing
            // to the age groups either.
            if (!solved && error != L"***" && error != L"OOB")
                continue;
            const std::wstring name = calculation->getName();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (name.rfind(L"GA", 0) == 0) {
                // Values with the same UID and calculation share a group, so repeated measurements
                // end up in one statistic.
                const std::wstring groupKey = value->GetUID(L'/').str() + L"/" + name;
                AgeGroup& group = groups[groupKey];
                if (group.values.empty()) {
                    group = {value->GetAppID(), value->GetPkgName().str(), value->GetFetus(),
                             value->GetID().str(),  value->GetName().str(),   name, {}};
                }
                // Converted to the display unit before the statistic is taken; a value that cannot
                // be converted keeps its own unit.
                CValue shown = value->getValue();
                if (value->getDisplayUnit() != CValue::UNIT_NONE && shown.canConvert(value->getDisplayUnit()))
                    shown.convert(value->getDisplayUnit());
                group.values.push_back(shown);
            }
            kvzXMLNode item = calculations.createElement(L"item", nullptr);
            if (!item.isValid())
                continue;
            item.setAttribute(L"name", name);
            item.setAttribute(L"id", calculation->getId());
            item.setAttributeInt(L"column", column);
            item.setAttribute(L"value", solved ? decimal(result.getValue()) : std::wstring(L"OOB"));
            item.setAttribute(L"unit", CValue::StringFromUnit(result.getUnit()));
        }
    }
    if (groups.empty())
        return;

    // The ages go under the document root, which need not be the node passed in. The earlier block
    // is removed first, so storing twice does not leave two.
    kvzXMLNode root = node.getRootElement();
    root.removeChildByName(L"ga_legacy");
    kvzXMLNode legacy = root.createElement(L"ga_legacy", nullptr);
    if (!legacy.isValid())
        return;
    const COBTable* tables = CMeasurementsApp::instance().m_obTable.get();
    for (const auto& [groupKey, group] : groups) {
        kvzXMLNode item = legacy.createElement(L"gaItem", nullptr);
        if (!item.isValid())
            continue;
        item.setAttributeInt(L"appId", group.application);
        item.setAttribute(L"packageName", group.package);
        item.setAttributeInt(L"fetus", static_cast<int>(group.fetus));
        item.setAttribute(L"mv_id", group.id);
        item.setAttribute(L"mv_name", group.name);
        item.setAttribute(L"name", group.calculation);

        // Cuts the slash and the calculation name off the key again: "a/b/GA(X)" has 9 characters,
        // less 5 and 1 leaves "a/b", which becomes "a_b", the form looked up in m_methodList.
        // Cutting by length works even if the names contain slashes.
        std::wstring methodKey = groupKey.substr(0, groupKey.size() - group.calculation.size() - 1);
        std::replace(methodKey.begin(), methodKey.end(), L'/', L'_');
        const auto listed = m_methodList.find(CString(methodKey));
        // A measurement with no method listed uses method 1.
        const int method = listed == m_methodList.end() ? 1 : listed->second;
        const auto methodName = m_mapMethods.find(method);
        const CValue statistic = CalculateMethodValue(group.values, method);
        item.setAttribute(L"method", methodName == m_mapMethods.end() ? std::wstring() : methodName->second.str());
        item.setAttribute(L"mmt", decimal(statistic.getValue()));
        item.setAttribute(L"mmtUnit", CValue::StringFromUnit(statistic.getUnit()));

        CValue age;
        const std::wstring author = authorOf(group.calculation);
        if (!author.empty() && tables)
            age = tables->GetValue(group.name.c_str(), statistic, author.c_str(), nullptr, nullptr, false);
        if (age.canConvert(CValue::UNIT_DAYS))
            age.convert(CValue::UNIT_DAYS);
        // An age of zero means no result, for instance when the table has none for this author,
        // and the item already begun is taken out again.
        if (age.getValue() == 0) {
            item.removeElement();
            continue;
        }
        item.setAttribute(L"ga", decimal(age.getValue()));
        item.setAttribute(L"gaUnit", CValue::StringFromUnit(age.getUnit()));
    }
}

void CMeasurementCollection::Store(const std::wstring& path) const
{
    kvzXMLFile file;
    if (!file.newDocument(L"mmts", false))
        return;
    // Here the node is the root itself, so ga_legacy lands beside the mv elements. Restore skips
    // it because it has no mmtid.
    Store(file.getRootElement());
    file.save(path.c_str());
}

void CMeasurementCollection::Restore(const kvzXMLNode& node)
{
    auto& stack = CMeasurementsApp::instance().m_valueStack;
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); child = child.getNextElement()) {
        wchar_t key[120] = {};
        if (!child.getAttribute(key, 120, L"mmtid"))
            continue;
        // The stack holds raw pointers, so whoever empties it must delete the values, as Clear
        // does.
        stack.emplace_back(key, new CMeasurementValue(child));
    }
}

void CMeasurementCollection::Restore(const std::wstring& path)
{
    kvzXMLFile file;
    if (!file.open(path, false))
        return;
    const kvzXMLNode root = file.getRootElement();
    if (root.isValid())
        Restore(root);
}

void CMeasurementCollection::StoreMetaData(const CString& path) const
{
    for (int n = 0; n < GetMmtCount(); ++n)
        if (CMeasurement* tool = GetMmt(static_cast<unsigned int>(n)))
            tool->StoreMetaData(path);
}

int CMeasurementCollection::SaveMMTs(const CString& path)
{
    // Finished before the stack is written, so that whatever finishing changes is in the file.
    // This happens even if the file then cannot be opened.
    if (m_pActiveMmt)
        m_pActiveMmt->Finish();
    int saved = 0;
    {
        // The block ends the document's life before the later steps open the same path again.
        kvzXMLFile file;
        if (!file.open(path.str(), false))
            return 0;
        kvzXMLNode root = file.getRootElement();
        if (!root.isValid())
            return 0;
        // Old elements are removed before new ones are made, so saving a study again does not pile
        // them up.
        root.removeChildByName(L"ExportPrecision");
        const int precision = CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"ExportPrecision", 2);
        const kvzXMLNode exportPrecision =
            root.createElement(L"ExportPrecision", std::to_wstring(precision).c_str());
        root.removeChildByName(L"measurements");
        const kvzXMLNode measurements = root.createElement(L"measurements", nullptr);
        if (!exportPrecision.isValid() && !measurements.isValid())
            return 0;
        if (measurements.isValid())
            Store(measurements);
        saved = file.save(path.str().c_str()) ? 1 : 0;
    }
    // Has to follow the save: the tree loaded above would otherwise overwrite what the tools write
    // to this path.
    StoreMetaData(path);

    const std::wstring sheet = kvzPath::getPath(kvzPath::Settings, L"measurements.xsl");
    // Reads the file just saved. If rendering fails, the plain results stay in the file and the
    // result of the first save is returned.
    CEntity rendered = CEntity::Transform(path.str().c_str(), sheet.c_str());
    if (!rendered.IsValid())
        return saved;
    CEntity study(path.str().c_str(), L"study", 0);
    if (!study.IsValid())
        return saved;
    study.Delete(L"mmts");
    study.SetValue(rendered);
    // From here the second save decides the result, so it can be 0 although the first save worked.
    return study.Save(path.str().c_str()) ? 1 : 0;
}

bool CMeasurementCollection::Report() const
{
    const std::filesystem::path folder = ReportOpener::MakePrivateFolder();
    // Each path returns true, so the result does not tell whether a page was shown.
    if (folder.empty())
        return true;
    Store(platform::fromPath(folder / "mmts.xml"));
    const std::filesystem::path install = ReportOpener::InstallFolder();
    for (const char* name : {"template.css", "measurements.htm"}) {
        std::error_code error;
        // Copy errors are not reported here; a page that did not arrive is noticed by the
        // existence test below.
        std::filesystem::copy_file(install / name, folder / name, std::filesystem::copy_options::overwrite_existing,
                                   error);
    }
    const std::filesystem::path page = folder / "measurements.htm";
    std::error_code error;
    // Nobody else knows the folder's name, so one whose page is not shown is of no further use.
    if (!std::filesystem::exists(page) || !ReportOpener::Open(page))
        std::filesystem::remove_all(folder, error);
    return true;
}
