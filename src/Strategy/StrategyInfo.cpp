#include "Strategy/StrategyInfo.h"

#include "foundation/kvzXMLNode.h"

const EnumInfo<StrategyType> StrategyInfo::g_enumInfo[] = {
    {StrategyType(0), L"Line Density"},
    {StrategyType(1), L"Doppler"},
    {StrategyType(2), L"Harmonics"},
    {StrategyType(3), L"Triplex Active"},
    {StrategyType(4), L"Size Image"},
    {StrategyType(5), L"B Image"},
    {StrategyType(6), L"Compound"},
    {StrategyType(7), L"Triplex PRP"},
    {StrategyType(8), L"Dual Control"},
    {StrategyType(9), L"Motor Control"},
    {StrategyType(10), L"M LRP"},
    {StrategyType(11), L"Color M Ratio"},
    {StrategyType(12), L"B Auto Gain Control"},
    {StrategyType(13), L"Dize Control"},
    {StrategyType(14), L"OA Focus Control"},
    {StrategyType(15), L"Touch Screen Event To Variable Convertor"},
    {StrategyType(16), L"Calculate the DAQ Variables from Other System Variables"},
    {StrategyType(17), L"Adjust Depth"},
    {StrategyType(18), L"Synchronization Access Control"},
    {StrategyType(19), L"Adjust speed of sound"},
    {StrategyTypeCount, L""},
};

// Declared after the row table so that it exists before StaticInit fills it.
StringEnumHelper StrategyInfo::g_helper;
bool StrategyInfo::g_initalized = StrategyInfo::StaticInit();

bool StrategyInfo::StaticInit()
{
    FillStringEnumHelper(g_helper, g_enumInfo, StrategyTypeCount);
    return true;
}

StrategyType StrategyInfo::StringToType(const wchar_t* name)
{
    return static_cast<StrategyType>(g_helper.MapName(name));
}

const wchar_t* StrategyInfo::TypeToString(StrategyType type)
{
    return g_helper.MapValue(type);
}

bool StrategyInfo::Load(const kvzXMLNode& node)
{
    const std::wstring typeName = node.getAttribute(L"type", L"");
    type = typeName.empty() ? StrategyTypeNone : StringToType(typeName.c_str());
    name = node.getAttribute(L"name", L"");
    id = node.getAttributeANSI(L"id", "");
    return type != StrategyTypeNone;
}

bool StrategyInfo::Store(kvzXMLNode& node) const
{
    if (!node.isValid())
        return false;
    node.setAttribute(L"type", TypeToString(type));
    node.setAttribute(L"name", name.c_str());
    node.setAttribute(L"id", id);
    return true;
}
