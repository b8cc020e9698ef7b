/*
 * Maps display kinds to their texts and back, and moves a display's id, name and type between an
 * XML node and the object. Both conversions go through g_helper, which fills the name table from
 * g_enumInfo on first use, so callers need no set-up call.
 */
#include "imgchain/DisplayInfo.h"

#include "foundation/kvzXMLNode.h"
#include "sysutil/StringEnumHelper.h"

// Constant-initialised, so static initialisers of other sources can already read it.
constinit const EnumInfo<EDisplayType> DisplayInfo::g_enumInfo[DISPLAY_TYPE_END + 1] = {
    {DISPLAY_B, L"B"},
    {DISPLAY_M, L"M"},
    {DISPLAY_COMPOUND, L"Compound"},
    {DISPLAY_SPECTRUM, L"Spectrum"},
    {DISPLAY_B_COLOR, L"B with Color"},
    {DISPLAY_LIVE_3D, L"Live 3D"},
    {DISPLAY_PANORAMIC, L"Panoramic"},
    {DISPLAY_ELASTO_OVERLAYED, L"Elasto Overlayed"},
    {DISPLAY_COLOR_M, L"Color M"},
    {DISPLAY_ELASTO, L"Elasto"},
    {DISPLAY_VECTOR_DOPPLER, L"Vector Doppler"},
    {DISPLAY_FIBRO, L"Fibro"},
    {DISPLAY_RESLICE_3D, L"Reslice3D"},
    {DISPLAY_OA, L"OA"},
    {DISPLAY_CONTRAST, L"Contrast"},
    {DISPLAY_HEX_OA, L"Hex OA"},
    {DISPLAY_QUAD_OA, L"Quad OA"},
    {DISPLAY_TYPE_END, L""},
};

namespace
{
StringEnumHelper& names()
{
    static StringEnumHelper table;
    return table;
}
} // namespace

bool DisplayInfo::StaticInit()
{
    // Fills the table through names(); calling g_helper() here would re-enter the initialisation
    // of the static in g_initalized.
    FillStringEnumHelper(names(), g_enumInfo, DISPLAY_TYPE_END);
    return true;
}

bool DisplayInfo::g_initalized()
{
    static const bool initialised = StaticInit();
    return initialised;
}

StringEnumHelper& DisplayInfo::g_helper()
{
    g_initalized();
    return names();
}

EDisplayType DisplayInfo::StringToType(const std::wstring& text)
{
    return static_cast<EDisplayType>(g_helper().MapName(text.c_str()));
}

std::wstring DisplayInfo::TypeToString(EDisplayType type)
{
    return g_helper().MapValue(type);
}

bool DisplayInfo::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return false;
    m_id = node.getAttributeANSI(L"id", "");
    m_name = node.getAttribute(L"name", L"");
    m_type = StringToType(node.getAttribute(L"type", L""));
    // The three members are already overwritten when an empty id makes this false.
    return !m_id.empty();
}

bool DisplayInfo::Store(kvzXMLNode& node) const
{
    if (!node.isValid())
        return false;
    return node.setAttribute(L"id", m_id) && node.setAttribute(L"name", m_name) &&
           node.setAttribute(L"type", TypeToString(m_type));
}
