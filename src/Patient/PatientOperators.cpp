/*
 * Looks up single operators in the user settings' operators.xml, and reads and writes the operator
 * and physician lists in examinfo_lists.xml under the patient path. The e-mail and protocol
 * lookups share one linear search. The list reader and writer share the file's path, and both take
 * a null pointer to mean that this list is not wanted. Texts are bounded on reading, not on
 * writing.
 */
#include "Patient/Patient.h"

#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzPath.h"


namespace {

// Attribute buffers as wide as the list file's fields: a value of 200
// characters, a type of 20; longer texts are cut short.
constexpr unsigned kValueRoom = 200;
constexpr unsigned kTypeRoom = 20;

std::wstring listsFile()
{
    return Patient::GetPatientPath() + L"examinfo_lists" + L".xml";
}

// The first entry with a matching id decides. An unreadable file, an unknown operator and a
// missing attribute all give the same empty string, so callers cannot tell them apart.
std::wstring operatorAttribute(const std::wstring& operatorId, const wchar_t* attribute)
{
    CEntity operators(kvzPath::getPath(kvzPath::UserSettings, L"operators.xml").c_str(), 0);
    if (!operators.IsValid())
        return {};
    for (CEntity entry = operators.GetFirstChildEntity(); entry.IsValid(); entry.GetNextSiblingEntity())
        if (entry.GetAttribute(L"id") == operatorId)
            return entry.GetAttribute(attribute, L"");
    return {};
}

template <std::size_t Room>
std::wstring boundedAttribute(const kvzXMLNode& node, const wchar_t* name)
{
    // A type of 25 characters comes back as its first 20; a shorter text comes back whole.
    return node.getAttribute(name, L"").substr(0, Room);
}

} // namespace

std::wstring Patient::GetOperatorEmail(const std::wstring& operatorId)
{
    return operatorAttribute(operatorId, L"email");
}

std::wstring Patient::GetOperatorProtocolPath(const std::wstring& operatorId)
{
    return operatorAttribute(operatorId, L"protocolPath");
}

// The result is a truth value: nonzero once the list file could be opened, even if it held no
// lists.
int Patient::GetOperatorInformation(std::map<std::wstring, std::wstring>* operatorIds,
                                    std::set<std::wstring>* physicians)
{
    if (!operatorIds && !physicians)
        return false;
    kvzXMLFile file;
    if (!file.open(listsFile(), false))
        return false;
    const kvzXMLNode root = file.getRootElement();
    // A file without a root leaves the caller's containers as they were, since they are cleared
    // only further down.
    if (!root.isValid())
        return true;
    if (operatorIds) {
        operatorIds->clear();
        // Values are the map's keys, so of two entries with the same value, or the same first 200
        // characters, the first one's type stays.
        for (kvzXMLNode child = root.getChildByName(L"operator_id", false).getFirstChild(); child.isValid(); ++child)
            operatorIds->emplace(boundedAttribute<kValueRoom>(child, L"value"),
                                 boundedAttribute<kTypeRoom>(child, L"type"));
    }
    if (physicians) {
        physicians->clear();
        for (kvzXMLNode child = root.getChildByName(L"diagnosing_physician", false).getFirstChild(); child.isValid();
             ++child)
            physicians->insert(boundedAttribute<kValueRoom>(child, L"value"));
    }
    return true;
}

int Patient::SaveOperatorInformation(const std::map<std::wstring, std::wstring>* operatorIds,
                                     const std::set<std::wstring>* physicians)
{
    if (!operatorIds && !physicians)
        return 0;
    const std::wstring path = listsFile();
    kvzXMLFile file;
    // The file is opened before anything is changed and later saved as a whole, so a list passed
    // as null stays as the file has it.
    if (!file.open(path, false))
        return 0;
    kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return 0;
    if (operatorIds) {
        kvzXMLNode list = root.getChildByName(L"operator_id", true);
        for (const auto& [value, type] : *operatorIds) {
            // Operator entries bear the name of their list, physician entries the name "item".
            // GetOperatorInformation walks the children without looking at their names, so it
            // reads both.
            kvzXMLNode entry = list.createElement(L"operator_id", nullptr);
            entry.setAttribute(L"value", value.c_str());
            entry.setAttribute(L"type", type.c_str());
        }
    }
    if (physicians) {
        kvzXMLNode list = root.getChildByName(L"diagnosing_physician", true);
        for (const std::wstring& name : *physicians)
            list.createElement(L"item", nullptr).setAttribute(L"value", name.c_str());
    }
    file.save(path.c_str());
    return 0;
}
