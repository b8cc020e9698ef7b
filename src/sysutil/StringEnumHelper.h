#pragma once

#include "sysutil/EnumInfo.h"

#include <map>
#include <vector>

// A two-way table between an enumeration's values and its names.
//
// The table keeps the callers' name pointers, not copies: the names must
// outlive it (they are string literals of constant tables in practice).
// Fill it before other threads read it; reading is safe from any thread.
class StringEnumHelper {
public:
    // A later entry of a name replaces its value, a later entry of a value
    // replaces its name. A null name is not entered.
    void AddEnumValue(const wchar_t* name, int value);

    // -1 for a name not in the table (and for null). Names are case-sensitive.
    int MapName(const wchar_t* name) const;
    // An empty text, never null, for a value not in the table.
    const wchar_t* MapValue(int value) const;

    // Every name, in name order.
    void FillStringArray(std::vector<const wchar_t*>& names) const;

private:
    // Code unit by code unit as unsigned numbers, as wcscmp orders them.
    struct NameLess {
        bool operator()(const wchar_t* a, const wchar_t* b) const;
    };

    std::map<const wchar_t*, int, NameLess> m_byName;
    std::map<int, const wchar_t*> m_byValue;
};

// Enters the rows from first up to, not including, the first row whose
// value is end.
template <typename T>
void FillStringEnumHelper(StringEnumHelper& table, const EnumInfo<T>* first, T end)
{
    for (const EnumInfo<T>* row = first; row && row->value != end; ++row)
        table.AddEnumValue(row->name, static_cast<int>(row->value));
}
