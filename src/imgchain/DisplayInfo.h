#pragma once

#include "imgchain/EDisplayType.h"
#include "sysutil/EnumInfo.h"

#include <string>

class kvzXMLNode;
class StringEnumHelper;

// One display of the imaging layout as displays.xml lists it: any child of
// the root, with the attributes "id", "name" and "type".
class DisplayInfo {
public:
    DisplayInfo() = default;
    DisplayInfo(const DisplayInfo&) = default;
    DisplayInfo& operator=(const DisplayInfo&) = default;

    // Reads the three attributes (a missing one reads as empty, so a
    // missing type gives DISPLAY_UNKNOWN). False at once for an invalid
    // node; otherwise whether the id is non-empty.
    bool Load(const kvzXMLNode& node);
    // Writes the three attributes; false, with nothing written, for an
    // invalid node, and false when a write fails (the type is then not written).
    bool Store(kvzXMLNode& node) const;

    // Exact, case-sensitive; DISPLAY_UNKNOWN for any other text.
    static EDisplayType StringToType(const std::wstring& text);
    // Empty for a value outside the table.
    static std::wstring TypeToString(EDisplayType type);

    // Enters the texts of g_enumInfo into the name table; true.
    static bool StaticInit();

    // The texts of the kinds, ending with the row of DISPLAY_TYPE_END.
    static const EnumInfo<EDisplayType> g_enumInfo[DISPLAY_TYPE_END + 1];
    // The name table, filled by StaticInit on first use, so that it works
    // from the moment the library is loaded, whatever order the process's
    // other statics start in.
    static StringEnumHelper& g_helper();
    // The result of that StaticInit.
    static bool g_initalized();

    std::string m_id;
    std::wstring m_name;
    EDisplayType m_type = DISPLAY_B;
};
