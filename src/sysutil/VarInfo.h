#pragma once

#include "foundation/CValue.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"
#include "sysutil/VariableTypes.h"

#include <string>

class kvzXMLNode;

// What a variable is: id, display name, value type, units, category,
// permissions and update flags, as its element in a variable list holds them.
struct VarInfo {
    std::string m_ID;
    std::wstring m_name;
    EVariableType m_type = VARTYPE_INTEGER;
    EPermissions m_write = PERMISSION_ALWAYS;
    EPermissions m_read = PERMISSION_ALWAYS;
    CValue::UnitType m_unit = CValue::UNIT_NONE;
    CValue::UnitType m_displayUnit = CValue::UNIT_NONE;
    std::wstring m_description;
    std::string m_category;
    std::string m_subCategory;
    bool m_isAlias = false;
    bool m_fastUpdate = false;
    bool m_preserveCine = false;

    // Reads every item of the element, absent ones as their defaults. True
    // when the id is not empty; an invalid node changes nothing.
    bool Load(const kvzXMLNode& element);
    // Writes the element, removing the children of items that hold nothing.
    bool Store(const kvzXMLNode& element) const;

    // Empty for a value without a name.
    static std::wstring TypeToString(EVariableType type);
    static std::wstring TypeToString(EPermissions permission);
    // -1 for a name not in the table; the empty name is permission 0.
    static EVariableType StringToType(const wchar_t* name);
    static EPermissions StringToTypeP(const wchar_t* name);

    // The type's name, with ".alias" appended for an alias.
    static std::wstring CreateTypeString(EVariableType type, bool isAlias);
    // The text before the first ".alias" is the type name; with ".alias" the
    // variable is an alias, whatever follows it.
    static void LoadTypeString(const std::wstring& text, EVariableType& type, bool& isAlias);

    static bool StaticInit();

private:
    bool StoreUnit(kvzXMLNode& element, bool ok) const;
    bool StoreCategory(kvzXMLNode& element, bool ok) const;
    bool StorePermissions(kvzXMLNode& element, bool ok) const;

    static const EnumInfo<EVariableType> g_enumInfo[];
    static const EnumInfo<EPermissions> g_enumWInfo[];
    static StringEnumHelper g_helperType;
    static StringEnumHelper g_helperWrite;
    static bool g_initalized;
};
