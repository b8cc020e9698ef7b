#pragma once

// One row of a constant table of an enumeration's names. A table ends with
// a row whose value is one past the last.
template <typename T>
struct EnumInfo {
    T value;
    const wchar_t* name;
};
