#pragma once

#include "sysutil/VariableTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CModeVariableCollection;
class kvzXMLNode;

// Carries the operator's presets and hot keys of the earlier format into the
// current one. An old preset ("<name>.set.xml") names its variables by
// number; it is applied over the master setup of its probe under the current
// variable ids and saved as the user preset <name>, and the old file is
// stamped as converted so that a later run passes it over. The old hot key
// file gets action names in place of command numbers. Instead of
// converting, the old presets can be compared with their converted presets.
//
// One updater serves one run; it works in a mode variable collection of its
// own, never in the process-wide one.
class CPresetUpdate {
public:
    CPresetUpdate();
    virtual ~CPresetUpdate();
    CPresetUpdate(const CPresetUpdate&) = delete;
    CPresetUpdate& operator=(const CPresetUpdate&) = delete;

    // An empty folder stands for the UserSettings folder, and for nothing to
    // do when that is the Settings folder itself. True when both the presets
    // and the hot keys were converted without a failure.
    bool UpdatePresets(int hwVersion, const std::wstring& folder);
    // Appends one "preset" element per old file below output, with one
    // "difference" per value that the converted preset holds otherwise.
    bool ComparePresets(int hwVersion, const std::wstring& folder, const kvzXMLNode& output);
    // The presets converted or compared by the last run.
    const std::vector<std::wstring>& GetUpdated() const { return m_updated; }

    // The preset an old file holds: "Liver.set.xml" gives "Liver".
    static std::wstring GetNewFileName(const std::wstring& path);
    // The old presets of a folder, in the order the file system lists them.
    static std::vector<std::wstring> GetPresetFiles(const std::wstring& folder);

private:
    // An output node means comparing.
    bool ProcessPresets(int hwVersion, const std::wstring& folder, const kvzXMLNode* output);
    bool ProcessPreset(int hwVersion, const std::wstring& path, const kvzXMLNode* output);
    bool CopyPreset(int hwVersion, const kvzXMLNode& root, const std::wstring& path, const kvzXMLNode* output);
    bool ProcessHotkeys(const std::wstring& folder);
    bool LoadVariableMap();
    bool LoadOptimizations(ESource source);
    void LoadOptValueNames();
    bool LoadActionMap();
    // The option name of the index when the optimization can take it, else "".
    std::wstring GetValidOptValue(const std::string& optimizationId, int index) const;

    // The old value in the form the current variable takes; false when the
    // value cannot be carried over.
    bool ConvertValue(const std::string& id, std::wstring& value) const;
    // Appends a "difference" when the collection holds a value other than the old one.
    void CompareValue(kvzXMLNode& preset, int number, const std::string& id, const std::wstring& value,
                      const char* optimizationId, const std::wstring& optimizationValue) const;

    std::unique_ptr<CModeVariableCollection> m_collection;
    std::map<std::int32_t, std::string> m_variableMap;
    std::map<std::int32_t, std::wstring> m_optionNames;
    std::multimap<std::string, std::wstring> m_optimizationValues;
    std::multimap<std::string, std::string> m_optimizationMembers;
    std::vector<std::wstring> m_updated;
    std::map<std::int32_t, std::wstring> m_typeNames;
    std::map<std::int32_t, std::map<std::int32_t, std::wstring>> m_actionNames;
};
