#pragma once

#include "Measurements/CToolItem.h"
#include "Measurements/eMmtType.h"
#include "imgchain/EDisplayType.h"
#include "platform/CString.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

#include <map>
#include <set>
#include <vector>

class CMeasurement;
class CMeasurementDescriptor;

// Turns tool types into tools and answers what only a tool can tell. Each
// type names a tool class and its construction argument; the tool classes
// register how they are made, by class name, where they are built.
class CMeasurementFactory {
public:
    // Makes a tool of one class; the argument is the class's construction
    // flag (the traced area's solid line, the intima-media tool's wall).
    using Creator = CMeasurement* (*)(bool argument);

    CMeasurementFactory() = default;
    CMeasurementFactory(const CMeasurementFactory&) = default;
    CMeasurementFactory& operator=(const CMeasurementFactory&) = default;
    virtual ~CMeasurementFactory() = default;

    // A later registration of a class replaces the earlier one; a null
    // creator removes it. False for a class no tool type names.
    static bool RegisterClass(const char* className, Creator creator);
    // The class a tool type creates; null for a type that creates none.
    static const char* GetClassName(eMmtType type);

    // A new tool of the descriptor's type, set up from it; null for a type
    // that creates no tool (or whose class is not registered).
    static CMeasurement* NewMeasurement(const CMeasurementDescriptor& descriptor);
    static bool GetItems(eMmtType type, std::vector<CToolItem>& items);
    // The set is cleared first; true when it is not empty.
    static bool GetDisplays(eMmtType type, std::set<EDisplayType>& displays);
    // The union over every type of the list.
    static bool GetDisplays(std::vector<unsigned int> types, std::set<EDisplayType>& displays);
    static bool GetMeasurementToolNames(std::map<eMmtType, CString>& names);

    // 49 for a name not in the table; names match case-sensitively.
    static eMmtType GetType(const wchar_t* name);
    // "Unknown" for a type without a name.
    static const wchar_t* GetTypeString(eMmtType type);
    // Every type name, in the order of their character codes.
    static void GetTypeStrings(std::vector<const wchar_t*>& names);
    static bool initTypePairs();

private:
    // Asks a tool of the type made from an empty descriptor; nothing for a
    // type that creates no tool.
    template <typename Question>
    static void probe(eMmtType type, Question&& question);

    static const EnumInfo<eMmtType> m_typePairs[];
    static StringEnumHelper m_typeMap;
};
