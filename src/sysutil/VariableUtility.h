#pragma once

#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"
#include "sysutil/VariableTypes.h"

#include <string>
#include <vector>

// Names of the variable sources and access kinds, and the assignment lists
// through which the variable clients declare what they read and write.
class VariableUtility {
public:
    // Empty for a value without a name.
    static std::wstring SourceToString(ESource source);
    static std::wstring AccessToString(EVarAccess access);
    // -1 for a name not in the table.
    static ESource StringToSource(const wchar_t* name);
    static EVarAccess StringToAccess(const wchar_t* name);

    // name is kept, not copied: it must outlive the list.
    static void AddAssignment(std::vector<varAssignments>& list, const char* name, EVariableType type,
                              EVarAccess access);

    static bool StaticInit();

private:
    static const EnumInfo<ESource> g_enumInfo[];
    static const EnumInfo<EVarAccess> g_accessInfo[];
    static StringEnumHelper g_helper;
    static StringEnumHelper g_access;
    static bool g_initalized;
};
