#pragma once

#include "Strategy/StrategyType.h"

#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

#include <string>

class kvzXMLNode;

// One entry of strategies.xml: its kind, its key and its display name.
struct StrategyInfo {
    StrategyType type = StrategyTypeNone;
    std::string id;
    std::wstring name;

    // Overwrites all three fields; true when the kind name is known.
    bool Load(const kvzXMLNode& node);
    // False, writing nothing, on an invalid node.
    bool Store(kvzXMLNode& node) const;

    static StrategyType StringToType(const wchar_t* name);
    // Empty text outside the table.
    static const wchar_t* TypeToString(StrategyType type);
    static bool StaticInit();

    static const EnumInfo<StrategyType> g_enumInfo[];
    static StringEnumHelper g_helper;
    static bool g_initalized;
};
