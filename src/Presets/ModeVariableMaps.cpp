#include "Presets/CModeVariableCollection.h"

#include "Presets/PresetFiles.h"
#include "Presets/SetupFolders.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzPath.h"
#include "variables/CAlias.h"

#include <memory>

namespace {

std::wstring mapFile(int folder)
{
    return setupfolders::folder(folder) + L"map.set.xml";
}

// The factory text of an aliased variable in an optimisation element; empty
// when it has none.
std::wstring factoryText(const kvzXMLNode& optimization, const std::string& variableId)
{
    std::vector<kvzXMLNode> variables;
    optimization.getChildrenByName(variables, L"variable", false);
    const std::wstring id(variableId.begin(), variableId.end());
    for (const kvzXMLNode& variable : variables)
        if (variable.getAttribute(L"id", L"") == id)
            return variable.getAttribute(L"value", L"");
    return std::wstring();
}

bool storedByUser(const CVariableBase& variable)
{
    const EPermissions write = variable.GetWrite();
    return !variable.IsAlias() && !variable.IsEquation() && write != PERMISSION_NEVER &&
           write != PERMISSION_NOT_ON_USER;
}

} // namespace

bool CModeVariableCollection::LoadUserMaps()
{
    if (!LoadDefaultValues(SOURCE_MAP))
        return false;
    const std::wstring user = mapFile(kvzPath::UserSettings);
    kvzXMLFile file;
    if (presetfiles::fileExists(user) && file.open(user, false))
        return LoadPresetValues(file.getRootElement(), PRESET_USER);
    return true;
}

bool CModeVariableCollection::SaveRevertMapValues(ValueHandling handling, const char* variableId) const
{
    const CVariableBase* mapVariable = FindVariable(variableId, true);
    if (!mapVariable)
        return false;
    const std::string& mapId = mapVariable->GetID();
    const std::wstring value = mapVariable->GetValueString();

    kvzXMLFile factory;
    if (!factory.open(mapFile(kvzPath::PresetRoot), false) || !factory.getRootElement().isValid())
        return false;
    const kvzXMLNode factoryValues =
        FindOptimizationNode(factory.getRootElement().getChildByName(L"optimizations", true), mapId, value);

    const std::wstring userPath = mapFile(kvzPath::UserSettings);
    kvzXMLFile user;
    const bool opened = presetfiles::fileExists(userPath) && user.open(userPath, false);
    if (!opened && !user.newDocument(L"map", false))
        return false;
    kvzXMLNode userValues =
        FindOptimizationNode(user.getRootElement().getChildByName(L"optimizations", true), mapId, value);
    if (handling == StoreValues)
        userValues.removeAllChildren();
    else
        userValues.removeElement();

    auto changed = std::make_unique<VariableChangeSet>();
    for (int index = 0; CVariableBase* variable = GetVariable(index); ++index) {
        const std::string& id = variable->GetID();
        if (!storedByUser(*variable) || !CAlias::IsOptimizedVarID(id) || CAlias::GetOptID(id) != mapId ||
            CAlias::GetOptValue(id) != value)
            continue;
        const std::wstring text = factoryText(factoryValues, CAlias::GetVarID(id));
        if (handling == RevertValues) {
            SetValueString(variable, text, this);
            changed->insert(variable);
        } else if (variable->GetValueString() != text) {
            SaveVariableValue(userValues, CAlias::GetVarID(id), variable->GetValueString());
        }
    }
    UpdateVariables(std::move(changed), UPDATE_POST);
    setupfolders::createFolder(kvzPath::UserSettings);
    return user.save(userPath.c_str());
}
