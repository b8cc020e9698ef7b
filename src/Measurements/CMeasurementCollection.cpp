#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CCaliper.h"
#include "platform/gui/CFont.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/MeasurementSettings.h"
#include "Measurements/MeasurementTagValue.h"
#include "commonui/utilsOrvena.h"
#include "Measurements/FormulaText.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <cmath>
#include <set>

kvzXMLFile CMeasurementCollection::m_schema;
std::map<int, CString> CMeasurementCollection::m_mapMethods;
std::map<CString, int, CStringLess> CMeasurementCollection::m_methodList;

namespace {

constexpr int kAverage = 1;
constexpr int kMinimum = 2;
constexpr int kMaximum = 3;
constexpr int kLast = 4;
constexpr int kMinimumMagnitude = 5;
constexpr int kMaximumMagnitude = 6;
// Repeated values beyond the six most recent do not count, except for LAST.
constexpr std::size_t kStatisticDepth = 6;
constexpr CValue::UnitType kNoUnit = static_cast<CValue::UnitType>(51);

} // namespace

CMeasurementCollection::CMeasurementCollection()
{
    CMeasurementsApp::instance().m_collection = this;
    m_packages.setHost(this);
    m_slotDestroy.bind(this, &CMeasurementCollection::OnDestoryMeasurementTool);
    m_slotDeactivate.bind(this, &CMeasurementCollection::OnDeactivateMeasurementTool);
    m_slotActivate.bind(this, &CMeasurementCollection::OnActivateMeasurementTool);
    OpenMessageWindow();
}

CMeasurementCollection::~CMeasurementCollection()
{
    m_closing = true;
    SetRTSATimer(false);
    CloseMessageWindow();
    SetNextMmt(nullptr);
    Clear();
    ClearStudyInput();
    CCaliper::m_font.DeleteObject();
    ClearVariables();
    CMeasurementsApp& app = CMeasurementsApp::instance();
    if (app.m_collection == this)
        app.m_collection = nullptr;
}

CMeasurementCollection* CMeasurementCollection::getCollection()
{
    return CMeasurementsApp::instance().m_collection;
}

std::vector<std::pair<std::wstring, CMeasurementValue*>>& CMeasurementCollection::GetStack()
{
    return CMeasurementsApp::instance().m_valueStack;
}

int CMeasurementCollection::LoadMmtModule()
{
    if (!m_schema.isDocumentOpen()) {
        const std::wstring path = kvzPath::getPath(kvzPath::Settings, L"measurements_schema.xml");
        if (!m_schema.open(path, false))
            kvzLogger::kvzLogHelper(__FILE__, "CMeasurementCollection::LoadMmtModule", __LINE__,
                                    kvzLogger::LOG_ERROR, 0)(L"LoadMmtModule() failed to open file %s.", path.c_str());
    }
    if (m_mapMethods.empty()) {
        m_mapMethods = {{kAverage, L"AVG"},          {kMinimum, L"MIN"},          {kMaximum, L"MAX"},
                        {kLast, L"LAST"},            {kMinimumMagnitude, L"MIN"}, {kMaximumMagnitude, L"MAX"}};
    }
    return 1;
}

int CMeasurementCollection::UnloadMmtModule()
{
    m_schema.close();
    UnloadRTSAMmts();
    auto& stack = GetStack();
    for (auto& entry : stack)
        delete entry.second;
    stack.clear();
    return 1;
}

bool CMeasurementCollection::Load()
{
    CMeasurementsApp::instance().m_activeModeVariables = m_modeVariables;
    Clear();
    const int active = m_packages.GetPackage().GetID();
    Refresh();
    m_packages.Load();
    m_calculations.Load();
    CMeasurementsApp::instance().m_obTable->Load(true);
    m_packages.SwitchPackage(active);
    LoadRTSAMMTs();

    const int caliperSize = CMeasurementsApp::instance().GetProfileIntW(kMeasurementSettings, L"CaliperSize", 5);
    CCaliper::m_font.DeleteObject();
    CCaliper::m_font.CreatePointFont((caliperSize + 2) * 10, L"Arial");
    return true;
}

void CMeasurementCollection::Refresh()
{
    auto& units = CMeasurementsApp::instance().m_unitMap;
    units.clear();
    const CString text =
        CMeasurementsApp::instance().GetProfileStringW(kMeasurementSettings, L"DistanceUnit", L"mm");
    const CValue::UnitType preferred = CValue::UnitFromString(text);
    if (preferred == kNoUnit)
        return;
    std::set<CValue::UnitType> convertible;
    CValue::canConvertTo(preferred, convertible);
    for (CValue::UnitType unit : convertible)
        units[unit] = preferred;
}

void CMeasurementCollection::MergeCustomMmts(kvzXMLFile& file, CString measurementsPath, CString customPath)
{
    if (file.isDocumentOpen())
        file.close();
    if (measurementsPath.IsEmpty())
        measurementsPath = kvzPath::getPath(kvzPath::Settings, L"measurements.xml");
    if (customPath.IsEmpty())
        customPath = utilsOrvena::GetProtocolFile(L"measurements-custom.xml");
    if (!file.open(measurementsPath.str(), false))
        return;
    file.merge(m_schema, customPath.str(), false);
    ReorderCustom(file, customPath.str());
}

void CMeasurementCollection::ReorderCustom(kvzXMLFile& file, const std::wstring& customPath)
{
    kvzXMLFile custom;
    if (!custom.open(customPath, false))
        return;
    std::vector<kvzXMLNode> orders;
    custom.getRootElement().getChildrenByName(orders, L"order", true);
    // The tag's id attribute, whole: a measurement is found by all of it.
    auto idOf = [](const kvzXMLNode& node) { return node.getAttribute(L"id", L""); };
    for (const kvzXMLNode& order : orders) {
        kvzXMLNode package = file.findEqualNode(m_schema, file, order.getParent(), false);
        if (!package.isValid())
            continue;
        for (kvzXMLNode child = order.getLastChild(); child.isValid(); child = child.getPreviousElement()) {
            const kvzXMLNode previous = child.getPreviousElement();
            if (!previous.isValid())
                continue;
            kvzXMLNode moving = package.findElementByAttribute(L"measurement", L"id", idOf(previous).c_str(), false);
            const kvzXMLNode anchor = package.findElementByAttribute(L"measurement", L"id", idOf(child).c_str(), false);
            if (moving.isValid() && anchor.isValid() && moving != anchor)
                anchor.insertBefore(moving);
        }
    }
}

CValue CMeasurementCollection::CalculateMethodValue(const CString& valueName, int method) const
{
    // While a formula is solved, the parser manager names the fetus it is
    // solved for; values of other fetuses must not mix in, as with tags.
    const int fetus = CMeasurementsApp::instance().m_parserMgr.getFetus();
    const auto stack = GetStack();
    std::vector<CValue> values;
    for (const auto& entry : stack) {
        const CMeasurementValue* value = entry.second;
        if (!value || !FormulaText::equalNoCase(value->GetName().str(), valueName.str()))
            continue;
        if (!MeasurementTagValue::matchesFetus(*value, fetus))
            continue;
        values.push_back(value->getValue().convert(value->getDisplayUnit()));
    }
    return CalculateMethodValue(values, method);
}

CValue CMeasurementCollection::CalculateMethodValue(const std::vector<CValue>& values, int method) const
{
    const CValue start(0, static_cast<CValue::UnitType>(0));
    CValue result = start;
    if (method == kLast)
        return values.empty() ? result : values.back();
    if (method < kAverage || method > kMaximumMagnitude)
        return result;
    const std::size_t taken = std::min(values.size(), kStatisticDepth);
    for (std::size_t i = values.size(); i > values.size() - taken; --i) {
        const CValue& element = values[i - 1];
        switch (method) {
        case kAverage:
            if (result.getUnit() == 0)
                result.setUnit(element.getUnit());
            result += CValue(element).convert(result.getUnit());
            break;
        case kMinimum:
            if (result == start || result > element)
                result = element;
            break;
        case kMaximum:
            if (result == start || result < element)
                result = element;
            break;
        case kMinimumMagnitude:
            if (result == start || std::fabs(result.getValue()) > std::fabs(element.getValue()))
                result = element;
            break;
        default:
            if (result == start || std::fabs(result.getValue()) < std::fabs(element.getValue()))
                result = element;
            break;
        }
    }
    if (method == kAverage && taken > 0)
        result = CValue(result.getValue() / static_cast<double>(taken), result.getUnit());
    return result;
}

void CMeasurementCollection::pushStudy(const kvzXMLNode& study)
{
    CMeasurementsApp::instance().pushStudy(study);
}

void CMeasurementCollection::popStudy()
{
    CMeasurementsApp::instance().popStudy();
}

void CMeasurementCollection::pushStudyInput(const kvzXMLNode& study)
{
    m_studyInputStack.push_back(m_studyInput);
    m_studyInput.Clear();
    m_studyInput.SetPath(study.getDocPath());
    m_studyInput.Load(study.getChildByName(L"input", false));
}

void CMeasurementCollection::popStudyInput()
{
    if (m_studyInputStack.empty())
        return;
    m_studyInput.Clear();
    m_studyInput = m_studyInputStack.back();
    m_studyInputStack.pop_back();
}

void CMeasurementCollection::LoadStudyInput(const std::wstring& path)
{
    m_studyInput.Clear();
    m_studyInput.SetPath(path);
    kvzXMLFile file;
    if (!file.open(path, false))
        return;
    const kvzXMLNode root = file.getRootElement();
    if (root.isValid())
        m_studyInput.Load(root.getChildByName(L"input", false));
}
