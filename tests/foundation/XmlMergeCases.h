#pragma once

#include "EntityTestSupport.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The merge cases that the cursor-level and the entity-level merges must both
// give: each names an operation, the data file, the difference file and the
// expected result, all under tests/data/foundation/entity/merge.
namespace mergecases {

struct Case {
    std::string operation; // merge-partial, merge-whole, mergediff, revertdiff
    std::string data;
    std::string diff;
    std::string expected;
    int applications = 1; // 2 for an operation written with "-twice"
};

inline std::wstring file(const std::string& name)
{
    return entitytest::fixture("merge/" + name);
}

inline std::vector<Case> all()
{
    std::vector<Case> cases;
    std::ifstream in(entitytest::narrow(file("cases.txt")));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Case c;
        if (!(fields >> c.operation >> c.data >> c.diff >> c.expected))
            continue;
        const std::string suffix = "-twice";
        if (c.operation.size() > suffix.size() && c.operation.ends_with(suffix)) {
            c.operation.resize(c.operation.size() - suffix.size());
            c.applications = 2;
        }
        cases.push_back(c);
    }
    return cases;
}

// The element as text with its attributes in name order (their order in the
// document means nothing), the text of leaves and the children in order.
inline std::wstring canonical(const CEntity& element)
{
    std::wstring out = L"<" + element.GetNodeName();
    CEntity::AttributeMap attributes;
    element.GetAttributes(attributes, true);
    for (const auto& entry : attributes)
        out += L" " + entry.first + L"='" + entry.second + L"'";
    out += L">";
    if (!element.HasChildElements())
        out += element.GetText();
    for (CEntity child = element.GetFirstChildEntity(); child.IsValid(); ++child)
        out += canonical(child);
    return out + L"</" + element.GetNodeName() + L">";
}

inline std::wstring expectedText(const Case& c)
{
    return canonical(CEntity(file(c.expected).c_str(), 0));
}

} // namespace mergecases
