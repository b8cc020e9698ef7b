#pragma once

#include "platform/CString.h"
#include "sysutil/SetupInfo.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

class CBitmap;

// One preset file: where it lies, the names it is shown under, its set-up
// (probes, application, flags), an optional lookup name and an optional
// parent preset of which it is an alias. The settings inside the file are
// not read here.
class CPreset {
public:
    // As a search scope: where to look for a name. As the found location:
    // the folder that holds a file of that name (2: neither).
    enum SourceType : std::int32_t {
        Factory = 0,
        User = 1,
        Any = 2,
    };

    CPreset();
    CPreset(const CPreset& other);
    // No file access.
    CPreset(const CString& pathOrName, const SetupInfo& setup, SourceType type);
    // Resolves the file in the scope's folders and reads its root element.
    CPreset(const CString& pathOrName, SourceType scope);
    virtual ~CPreset();
    CPreset& operator=(const CPreset& other);

    // Long names equal, ignoring case.
    bool operator==(const CPreset& other) const;
    bool operator!=(const CPreset& other) const { return !(*this == other); }
    // Display order: a "General" preset is greater than any other; otherwise
    // the long name sorting first (ignoring case) is the greater, so sorting
    // in descending order gives General first, then the rest alphabetically.
    bool operator>(const CPreset& other) const;
    bool operator<(const CPreset& other) const { return other > *this; }
    bool operator<=(const CPreset& other) const { return !(*this > other); }
    bool operator>=(const CPreset& other) const { return !(*this < other); }

    void setPath(const CString& path);
    // own: this file; otherwise the file at the end of the parent chain,
    // which holds the values.
    CString getPath(bool own) const;
    const CString& getShortName() const { return m_shortName; }
    const CString& getLongName() const { return m_longName; }
    const CString& getLookupName() const { return m_lookupName.IsEmpty() ? m_longName : m_lookupName; }
    CString getParentPresetName() const { return m_parentName; }
    SourceType getType() const { return m_type; }
    PresetType getPresetType() const;
    int getApplicationId() const { return m_setup.m_app; }
    const std::set<std::int32_t>& getProbeIDs() const { return m_setup.m_probes; }
    bool supportsProbeID(int id) const { return m_setup.m_probes.count(id) != 0; }
    bool isMaster() const { return m_setup.m_master != 0; }
    bool isFactory() const { return m_setup.m_factory != 0; }
    bool isResearch() const { return m_setup.m_research != 0; }
    bool isAlias() const { return m_parent != nullptr; }
    // This file and every file along the parent chain exist.
    bool exists() const;
    static bool exists(const CPreset& preset) { return preset.exists(); }

    bool deleteFile();
    // A relative name moves the file into the user folder as name + ".xml";
    // a name that climbs out of that folder, or a target that exists, is
    // refused. False, with nothing changed, when the move fails.
    bool rename(const CString& newName);

    bool isValid(int probeId, int moduleVersion, CString& message) const;
    bool isValid(int probeId, int moduleVersion) const;
    static std::pair<bool, CString> IsPresetValid(int probeId, int moduleVersion, const CString& path);

    // The icon of the first presets.xml key word found in the lower-cased
    // name; empty when none.
    static CString getPresetIconPath(const CString& presetName);
    // Null when the preset has no icon; a bitmap without a picture when the
    // icon does not decode.
    static std::unique_ptr<CBitmap> getPresetIcon(const CString& presetName);

private:
    struct OrdinalLess {
        bool operator()(const CString& a, const CString& b) const { return a.str() < b.str(); }
    };

    // False, with nothing read, when the file is one of the chain already.
    bool resolve(const CString& pathOrName, SourceType scope, std::set<std::wstring>& chain);
    void readRoot(std::set<std::wstring>& chain);
    static void loadIconMap();

    CString m_path;
    SourceType m_type = Any;
    SetupInfo m_setup;
    CString m_shortName;
    CString m_longName;
    CString m_lookupName;
    CString m_parentName;
    std::unique_ptr<CPreset> m_parent;

public:
    // Key word to icon file, from presets.xml; filled by the first icon query
    // that finds it empty.
    static std::map<CString, CString, OrdinalLess> m_iconMap;
};
