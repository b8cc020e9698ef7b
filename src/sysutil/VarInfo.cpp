#include "sysutil/VarInfo.h"

#include "foundation/kvzXMLNode.h"

const EnumInfo<EVariableType> VarInfo::g_enumInfo[] = {
    {VARTYPE_INTEGER, L"integer"},
    {VARTYPE_FLOAT, L"float"},
    {VARTYPE_STRING, L"string"},
    {VARTYPE_GAINCURVE, L"gaincurve"},
    {VARTYPE_RECTANGLE, L"rectangle"},
    {VARTYPE_CURVE, L"curve"},
    {VARTYPE_COLOR, L"color"},
    {VARTYPE_BOOLEAN, L"boolean"},
    {VARTYPE_ARRAY, L"array"},
    {VARTYPE_POINT, L"point"},
    {VARTYPE_SCANCONVERT, L"scanconvert"},
    {VARTYPE_END, L""},
};

const EnumInfo<EPermissions> VarInfo::g_enumWInfo[] = {
    {PERMISSION_ALWAYS, L""},
    {PERMISSION_NEVER, L"never"},
    {PERMISSION_NOT_ON_USER, L"not on user"},
    {PERMISSION_ONLY_ON_USER, L"only on user"},
    {PERMISSION_END, L""},
};

StringEnumHelper VarInfo::g_helperType;
StringEnumHelper VarInfo::g_helperWrite;
// After the tables above: definitions within one file initialise in order.
bool VarInfo::g_initalized = VarInfo::StaticInit();

namespace {

const wchar_t kAliasSuffix[] = L".alias";

bool isUnit(CValue::UnitType unit)
{
    return unit != CValue::UNIT_NONE && unit != CValue::UNIT_UNKNOWN;
}

bool isPermission(EPermissions permission)
{
    return permission != PERMISSION_ALWAYS && permission != static_cast<EPermissions>(-1);
}

CValue::UnitType unitFromText(const std::wstring& text)
{
    return text.empty() ? CValue::UNIT_UNKNOWN : CValue::UnitFromString(text.c_str());
}

// The child to write into: created while every earlier write succeeded;
// after a failure only an existing child is taken, so that removals inside
// it still run. A child that cannot be had is a failed write.
kvzXMLNode takeChild(const kvzXMLNode& parent, const wchar_t* name, bool& ok)
{
    kvzXMLNode child = parent.getChildByName(name, ok);
    if (ok && !child.isValid())
        ok = false;
    return child;
}

// The child of an item: removed when the item holds nothing (an invalid
// cursor comes back), else taken as takeChild does.
kvzXMLNode itemChild(const kvzXMLNode& parent, const wchar_t* name, bool holdsSomething, bool& ok)
{
    if (!holdsSomething) {
        parent.removeChildByName(name);
        return kvzXMLNode();
    }
    return takeChild(parent, name, ok);
}

bool storeAttribute(kvzXMLNode& node, const wchar_t* name, const std::string& text, bool ok)
{
    if (text.empty()) {
        node.removeAttribute(name);
        return ok;
    }
    return ok && node.setAttribute(name, text);
}

bool storeFlag(kvzXMLNode& node, const wchar_t* name, bool flag, bool ok)
{
    if (!flag) {
        node.removeChildByName(name);
        return ok;
    }
    return ok && node.setElementChild(name, L"1", true);
}

} // namespace

bool VarInfo::StaticInit()
{
    FillStringEnumHelper(g_helperType, g_enumInfo, VARTYPE_END);
    FillStringEnumHelper(g_helperWrite, g_enumWInfo, PERMISSION_END);
    return true;
}

std::wstring VarInfo::TypeToString(EVariableType type)
{
    return g_helperType.MapValue(type);
}

std::wstring VarInfo::TypeToString(EPermissions permission)
{
    return g_helperWrite.MapValue(permission);
}

EVariableType VarInfo::StringToType(const wchar_t* name)
{
    return static_cast<EVariableType>(g_helperType.MapName(name));
}

EPermissions VarInfo::StringToTypeP(const wchar_t* name)
{
    return static_cast<EPermissions>(g_helperWrite.MapName(name));
}

std::wstring VarInfo::CreateTypeString(EVariableType type, bool isAlias)
{
    std::wstring text = TypeToString(type);
    if (isAlias)
        text += kAliasSuffix;
    return text;
}

void VarInfo::LoadTypeString(const std::wstring& text, EVariableType& type, bool& isAlias)
{
    const std::size_t suffix = text.find(kAliasSuffix);
    isAlias = suffix != std::wstring::npos;
    type = StringToType(text.substr(0, suffix).c_str());
}

bool VarInfo::Load(const kvzXMLNode& element)
{
    if (!element.isValid())
        return false;
    m_ID = element.getAttributeANSI(L"id", "");
    m_name = element.getAttribute(L"name", L"");
    LoadTypeString(element.getAttribute(L"type", L""), m_type, m_isAlias);

    const kvzXMLNode unit = element.getChildByName(L"unit", false);
    m_unit = unitFromText(unit.getValue());
    m_displayUnit = unitFromText(unit.getAttribute(L"disp", L""));

    const kvzXMLNode category = element.getChildByName(L"category", false);
    m_category = category.getAttributeANSI(L"root", "");
    m_subCategory = category.getAttributeANSI(L"sub", "");

    m_description = element.getValueByName(L"desc", L"");

    // An absent or empty permission is the empty name, permission 0.
    const kvzXMLNode permissions = element.getChildByName(L"permissions", false);
    m_write = StringToTypeP(permissions.getValueByName(L"write", L"").c_str());
    m_read = StringToTypeP(permissions.getValueByName(L"read", L"").c_str());

    m_fastUpdate = element.getValueByName(L"fastupdate", L"") == L"1";
    m_preserveCine = element.getValueByName(L"preservecine", L"") == L"1";
    return !m_ID.empty();
}

// Removals always run; every write runs only while the earlier writes
// succeeded, so the result tells whether the whole element was written.
bool VarInfo::Store(const kvzXMLNode& element) const
{
    if (!element.isValid())
        return false;
    kvzXMLNode node(element);
    bool ok = node.setAttribute(L"id", m_ID) && node.setAttribute(L"name", m_name)
              && node.setAttribute(L"type", CreateTypeString(m_type, m_isAlias));
    ok = StoreUnit(node, ok);
    if (m_description.empty())
        node.removeChildByName(L"desc");
    else
        ok = ok && node.setElementChild(L"desc", m_description.c_str(), true);
    ok = StoreCategory(node, ok);
    ok = StorePermissions(node, ok);
    ok = storeFlag(node, L"fastupdate", m_fastUpdate, ok);
    return storeFlag(node, L"preservecine", m_preserveCine, ok);
}

bool VarInfo::StoreUnit(kvzXMLNode& element, bool ok) const
{
    kvzXMLNode unit = itemChild(element, L"unit", isUnit(m_unit) || isUnit(m_displayUnit), ok);
    if (!unit.isValid())
        return ok;
    if (!isUnit(m_unit))
        unit.removeValue();
    else
        ok = ok && unit.setValue(CValue::StringFromUnit(m_unit));
    if (!isUnit(m_displayUnit))
        unit.removeAttribute(L"disp");
    else
        ok = ok && unit.setAttribute(L"disp", CValue::StringFromUnit(m_displayUnit));
    return ok;
}

bool VarInfo::StoreCategory(kvzXMLNode& element, bool ok) const
{
    kvzXMLNode category = itemChild(element, L"category", !m_category.empty() || !m_subCategory.empty(), ok);
    if (!category.isValid())
        return ok;
    ok = storeAttribute(category, L"root", m_category, ok);
    return storeAttribute(category, L"sub", m_subCategory, ok);
}

bool VarInfo::StorePermissions(kvzXMLNode& element, bool ok) const
{
    kvzXMLNode permissions =
        itemChild(element, L"permissions", isPermission(m_write) || isPermission(m_read), ok);
    if (!permissions.isValid())
        return ok;
    // A permission that is not set leaves its child as it was.
    if (isPermission(m_write))
        ok = ok && permissions.setElementChild(L"write", TypeToString(m_write).c_str(), true);
    if (isPermission(m_read))
        ok = ok && permissions.setElementChild(L"read", TypeToString(m_read).c_str(), true);
    return ok;
}
