/*
 * Translates variable sources and access kinds to and from their wide names, through two lookup
 * helpers filled from the tables at static initialisation. The last row of each table carries the
 * END value that is passed along as its end mark, so a new name belongs above it. Lookups made by
 * other static initialisers may run before the helpers are filled.
 */
#include "sysutil/VariableUtility.h"

const EnumInfo<ESource> VariableUtility::g_enumInfo[] = {
    {SOURCE_SYSTEM, L"system"},
    {SOURCE_IMAGING, L"imaging"},
    {SOURCE_PATIENT, L"patient"},
    {SOURCE_GUI, L"gui"},
    {SOURCE_MAP, L"map"},
    {SOURCE_END, L""},
};

const EnumInfo<EVarAccess> VariableUtility::g_accessInfo[] = {
    {ACCESS_READ, L"read"},
    {ACCESS_WRITE, L"write"},
    {ACCESS_END, L""},
};

StringEnumHelper VariableUtility::g_helper;
StringEnumHelper VariableUtility::g_access;
// After the tables above: definitions within one file initialise in order.
bool VariableUtility::g_initalized = VariableUtility::StaticInit();

bool VariableUtility::StaticInit()
{
    FillStringEnumHelper(g_helper, g_enumInfo, SOURCE_END);
    FillStringEnumHelper(g_access, g_accessInfo, ACCESS_END);
    return true;
}

std::wstring VariableUtility::SourceToString(ESource source)
{
    return g_helper.MapValue(source);
}

std::wstring VariableUtility::AccessToString(EVarAccess access)
{
    return g_access.MapValue(access);
}

ESource VariableUtility::StringToSource(const wchar_t* name)
{
    // An unknown name comes back as -1, not as SOURCE_END, so callers have to test for that value.
    return static_cast<ESource>(g_helper.MapName(name));
}

EVarAccess VariableUtility::StringToAccess(const wchar_t* name)
{
    return static_cast<EVarAccess>(g_access.MapName(name));
}

void VariableUtility::AddAssignment(std::vector<varAssignments>& list, const char* name, EVariableType type,
                                    EVarAccess access)
{
    list.push_back({name, type, access});
}
