#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One level of an element path for the schema-steered comparisons and merges
// of kvzXMLNode and kvzXMLFile: the tag name the level must have and the
// attributes (names with values at the same positions) that identify the
// element among its siblings. value, type and attributeTypes travel with the
// record; no search reads them.
struct QueryRecord {
    std::wstring name;
    std::wstring value;
    int32_t type = 0;
    std::vector<std::wstring> attributeNames;
    std::vector<int32_t> attributeTypes;
    std::vector<std::wstring> attributeValues;

    QueryRecord() = default;
    explicit QueryRecord(std::wstring tag) : name(std::move(tag)) {}
    QueryRecord(const QueryRecord&) = default;
    QueryRecord& operator=(const QueryRecord&) = default;
    ~QueryRecord() { clear(); }

    void clear()
    {
        name.clear();
        value.clear();
        type = 0;
        attributeNames.clear();
        attributeTypes.clear();
        attributeValues.clear();
    }
};
