// The variable list and value files of a CVariableCollection.
#include "variables/CVariableCollection.h"

#include "foundation/kvzXMLFile.h"
#include "variables/CVariable.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace {

// The file whose values are being read on this thread, for the reports of
// refused values; empty while a preset is read.
thread_local std::wstring t_valueSource;

// Names the file for the reports of a value file's reading.
class ValueSource {
public:
    explicit ValueSource(const std::wstring& path) : m_previous(t_valueSource) { t_valueSource = path; }
    ~ValueSource() { t_valueSource = m_previous; }
    ValueSource(const ValueSource&) = delete;
    ValueSource& operator=(const ValueSource&) = delete;

private:
    std::wstring m_previous;
};

// "1000 to 2500", "off, low, high".
std::wstring rangesText(const CVariableBase& variable)
{
    std::vector<RangeInfo> ranges;
    variable.SaveRanges(ranges);
    std::wstring text;
    for (const RangeInfo& range : ranges) {
        text += (text.empty() ? L"" : L", ") + range.m_start;
        if (!range.m_stop.empty())
            text += L" to " + range.m_stop;
    }
    return text;
}

// A variable still at its empty start value (read for the first time) may
// lie outside the ranges its file gives it: a refused value then leaves it
// at the allowed value nearest the one refused (the first allowed one of a
// list), never at a value its own ranges refuse. True when it moved.
template <typename T>
bool settleOutsideRanges(CVariable<T>& variable, const std::wstring& refused)
{
    if (variable.IsEquation() || variable.CanSetValue(variable.GetValue()))
        return false;
    T candidate{};
    if constexpr (VariableValueTraits<T>::kNumeric) {
        T least{};
        T most{};
        if (!variable.GetRangeMinMax(least, most))
            return false;
        candidate = std::clamp(VariableValueTraits<T>::FromText(refused), least, most);
    } else {
        std::vector<T> starts;
        T last{};
        if (!variable.GetRangeStarts(starts, candidate, last))
            return false;
    }
    VariableChangeSet changed;
    return variable.SetValue(candidate, changed);
}

bool settleRefusedValue(CVariableBase& variable, const std::wstring& refused)
{
    if (auto* number = VariableCast<int>(&variable, VARTYPE_INTEGER))
        return settleOutsideRanges(*number, refused);
    if (auto* real = VariableCast<float>(&variable, VARTYPE_FLOAT))
        return settleOutsideRanges(*real, refused);
    if (auto* text = VariableCast<std::wstring>(&variable, VARTYPE_STRING))
        return settleOutsideRanges(*text, refused);
    return false;
}

// A file's value that the variable refused keeps the variable at its earlier
// value when that one is allowed, else settles it on an allowed one; the
// user who wrote it learns why: in the log, and on the error stream for a
// program that runs no logger.
void refuseValue(const std::string& id, const std::wstring& value, CVariableBase& variable)
{
    const bool settled = settleRefusedValue(variable, value);
    const std::wstring ranges = rangesText(variable);
    const std::wstring where = t_valueSource.empty() ? L"preset" : t_valueSource;
    const std::wstring why = ranges.empty() ? L"the variable's check refuses it" : L"outside its range " + ranges;
    const std::wstring outcome = settled ? L"; it takes " + variable.GetValueString() + L", the nearest allowed"
                                         : L"; it keeps " + variable.GetValueString();
    const std::wstring line = where + L": \"" + std::wstring(id.begin(), id.end()) + L"\" refuses the value \"" +
                              value + L"\": " + why + outcome;
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(L"%s", line.c_str());
    std::wstring folder;
    if (!kvzLogger::getCurrentDirectory(folder))
        std::fprintf(stderr, "%s\n", platform::toUtf8(line).c_str());
}

} // namespace


namespace {

// Opens a settings file; one that is there but does not parse is logged,
// named with its line, for the user who wrote it.
bool openSettingsFile(kvzXMLFile& file, const std::wstring& path)
{
    if (file.open(path, true))
        return true;
    const std::wstring why = file.openError();
    if (why.rfind(L"not XML", 0) == 0)
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(L"%s: %s", path.c_str(),
                                                                                      why.c_str());
    return false;
}

std::wstring sourceFilePath(ESource source, const wchar_t* extension)
{
    return kvzPath::getPath(kvzPath::PresetRoot, VariableUtility::SourceToString(source) + extension);
}

// The first child element of parent whose id attribute is id.
kvzXMLNode findChildById(const kvzXMLNode& parent, const std::string& id)
{
    for (kvzXMLNode child = parent.getFirstChild(); child.isValid(); ++child) {
        if (child.getAttributeANSI(L"id", "") == id)
            return child;
    }
    return kvzXMLNode();
}

kvzXMLNode findOptimizationElement(const kvzXMLNode& optimizations, const std::string& optimizationId,
                                   const std::wstring& optimizationValue)
{
    for (kvzXMLNode child = optimizations.getFirstChild(); child.isValid(); ++child) {
        if (child.getAttributeANSI(L"id", "") == optimizationId &&
            child.getAttribute(L"value", L"") == optimizationValue)
            return child;
    }
    return kvzXMLNode();
}

kvzXMLNode childOrNew(const kvzXMLNode& parent, const wchar_t* name)
{
    kvzXMLNode child = parent.getChildByName(name, false);
    if (child.isValid())
        return child;
    kvzXMLNode writable = parent;
    return writable.createElement(name, nullptr);
}

} // namespace

std::wstring CVariableCollection::ListFilePath(ESource source)
{
    return sourceFilePath(source, L".lst.xml");
}

std::wstring CVariableCollection::ValueFilePath(ESource source)
{
    return sourceFilePath(source, L".set.xml");
}

bool CVariableCollection::LoadVariablesList(ESource source, bool append, std::vector<CVariableBase*>* created)
{
    // The new list is read before anything is removed: a list that is
    // missing or unreadable leaves the store as it was.
    kvzXMLFile file;
    if (!openSettingsFile(file, ListFilePath(source)))
        return false;
    const kvzXMLNode root = file.getRootElement();
    if (!root.isValid() || !root.getChildByName(L"variables", false).isValid())
        return false;
    if (!append)
        RemoveAll();
    return LoadVariables(root, source, created);
}

bool CVariableCollection::LoadVariables(const kvzXMLNode& root, ESource source, std::vector<CVariableBase*>* created)
{
    const kvzXMLNode list = root.getChildByName(L"variables", false);
    if (!list.isValid())
        return false;
    for (kvzXMLNode element = list.getFirstChild(); element.isValid(); ++element) {
        const std::string id = element.getAttributeANSI(L"id", "");
        CVariableBase* earlier = FindVariable(id.c_str(), false);
        CVariableBase* variable = CreateVariable(element, source);
        if (!variable || !created)
            continue;
        // A repeated id replaced (and deleted) the variable of the earlier
        // entry: the caller must not keep it.
        if (earlier && earlier != variable && FindVariable(id.c_str(), false) == variable)
            created->erase(std::remove(created->begin(), created->end(), earlier), created->end());
        created->push_back(variable);
    }
    return true;
}

bool CVariableCollection::LoadDefaultValues(ESource source)
{
    const std::wstring path = ValueFilePath(source);
    const ValueSource reading(path);
    ClearBoundaries(source);
    kvzXMLFile file;
    if (!openSettingsFile(file, path))
        return false;
    const kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return false;
    return LoadPresetValues(root, PRESET_FACTORY);
}

bool CVariableCollection::ReadPermitted(EPermissions permission, PresetType presetType)
{
    if (permission == PERMISSION_NOT_ON_USER)
        return presetType != PRESET_USER;
    if (permission == PERMISSION_ONLY_ON_USER)
        return presetType == PRESET_USER;
    return true;
}

bool CVariableCollection::WritePermitted(EPermissions permission, bool userPreset)
{
    switch (permission) {
    case PERMISSION_NEVER:
        return false;
    case PERMISSION_NOT_ON_USER:
        return !userPreset;
    case PERMISSION_ONLY_ON_USER:
        return userPreset;
    default:
        return true;
    }
}

bool CVariableCollection::LoadPresetValues(const kvzXMLNode& root, PresetType presetType)
{
    std::set<CAlias*> aliases;
    const kvzXMLNode optimizations = root.getChildByName(L"optimizations", false);
    for (kvzXMLNode element = optimizations.getFirstChild(); element.isValid(); ++element) {
        const std::string id = element.getAttributeANSI(L"id", "");
        CVariableBase* optimizationVariable = FindVariable(id.c_str(), true);
        if (!optimizationVariable || !ReadPermitted(optimizationVariable->GetRead(), presetType))
            continue;
        const std::wstring value = element.getAttribute(L"value", L"");
        for (kvzXMLNode child = element.getFirstChild(); child.isValid(); ++child) {
            LoadVariableValue(child, presetType, optimizationVariable, value, &aliases);
            // Reading a case may replace a plain variable by an alias; the
            // optimization variable is looked up again in case it was one.
            optimizationVariable = FindVariable(id.c_str(), true);
            if (!optimizationVariable)
                break;
        }
    }
    for (CAlias* alias : aliases)
        alias->RefreshOptValue();
    const kvzXMLNode variables = root.getChildByName(L"variables", false);
    for (kvzXMLNode element = variables.getFirstChild(); element.isValid(); ++element)
        LoadVariableValue(element, presetType, nullptr, std::wstring(), nullptr);
    return true;
}

void CVariableCollection::LoadVariableValue(const kvzXMLNode& element, PresetType presetType,
                                            CVariableBase* optimizationVariable,
                                            const std::wstring& optimizationValue, std::set<CAlias*>* aliases)
{
    if (!element.isValid())
        return;
    const std::string id = element.getAttributeANSI(L"id", "");
    CVariableBase* variable = FindVariable(id.c_str(), optimizationVariable, optimizationValue, aliases);
    if (!variable || !ReadPermitted(variable->GetRead(), presetType))
        return;
    LoadBoundary(variable, element);
    const std::wstring value = element.getAttribute(L"value", L"");
    if (!variable->SetValueString(value, this) && !value.empty())
        refuseValue(id, value, *variable);
}

bool CVariableCollection::LoadVariableValue(const std::string& id, const std::wstring& value,
                                            const std::string& optimizationId,
                                            const std::wstring& optimizationValue)
{
    CVariableBase* optimizationVariable = optimizationId.empty() ? nullptr : FindVariable(optimizationId.c_str(), true);
    CVariableBase* variable = FindVariable(id.c_str(), optimizationVariable, optimizationValue, nullptr);
    return variable && variable->SetValueString(value, this);
}

void CVariableCollection::LoadBoundary(CVariableBase* variable, const kvzXMLNode& element) const
{
    if (!variable || element.getChildCount() == 0)
        return;
    std::vector<RangeInfo> ranges;
    for (kvzXMLNode child = element.getFirstChild(); child.isValid(); ++child) {
        RangeInfo range;
        range.Load(child);
        ranges.push_back(std::move(range));
    }
    variable->LoadRanges(ranges);
}

bool CVariableCollection::SaveDefaultValues(ESource source)
{
    const std::wstring path = ValueFilePath(source);
    kvzXMLFile file;
    if (!file.open(path, true))
        return false;
    const kvzXMLNode root = file.getRootElement();
    if (!root.isValid() || !SavePresetValues(root, source, nullptr, false))
        return false;
    return file.save(path.c_str());
}

bool CVariableCollection::SavePresetValues(const kvzXMLNode& root, ESource source,
                                           const CVariableCollection* reference, bool userPreset) const
{
    if (!root.isValid())
        return false;
    const kvzXMLNode variables = childOrNew(root, L"variables");
    const kvzXMLNode optimizations = childOrNew(root, L"optimizations");
    for (const auto& [id, variable] : m_variables) {
        if (variable->GetSource() != source || variable->IsEquation() || variable->IsAlias())
            continue;
        if (!WritePermitted(variable->GetWrite(), userPreset))
            continue;
        const CVariableBase* referenceVariable = reference ? reference->FindVariable(id.c_str(), true) : nullptr;
        const std::wstring referenceText = referenceVariable ? referenceVariable->GetValueString() : std::wstring();
        const std::wstring text = variable->GetValueString();
        const bool optimized = CAlias::IsOptimizedVarID(id);
        const std::string savedId = optimized ? CAlias::GetVarID(id) : id;
        if (text == referenceText) {
            // Back at the reference: an element left from an earlier save
            // would bring the old value back at the next load.
            const kvzXMLNode parent =
                optimized ? findOptimizationElement(optimizations, CAlias::GetOptID(id), CAlias::GetOptValue(id))
                          : variables;
            kvzXMLNode stale = parent.isValid() ? findChildById(parent, savedId) : kvzXMLNode();
            if (stale.isValid() && stale.getAttribute(L"value", L"") != text)
                stale.setAttribute(L"value", text);
            continue;
        }
        const kvzXMLNode parent =
            optimized ? FindOptimizationNode(optimizations, CAlias::GetOptID(id), CAlias::GetOptValue(id)) : variables;
        SaveVariableValue(parent, savedId, text);
    }
    return true;
}

void CVariableCollection::SaveVariableValue(const kvzXMLNode& parent, const std::string& id,
                                            const std::wstring& value)
{
    kvzXMLNode element = findChildById(parent, id);
    if (!element.isValid()) {
        kvzXMLNode writable = parent;
        element = writable.createElement(L"variable", nullptr);
    }
    element.setAttribute(L"id", id);
    element.setAttribute(L"value", value);
}

kvzXMLNode CVariableCollection::FindOptimizationNode(const kvzXMLNode& optimizations,
                                                     const std::string& optimizationId,
                                                     const std::wstring& optimizationValue)
{
    kvzXMLNode element = findOptimizationElement(optimizations, optimizationId, optimizationValue);
    if (element.isValid())
        return element;
    kvzXMLNode writable = optimizations;
    element = writable.createElement(L"optimization", nullptr);
    element.setAttribute(L"id", optimizationId);
    element.setAttribute(L"value", optimizationValue);
    return element;
}
