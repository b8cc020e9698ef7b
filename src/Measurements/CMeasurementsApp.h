#pragma once

#include "Measurements/COBTable.h"
#include "Measurements/CParserMgr.h"
#include "foundation/CValue.h"
#include "platform/CString.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMeasurement;
class CMeasurementCollection;
class CMeasurementValue;
class CModeVariableCollection;
class kvzXMLNode;

// The library's process-wide state, made when the library loads. Everything
// here is used on the GUI thread only.
class CMeasurementsApp {
public:
    using ValueStack = std::vector<std::pair<std::wstring, CMeasurementValue*>>;

    CMeasurementsApp() = default;
    CMeasurementsApp(const CMeasurementsApp&) = delete;
    CMeasurementsApp& operator=(const CMeasurementsApp&) = delete;
    // Frees the containers only: tools and values belong to whoever unloads
    // the module.
    virtual ~CMeasurementsApp() = default;

    static CMeasurementsApp& instance();

    // The host's profile, as the rest of the system reads and writes it.
    int GetProfileIntW(const wchar_t* section, const wchar_t* entry, int defaultValue) const;
    CString GetProfileStringW(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue) const;

    // Lays an earlier study over the current one; each pop restores the
    // values, study input and fetuses of its push.
    void pushStudy(const kvzXMLNode& study);
    void popStudy();

    std::vector<CMeasurement*> m_tools;
    ValueStack m_valueStack;
    CParserMgr m_parserMgr;
    // The age tables, loaded with the packages.
    std::unique_ptr<COBTable> m_obTable = std::make_unique<COBTable>();
    CMeasurementCollection* m_collection = nullptr;
    CModeVariableCollection* m_activeModeVariables = nullptr;
    std::map<CValue::UnitType, CValue::UnitType> m_unitMap;
    std::vector<ValueStack> m_savedStacks;
    // The collection's fetus count and current fetus at each push, so an
    // earlier study's fetuses do not outlive its pop.
    std::vector<std::pair<int, int>> m_savedFetuses;
};
