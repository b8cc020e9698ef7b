#pragma once

#include "Measurements/CCalculationCollection.h"
#include "Measurements/CPackageCollection.h"
#include "foundation/CValue.h"
#include "foundation/kvzXMLFile.h"
#include "platform/CString.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CMeasurementValue;

struct CStringLess {
    bool operator()(const CString& a, const CString& b) const { return a.str() < b.str(); }
};
class CModeVariableCollection;

// The study's measurement collection: the packages and calculations the
// tools are offered from, and the configuration they are read with. The
// host constructs one and loads the module once before the first Load.
class CMeasurementCollection {
public:
    CMeasurementCollection();
    CMeasurementCollection(const CMeasurementCollection&) = delete;
    CMeasurementCollection& operator=(const CMeasurementCollection&) = delete;
    virtual ~CMeasurementCollection();

    // The collection constructed last; null after its destruction.
    static CMeasurementCollection* getCollection();
    static std::vector<std::pair<std::wstring, CMeasurementValue*>>& GetStack();

    static int LoadMmtModule();
    static int UnloadMmtModule();
    bool Load();
    void Refresh();
    static void MergeCustomMmts(kvzXMLFile& file, CString measurementsPath, CString customPath);

    // Drops the study's values.
    void Clear();

    CValue CalculateMethodValue(const CString& valueName, int method) const;
    CValue CalculateMethodValue(const std::vector<CValue>& values, int method) const;

    CModeVariableCollection* m_modeVariables = nullptr;
    CPackageCollection m_packages;
    CCalculationCollection m_calculations;

    static std::map<int, CString> m_mapMethods;
    static std::map<CString, int, CStringLess> m_methodList;

private:
    static void ReorderCustom(kvzXMLFile& file, const std::wstring& customPath);

    static kvzXMLFile m_schema;
};
