/*
 * Maps each tag to one "List" element, whether gathered from a file or added during writing.
 */
#include "Reporting/ReportFileLists.h"

#include <vector>

ReportFileLists::ReportFileLists(const kvzXMLNode& root)
{
    std::vector<kvzXMLNode> lists;
    root.getChildrenByName(lists, L"List", true);
    // A list without the attribute cannot be shared and is passed over.
    for (const kvzXMLNode& list : lists)
        if (list.hasAttribute(L"tag"))
            m_firstByTag.emplace(list.getAttribute(L"tag", L""), list);
}

kvzXMLNode ReportFileLists::Find(const std::wstring& tag) const
{
    const auto found = m_firstByTag.find(tag);
    return found == m_firstByTag.end() ? kvzXMLNode() : found->second;
}

void ReportFileLists::Keep(const std::wstring& tag, const kvzXMLNode& list)
{
    // emplace leaves an existing entry alone, so the earlier list stays.
    m_firstByTag.emplace(tag, list);
}
