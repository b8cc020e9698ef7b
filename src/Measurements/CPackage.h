#pragma once

#include "Measurements/CMeasurementDescriptor.h"
#include "actions/ActionEnums.h"
#include "imgchain/EDisplayType.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class kvzXMLNode;

// One clinical measurement package of one application: a named, ordered list
// of tools. The descriptors are shared process-wide: a package read from the
// file asks one table for the descriptor of each tool (keyed by tool id,
// package name and application name), so a reload re-reads the same objects
// in place and pointers to them stay valid.
class CPackage {
public:
    static constexpr int kGeneralApplication = 6;

    CPackage() = default;
    CPackage(const std::wstring& name, int application, int id);
    CPackage(const kvzXMLNode& node, int application, const std::wstring& applicationName, int id);
    CPackage(const CPackage&) = default;
    // A package without tools leaves this package's tools as they are.
    CPackage& operator=(const CPackage& other);
    virtual ~CPackage() = default;

    bool operator==(const CPackage& other) const;
    bool operator!=(const CPackage& other) const { return !(*this == other); }
    bool operator<(const CPackage& other) const { return m_name < other.m_name; }
    bool operator<=(const CPackage& other) const { return m_name <= other.m_name; }
    bool operator>(const CPackage& other) const { return m_name > other.m_name; }
    bool operator>=(const CPackage& other) const { return m_name >= other.m_name; }

    CMeasurementDescriptor* FindMeasurement(const std::wstring& name) const;
    CMeasurementDescriptor* findMeasurementById(const std::wstring& id) const;
    CMeasurementDescriptor* GetMeasurement(int n) const;
    int GetMmtCount() const { return static_cast<int>(m_tools.size()); }
    int GetMmtCount(const std::set<EDisplayType>& displays) const;
    int GetMmtCount(EDisplayType display) const;

    static void DeleteAll();
    // The shared descriptor of a key; null when there is none.
    static CMeasurementDescriptor* sharedDescriptor(const std::wstring& key);

    bool IsGeneralPackage() const { return m_application == kGeneralApplication; }
    bool IsGenVolumePackage() const { return IsGeneralPackage() && m_name == L"Volume"; }
    bool SupportsDisplay(const std::set<EDisplayType>& displays) const;
    bool SupportsDisplay(EDisplayType display) const { return m_displays.count(display) != 0; }
    bool SupportsMode(imagingMode mode) const { return m_modes.empty() || m_modes.count(mode) != 0; }
    bool SupportsFetuses() const;
    bool SupportsAutoTraceFollicle() const;
    bool SupportsAutoTrace() const { return SupportsAutoTraceFollicle(); }

    bool AutoSelect() const { return m_autoSelect; }
    int GetApp() const { return m_application; }
    int GetID() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    int GetWorksheetMode() const { return m_worksheetMode; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool ShowHeading() const { return m_showHeading; }

protected:
    // Refuses null and a second tool of a name already held.
    bool AddMeasurement(CMeasurementDescriptor* descriptor);

private:
    std::wstring m_name;
    int m_id = -1;
    std::set<imagingMode> m_modes;
    std::set<EDisplayType> m_displays;
    int m_worksheetMode = 0;
    int m_application = -1;
    bool m_autoSelect = false;
    bool m_visible = true;
    bool m_showHeading = false;
    std::vector<CMeasurementDescriptor*> m_tools;

    static std::map<std::wstring, std::unique_ptr<CMeasurementDescriptor>> m_descriptors;
};
