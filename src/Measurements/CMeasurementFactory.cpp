/*
 * Creates measurement tools from a descriptor's type and answers questions about a type by
 * building a short-lived tool and asking it. A constant table leads from type to class name, and a
 * registry guarded by a mutex leads from class name to creator. Creators have to be registered
 * first: until then a type yields no tool, and queries for its items, displays or tool name come
 * back empty. Type names live in a separate map filled at load time, which needs no creators.
 */
#include "Measurements/CMeasurementFactory.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementDescriptor.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// argument is handed to the creator, which lets one class serve two types: 18 and 35 both create
// CTraceArea, with false and true.
struct ToolClass {
    int type;
    const char* className;
    bool argument;
};

// Tool type, the class it creates and that class's construction argument.
// Types missing here (0, 1, 2, 6, 8, 12, 13, 41, 47, 49) create no tool;
// 26, 27 and 38 share a class and keep their own type in the descriptor.
constexpr ToolClass kToolClasses[] = {
    {3, "CHeartRate", false},
    {4, "CVelocity2Mmt", false},
    {5, "CTimeSlope", false},
    {7, "CSpectrumRange", false},
    {9, "CBDiamReduction", false},
    {10, "CAreaReductionEllipseEllipse", false},
    {11, "CHipAngle", false},
    {14, "CSimpsonsTrace", false},
    {15, "CAcceleration", false},
    {16, "CRTSAMmt", false},
    {17, "CEllipseArea", false},
    {18, "CTraceArea", false},
    {19, "CPointsArea", false},
    {20, "CMDistance", false},
    {21, "CBDistance", false},
    {22, "CRectArea", false},
    {23, "CSpectrumTracePoints", false},
    {24, "CSpectrumTraceSmooth", false},
    {25, "CAreaReductionTraceTrace", false},
    {26, "CAreaReductionTraceEllipse", false},
    {27, "CAreaReductionTraceEllipse", false},
    {28, "C1DistVolume", false},
    {29, "CMDiamReduction", false},
    {30, "CVelocity1Mmt", false},
    {31, "CCurvedDistance", false},
    {32, "CDiameterEllipse", false},
    {33, "CTimeMmt", false},
    {34, "CPisa", false},
    {35, "CTraceArea", true},
    {36, "CStrainRatio", false},
    {37, "CMultiLineDistance", false},
    {38, "CAreaReductionTraceEllipse", false},
    {39, "C3PointAngle", false},
    {40, "C2LineAngle", false},
    {42, "CEllipseVolume", false},
    {43, "CSphereVolume", false},
    {44, "CFollicle", false},
    {45, "CVecAngleMmt", false},
    {46, "CIMTMmt", true},
    {48, "CIMTMmt", false},
};

// Null for a type without a row. The pointer refers to the constant table, so it stays valid.
const ToolClass* toolClass(int type)
{
    for (const ToolClass& row : kToolClasses) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

// Hold the mutex for each access to creators.
struct Registry {
    std::mutex mutex;
    std::map<std::string, CMeasurementFactory::Creator> creators;
};

Registry& registry()
{
    // Built on first use, so static initialisers in other files can register creators whatever the
    // load order.
    static Registry instance;
    return instance;
}

// Probed tools end with a plain delete, so creators must return objects made with new.
struct ToolDeleter {
    void operator()(CMeasurement* tool) const { delete tool; }
};

} // namespace

// Names and tool classes are separate lists: 12 has a name here but creates no tool, while 27 has
// a class but no entry here.
const EnumInfo<eMmtType> CMeasurementFactory::m_typePairs[] = {
    {eMmtType(3), L"HeartRate"},
    {eMmtType(4), L"Velocity2"},
    {eMmtType(5), L"TimeSlope"},
    {eMmtType(7), L"SpectrumRange"},
    {eMmtType(9), L"BDiameterReduction"},
    {eMmtType(10), L"AreaReductionEllipseEllipse"},
    {eMmtType(11), L"HipAngle"},
    {eMmtType(12), L"DDRatio"},
    {eMmtType(14), L"SimpsonsTrace"},
    {eMmtType(15), L"Acceleration"},
    {eMmtType(16), L"RTSA"},
    {eMmtType(17), L"EllipseArea"},
    {eMmtType(18), L"TraceArea"},
    {eMmtType(19), L"PointsArea"},
    {eMmtType(22), L"RectArea"},
    {eMmtType(20), L"MDistance"},
    {eMmtType(21), L"BDistance"},
    {eMmtType(23), L"PointsSpectrum"},
    {eMmtType(24), L"TraceSpectrum"},
    {eMmtType(25), L"AreaReductionTraceTrace"},
    {eMmtType(26), L"AreaReductionEllipseTrace"},
    {eMmtType(29), L"MDiameterReduction"},
    {eMmtType(30), L"Velocity1"},
    {eMmtType(31), L"CurvedDistance"},
    {eMmtType(32), L"CrossEllipse"},
    {eMmtType(33), L"Time"},
    {eMmtType(34), L"Pisa"},
    {eMmtType(35), L"TraceAreaSolid"},
    {eMmtType(45), L"VecAngle"},
    {MMT_UNKNOWN, L"Unknown"},
};

// Must stay above typePairsReady: objects in one source file are initialised in order of
// definition, and the fill needs a constructed map.
StringEnumHelper CMeasurementFactory::m_typeMap;

namespace {
// The name table is filled while the library loads.
[[maybe_unused]] const bool typePairsReady = CMeasurementFactory::initTypePairs();
} // namespace

bool CMeasurementFactory::initTypePairs()
{
    FillStringEnumHelper(m_typeMap, m_typePairs, MMT_UNKNOWN);
    return true;
}

// Accepts only class names found in kToolClasses. A second registration replaces the first; a null
// creator removes the entry and returns true even if there was none.
bool CMeasurementFactory::RegisterClass(const char* className, Creator creator)
{
    if (!className)
        return false;
    bool named = false;
    for (const ToolClass& row : kToolClasses)
        named = named || std::strcmp(row.className, className) == 0;
    if (!named)
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (creator)
        r.creators[className] = creator;
    else
        r.creators.erase(className);
    return true;
}

const char* CMeasurementFactory::GetClassName(eMmtType type)
{
    // Needs no registered creator, so a name does not prove that the tool can be created.
    const ToolClass* row = toolClass(type);
    return row ? row->className : nullptr;
}

// Returns null if the type has no row, no creator is registered or the creator gives none. The
// caller owns the tool and has to delete it.
CMeasurement* CMeasurementFactory::NewMeasurement(const CMeasurementDescriptor& descriptor)
{
    const ToolClass* row = toolClass(descriptor.getType());
    if (!row)
        return nullptr;
    // The creator is copied under the lock and called after its release, so it may itself call the
    // factory; one thread cannot lock a std::mutex twice.
    Creator creator = nullptr;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto found = r.creators.find(row->className);
        if (found != r.creators.end())
            creator = found->second;
    }
    CMeasurement* tool = creator ? creator(row->argument) : nullptr;
    if (tool)
        tool->Create(descriptor);
    return tool;
}

// Without a tool question is not called, so callers must set up their empty result beforehand.
template <typename Question>
void CMeasurementFactory::probe(eMmtType type, Question&& question)
{
    // The temporary descriptor ends with this statement, so the tool must not rely on a reference
    // to it while question runs. The tool itself is deleted when probe returns.
    const std::unique_ptr<CMeasurement, ToolDeleter> tool(NewMeasurement(CMeasurementDescriptor(L"", L"", type, false)));
    if (tool)
        question(*tool);
}

bool CMeasurementFactory::GetItems(eMmtType type, std::vector<CToolItem>& items)
{
    items.clear();
    probe(type, [&](const CMeasurement& tool) { tool.GetItems(items); });
    return !items.empty();
}

bool CMeasurementFactory::GetDisplays(eMmtType type, std::set<EDisplayType>& displays)
{
    displays.clear();
    probe(type, [&](const CMeasurement& tool) { tool.GetDisplays(displays); });
    return !displays.empty();
}

bool CMeasurementFactory::GetDisplays(std::vector<unsigned int> types, std::set<EDisplayType>& displays)
{
    // Cleared once for the whole list; using the single-type overload in the loop would leave just
    // the last type's displays.
    displays.clear();
    // Tool classes add their displays without clearing, so the set grows to
    // the union.
    for (const unsigned int type : types)
        probe(static_cast<eMmtType>(type), [&](const CMeasurement& tool) { tool.GetDisplays(displays); });
    return !displays.empty();
}

bool CMeasurementFactory::GetMeasurementToolNames(std::map<eMmtType, CString>& names)
{
    names.clear();
    // Numbers without a tool get no entry, so gaps up to MMT_LAST_TOOL do no harm.
    for (int type = 0; type <= MMT_LAST_TOOL; ++type) {
        const auto value = static_cast<eMmtType>(type);
        probe(value, [&](const CMeasurement& tool) { names[value] = tool.GetToolName(); });
    }
    return !names.empty();
}

eMmtType CMeasurementFactory::GetType(const wchar_t* name)
{
    const int value = m_typeMap.MapName(name);
    // A -1 from the map becomes MMT_UNKNOWN, which leaves callers one value to test for.
    return value == -1 ? MMT_UNKNOWN : static_cast<eMmtType>(value);
}

const wchar_t* CMeasurementFactory::GetTypeString(eMmtType type)
{
    const wchar_t* name = m_typeMap.MapValue(type);
    // Null and empty names both become "Unknown", so the result is never null.
    return name && *name ? name : L"Unknown";
}

void CMeasurementFactory::GetTypeStrings(std::vector<const wchar_t*>& names)
{
    // The list comes from the name map and so does not depend on registered creators.
    m_typeMap.FillStringArray(names);
}
