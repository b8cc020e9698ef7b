#pragma once

#include "platform/ScratchFolder.h"

#include "Strategy/StrategyCollection.h"
#include "variables/CVariableCollection.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace strategy_test {

// Shared imaging variables (id, type, value) in a PresetRoot and Settings
// folder of their own, where strategies.xml is written too.
class StrategyFolders {
public:
    struct Var {
        std::string id;
        std::string type;
        std::string value;
        // Ranges and the like, inside the value's element.
        std::string inner = {};
    };

    StrategyFolders()
    {
        kvzPath::setPath(kvzPath::PresetRoot, m_folder.path().wstring() + L"/");
        kvzPath::setPath(kvzPath::Settings, m_folder.path().wstring() + L"/");
    }
    ~StrategyFolders()
    {
        kvzPath::setPath(kvzPath::PresetRoot, L"");
        kvzPath::setPath(kvzPath::Settings, L"");
    }
    StrategyFolders(const StrategyFolders&) = delete;
    StrategyFolders& operator=(const StrategyFolders&) = delete;

    void LoadVariables(const std::vector<Var>& variables)
    {
        std::string list = "<list><variables>";
        std::string values = "<values><variables>";
        for (const Var& var : variables) {
            list += "<variable id=\"" + var.id + "\" type=\"" + var.type + "\"/>";
            values += "<variable id=\"" + var.id + "\" value=\"" + var.value + "\">" + var.inner + "</variable>";
        }
        m_folder.store("imaging.lst.xml", list + "</variables></list>");
        m_folder.store("imaging.set.xml", values + "</variables></values>");
        ASSERT_TRUE(store.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        ASSERT_TRUE(store.LoadDefaultValues(SOURCE_IMAGING));
    }

    void WriteTable(const std::string& text) const { m_folder.store("strategies.xml", text); }

    StrategyCollection::Collections Collections() { return {{SOURCE_IMAGING, &store}}; }
    CVariableBase* Find(const char* id) const { return store.FindVariable(id, false); }
    int Int(const char* id) const { return static_cast<CVariable<int>*>(Find(id))->GetValue(); }
    // Sets a shared variable, as another client would, without delivery.
    template <typename T>
    const T& Get(const char* id) const
    {
        return static_cast<CVariable<T>*>(Find(id))->GetValue();
    }
    template <typename T>
    void Set(const char* id, const T& value)
    {
        VariableChangeSet ignored;
        static_cast<CVariable<T>*>(Find(id))->SetValue(value, ignored);
    }

    const ScratchFolder& folder() const { return m_folder; }

    CVariableCollection store;

private:
    ScratchFolder m_folder;
};

// A strategy of kind S bound to the first entry of strategies.xml, with
// the access table it declares; run by hand, outside any collection.
template <typename S>
class BoundStrategy {
public:
    BoundStrategy(StrategyFolders& folders, int type) : strategy(StrategyType(type))
    {
        EXPECT_TRUE(m_file.open(folders.folder().file("strategies.xml"), true));
        const kvzXMLNode node = m_file.getRootElement().getFirstChild();
        m_bindings.Initialize(node, {{SOURCE_IMAGING, &folders.store}});
        StrategyInfo info;
        info.Load(node);
        strategy.Create(info, &m_bindings);
        std::vector<varAssignments> list;
        strategy.GetVariablesToAssign(list);
        m_bindings.SetPermissions(list);
    }
    // The ids of the variables that one full update changed.
    std::set<std::string> Run()
    {
        VariableChangeSet changed;
        strategy.UpdateAll(changed);
        std::set<std::string> ids;
        for (const CVariableBase* variable : changed)
            ids.insert(variable->GetID());
        return ids;
    }

    S strategy;

private:
    kvzXMLFile m_file;
    CAssignedVariableCollection m_bindings;
};

// A strategy element binding each name to the shared imaging variable
// given for it ("b:", "p:", "r:" and "s:" mark bool, point, rectangle and
// text ones; "c:", "g:" and "a:" curve, gain curve and array ones).
// exists is the value of an Exists of its own, or "b:" and a shared one.
inline std::string Entry(const std::string& type, const std::string& id,
                         const std::vector<std::pair<std::string, std::string>>& aliases,
                         const std::string& exists = "true")
{
    std::string text = "<strategy type=\"" + type + "\" name=\"" + id + "\" id=\"" + id + "\"><variables>";
    if (exists.rfind("b:", 0) == 0)
        text += "<variable id=\"Exists\" type=\"boolean.alias\" value=\"" + exists.substr(2) +
                "\" source=\"imaging\"/>";
    else
        text += "<variable id=\"Exists\" type=\"boolean\" value=\"" + exists + "\"/>";
    for (const auto& [name, shared] : aliases) {
        static const std::map<std::string, std::string> kKinds{
            {"b:", "boolean"}, {"p:", "point"},     {"r:", "rectangle"}, {"s:", "string"},
            {"c:", "curve"},   {"g:", "gaincurve"}, {"a:", "array"}};
        const auto marked = kKinds.find(shared.substr(0, 2));
        const std::string kind = marked == kKinds.end() ? "integer" : marked->second;
        const std::string target = kind == "integer" ? shared : shared.substr(2);
        text += "<variable id=\"" + name + "\" type=\"" + kind + ".alias\" value=\"" + target +
                "\" source=\"imaging\"/>";
    }
    return text + "</variables></strategy>";
}

inline std::string Table(const std::vector<std::string>& entries)
{
    std::string text = "<strategies>";
    for (const std::string& entry : entries)
        text += entry;
    return text + "</strategies>";
}

} // namespace strategy_test
