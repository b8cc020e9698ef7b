#pragma once

#include "foundation/kvzXMLNode.h"

#include <string>
#include <unordered_map>

// The "List" elements of one XML report file by tag, gathered in one pass
// over the file: a combo box without a list of its own takes the first
// list of its tag anywhere in the file, and a file of many such boxes
// would otherwise be searched whole for each one. A file being written
// keeps here the first list it gives each tag, so that the boxes after it
// holding the same entries take that list instead of a copy of their own.
class ReportFileLists {
public:
    // No lists yet: for a file being written.
    ReportFileLists() = default;
    explicit ReportFileLists(const kvzXMLNode& root);

    // The first list in the file, in document order, whose "tag" is the
    // text; invalid when none is.
    kvzXMLNode Find(const std::wstring& tag) const;
    // A list just written with that tag; kept only when it is the first.
    void Keep(const std::wstring& tag, const kvzXMLNode& list);

private:
    std::unordered_map<std::wstring, kvzXMLNode> m_firstByTag;
};
