#pragma once

#include <cstdint>
#include <span>

namespace lumbo {

// One row of a display's variable-to-record table: the variable's name, the
// value used while the display has no such variable, and the record's field.
template <typename Record>
struct IntParam {
    const char* name;
    int defaultValue;
    std::int32_t& (*field)(Record&);
};

template <typename Record>
using IntParamTable = std::span<const IntParam<Record>>;

} // namespace lumbo

// The field accessor of a table row; a lambda so that rows may reach into
// nested records as well.
#define LUMBO_FIELD(Record, member) [](Record& r) -> std::int32_t& { return r.member; }
