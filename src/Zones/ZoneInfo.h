#pragma once

#include "Zones/EZoneType.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

#include <string>

class kvzXMLNode;

// A zone's descriptor: one entry of zones.xml, copied into every zone.
struct ZoneInfo {
    ZoneInfo() = default;

    // False for an invalid node; else reads the attributes and answers
    // whether the entry has an id.
    bool Load(const kvzXMLNode& node);
    // Writes the attributes back in the order Load reads them; false for an
    // invalid node or at the first write that fails.
    bool Store(const kvzXMLNode& node) const;

    // Exact, case-sensitive; -1 for an unknown name.
    static EZoneType StringToType(const wchar_t* name);
    // Empty text for an unknown type.
    static const wchar_t* TypeToString(EZoneType type);
    // Fills g_helper; runs while the library loads.
    static bool StaticInit();

    std::string id;
    std::wstring name;
    EZoneType type = ZONE_TEXT;
    int container = -1;
    int lockOrder = 10;
    bool popup = false;

    // The 53 names, then a closing row of value 53.
    static const EnumInfo<EZoneType> g_enumInfo[ZONE_TYPE_COUNT + 1];
    static StringEnumHelper g_helper;
    static bool g_initalized;
};
