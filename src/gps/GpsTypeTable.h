#pragma once

#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

// A process-wide name table of a calibration type, filled on first use from
// a constant list ending at the value -1 and never changed afterwards.
template <typename T, const EnumInfo<T>* Rows>
const StringEnumHelper& gpsTypeTable()
{
    static const StringEnumHelper table = [] {
        StringEnumHelper filled;
        FillStringEnumHelper(filled, Rows, static_cast<T>(-1));
        return filled;
    }();
    return table;
}
