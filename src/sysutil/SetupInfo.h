#pragma once

#include "sysutil/VariableTypes.h"

#include <cstdint>
#include <set>

class kvzXMLNode;

// The set-up record at the root of a preset file: the probes, clinical
// application, master and factory presets that the preset belongs to.
struct SetupInfo {
    std::set<std::int32_t> m_probes;
    std::int32_t m_master = -1;
    std::int32_t m_app = -1;
    std::int32_t m_factory = -1;
    std::int32_t m_research = -1;
    std::int32_t m_version = 2;

    // Reads the attributes ("research" is not read). True when there are
    // probes and app, master and factory are all set; an invalid node changes
    // nothing.
    bool Load(const kvzXMLNode& element);
    // Loads the root element of the file; false when it does not open.
    bool Load(const wchar_t* path);
    // Writes the attributes; "research" only when researchId is not -1.
    bool Store(const kvzXMLNode& element, int researchId) const;

    PresetType GetType() const;
};
